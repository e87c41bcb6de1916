/*
 * Checks the text forms of values shown by meters, knobs and frequency controls, and
 * text_to_value, which reads a number with an optional k or M suffix. It also checks that none of
 * these follow the Qt or C locale's decimal separator. The layout-field helpers read slash- and
 * colon-separated integers and take a parameter's display name from its marked-up text.
 */
#include "core/globe.h"
#include "core/value_text.h"
#include "support/number_locale.h"

#include <QLocale>
#include <gtest/gtest.h>

TEST(ValueTexts, MeterKnobAndFrequency)
{
    struct Case {
        const char* fn;
        float value;
        int digits;
        const char* text;
    };
    // Meters use one decimal with a k or M suffix, and whole numbers below 1000. 999.6 becomes
    // "1000", and -0.4 becomes "0", not "-0". Knobs truncate when digits is 0 (12.7 gives "12").
    // Otherwise they keep 4 significant digits and pad to digits places: 123.456 with 2 digits
    // gives 123.5, then "123.50". Frequencies keep one decimal below 10k and none from 10k up:
    // 15500 is 15.5k, shown as "16k".
    const Case cases[] = {
        {"meter", 2500000.0f, 0, "2.5M"},
        {"meter", 1500.0f, 0, "1.5k"},
        {"meter", -40.0f, 0, "-40"},
        {"meter", 999.0f, 0, "999"},
        {"meter", 999.6f, 0, "1000"},
        {"meter", -0.4f, 0, "0"},
        {"knob", 12.7f, 0, "12"},
        {"knob", 12.345f, 2, "12.35"},
        {"knob", 2000.0f, 0, "2.00k"},
        {"knob", 123.456f, 2, "123.50"},  // 4 significant digits, then padded
        {"knob", 1.23456f, 3, "1.235"},
        {"knob", 0.5f, 2, "0.50"},
        {"knob", -12.345f, 1, "-12.3"},
        {"knob", -1500.0f, 0, "-1500"},   // negatives get no suffix
        {"knob", -12345.0f, 0, "-1.235E4"}, // more than 4 digits before the point
        {"knob", 3500000.0f, 1, "3.50M"},
        {"knob", 0.0f, 2, "0.00"},
        {"knob", 9.9996f, 2, "10.00"},
        {"freq", 20000.0f, 0, "20k"},
        {"freq", 1200.0f, 0, "1.2k"},
        {"freq", 100.0f, 0, "100"},
        {"freq", 500.0f, 0, "500"},
        {"freq", 1000.0f, 0, "1.0k"},
        {"freq", 15500.0f, 0, "16k"},
        {"freq", 2000000.0f, 0, "2.0M"},
    };
    for (const Case& c : cases) {
        const QString fn = QString::fromLatin1(c.fn);
        // Picks the function under test from the case's name. Any name other than meter or knob
        // goes to freq.
        const QString got = fn == "meter" ? meter_value_text(c.value)
                          : fn == "knob"  ? knob_value_text(c.value, c.digits)
                                          : freq_value_text(c.value);
        EXPECT_EQ(got, QString::fromLatin1(c.text)) << c.fn << " " << c.value << " " << c.digits;
    }
}

TEST(ValueTexts, IndependentOfTheLocale)
{
    // Saves the default QLocale and sets German, whose decimal separator is a comma. The default
    // is restored after the check.
    const QLocale old;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(knob_value_text(12.345f, 2), "12.35");
    EXPECT_FLOAT_EQ(text_to_value("1.5k"), 1500.0f);
    QLocale::setDefault(old);
    // The C library's numbers follow the user's locale too (the application takes it at start).
    for (const auto point : {testlocale::decimal_point::comma, testlocale::decimal_point::arabic}) {
        // ScopedDecimalPoint switches the C library's decimal point for this loop pass only. The
        // ASSERT stops the test when that locale cannot be set.
        testlocale::ScopedDecimalPoint locale(point);
        ASSERT_TRUE(locale.ok()) << locale.error().toStdString();
        EXPECT_EQ(knob_value_text(12.345f, 2), "12.35");
        EXPECT_EQ(knob_value_text(0.5f, 2), "0.50");
        EXPECT_EQ(knob_value_text(-12345.0f, 0), "-1.235E4");
        EXPECT_EQ(meter_value_text(2500000.0f), "2.5M");
        EXPECT_EQ(freq_value_text(1200.0f), "1.2k");
        EXPECT_EQ(fixed_text(1.0 / 3.0, 4, 3), "0.333");
        EXPECT_FLOAT_EQ(text_to_value("1.5k"), 1500.0f);
        EXPECT_FLOAT_EQ(text_to_value("0.5"), 0.5f);
        EXPECT_FLOAT_EQ(text_to_value("+.5"), 0.5f);
        // A comma is never read as a decimal point, even under a comma locale. Parsing stops at
        // it: "1,5" gives 1.
        EXPECT_FLOAT_EQ(text_to_value("1,5"), 1.0f);
    }
}

TEST(ValueTexts, TextToValue)
{
    struct Case {
        const char* text;
        float value;
    };
    // Leading spaces are skipped and trailing junk is ignored ("12abc" gives 12). Text with no
    // digits gives 0. An exponent is read, but a bare "e" is dropped. A suffix multiplies: "0.25M"
    // is 250000.
    const Case cases[] = {
        {"1.5k", 1500.0f}, {"2M", 2000000.0f}, {"-3.5", -3.5f}, {"  7", 7.0f},
        {"12abc", 12.0f},  {"abc", 0.0f},      {"", 0.0f},      {"1e3", 1000.0f},
        {"2.5e", 2.5f},    {"+.5", 0.5f},      {"1,5", 1.0f},   {"k", 0.0f},
        {".", 0.0f},       {"-", 0.0f},        {"0.25M", 250000.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(text_to_value(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(LayoutFields, SlashFields)
{
    struct Case {
        const char* text;
        int position;
        const char* field;
        int32_t number;
        bool ok;
    };
    // position is a 1-based character index. The field runs from there to the next slash or the
    // end. In "10/20/30", position 4 gives "20", and position 3, on a slash, gives an empty field
    // that is no integer.
    const Case cases[] = {
        {"10/20/30", 4, "20", 20, true},
        {"10/20/30", 7, "30", 30, true},
        {"10/20/30", 1, "10", 10, true},
        {"10/20/30", 3, "", 0, false},    // an empty field is no integer
        {"10/x/30", 4, "x", 0, false},
        {"10/20", 9, "", 0, false},       // beyond the end
        {"10/20", 0, "", 0, false},
        {"-5/6", 1, "-5", -5, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(slash_field_text(c.text, c.position), QByteArray(c.field)) << c.text << " @" << c.position;
        // ok starts opposite to the expected result, so the check proves slash_field_int writes
        // it.
        bool ok = !c.ok;
        EXPECT_EQ(slash_field_int(c.text, c.position, &ok), c.number) << c.text << " @" << c.position;
        EXPECT_EQ(ok, c.ok) << c.text << " @" << c.position;
    }
}

TEST(LayoutFields, SplitColonInts)
{
    QByteArray t = "1:2:3";
    int32_t out[3] = {};
    // On success the text is cut down to its last field: "1:2:3" leaves "3".
    ASSERT_TRUE(split_colon_ints(t, 3, out));
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(out[2], 3);
    EXPECT_EQ(t, "3");

    QByteArray u = "4:5";
    int32_t none[1] = {42};
    // A count of 0 touches neither the output nor the text.
    EXPECT_TRUE(split_colon_ints(u, 0, none));
    EXPECT_EQ(none[0], 42);
    EXPECT_EQ(u, "4:5");

    // These are refused: too few fields, an empty field in the middle or at the end, and a field
    // that is not a number.
    for (const char* bad : {"1:2", "1::3", "1:x:3", "1:2:"}) {
        QByteArray b = bad;
        int32_t o[3] = {};
        EXPECT_FALSE(split_colon_ints(b, 3, o)) << bad;
    }
}

TEST(LayoutFields, DisplayName)
{
    struct Case {
        const char* display;
        const char* name;
    };
    // From these cases: the first '!' is dropped, a '#' is dropped with the digits after it, and
    // everything from '@' or '%' is cut. "%ref_x" therefore leaves nothing.
    const Case cases[] = {
        {"!Gain#1@2%dB", "Gain"},
        {"Level", "Level"},
        {"Bandwidth@3", "Bandwidth"},
        {"#0Freq@1", "Freq"},
        {"A!B!C", "AB!C"},      // first occurrence only
        {"Gain#", "Gain"},      // a marker at the end takes what is there
        {"%ref_x", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(param_display_name(QByteArray(c.display)), QByteArray(c.name)) << c.display;
    // The parameterlist overload reads the row's display_text.
    parameterlist row;
    row.display_text = "!Mute#0";
    EXPECT_EQ(param_display_name(row), "Mute");
}
