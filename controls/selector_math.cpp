/*
 * Packs the selector's three fields into the integer bits of a float and reads them back, masking
 * each field to its bit width.
 */
#include "controls/selector_math.h"

#include <cmath>

float selector_pack(int32_t selection, int32_t mute, int32_t routing)
{
    return float((uint32_t(selection) << 5) | (uint32_t(mute) << 4) | uint32_t(routing));
}

selector_state_s selector_unpack(float value)
{
    selector_state_s s;
    if (!std::isfinite(value)) return s;
    const double t = std::trunc(double(value));
    if (t < -2147483648.0 || t > 2147483647.0) return s;
    const uint32_t b = uint32_t(int32_t(t));
    // Example: selection 3, mute 0, routing 3 pack to 96 | 3 = 99; unpacking 99.7 truncates to 99,
    // giving selection 3, mute 0, routing 3.
    s.selection = int32_t((b >> 5) & 15);
    s.mute = int32_t((b >> 4) & 1);
    s.routing = int32_t(b & 15);
    return s;
}
