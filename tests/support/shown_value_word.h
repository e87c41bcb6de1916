#pragma once
// The word the processor is to get for the value text a knob or a fader shows, worked out from
// the text alone: the count of steps of the control's decimals the text says, as a whole word
// (no decimals) or as a scaled value word (scale code 3 - decimals, one added to a count that
// is not negative, a negative count in 13-bit two's complement).
#include "core/value_text.h"

#include <QString>

#include <cmath>
#include <cstdint>

namespace shown_value {

// The text's value in steps of 10^-digits ("-50.2" with 1 decimal: -502).
inline long long steps_of_text(const QString& text, int digits)
{
    return std::llround(double(text_to_value(text)) * std::pow(10.0, digits));
}

inline uint16_t word_of_text(const QString& text, int digits)
{
    const long long n = steps_of_text(text, digits);
    if (digits == 0)
        return uint16_t(n & 0xFFFF);
    const uint32_t code = uint32_t(3 - digits) << 13;
    return uint16_t((n >= 0 ? uint32_t(n + 1) & 0xFFFu : uint32_t(n) & 0x1FFFu) | code);
}

} // namespace shown_value
