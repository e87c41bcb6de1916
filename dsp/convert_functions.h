#pragma once
// Value conversions between a parameter row's value and what the processor holds, and the
// encodings of a row's value into the 16-bit word that is sent.
//
// `convert_functions` has 256 from-device slots (raw 16-bit value as a float -> row value) and
// 256 to-device slots (row -> value to send). A row's `conversion` selects the to-device slot,
// `conversion_copy` the from-device slot; -1 means none. Only conversion 0 is installed
// (x / 48 and value x 48). A row naming an empty slot is sent and received unconverted.
#include "core/globe.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

using from_device_fn = float (*)(float raw);
using to_device_fn = float (*)(const parameterlist& row);

inline constexpr int kConversionSlots = 256;

struct convert_table_s {
    std::array<from_device_fn, kConversionSlots> from_device{};
    std::array<to_device_fn, kConversionSlots> to_device{};
};
// The conversion slots: every slot empty but conversion 0 (fixed for the whole run).
extern const convert_table_s convert_functions;

// The value to send for a row: its value, or the result of its to-device conversion.
float row_output_value(const parameterlist& row);
// The row value for a raw value from the processor, through the row's from-device conversion.
float row_input_value(const parameterlist& row, float raw);

// Scaled value word of v for a row with digits; none when the encoder refuses the value (its
// magnitude does not fit the word, or it is not a number): such a value is never sent as 0.
std::optional<uint16_t> scaled_row_word(const parameterlist& row, float v);
// Whole-word rows: the low 16 bits of v truncated toward zero (-1.5 gives 0xFFFF).
uint16_t whole_row_word(float v);

// One field of a DSP word as the compiled address table gives it.
struct dsp_word_field_s {
    uint16_t mask = 0;
    int shift = 0;
    bool variable = false;  // true: taken from a row value; false: fixed bits
    float value = 0.0f;     // the bound row's value (variable fields)
    uint16_t bits = 0;      // the fixed bits, already in place (fixed fields)
};
// Composes a whole DSP word from its fields in order: each field's bits replace the bits of
// its mask (variable: (trunc(value) << shift) & mask).
uint16_t compose_dsp_word(const dsp_word_field_s* fields, int count);

// The word sent for a DSP row: the scaled value word when the row has digits (none when the
// encoder refuses v), the truncated value for a whole-word row (dsp_bit -1), else the
// composed word of its DSP address from `word_at` in a single-processor design
// (`single_design`; none when `word_at` is empty) and 0 in any other document.
std::optional<uint16_t> dsp_row_word(const parameterlist& row, float v, bool single_design,
                                     const std::function<uint16_t(int32_t dsp_address)>& word_at);
// The row value a compiled DSP field came from, the inverse of what the compiler writes for a
// row (a rebuild from the processor's table): `field` is the whole word for a whole-word row,
// the field shifted down for a one-bit row. A scaled value word gives back the value that
// encodes to it (for a non-negative value one step below the word's own reading, as the
// encoder adds a step); a whole word the from-device conversion of the row, else the word,
// read as negative for a row whose minimum is negative when it lies above the maximum.
float row_value_of_field(const parameterlist& row, uint16_t field);
// row_value_of_field within the row's limits (when its maximum lies above its minimum): the
// value a row takes from a field the processor holds (a rebuild, a word read back).
float row_value_held(const parameterlist& row, uint16_t field);

// The word sent for an MCU row: scaled value word with digits (none when the encoder refuses
// v), otherwise the truncated value.
std::optional<uint16_t> mcu_row_word(const parameterlist& row, float v);
