#include "dsp/convert_functions.h"

#include "core/value_word.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kConversion0Factor = 48.0f;

float from_device_0(float raw) { return raw * (1.0f / kConversion0Factor); }
float to_device_0(const parameterlist& row) { return row.value * kConversion0Factor; }

// trunc(v) reduced to 16 bits; values beyond the integer range keep their low bits.
uint16_t low16_trunc(float v)
{
    if (!std::isfinite(v))
        return 0;
    const double t = std::fmod(std::trunc(static_cast<double>(v)), 65536.0);
    return static_cast<uint16_t>(static_cast<int64_t>(t) & 0xFFFF);
}

convert_table_s make_convert_functions()
{
    convert_table_s t;
    t.from_device[0] = from_device_0;
    t.to_device[0] = to_device_0;
    return t;
}

} // namespace

const convert_table_s convert_functions = make_convert_functions();

float row_output_value(const parameterlist& row)
{
    const int n = row.conversion;
    if (n >= 0 && n < kConversionSlots && convert_functions.to_device[static_cast<std::size_t>(n)])
        return convert_functions.to_device[static_cast<std::size_t>(n)](row);
    return row.value;
}

float row_input_value(const parameterlist& row, float raw)
{
    const int n = row.conversion_copy;
    if (n >= 0 && n < kConversionSlots && convert_functions.from_device[static_cast<std::size_t>(n)])
        return convert_functions.from_device[static_cast<std::size_t>(n)](raw);
    return raw;
}

std::optional<uint16_t> scaled_row_word(const parameterlist& row, float v)
{
    uint32_t w = 0;
    if (!encode_scaled_value(row.scale_mode, v, row.digits, &w))
        return std::nullopt;
    return static_cast<uint16_t>(w);
}

uint16_t whole_row_word(float v) { return low16_trunc(v); }

uint16_t compose_dsp_word(const dsp_word_field_s* fields, int count)
{
    uint16_t w = 0;
    for (int i = 0; i < count; ++i) {
        const dsp_word_field_s& f = fields[i];
        uint16_t bits;
        if (f.variable) {
            const uint32_t shifted = f.shift >= 0 && f.shift < 16
                                         ? static_cast<uint32_t>(low16_trunc(f.value)) << f.shift
                                         : 0u;
            bits = static_cast<uint16_t>(shifted & f.mask);
        } else {
            bits = f.bits;
        }
        w = static_cast<uint16_t>((w & ~f.mask) | bits);
    }
    return w;
}

std::optional<uint16_t> dsp_row_word(const parameterlist& row, float v, bool single_design,
                                     const std::function<uint16_t(int32_t dsp_address)>& word_at)
{
    if (row.digits != 0)
        return scaled_row_word(row, v);
    if (row.dsp_bit == -1)
        return whole_row_word(v);
    if (!single_design)
        return uint16_t{0};
    // Without the word of its address a one-bit row is not sent: 0 would clear every other
    // field of the word.
    if (!word_at)
        return std::nullopt;
    return word_at(row.dsp_address);
}

float row_value_of_field(const parameterlist& row, uint16_t field)
{
    if (row.dsp_bit != -1)
        return float(field);
    if (row.digits != 0) {
        float v = 0.0f;
        if (!decode_scaled_value(field, row.digits, &v))
            return 0.0f;
        // The encoder (not in mode 1) adds one step to a non-negative value before truncating.
        constexpr uint16_t kSign = 0x1000, kMagnitude = 0x0FFF;
        const int code = field >> 13;
        if (row.scale_mode != 1 && code == 3 - row.digits) {
            // The step of the field, on the grid of the row's decimals. A magnitude of 0 without
            // the sign reads as 0, the value the encoder gives that word for.
            if (!(field & kSign) && (field & kMagnitude) != 0)
                v = float(int(field & kMagnitude) - 1) * scale_table[size_t(code)].factor;
            v = value_on_grid(v, row.digits);
        }
        // The nearest float that encodes to the field: the scaling may land just below a whole
        // step.
        const float away = v < 0.0f ? -INFINITY : INFINITY;
        float candidate = v;
        for (int i = 0; i < 8; ++i) {
            uint32_t w = 0;
            if (encode_scaled_value(row.scale_mode, candidate, row.digits, &w) && w == field)
                return candidate;
            candidate = std::nextafter(candidate, away);
        }
        return v;
    }
    if (row.conversion_copy >= 0)
        return row_input_value(row, float(field));
    if (row.min_value < 0.0f && float(field) > row.max_value)
        return float(int16_t(field));
    return float(field);
}

float row_value_held(const parameterlist& row, uint16_t field)
{
    const float v = row_value_of_field(row, field);
    return row.max_value > row.min_value ? std::clamp(v, row.min_value, row.max_value) : v;
}

std::optional<uint16_t> mcu_row_word(const parameterlist& row, float v)
{
    if (row.digits != 0)
        return scaled_row_word(row, v);
    return whole_row_word(v);
}
