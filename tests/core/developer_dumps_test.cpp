// The texts of the developer test window: the scaled-value round trip, the parameter and
// button-group lines, the three table dumps with their edition titles, the access lines and the
// integer and decimal fields.
#include "core/build_config.h"
#include "core/developer_dumps.h"
#include "support/file_bytes.h"

#include <gtest/gtest.h>


TEST(DeveloperDumps, ScaledValueRoundTrip)
{
    struct case_s {
        float v;
        const char* line;
    };
    // Below 100 the value is kept in tenths (code 2), below 1000 whole (code 3).
    const case_s cases[] = {
        {0.0f, "0.0000  :  4000  :  0.0000"},
        {12.5f, "12.5000  :  407D  :  12.5000"},
        {250.0f, "250.0000  :  60FA  :  250.0000"},
    };
    // Each line shows the value, its scaled code and the value read back, with four decimals.
    for (const case_s& c : cases)
        EXPECT_EQ(scaled_value_round_trip_line(c.v).toStdString(), c.line);
    // 15364 goes in hundreds (code 5): 153, which reads back as 15300.
    EXPECT_TRUE(scaled_value_round_trip_line(15364.0f).contains(QStringLiteral("  :  A099  :  ")));

    // The full list starts at 0 and ends with the 15364 line.
    const QStringList lines = scaled_value_round_trip_lines();
    EXPECT_EQ(lines.first().toStdString(), "0.0000  :  4000  :  0.0000");
    EXPECT_EQ(lines.last(), scaled_value_round_trip_line(15364.0f));
    // About 200001 steps of 0.1 up to 20000 (the float steps drift a little), then 15364.
    EXPECT_GT(lines.size(), 199000);
    EXPECT_LT(lines.size(), 201000);
}

// The line shows the index padded to four places in brackets, the DSP index, the name, the id, the
// value with two decimals, the addresses as four hex digits, and the bits, links and text. Here
// module_id 0x00050003 prints Id=3.
TEST(DeveloperDumps, ParameterLine)
{
    parameterlist r;
    r.dsp_index = 1;
    r.module_id = 0x00050003;
    r.value = 1.5f;
    r.dsp_address = 0x1D2A;
    r.dsp_bit = -1;
    r.mcu_address = 0x60;
    r.mcu_bit = 2;
    r.output_target = 0;
    r.level_link = 3;
    r.level_channel = 4;
    r.display_text = "Gain";
    EXPECT_EQ(parameter_line(7, r, "Invert").toStdString(),
              "[   7]1:Invert Id=3 Value=1.50 da=1D2A db=-1 ma=0060 mb=2 C=0 I=3 O=4 Name=Gain");
    r.module_id = 0x00020000;
    r.value = -2.5f;
    // An empty name leaves nothing between the colon and " Id="; 0x00020000 prints Id=0.
    EXPECT_EQ(parameter_line(1234, r, QByteArray()).toStdString(),
              "[1234]1: Id=0 Value=-2.50 da=1D2A db=-1 ma=0060 mb=2 C=0 I=3 O=4 Name=Gain");
}

TEST(DeveloperDumps, ButtonGroupLines)
{
    // One group with id 2 holds rows 1 and 2. Row 0 has no group and does not appear in the
    // element lines. The lookup names only unit 0 with id 0x10001.
    IntrusiveRing<button_group_s> groups;
    auto* g = groups.push_back(new button_group_s);
    g->module_id = 0x10001;
    g->group = 2;
    g->pressed_row = 1;
    g->extra_members = 1;
    std::vector<parameterlist> rows(3);
    for (auto& r : rows) {
        r.module_id = 0x10001;
        r.display_text = "B";
    }
    rows[1].button_group = g;
    rows[1].value = 1.0f;
    rows[2].button_group = g;
    // The output is a groups header, one line per group, an elements header, and one line per
    // grouped row with its index, unit, name, id, value and group fields.
    const QStringList lines = button_group_lines(groups, rows, [](int32_t unit, int32_t id) {
        return unit == 0 && id == 0x10001 ? QByteArray("Selector") : QByteArray();
    });
    EXPECT_EQ(lines.join('|').toStdString(),
              "========groups=========|group_id=2 num=1 element_id1|========elements=======|"
              "[   1]0:Selector Id=65537 Value=1.00 group_id=2 group_num=1 Name=B|"
              "[   2]0:Selector Id=65537 Value=0.00 group_id=2 group_num=1 Name=B");
}

TEST(DeveloperDumps, TitlesFollowTheEdition)
{
    struct case_s {
        int32_t edition;
        dumped_table table;
        const char* title;
    };
    const case_s cases[] = {
        {build::kEditionORV, dumped_table::mcu, "====ORV mcu config table===="},
        {build::kEditionORV, dumped_table::dsp, "====ORV dsp config table===="},
        {build::kEditionKLT8, dumped_table::mcu, "====KLT8 mcu config table===="},
        {build::kEditionKLT8, dumped_table::display, "====KLT8 mcu display table===="},
        {build::kEditionQZ310, dumped_table::dsp, "====QZ310 dsp config table===="},
        {build::kEditionQZ310, dumped_table::display, "====QZ310 mcu display table===="},
    };
    // The edition picks the name in the title, and the table picks the rest of the words.
    for (const case_s& c : cases)
        EXPECT_EQ(dump_title(c.table, c.edition).toStdString(), c.title);
}

TEST(DeveloperDumps, McuAndDisplayDumps)
{
    // Word 0 the preset, then the name field from byte 2 (cut by the end of this short image).
    const QByteArray mcu = hex("0100 6162 0000 3412");
    // Words are read little-endian and listed by byte offset, so bytes "3412" print as 0006=1234.
    EXPECT_EQ(mcu_table_dump(mcu, build::kEditionKLT8).join('|').toStdString(),
              "====KLT8 mcu config table====|filename=ab|0000=0001|0002=6261|0004=0000|0006=1234");
    // A name an older installation stored is Windows-ANSI.
    EXPECT_EQ(mcu_table_dump(hex("0100 E480 0000"), build::kEditionORV).value(1), QStringLiteral("filename=ä€"));
    // Display words are labelled from F200 upward in steps of two.
    EXPECT_EQ(display_table_dump(hex("0A00 FFFF"), build::kEditionORV).join('|').toStdString(),
              "====ORV mcu display table====|F200=000A|F202=FFFF");
    // An odd last byte is no word.
    EXPECT_EQ(display_table_dump(hex("0A00 FF"), build::kEditionORV).size(), 2);
}

TEST(DeveloperDumps, DspDumpLabelsTheWordsByTheirAddresses)
{
    // Header: preset 2, length 0x1234, set 13, rate 0, name "x.orv"; then 4865 words, word d
    // holding d.
    QByteArray image = hex("0200 3412 0D00 0000");
    image += QByteArray("x.orv") + QByteArray(25, '\0');
    // The header is eight bytes of four words followed by a 30-byte name field.
    ASSERT_EQ(image.size(), 38);
    for (int d = 0; d < 4865; ++d) {
        image.append(char(d & 0xFF));
        image.append(char(d >> 8));
    }
    const QStringList lines = dsp_table_dump(image, build::kEditionORV);
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], "====ORV dsp config table====");
    EXPECT_EQ(lines[1], "preset=0002");
    // The length word 0x1234 prints in decimal as 4660.
    EXPECT_EQ(lines[2], "length=4660");
    EXPECT_EQ(lines[3], "filename=x.orv");
    EXPECT_EQ(lines[4], "0000=0002");
    EXPECT_EQ(lines[6], "0004=000D");
    EXPECT_EQ(lines[22], "0024=0000"); // offset 36, the last header word
    const int first = 23;               // d = 0
    struct case_s {
        int d;
        const char* line;
    };
    // Parameter words are not labelled in sequence; the sample points show the address jumping
    // from one block to another.
    const case_s cases[] = {
        {0, "1D00=0000"},   {255, "1DFF=00FF"},  {256, "1F00=0100"},
        {767, "20FF=02FF"}, {768, "0012=0300"},  {4863, "1011=12FF"},
    };
    for (const case_s& c : cases)
        EXPECT_EQ(lines[first + c.d].toStdString(), c.line) << c.d;
    // Words past the parameter area (d = 4864) are not listed.
    EXPECT_EQ(lines.size(), first + 4864);
}

TEST(DeveloperDumps, AccessLines)
{
    EXPECT_EQ(mcu_in_line(0x1012, 0x00AB), "mcu_in:1012=00AB");
    EXPECT_EQ(mcu_write_line(0x2000), "write:2000");
    // Only result 1 has its own text; every other result prints its number.
    EXPECT_EQ(access_result_line(1), "can't open com port");
    EXPECT_EQ(access_result_line(0), "function return:0");
    EXPECT_EQ(access_result_line(4), "function return:4");
}

TEST(DeveloperDumps, IntegerAndDecimalFields)
{
    struct int_case {
        const char* text;
        std::optional<int32_t> value;
    };
    // Integers are accepted in decimal with an optional sign, or in hex after '$', "0x" or "0X",
    // with surrounding spaces trimmed. "$FFFFFFFF" wraps to -1 and "-$10" gives -16. Bare
    // prefixes, trailing characters, fractions and out-of-range decimals give no value.
    const int_case ints[] = {
        {"12", 12},        {" $1F ", 31},     {"0x10", 16},        {"0XfF", 255},    {"-5", -5},
        {"+7", 7},         {"$FFFFFFFF", -1}, {"abc", {}},         {"", {}},         {"0x", {}},
        {"$", {}},         {"1.5", {}},       {"99999999999", {}}, {"12a", {}},      {"-$10", -16},
    };
    for (const int_case& c : ints)
        EXPECT_EQ(integer_field(QString::fromLatin1(c.text)), c.value) << c.text;
    EXPECT_EQ(not_an_integer_text(QStringLiteral("abc")), "'abc' is not a valid integer value");

    struct dec_case {
        const char* text;
        std::optional<double> value;
    };
    // Decimals take a point and an exponent, but a comma, trailing characters and "inf" are
    // rejected.
    const dec_case decs[] = {
        {"1.5", 1.5}, {" -3 ", -3.0}, {"1e3", 1000.0}, {"abc", {}}, {"", {}}, {"1,5", {}}, {"2x", {}}, {"inf", {}},
    };
    for (const dec_case& c : decs)
        EXPECT_EQ(decimal_field(QString::fromLatin1(c.text)), c.value) << c.text;
}
