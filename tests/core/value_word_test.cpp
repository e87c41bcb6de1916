/*
 * Checks the scaled value word. Its top three bits pick a scale code in scale_table, and its low
 * 13 bits hold a two's-complement step count. encode_scaled_value picks the code from the decimal
 * digits, or in mode 1 from the size of the value. decode_scaled_value multiplies the steps by the
 * code's factor. The file also covers value_on_grid's rounding and helpers for bit counts, log2
 * and file names.
 */
#include "core/value_word.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

TEST(ScaleTable, FactorsAndMultipliers)
{
    const float factors[] = {0.001f, 0.01f, 0.1f, 1.0f, 10.0f, 100.0f, 1000.0f};
    const int32_t multipliers[] = {1000, 100, 10, 1, -10, -100, -1000};
    // Code c scales by 10 to the power c minus 3, so code 3 is factor 1. multiplier holds 1/factor
    // for codes 0 to 3 and minus the factor for codes 4 to 6.
    for (int c = 0; c < kScaleCodes; ++c) {
        EXPECT_EQ(scale_table[c].factor, factors[c]) << c;
        EXPECT_EQ(scale_table[c].multiplier, multipliers[c]) << c;
    }
}

namespace {
// No value: the row's word is only decoded (words no value encodes to).
constexpr int32_t kWordOnly = -1;

// One case of the scaled value word: the word a value encodes to (none: refused, word 0) and
// the value that word decodes to (none: it does not decode).
struct value_word_case_s {
    const char* what;
    int32_t mode;
    float value;
    int32_t digits;
    // nullopt means the encoder refuses the value, and the test then expects it to write 0.
    std::optional<uint32_t> word;
    // nullopt means the word does not decode, and the test expects the output value to be 0.
    std::optional<float> decoded;
};

// Digits d use code 3 minus d, and a non-negative value gains one step. For 12.34 with 1 digit:
// code 2, 123.4 plus 1 gives 124, and 2<<13 | 124 is 0x407C. Negative steps fill 13 bits: -5 at
// code 3 is 0x6000 | 0x1FFB. 0xD000 is code 6 with magnitude 0x1000, which is -4096, times 1000
// gives -4096000. Encoded magnitudes stay within plus or minus 2046. Mode 1 keeps only 12 bits and
// no sign: -1 becomes -10 at code 2, whose low 12 bits are 4086, which decodes to 408.6.
const value_word_case_s kValueWordCases[] = {
    // The worked examples of the value word.
    {"12.34, 1 decimal: 123.4 + 1.0 -> 124, code 2", 0, 12.34f, 1, 0x407C, 124 * 0.1f},
    {"5.0, no decimals: one step is added", 0, 5.0f, 0, 0x6006, 6.0f},
    {"-5.0: sign bit, 13-bit two's complement", 0, -5.0f, 0, 0x7FFB, -5.0f},
    {"2046.0: 2047 is out of range", 0, 2046.0f, 0, std::nullopt, std::nullopt},
    {"mode 1, 99.9: code 2, 999", 1, 99.9f, 0, 0x43E7, 999 * 0.1f},
    {"mode 1, 250: code 3", 1, 250.0f, 0, 0x60FA, 250.0f},
    {"mode 1, 12345: code 5, 123", 1, 12345.0f, 0, 0xA07B, 12300.0f},
    {"0x0001 decodes to 0.001", 0, 0.0f, 3, 0x0001, 0.001f},
    {"code 6, sign, magnitude 0", kWordOnly, 0.0f, 0, 0xD000, -4096000.0f},

    // On the grid of 0, 1, 2 and 3 decimals: the step the value text shows, + 1.
    {"0, no decimals", 0, 0.0f, 0, 0x6001, 1.0f},
    {"1, no decimals", 0, 1.0f, 0, 0x6002, 2.0f},
    {"12.4, 1 decimal", 0, 12.4f, 1, 0x407D, 125 * 0.1f},
    {"7.5, 1 decimal", 0, 7.5f, 1, 0x404C, 76 * 0.1f},
    {"1.5, 2 decimals: 150 + 1", 0, 1.5f, 2, 0x2097, 151 * 0.01f},
    {"0.53, 2 decimals: 53 + 1, not a step low", 0, 0.53f, 2, 0x2036, 54 * 0.01f},
    {"0.29, 2 decimals: 29 + 1, not a step low", 0, 0.29f, 2, 0x201E, 30 * 0.01f},
    {"0.05, 2 decimals", 0, 0.05f, 2, 0x2006, 6 * 0.01f},
    {"0.001, 3 decimals", 0, 0.001f, 3, 0x0002, 2 * 0.001f},
    {"0.999, 3 decimals", 0, 0.999f, 3, 0x03E8, 1000 * 0.001f},
    {"-50.2, 1 decimal: -501.99997 is step -502", 0, -50.1f - 0.1f, 1, 0x5E0A, -502 * 0.1f},
    {"-2046, no decimals", 0, -2046.0f, 0, 0x7802, -2046.0f},
    {"any mode but 1 is digit-chosen", 2, 12.34f, 1, 0x407C, 124 * 0.1f},
    {"-3 decimals: code 6, 1/1000 -> 0.001, + 1", 0, 1.0f, -3, 0xC001, 1000.0f},

    // Off the grid: the nearest step (halves away from zero), as the control shows it.
    {"12.36, 1 decimal: step 124", 0, 12.36f, 1, 0x407D, 125 * 0.1f},
    {"0.534, 2 decimals: step 53", 0, 0.534f, 2, 0x2036, 54 * 0.01f},
    {"0.536, 2 decimals: step 54", 0, 0.536f, 2, 0x2037, 55 * 0.01f},

    // Just below zero: a value that rounds to 0 gets the word of 0; one step below is negative.
    {"-0.04, 1 decimal: the word of 0", 0, -0.04f, 1, 0x4001, 1 * 0.1f},
    {"-0.05, 1 decimal: a half rounds away from zero", 0, -0.05f, 1, 0x5FFF, -1 * 0.1f},
    {"-0.004, 2 decimals: the word of 0", 0, -0.004f, 2, 0x2001, 1 * 0.01f},
    {"-0.0004, 3 decimals: the word of 0", 0, -0.0004f, 3, 0x0001, 1 * 0.001f},
    {"-0.001, 3 decimals: step -1", 0, -0.001f, 3, 0x1FFF, -1 * 0.001f},

    // The range edge: the magnitude with its step added stays below 2047.
    {"2045, no decimals: 2046", 0, 2045.0f, 0, 0x67FE, 2046.0f},
    {"204.5, 1 decimal: 2046", 0, 204.5f, 1, 0x47FE, 2046 * 0.1f},
    {"204.6, 1 decimal: 2047 is refused", 0, 204.6f, 1, std::nullopt, std::nullopt},
    {"20.45, 2 decimals: 2046", 0, 20.45f, 2, 0x27FE, 2046 * 0.01f},
    {"2.045, 3 decimals: 2046", 0, 2.045f, 3, 0x07FE, 2046 * 0.001f},
    {"2.046, 3 decimals: 2047 is refused", 0, 2.046f, 3, std::nullopt, std::nullopt},
    {"-204.6, 1 decimal: -2046", 0, -204.6f, 1, 0x5802, -2046 * 0.1f},
    {"-2047, no decimals, refused", 0, -2047.0f, 0, std::nullopt, std::nullopt},
    {"-204.7, 1 decimal: -2047 is refused", 0, -204.7f, 1, std::nullopt, std::nullopt},

    // Mode 1: the scale follows the size of the value; no sign, no range test.
    {"mode 1, 5000: code 4, 500", 1, 5000.0f, 0, 0x81F4, 5000.0f},
    {"mode 1, -1: no sign, the low 12 bits of -10", 1, -1.0f, 0, 0x4FF6, 4086 * 0.1f},
    {"mode 1, 1e12: the low 12 bits", 1, 1e12f, 0,
     0xA000 | (static_cast<uint32_t>(static_cast<int64_t>(1e10) % 65536) & 0xFFF),
     float(static_cast<int64_t>(1e10) % 65536 & 0xFFF) * 100.0f},

    // No word.
    {"not a number", 0, NAN, 1, std::nullopt, std::nullopt},
    {"4 decimals: no scale code", 0, 1.0f, 4, std::nullopt, std::nullopt},
    {"-4 decimals: no scale code", 0, 1.0f, -4, std::nullopt, std::nullopt},
    {"code 7 has no factor", kWordOnly, 0.0f, 0, 0xE123, std::nullopt},
};
} // namespace

TEST(ScaledValueWord, WordOfEachValueAndValueOfEachWord)
{
    for (const value_word_case_s& c : kValueWordCases) {
        SCOPED_TRACE(c.what);
        // kWordOnly rows test only the decoding of a word that no value encodes to.
        if (c.mode != kWordOnly) {
            // The outputs are prefilled with junk, so both calls must write them even when they
            // refuse.
            uint32_t w = 0xDEAD;
            EXPECT_EQ(encode_scaled_value(c.mode, c.value, c.digits, &w), c.word.has_value());
            EXPECT_EQ(w, c.word.value_or(0)) << std::hex << "0x" << w;
        }
        // A refused value has no word to decode.
        if (!c.word)
            continue;
        float v = 99.0f;
        EXPECT_EQ(decode_scaled_value(*c.word, 0, &v), c.decoded.has_value());
        EXPECT_FLOAT_EQ(v, c.decoded.value_or(0.0f));
    }
}

TEST(ScaledValueWord, RoundTripKeepsTheEncodedMagnitude)
{
    for (int digits = 0; digits <= 3; ++digits) {
        for (int n = -2000; n < 2000; n += 37) {
            // Each value is n steps of the grid for these digits, for example digits 2 and n 100
            // gives 1.00.
            const float value = static_cast<float>(n) * scale_table[3 - digits].factor;
            uint32_t w = 0;
            ASSERT_TRUE(encode_scaled_value(0, value, digits, &w));
            float back = 0;
            decode_scaled_value(w, 0, &back);
            // Non-negative values come back one step higher because of the encoder's added step.
            // The tolerance is just over one step, to allow for float rounding.
            const int expected = n >= 0 ? n + 1 : n;  // the encoder's +1.0
            EXPECT_NEAR(back, expected * scale_table[3 - digits].factor,
                        scale_table[3 - digits].factor * 1.01f)
                << "digits " << digits << " n " << n;
        }
    }
}

TEST(ScaledValueWord, ValueOnGridIsWhatTheTextShows)
{
    struct Case {
        float value;
        int32_t digits;
        float on_grid;
    };
    // With decimals the value rounds to the nearest step, with halves away from zero. With no
    // decimals it truncates toward zero (3.7 gives 3, -3.7 gives -3), like the knob text. Very
    // large and infinite values pass through unchanged.
    const Case cases[] = {
        {-50.1f - 0.1f, 1, -50.2f}, {-9.9f + 0.1f, 1, -9.8f}, {0.04f + 0.01f, 2, 0.05f}, {12.36f, 1, 12.4f},
        {-0.04f, 1, 0.0f},          {-0.05f, 1, -0.1f},        {3.7f, 0, 3.0f},         {-3.7f, 0, -3.0f},
        {-0.4f, 0, 0.0f},           {1e30f, 2, 1e30f},         {INFINITY, 1, INFINITY},
    };
    for (const Case& c : cases) {
        const float g = value_on_grid(c.value, c.digits);
        EXPECT_EQ(g, c.on_grid) << c.value << " digits " << c.digits;
        // A value that rounds to zero from below must not come back as -0.
        EXPECT_FALSE(std::signbit(g) && g == 0.0f) << c.value << " gives -0";
    }
}

TEST(NumericUtilities, CountBitsAndLog2)
{
    EXPECT_EQ(count_bits16(0xFFFF), 16);
    EXPECT_EQ(count_bits16(0), 0);
    EXPECT_EQ(count_bits16(0x8001), 2);
    EXPECT_DOUBLE_EQ(log2_value(8.0f), 3.0);
    // Values of 0 or below are treated as 1e-7, so both 0 and -4 give about -23.253.
    EXPECT_NEAR(log2_value(0.0f), std::log2(1e-7), 1e-6);
    EXPECT_NEAR(log2_value(-4.0f), -23.253, 1e-3);
}

TEST(NumericUtilities, StripPathSplitsAtBothSeparators)
{
    struct Case {
        const char* path;
        const char* name;
    };
    // Splits at the last '/' or '\' of either kind. A trailing separator leaves an empty name.
    // Both the QString and QByteArray overloads must agree.
    const Case cases[] = {
        {"C:\\Designs\\hall.orv", "hall.orv"},
        {"/home/u/designs/hall.orv", "hall.orv"},
        {"hall.orv", "hall.orv"},
        {"C:\\Designs\\", ""},
        {"mixed/dir\\file.bmp", "file.bmp"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(strip_path(QString::fromLatin1(c.path)), QString::fromLatin1(c.name)) << c.path;
        EXPECT_EQ(strip_path(QByteArray(c.path)), QByteArray(c.name)) << c.path;
    }
}

TEST(NumericUtilities, FileNameFieldIsTheNameAfterEitherSeparatorInThirtyBytes)
{
    struct Case {
        QByteArray path;
        QByteArray field;
    };
    // The name after the last separator of either kind is cut to 30 bytes and padded with zero
    // bytes to 30. For example, "plain.orv" is 9 bytes followed by 21 zeros.
    const Case cases[] = {
        {"C:\\designs\\ab\\0123456789", QByteArray("0123456789") + QByteArray(20, '\0')},
        {"plain.orv", QByteArray("plain.orv") + QByteArray(21, '\0')},
        {"x\\" + QByteArray(40, 'n'), QByteArray(30, 'n')},
        {"x/" + QByteArray(40, 'n'), QByteArray(30, 'n')},
        {"", QByteArray(30, '\0')},
        {"dir\\", QByteArray(30, '\0')},
        {"dir/", QByteArray(30, '\0')},
        {"/home/user/designs/hall.orv", QByteArray("hall.orv") + QByteArray(22, '\0')},
        {"/home/user/designs/mix.orv", QByteArray("mix.orv") + QByteArray(23, '\0')},
        {"/home/user\\odd/last.orv", QByteArray("last.orv") + QByteArray(22, '\0')},
        {"C:\\d/x\\y/z.orv", QByteArray("z.orv") + QByteArray(25, '\0')},
        {"/a\\b/c\\d.orv", QByteArray("d.orv") + QByteArray(25, '\0')},
        {"/" + QByteArray(35, 'm'), QByteArray(30, 'm')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(copy_file_name_padded(c.path), c.field) << c.path.constData();
}
