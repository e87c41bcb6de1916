#pragma once
// The 16-bit scaled value word the processor takes for many control values: magnitude in
// bits 0-11 (a negative value: the low 12 bits of its 13-bit two's complement), sign in
// bit 12, scale code 0-6 in bits 13-15 (value = magnitude x the code's factor). Also the
// small numeric helpers and the file-name extraction shared by the program.
#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

struct scale_entry_s {
    float factor;        // magnitude -> value
    int32_t multiplier;  // value -> magnitude: > 0 multiplies, < 0 divides by its size
};

inline constexpr int kScaleCodes = 7;
// The scale table, codes 0..6: factors 0.001 .. 1000 (fixed).
inline constexpr std::array<scale_entry_s, kScaleCodes> scale_table = {{
    {0.001f, 1000}, {0.01f, 100}, {0.1f, 10}, {1.0f, 1}, {10.0f, -10}, {100.0f, -100}, {1000.0f, -1000},
}};

// Encodes `value` into a scaled value word. Mode 1: the scale follows the size of the value
// (no sign, no range test). Other modes: scale code 3 - digits; the value is taken to the
// nearest step of the code (halves away from zero, as the value texts round), and a step count
// that is not negative gets 1 added (the processor reads it so): a value that rounds to 0 from
// below gets the word of 0. Returns false with word 0 when the magnitude reaches 2047, when the
// digit count gives no scale code, or for a value that is not finite.
bool encode_scaled_value(int32_t mode, float value, int32_t digits, uint32_t* word);

// The value on the grid of `digits` decimals that a control's value text shows: with decimals
// the nearest step (halves away from zero; the nearest float to it, never -0), without them
// the whole part (a whole-number text and a whole word cut toward zero). A value that is not
// finite, or a grid finer than 6 decimals, is returned unchanged.
float value_on_grid(float value, int32_t digits);

// Decodes a scaled value word. Returns false with value 0 for scale code 7, which has no
// factor; true otherwise.
bool decode_scaled_value(uint32_t word, int32_t unused, float* value);

// a + b (a - b) computed in 64 bits and clamped to the 32-bit range, for sums of values a
// document or a user gives (coordinates, sizes).
inline int32_t clamp_to_i32(int64_t v)
{
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}
inline int32_t sum_clamped(int64_t a, int64_t b) { return clamp_to_i32(a + b); }
inline int32_t difference_clamped(int64_t a, int64_t b) { return clamp_to_i32(a - b); }

// Number of set bits of a 16-bit value.
int count_bits16(uint16_t v);

// Base-2 logarithm; x <= 0 is taken as 1e-7.
double log2_value(float x);

// The file name of a path: the text after the last '/' or '\' (all of it when it has none).
QString strip_path(const QString& path);
QByteArray strip_path(const QByteArray& path);

// The processor's 30-byte file-name field (image headers, file-name words): the file name of
// the path (strip_path), cut after 30 bytes and padded with zero bytes.
inline constexpr int kFileNameField = 30;
QByteArray copy_file_name_padded(const QByteArray& path);
