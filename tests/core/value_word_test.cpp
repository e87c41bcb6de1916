#include "core/value_word.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ScaleTable, FactorsAndMultipliers)
{
    const float factors[] = {0.001f, 0.01f, 0.1f, 1.0f, 10.0f, 100.0f, 1000.0f};
    const int32_t multipliers[] = {1000, 100, 10, 1, -10, -100, -1000};
    for (int c = 0; c < kScaleCodes; ++c) {
        EXPECT_EQ(scale_table[c].factor, factors[c]) << c;
        EXPECT_EQ(scale_table[c].multiplier, multipliers[c]) << c;
    }
}

TEST(ScaledValueWord, Encode)
{
    struct Case {
        int32_t mode;
        float value;
        int32_t digits;
        bool ok;
        uint32_t word;
    };
    const Case cases[] = {
        {0, 12.34f, 1, true, 0x407C},   // 123.4 + 1.0 -> 124, code 2
        {0, 5.0f, 0, true, 0x6006},     // 1.0 is added before truncating
        {0, -5.0f, 0, true, 0x7FFB},    // sign bit and 13-bit two's complement
        {0, 2046.0f, 0, false, 0},      // 2047 is out of range
        {0, -2046.0f, 0, true, 0x7802},
        {0, -2047.0f, 0, false, 0},
        {0, 0.0f, 3, true, 0x0001},     // code 0: 0 + 1
        {0, 1.5f, 2, true, 0x2097},     // 150 + 1 = 151, code 1
        {2, 12.34f, 1, true, 0x407C},   // any mode but 1 is digit-chosen
        {0, 1.0f, 4, false, 0},         // no scale code for 4 digits
        {0, 1.0f, -4, false, 0},
        {0, 1.0f, -3, true, 0xC001},    // code 6: 1/1000 -> 0.001, +1 -> 1
        {1, 99.9f, 0, true, 0x43E7},    // code 2, 999
        {1, 250.0f, 0, true, 0x60FA},   // code 3
        {1, 12345.0f, 0, true, 0xA07B}, // code 5, 123
        {1, 5000.0f, 0, true, 0x81F4},  // code 4, 500
        {1, -1.0f, 0, true, 0x4FF6},    // no sign: low 12 bits of -10
        {1, 1e12f, 0, true, 0xA000 | (static_cast<uint32_t>(static_cast<int64_t>(1e10) % 65536) & 0xFFF)},
        {0, NAN, 1, false, 0},
        {0, 12.36f, 1, true, 0x407D},          // the nearest step, 124, + 1
        {0, -50.1f - 0.1f, 1, true, 0x5E0A},   // -501.99997 is step -502
        {0, -0.04f, 1, true, 0x4001},          // rounds to 0 from below: the word of 0
        {0, -0.05f, 1, true, 0x5FFF},          // a half rounds away from zero: -1
        {0, 0.05f, 2, true, 0x2006},           // 5 + 1
    };
    for (const Case& c : cases) {
        uint32_t w = 0xDEAD;
        EXPECT_EQ(encode_scaled_value(c.mode, c.value, c.digits, &w), c.ok)
            << "mode " << c.mode << " value " << c.value << " digits " << c.digits;
        EXPECT_EQ(w, c.word) << std::hex << "mode " << c.mode << " value " << c.value;
    }
}

TEST(ScaledValueWord, Decode)
{
    struct Case {
        uint32_t word;
        bool ok;
        float value;
    };
    const Case cases[] = {
        {0x407C, true, 124 * 0.1f},
        {0x6006, true, 6.0f},
        {0x7FFB, true, -5.0f},
        {0x0001, true, 0.001f},
        {0xD000, true, -4096000.0f},  // code 6, sign, magnitude 0
        {0xA07B, true, 12300.0f},
        {0xE123, false, 0.0f},        // code 7 has no factor
    };
    for (const Case& c : cases) {
        float v = 99.0f;
        EXPECT_EQ(decode_scaled_value(c.word, 0, &v), c.ok) << std::hex << c.word;
        EXPECT_FLOAT_EQ(v, c.value) << std::hex << c.word;
    }
    float v = 0;
    decode_scaled_value(0x407C, 0, &v);
    EXPECT_NEAR(v, 12.4f, 1e-5);
}

TEST(ScaledValueWord, RoundTripKeepsTheEncodedMagnitude)
{
    for (int digits = 0; digits <= 3; ++digits) {
        for (int n = -2000; n < 2000; n += 37) {
            const float value = static_cast<float>(n) * scale_table[3 - digits].factor;
            uint32_t w = 0;
            ASSERT_TRUE(encode_scaled_value(0, value, digits, &w));
            float back = 0;
            decode_scaled_value(w, 0, &back);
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
    const Case cases[] = {
        {-50.1f - 0.1f, 1, -50.2f}, {-9.9f + 0.1f, 1, -9.8f}, {0.04f + 0.01f, 2, 0.05f}, {12.36f, 1, 12.4f},
        {-0.04f, 1, 0.0f},          {-0.05f, 1, -0.1f},        {3.7f, 0, 3.0f},         {-3.7f, 0, -3.0f},
        {-0.4f, 0, 0.0f},           {1e30f, 2, 1e30f},         {INFINITY, 1, INFINITY},
    };
    for (const Case& c : cases) {
        const float g = value_on_grid(c.value, c.digits);
        EXPECT_EQ(g, c.on_grid) << c.value << " digits " << c.digits;
        EXPECT_FALSE(std::signbit(g) && g == 0.0f) << c.value << " gives -0";
    }
}

TEST(NumericUtilities, CountBitsAndLog2)
{
    EXPECT_EQ(count_bits16(0xFFFF), 16);
    EXPECT_EQ(count_bits16(0), 0);
    EXPECT_EQ(count_bits16(0x8001), 2);
    EXPECT_DOUBLE_EQ(log2_value(8.0f), 3.0);
    EXPECT_NEAR(log2_value(0.0f), std::log2(1e-7), 1e-6);
    EXPECT_NEAR(log2_value(-4.0f), -23.253, 1e-3);
}

TEST(NumericUtilities, StripPathSplitsAtBothSeparators)
{
    struct Case {
        const char* path;
        const char* name;
    };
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
