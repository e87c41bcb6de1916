// What a document may ask of the program is bounded by what the program itself makes: the
// pictures' area of a design, the places, sizes and numbers of its group buttons and group
// windows, and the fields of its parameter rows. A document beyond them is refused on reading
// with the record and the field named; the values at the ends of each range are read.
#include "doc_test_support.h"

#include <climits>
#include <cmath>
#include <functional>
#include <limits>

namespace {

// Reads a document made from `d`; the refusal, or none.
doc_error_s limits_read_error(const design_document_s& d, design_document_s* back = nullptr)
{
    design_document_s read;
    doc_error_s error;
    if (read_design_document(write_design_document(d), read, error)) {
        if (back)
            *back = std::move(read);
        return {};
    }
    return error;
}

// A document made from `d` read back: with an empty `refusal` its Monitor section comes back
// whole; otherwise it is refused as damaged (the refusal returned for its text).
doc_error_s expect_kept_or_refused(const design_document_s& d, const char* refusal)
{
    design_document_s back;
    const doc_error_s e = limits_read_error(d, &back);
    if (*refusal == 0) {
        EXPECT_FALSE(e.failed()) << e.message().toStdString();
        EXPECT_EQ(back.monitor, d.monitor);
    } else {
        EXPECT_TRUE(e.failed()) << refusal;
        EXPECT_EQ(e.kind, doc_error_kind::damaged);
    }
    return e;
}

picture_record_s picture_of_side(int32_t side, const char* path = "/pictures/missing.bmp")
{
    return {path, 0, 0, side, side};
}

} // namespace

// A design's pictures together cover at most kMaxDocumentPictureArea pixels (sixteen pictures
// of the largest side: the time a paint of them takes), counted over the Monitor window and every
// group window as their rectangles declare them, whatever files they name.
TEST(DocumentPictureArea, PicturesBeyondTheDesignsPictureAreaAreRefusedNamingThePicture)
{
    ASSERT_EQ(kMaxDocumentPictureArea, 16 * int64_t(kMaxPictureExtent) * kMaxPictureExtent);
    struct Case {
        const char* name;
        std::function<void(monitor_section_s&)> make;
        const char* text; // empty: the document is read
    };
    const auto button_with_pictures = [](monitor_section_s& m, std::vector<picture_record_s> pictures) {
        group_button_record_s b;
        b.width = 57;
        b.height = kGroupButtonHeight;
        b.caption = "Pictures";
        b.group_number = 1;
        b.member_number = 1;
        b.window_number = 1;
        b.window_width = 150;
        b.window_height = 200;
        b.pictures = std::move(pictures);
        m.levels = {{b}};
    };
    const Case cases[] = {
        {"sixteen of the largest on the Monitor window",
         [](monitor_section_s& m) { m.pictures.assign(16, picture_of_side(4096)); }, ""},
        {"half of them on the Monitor window, half in a group window",
         [&](monitor_section_s& m) {
             m.pictures.assign(8, {"/pictures/a.bmp", 0, 0, 4096, 4096});
             button_with_pictures(m, std::vector<picture_record_s>(8, {"/pictures/b.bmp", 0, 0, 4096, 4096}));
         },
         ""},
        {"eight of the largest, one small shared file",
         [](monitor_section_s& m) { m.pictures.assign(8, picture_of_side(4096, "/pictures/small.bmp")); }, ""},
        {"a pixel more in a group window",
         [&](monitor_section_s& m) {
             m.pictures.assign(16, picture_of_side(4096));
             button_with_pictures(m, {{"/pictures/dot.bmp", 7, 8, 8, 9}});
         },
         "picture 1 of group window 1: its rectangle (7, 8, 8, 9) brings the design's pictures to 268435457 pixels "
         "(at most 268435456)"},
        {"seventeen of the largest, one small shared file",
         [](monitor_section_s& m) { m.pictures.assign(17, picture_of_side(4096, "/pictures/small.bmp")); },
         "picture 17 of the Monitor window: its rectangle (0, 0, 4096, 4096) brings the design's pictures to "
         "285212672 pixels (at most 268435456)"},
        {"a thousand of the largest",
         [](monitor_section_s& m) { m.pictures.assign(1000, picture_of_side(4096)); },
         "picture 17 of the Monitor window:"},
        {"inside-out rectangles count by their size",
         [](monitor_section_s& m) {
             m.pictures.assign(15, picture_of_side(4096));
             m.pictures.push_back({"/p/a.bmp", 0, 0, 4096, 2048});
             m.pictures.push_back({"/p/b.bmp", 4096, 2048, 0, 0});
             m.pictures.push_back({"/p/c.bmp", 10, 10, 0, 0});
         },
         "picture 18 of the Monitor window: its rectangle (10, 10, 0, 0) brings the design's pictures to 268435556"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        design_document_s d;
        doc_error_s empty_error;
        ASSERT_TRUE(read_design_document(empty_document_bytes(), d, empty_error));
        c.make(d.monitor);
        const doc_error_s e = expect_kept_or_refused(d, c.text);
        if (e.failed()) {
            EXPECT_TRUE(e.text.startsWith(QLatin1String(c.text))) << e.text.toStdString();
        }
    }
}

// Group buttons stand on a panel as the program places them (within +-32767, their right and
// bottom edges too, with their sizes as read); their windows stand at a place within +-32767;
// group, member and window numbers run from 1 (members to 10, the others to kMaxGroupNumber);
// parents are -1 on the Monitor window and one level up otherwise; colours are 24-bit colour
// numbers; down is 0 or 1.
TEST(GroupButtonRecords, PlacesAndNumbersBeyondWhatTheProgramMakesAreRefusedNamingTheButton)
{
    struct Case {
        const char* name;
        std::function<void(group_button_record_s&)> change;
        int level;      // the button changed: the first of this level
        const char* text; // empty: the document is read
    };
    const Case cases[] = {
        {"a button 4096 wide", [](group_button_record_s& b) { b.width = 4096; }, 0, ""},
        {"a button 15 wide", [](group_button_record_s& b) { b.width = 15; }, 0, ""},
        {"a button 4096 wide past the panel", [](group_button_record_s& b) { b.width = 4096, b.left = 32767 - 4095; }, 0,
         "place (28672, 100) to (32768, 130)"},
        {"a button clipped to 4096 wide, past the panel", [](group_button_record_s& b) { b.width = 9000, b.left = 30000; },
         0, "place (30000, 100) to (34096, 130)"},
        {"left of 2147483600", [](group_button_record_s& b) { b.left = 2147483600; }, 0,
         "group button \"Inputs\" (level 0, window 1): place (2147483600, 100) to (2147483675, 130) lies off a panel "
         "(-32767 to 32767)"},
        {"right edge past the panel", [](group_button_record_s& b) { b.left = 32767 - 74; }, 0, "place (32693, 100) to (32768, 130)"},
        {"right edge at the panel's end", [](group_button_record_s& b) { b.left = 32767 - 75; }, 0, ""},
        {"top at INT_MIN", [](group_button_record_s& b) { b.top = INT_MIN; }, 0, "place (200, -2147483648)"},
        {"top at the panel's start", [](group_button_record_s& b) { b.top = -32767; }, 0, ""},
        {"a window of 50 x 8192", [](group_button_record_s& b) { b.window_width = 50, b.window_height = 8192; }, 0, ""},
        {"a window at INT_MAX", [](group_button_record_s& b) { b.window_left = INT_MAX; }, 0,
         "its window's place (2147483647, 20) to (2147484047, 320) lies outside -32767 to 32767"},
        {"a window reaching past the panel", [](group_button_record_s& b) { b.window_top = 32767 - 299; }, 0,
         "its window's place (10, 32468) to (410, 32768)"},
        {"group number INT32_MAX", [](group_button_record_s& b) { b.group_number = INT32_MAX; }, 0,
         "group number 2147483647 (1 to 1000000 allowed)"},
        {"group number 0", [](group_button_record_s& b) { b.group_number = 0; }, 0, "group number 0 (1 to 1000000 allowed)"},
        {"window number INT32_MAX", [](group_button_record_s& b) { b.window_number = INT32_MAX; }, 1,
         "group button \"Nested\" (level 1, window 2147483647): window number 2147483647 (1 to 1000000 allowed)"},
        {"window number 1000000",
         [](group_button_record_s& b) {
             b.window_number = 1000000;
             for (member_record_s& m : b.members)
                 m.window_number = 1000000;
         },
         1, ""},
        {"member number 11", [](group_button_record_s& b) { b.member_number = 11; }, 0, "member number 11 (1 to 10 allowed)"},
        {"member number 0", [](group_button_record_s& b) { b.member_number = 0; }, 1, "member number 0 (1 to 10 allowed)"},
        {"a parent on the Monitor window", [](group_button_record_s& b) { b.parent_group_number = 1; }, 0,
         "parent level, group, member and window -1, 1, -1, -1 (all -1 on the Monitor window)"},
        {"a parent two levels up", [](group_button_record_s& b) { b.parent_level = -1; }, 1,
         "parent level -1 (only 0 allowed)"},
        {"a parent's group number INT32_MAX", [](group_button_record_s& b) { b.parent_group_number = INT32_MAX; }, 1,
         "parent group number 2147483647 (1 to 1000000 allowed)"},
        {"a parent's member number 12", [](group_button_record_s& b) { b.parent_member_number = 12; }, 1,
         "parent member number 12 (1 to 10 allowed)"},
        {"a colour beyond 24 bits", [](group_button_record_s& b) { b.colour = 0x1000000; }, 0,
         "colour 16777216 (0 to 16777215 allowed)"},
        {"a negative colour", [](group_button_record_s& b) { b.colour = -1; }, 1, "colour -1 (0 to 16777215 allowed)"},
        {"down 2", [](group_button_record_s& b) { b.down = 2; }, 0, "down 2 (0 or 1 allowed)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        design_document_s d = sample_document();
        c.change(d.monitor.levels[size_t(c.level)][0]);
        const doc_error_s e = expect_kept_or_refused(d, c.text);
        if (e.failed()) {
            EXPECT_EQ(e.section, QStringLiteral("group windows"));
            EXPECT_TRUE(e.text.contains(QLatin1String(c.text))) << e.text.toStdString();
        }
    }
    // The sample's own buttons are what the program makes.
    EXPECT_FALSE(limits_read_error(sample_document()).failed());
}

// Earlier versions wrote buttons as wide as any caption (a caption of 256 "W" is about 2800
// pixels wide), of other heights, and windows of any size. Such sizes are read as the program
// makes them: a button 15 to kMaxGroupButtonWidth wide and 30 high, a window 50 to 8192 a side;
// everything else of the design is kept.
TEST(GroupButtonRecords, SizesBeyondWhatTheProgramMakesAreReadAsItMakesThem)
{
    ASSERT_GE(kMaxGroupButtonWidth, 4096) << "a caption of 256 bytes of the widest characters fits";
    struct Case {
        const char* name;
        std::function<void(group_button_record_s&)> change;
        int level;
        QSize button, window; // as read
    };
    const Case cases[] = {
        {"a button 20000 x 20000", [](group_button_record_s& b) { b.width = b.height = 20000; }, 0, {4096, 30}, {400, 300}},
        {"a button 32767 x 32767", [](group_button_record_s& b) { b.width = b.height = 32767; }, 0, {4096, 30}, {400, 300}},
        {"a button 2814 wide", [](group_button_record_s& b) { b.width = 2814; }, 0, {2814, 30}, {400, 300}},
        {"a button 4097 wide", [](group_button_record_s& b) { b.width = 4097; }, 0, {4096, 30}, {400, 300}},
        {"a negative width", [](group_button_record_s& b) { b.width = -50; }, 0, {15, 30}, {400, 300}},
        {"no width", [](group_button_record_s& b) { b.width = 0; }, 1, {15, 30}, {200, 150}},
        {"a button 14 wide", [](group_button_record_s& b) { b.width = 14; }, 0, {15, 30}, {400, 300}},
        {"a button 31 high", [](group_button_record_s& b) { b.height = 31; }, 0, {75, 30}, {400, 300}},
        {"a button 0 high", [](group_button_record_s& b) { b.height = 0; }, 1, {57, 30}, {200, 150}},
        {"a window of -100 x -100", [](group_button_record_s& b) { b.window_width = b.window_height = -100; }, 0,
         {75, 30}, {50, 50}},
        {"a window 49 wide", [](group_button_record_s& b) { b.window_width = 49; }, 0, {75, 30}, {50, 300}},
        {"a window of 20000 x 20000", [](group_button_record_s& b) { b.window_width = b.window_height = 20000; }, 0,
         {75, 30}, {8192, 8192}},
        {"a window of INT_MAX x INT_MIN", [](group_button_record_s& b) { b.window_width = INT_MAX, b.window_height = INT_MIN; },
         1, {57, 30}, {8192, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        design_document_s d = sample_document();
        group_button_record_s& changed = d.monitor.levels[size_t(c.level)][0];
        c.change(changed);
        design_document_s back;
        const doc_error_s e = limits_read_error(d, &back);
        ASSERT_FALSE(e.failed()) << e.message().toStdString();
        // The sizes as the program makes them, the rest as written.
        changed.width = c.button.width();
        changed.height = c.button.height();
        changed.window_width = c.window.width();
        changed.window_height = c.window.height();
        EXPECT_EQ(back.monitor, d.monitor);
        EXPECT_EQ(back.params.size(), d.params.size());
    }
}

// Controls stand on a panel too: a mirror far off it would overflow its window's arithmetic.
TEST(GroupButtonRecords, ControlsOffAPanelAreRefused)
{
    design_document_s d = sample_document();
    d.monitor.controls[0].left = 2147483600;
    doc_error_s e = limits_read_error(d);
    ASSERT_TRUE(e.failed());
    EXPECT_EQ(e.section, QStringLiteral("Monitor window"));
    EXPECT_TRUE(e.text.contains(QStringLiteral("a control of kind 1 at (2147483600, 10) lies off a panel"))) << e.text.toStdString();
    d = sample_document();
    d.monitor.levels[0][0].members[0].control.top = -40000;
    e = limits_read_error(d);
    ASSERT_TRUE(e.failed());
    EXPECT_EQ(e.section, QStringLiteral("group windows"));
    EXPECT_TRUE(e.text.contains(QStringLiteral("a control of kind 3 at (8, -40000) lies off a panel"))) << e.text.toStdString();
}

// Every field of a parameter row has the range the format and the program give it; a row
// beyond it is refused naming the row and the field, a row at its ends is read.
TEST(ParameterRows, FieldsOutsideTheirRangesAreRefusedNamingTheField)
{
    struct Field {
        const char* name;
        std::function<void(parameterlist&, int64_t)> set;
        int64_t low, high;  // allowed
        int64_t min, max;   // what the field can hold
    };
    const auto i32 = [](int32_t parameterlist::*f) {
        return [f](parameterlist& r, int64_t v) { r.*f = static_cast<int32_t>(v); };
    };
    const auto u8 = [](uint8_t parameterlist::*f) {
        return [f](parameterlist& r, int64_t v) { r.*f = static_cast<uint8_t>(v); };
    };
    const int64_t lo = INT32_MIN, hi = INT32_MAX;
    const Field fields[] = {
        {"module_id", i32(&parameterlist::module_id), 0, hi, lo, hi},
        {"dsp_index", i32(&parameterlist::dsp_index), 0, 0, lo, hi},
        {"ttl_in_flags", u8(&parameterlist::ttl_in_flags), 0, 3, 0, 255},
        {"ttl_in_channel", u8(&parameterlist::ttl_in_channel), 0, 32, 0, 255},
        {"ttl_out_flags", u8(&parameterlist::ttl_out_flags), 0, 3, 0, 255},
        {"ttl_out_channel", u8(&parameterlist::ttl_out_channel), 0, 32, 0, 255},
        {"analog_flags", u8(&parameterlist::analog_flags), 0, 3, 0, 255},
        {"analog_channel", u8(&parameterlist::analog_channel), 0, 32, 0, 255},
        {"control_kind", i32(&parameterlist::control_kind), 0, 4, lo, hi},
        {"mcu_address", i32(&parameterlist::mcu_address), 0, 0xFFFF, lo, hi},
        {"dsp_address", i32(&parameterlist::dsp_address), 0, 0xFFFF, lo, hi},
        {"dsp_bit", i32(&parameterlist::dsp_bit), -1, 15, lo, hi},
        {"output_target", i32(&parameterlist::output_target), -1, 1, lo, hi},
        {"mcu_bit", i32(&parameterlist::mcu_bit), -1, 15, lo, hi},
        {"reserved_a", i32(&parameterlist::reserved_a), 0, 0, lo, hi},
        {"digits", i32(&parameterlist::digits), -3, 16, lo, hi},
        {"scale_mode", i32(&parameterlist::scale_mode), 0, 9, lo, hi},
        {"conversion_copy", i32(&parameterlist::conversion_copy), -1, 9, lo, hi},
        {"conversion", i32(&parameterlist::conversion), -1, 9, lo, hi},
        {"colour", i32(&parameterlist::colour), 0, 0xFFFFFF, lo, hi},
        {"reserved_b", i32(&parameterlist::reserved_b), 0, 0, lo, hi},
        {"level_link", i32(&parameterlist::level_link), -1, 63, lo, hi},
        {"level_channel", i32(&parameterlist::level_channel), -1, 63, lo, hi},
        {"eq_band", i32(&parameterlist::eq_band), -2, 15, lo, hi},
        {"reference_row", i32(&parameterlist::reference_row), -1, 3, lo, hi}, // the sample's four rows
    };
    const auto range_text = [](int64_t low, int64_t high) {
        return low == high ? QStringLiteral("(only %1 allowed)").arg(low)
                           : QStringLiteral("(%1 to %2 allowed)").arg(low).arg(high);
    };
    for (const Field& f : fields) {
        SCOPED_TRACE(f.name);
        std::vector<int64_t> refused = {f.low - 1, f.high + 1, f.min, f.max};
        // The values the mutated documents held.
        if (QLatin1String(f.name) == QLatin1String("dsp_bit"))
            refused.push_back(-65536);
        if (QLatin1String(f.name) == QLatin1String("control_kind"))
            refused.push_back(65538);
        for (int64_t v : refused) {
            if (v < f.min || v > f.max || (v >= f.low && v <= f.high))
                continue;
            SCOPED_TRACE(v);
            design_document_s d = sample_document();
            f.set(d.params[1], v);
            const doc_error_s e = limits_read_error(d);
            ASSERT_TRUE(e.failed());
            EXPECT_EQ(e.kind, doc_error_kind::damaged);
            EXPECT_EQ(e.section, QStringLiteral("parameter table"));
            const QString text = QStringLiteral("row 1: %1 %2 %3").arg(QLatin1String(f.name)).arg(v).arg(range_text(f.low, f.high));
            EXPECT_EQ(e.text, text);
        }
        for (int64_t v : {f.low, f.high}) {
            SCOPED_TRACE(v);
            design_document_s d = sample_document();
            f.set(d.params[1], v);
            design_document_s back;
            const doc_error_s e = limits_read_error(d, &back);
            EXPECT_FALSE(e.failed()) << e.message().toStdString();
        }
    }
    // Values and limits are finite numbers.
    const float not_finite[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity()};
    for (float parameterlist::*f : {&parameterlist::value, &parameterlist::max_value, &parameterlist::min_value})
        for (float v : not_finite) {
            design_document_s d = sample_document();
            d.params[2].*f = v;
            const doc_error_s e = limits_read_error(d);
            ASSERT_TRUE(e.failed());
            EXPECT_EQ(e.section, QStringLiteral("parameter table"));
            EXPECT_TRUE(e.text.startsWith(QStringLiteral("row 2: "))) << e.text.toStdString();
            EXPECT_TRUE(e.text.endsWith(QStringLiteral(" (a finite number required)"))) << e.text.toStdString();
        }
    design_document_s d = sample_document();
    d.params[2].value = std::numeric_limits<float>::max();
    d.params[2].min_value = -std::numeric_limits<float>::max();
    EXPECT_FALSE(limits_read_error(d).failed());
    // The refusal names the field where it stands in the file.
    d = sample_document();
    d.params[0].control_kind = 65538;
    const QByteArray bytes = write_design_document(d);
    design_document_s back;
    doc_error_s error;
    ASSERT_FALSE(read_design_document(bytes, back, error));
    QByteArray kind_bytes(4, '\0');
    kind_bytes[0] = 2;
    kind_bytes[2] = 1;
    EXPECT_EQ(bytes.mid(error.offset, 4), kind_bytes);
}

// A BRIX system's rows name its units; a design document's rows its one unit.
TEST(ParameterRows, UnitsOfTheRows)
{
    design_document_s d = sample_document();
    d.params[3].dsp_index = 1;
    const doc_error_s e = limits_read_error(d);
    ASSERT_TRUE(e.failed());
    EXPECT_EQ(e.text, QStringLiteral("row 3: dsp_index 1 (only 0 allowed)"));
}

// The one rule by which whatever is placed or sized on a panel stays where a document can hold
// it: a side past an end of the panel coordinates is moved back to end there, not across the
// origin, and what still passes is cut off; a side on the panel stays as it is.
TEST(PanelPlaces, ASidePastAnEndIsMovedBackNotAcrossTheOriginAndCutWhereItStillPasses)
{
    struct Case {
        const char* name;
        int64_t from, to;
        int32_t want_from, want_to;
    };
    const Case cases[] = {
        {"on the panel", 10, 70, 10, 70},
        {"at both ends", -32767, 32767, -32767, 32767},
        {"past the end", 32740, 32800, 32707, 32767},
        {"past the start", -32800, -32740, -32767, -32707},
        {"drawn the other way round", 32800, 32740, 32767, 32707},
        {"longer than the end is from its start: back to the origin, then cut", 200, 44754, 0, 32767},
        {"longer, from before the origin: cut", -100, 40000, -100, 32767},
        {"longer, ending before the origin: forward to it, then cut", -40000, -100, -32767, 0},
        {"longer than the panel", -40000, 40000, -32767, 32767},
        {"from the 32-bit ends", INT_MIN, INT_MAX, -32767, 32767},
        {"all past the end", INT_MAX - 10, INT_MAX, 32757, 32767},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const panel_side_s s = side_on_panel(c.from, c.to);
        EXPECT_EQ(s.from, c.want_from);
        EXPECT_EQ(s.to, c.want_to);
    }
}

// A label's edit box is stored as a place and a size (a label edit's as its left, top, and the
// width and height in its row and module id fields): its left and top lie on the panel, its
// width and height are at most the panel's span. The label a label edit stands for is kept on
// the panel, its text whole.
TEST(LabelRecords, EditBoxesAreAPlaceAndASizeAndALabelEditsLabelIsKeptOnThePanel)
{
    design_document_s d = sample_document();
    d.monitor.labels[0].width = int32_t(kMaxPanelSpan);
    expect_kept_or_refused(d, "");
    d.monitor.labels[0].width = int32_t(kMaxPanelSpan) + 1;
    doc_error_s e = expect_kept_or_refused(d, "a label's edit box 65535 wide");
    EXPECT_TRUE(e.text.startsWith(QStringLiteral("a label's edit box (4, 3, 65535, 20) does not fit a panel (left and "
                                                 "top -32767 to 32767, width and height at most 65534)")))
        << e.text.toStdString();

    control_record_s edit;
    edit.kind = kind_label_edit;
    edit.left = 5;
    edit.top = kMaxPanelCoordinate;
    edit.row = 40000;    // width
    edit.module_id = 18; // height
    edit.text = "Note";
    QByteArray bytes;
    write_control_record(bytes, edit);
    DocReader in(bytes);
    control_record_s back;
    ASSERT_TRUE(read_control_record(in, back)) << in.error().message().toStdString();
    const label_record_s l = label_of_label_edit(back);
    EXPECT_EQ(l.text, QByteArray("Note"));
    EXPECT_EQ(std::vector<int32_t>({l.rect_left, l.rect_top, l.rect_right, l.rect_bottom}),
              std::vector<int32_t>({0, kMaxPanelCoordinate - 18, kMaxPanelCoordinate, kMaxPanelCoordinate}));
    EXPECT_EQ(std::vector<int32_t>({l.left, l.top, l.width, l.height}),
              std::vector<int32_t>({0, kMaxPanelCoordinate - 18, kMaxPanelCoordinate, 18}))
        << "its box goes with it";

    edit.row = int32_t(kMaxPanelSpan) + 1;
    bytes.clear();
    write_control_record(bytes, edit);
    DocReader too_wide(bytes);
    EXPECT_FALSE(read_control_record(too_wide, back));
    EXPECT_TRUE(too_wide.error().text.startsWith(QStringLiteral("a label edit's box (5, 32767, 65535, 18) does not fit a panel")))
        << too_wide.error().text.toStdString();
}

// A label's frame width went from the file to the painter unchecked: INT_MIN overflowed the
// arithmetic of its frame and of the properties window. Widths the label editor does not make
// (it offers 1 to 5, 0 is no frame) are read as the nearest it makes, the rest of the design
// kept, and written so: the document opens again with them.
TEST(LabelRecords, FrameWidthsBeyondWhatTheEditorMakesAreReadAsItMakesThem)
{
    struct Case {
        int32_t written, read;
    };
    const Case cases[] = {{INT_MIN, 0}, {-1, 0}, {0, 0}, {1, 1}, {5, 5}, {6, 5}, {1000, 5}, {INT_MAX, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        design_document_s d = sample_document();
        d.monitor.labels[0].pen_width = c.written;
        d.monitor.levels[0][0].labels[0].pen_width = c.written;
        design_document_s back;
        const doc_error_s e = limits_read_error(d, &back);
        ASSERT_FALSE(e.failed()) << e.message().toStdString();
        d.monitor.labels[0].pen_width = c.read;
        d.monitor.levels[0][0].labels[0].pen_width = c.read;
        EXPECT_EQ(back.monitor, d.monitor);

        // Written as read, the frame width's four bytes are the bounded width.
        QByteArray section;
        write_monitor_section(section, monitor_section_s{{}, {}, {back.monitor.labels[0]}, {}});
        const qsizetype pen_at = 4 * 3 + 16 + 4 + back.monitor.labels[0].text.size() + 4
                                 + back.monitor.labels[0].font_name.size() + 4;
        EXPECT_EQ(section.mid(pen_at, 4), QByteArray::fromHex(QByteArray::number(c.read, 16).rightJustified(2, '0'))
                                              + QByteArray(3, '\0'));
        design_document_s again;
        EXPECT_FALSE(limits_read_error(back, &again).failed());
        EXPECT_EQ(again.monitor, back.monitor);
    }
}
