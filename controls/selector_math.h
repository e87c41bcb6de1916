#pragma once
// The selector's packed value: bits 0-3 routing, bit 4 mute, bits 5-8 selection
// (0 Bypass, 2..9 TTL in on channel 1..8). Routing is the selection while not muted, 1 muted.
#include <cstdint>

struct selector_state_s {
    int32_t selection = 0;
    int32_t mute = 0;
    int32_t routing = 0;
};

// (selection << 5) | (mute << 4) | routing, as a float.
float selector_pack(int32_t selection, int32_t mute, int32_t routing);
// Unpacks the integer part of a value (its bits masked as above); NaN and values beyond
// 32 bits read as 0.
selector_state_s selector_unpack(float value);
// Routing for a selection and a mute switch.
inline int32_t selector_routing(int32_t selection, int32_t mute)
{
    return mute ? 1 : selection;
}
