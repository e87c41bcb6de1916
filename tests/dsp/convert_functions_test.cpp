#include "core/globe.h"
#include "core/value_word.h"
#include "dsp/convert_functions.h"

#include <gtest/gtest.h>

namespace {
parameterlist row_with(float value, int conversion, int digits = 0, int dsp_bit = -1, int scale_mode = 0)
{
    parameterlist r;
    r.value = value;
    r.conversion = conversion;
    r.conversion_copy = conversion;
    r.digits = digits;
    r.dsp_bit = dsp_bit;
    r.scale_mode = scale_mode;
    return r;
}
} // namespace

TEST(ConvertFunctions, OnlyConversionZeroIsInstalled)
{
    ASSERT_NE(convert_functions.from_device[0], nullptr);
    ASSERT_NE(convert_functions.to_device[0], nullptr);
    for (int n = 1; n < kConversionSlots; ++n) {
        EXPECT_EQ(convert_functions.from_device[n], nullptr) << n;
        EXPECT_EQ(convert_functions.to_device[n], nullptr) << n;
    }
    EXPECT_FLOAT_EQ(convert_functions.from_device[0](96.0f), 2.0f);
    EXPECT_FLOAT_EQ(convert_functions.to_device[0](row_with(2.0f, 0)), 96.0f);
}

TEST(ConvertFunctions, RowValuesThroughTheirConversion)
{
    struct Case {
        int conversion;
        float value;
        float out;  // value sent
        float in;   // value from a raw 96
    };
    const Case cases[] = {
        {-1, 2.0f, 2.0f, 96.0f},
        {0, 2.0f, 96.0f, 2.0f},
        {5, 2.0f, 2.0f, 96.0f},    // empty slot: unconverted
        {300, 2.0f, 2.0f, 96.0f},  // no such slot
    };
    for (const Case& c : cases) {
        const parameterlist r = row_with(c.value, c.conversion);
        EXPECT_FLOAT_EQ(row_output_value(r), c.out) << c.conversion;
        EXPECT_FLOAT_EQ(row_input_value(r, 96.0f), c.in) << c.conversion;
    }
}

TEST(RowWords, ThreeEncodings)
{
    bool single_design = true; // the document kind
    auto word_at = [](int32_t address) { return static_cast<uint16_t>(0x1200 + address); };
    struct Case {
        parameterlist row;
        std::optional<uint16_t> dsp_word; // none: nothing is sent
        std::optional<uint16_t> mcu_word;
    };
    parameterlist bit_row = row_with(1.0f, -1, 0, 3);
    bit_row.dsp_address = 0x34;
    const Case cases[] = {
        {row_with(-1.5f, -1), 0xFFFF, 0xFFFF},           // whole word: trunc toward zero
        {row_with(2.0f, 0), 96, 96},                     // conversion 0, whole word
        {row_with(2.0f, 0, 1), 0x43C1, 0x43C1},          // scaled word of 96.0 (960 + 1, code 2)
        {row_with(12.34f, -1, 1), 0x407C, 0x407C},
        {row_with(2046.0f, -1, 0, -1), 2046, 2046},      // no digits: not the scaled word
        {row_with(5000.0f, -1, 2, -1, 0), std::nullopt, std::nullopt}, // refused by the encoder: no word, not 0
        {row_with(70000.0f, -1), static_cast<uint16_t>(70000 & 0xFFFF), static_cast<uint16_t>(70000 & 0xFFFF)},
        {bit_row, 0x1234, 1},                            // one-bit row: the composed word
    };
    for (const Case& c : cases) {
        const float v = row_output_value(c.row);
        EXPECT_EQ(dsp_row_word(c.row, v, single_design, word_at), c.dsp_word) << c.row.value;
        EXPECT_EQ(mcu_row_word(c.row, v), c.mcu_word) << c.row.value;
    }
    single_design = false; // a BRIX system
    EXPECT_EQ(dsp_row_word(bit_row, 1.0f, single_design, word_at), 0);
    single_design = true;
    // Without the composed word nothing is sent: 0 would clear the word's other fields.
    EXPECT_EQ(dsp_row_word(bit_row, 1.0f, single_design, {}), std::nullopt);
}

TEST(RowWords, ComposedWordKeepsFixedBitsAndEveryVariableField)
{
    const dsp_word_field_s fields[] = {
        {0x000F, 0, false, 0.0f, 0x0005},   // fixed field
        {0x0010, 4, true, 1.0f, 0},         // one-bit field on
        {0x0020, 5, true, 0.0f, 0},         // one-bit field off
        {0x0F00, 8, true, 9.7f, 0},         // four-bit field, truncated
        {0x1000, 12, true, 3.0f, 0},        // value wider than its mask
    };
    EXPECT_EQ(compose_dsp_word(fields, 5), 0x1915);
    EXPECT_EQ(compose_dsp_word(fields, 0), 0);
}

// The value a compiled field came from encodes back to the same field: scaled value words
// (the encoder's added step taken off a non-negative value), whole words, conversions,
// negative whole words of a row whose minimum is negative, one-bit fields.
TEST(RowWords, ValueOfACompiledFieldEncodesBackToIt)
{
    auto row = [](int digits, int bit, float min, float max, int scale_mode = 0, int conversion = -1) {
        parameterlist p;
        p.digits = digits;
        p.dsp_bit = bit;
        p.min_value = min;
        p.max_value = max;
        p.scale_mode = scale_mode;
        p.conversion = conversion;
        p.conversion_copy = conversion;
        return p;
    };
    struct Case {
        parameterlist row;
        float value;     // the value compiled
        float recovered; // what the field gives back
    };
    const Case cases[] = {
        {row(1, -1, -60, 12), 0.0f, 0.0f},     {row(1, -1, -60, 12), 12.0f, 12.0f},
        {row(1, -1, -60, 12), -3.0f, -3.0f},   {row(1, -1, -60, 12), -60.0f, -60.0f},
        {row(1, -1, -60, 12), 5.5f, 5.5f},     {row(2, -1, 0.1f, 4), 0.05f, 0.05f},
        {row(0, -1, 20, 20000), 1000.0f, 1000.0f}, {row(0, -1, -60, 0), -60.0f, -60.0f},
        {row(0, -1, 0, 65535), 65000.0f, 65000.0f}, {row(0, -1, 0, 100, 0, 0), 2.0f, 2.0f},
        {row(2, -1, 20, 20000, 1), 1000.0f, 1000.0f}, {row(0, 3, 0, 1), 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        parameterlist p = c.row;
        p.value = c.value;
        const std::optional<uint16_t> w = dsp_row_word(p, row_output_value(p), true, [](int32_t) { return uint16_t(1); });
        ASSERT_TRUE(w) << c.value;
        const uint16_t field = p.dsp_bit == -1 ? *w : uint16_t(c.value);
        const float back = row_value_of_field(p, field);
        EXPECT_NEAR(back, c.recovered, 1e-4) << c.value << " digits " << p.digits;
        p.value = back;
        if (p.dsp_bit == -1) {
            EXPECT_EQ(dsp_row_word(p, row_output_value(p), true, {}), w) << c.value << " digits " << p.digits;
        }
    }
}
