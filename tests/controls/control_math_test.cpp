// Value logic of the controls, without widgets: knob angles and end stops, fader thumb
// mapping, meter labels, selector packing, combo entries.
#include "controls/combo_items.h"
#include "controls/fader_math.h"
#include "controls/knob_math.h"
#include "controls/meter_math.h"
#include "controls/selector_math.h"
#include "support/number_locale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

TEST(knob_math, constrain_and_arrow_step)
{
    struct row_s {
        float v, max, min, out;
    };
    const row_s rows[] = {{5.0f, 3.23f, 0.12f, 3.23f}, {0.0f, 3.23f, 0.12f, 0.12f},
                          {1.5f, 3.23f, 0.12f, 1.5f},  {3.23f, 3.23f, 0.12f, 3.23f},
                          {-1.0f, 0.0f, 0.0f, 0.0f}};
    for (const row_s& r : rows) EXPECT_FLOAT_EQ(constrain_value(r.v, r.max, r.min), r.out);
    EXPECT_FLOAT_EQ(knob_arrow_step(0), 1.0f);
    EXPECT_FLOAT_EQ(knob_arrow_step(1), 0.1f);
    EXPECT_FLOAT_EQ(knob_arrow_step(2), 0.01f);
}

// The rows at Min and Max mirror each other about the middle column (5 + 28 = 8 + 25 = 33). At the
// middle, the dot sits below the line's end (y 5 against 1), so it lies on the mark line, not at
// its tip.
TEST(knob_math, mark_sweeps_from_min_to_max)
{
    struct row_s {
        float pos;
        QPoint line_end;
        QPoint dot;
    };
    // Min at -2.3 rad (131.8 degrees left of top), Max at +2.3, the middle straight up.
    const row_s rows[] = {
        {0.0f, QPoint(5, 27), QPoint(8, 24)},
        {10.0f, QPoint(28, 27), QPoint(25, 24)},
        {5.0f, QPoint(17, 1), QPoint(17, 5)},
    };
    for (const row_s& r : rows) {
        // knob_mark_angle spreads the range Min..Max linearly over -2.3..+2.3, so 5 of 0..10 gives
        // 0, straight up.
        const float theta = knob_mark_angle(r.pos, 0.0f, 10.0f);
        EXPECT_EQ(knob_line_end(theta), r.line_end) << r.pos;
        EXPECT_EQ(knob_dot_centre(theta), r.dot) << r.pos;
    }
    EXPECT_FLOAT_EQ(knob_mark_angle(0.0f, 0.0f, 10.0f), -2.3f);
    EXPECT_FLOAT_EQ(knob_mark_angle(10.0f, 0.0f, 10.0f), 2.3f);
    // A zero range does not divide by zero: the mark stands at Min.
    EXPECT_FLOAT_EQ(knob_mark_angle(4.0f, 4.0f, 4.0f), -2.3f);
    EXPECT_TRUE(std::isfinite(knob_mark_angle(4.0f, 4.0f, 4.0f)));
}

// knob_pointer_angle takes the pointer and the turning centre, here (20, 28), and grows clockwise.
TEST(knob_math, pointer_angle_around_the_turning_centre)
{
    struct row_s {
        int x, y;
        float a;
    };
    const float pi = 3.14159265f;
    // Pointer angles are the mark angles plus 2.3: Min lies at 0, the top at 2.3 and Max at 4.6,
    // which knob_value_from_angle maps back to Min and Max.
    const row_s rows[] = {
        {20, 10, 2.3f},                  // straight up: the middle of the sweep
        {40, 28, 2.3f + pi / 2},         // right
        {0, 28, 2.3f - pi / 2},          // left
        {20, 48, 2.3f - pi},             // straight down, left half: -0.8416
        {20, 28, 2.3f - pi},             // the centre itself (r replaced by 0.0001)
    };
    for (const row_s& r : rows)
        EXPECT_NEAR(knob_pointer_angle(r.x, r.y, 20, 28), r.a, 1e-4) << r.x << "," << r.y;
    // One pixel right of straight down already gives about 2.3 + pi, while straight down gives 2.3
    // - pi. So the seam where the angle wraps by a full turn runs straight down from the centre.
    EXPECT_NEAR(knob_pointer_angle(21, 48, 20, 28), 2.3f + pi - std::asin(1.0f / std::hypot(1.0f, 20.0f)), 1e-4);
    // The argument is a change of angle: a small positive change counts as clockwise (true), and a
    // change larger than a half turn counts the other way, as it crossed the seam at the bottom.
    EXPECT_TRUE(knob_compute_direction(0.5f));
    EXPECT_FALSE(knob_compute_direction(-0.5f));
    EXPECT_TRUE(knob_compute_direction(-6.0f));   // across the bottom, clockwise
    EXPECT_FALSE(knob_compute_direction(6.0f));
    EXPECT_FLOAT_EQ(knob_value_from_angle(4.6f, 0.0f, 10.0f), 10.0f);
    EXPECT_FLOAT_EQ(knob_value_from_angle(0.0f, 2.0f, 10.0f), 2.0f);
}

// move() returns the angle when the value is to be set. end_stop() is 0 while following, 1 while
// held at Min and 2 while held at Max.
TEST(knob_math, drag_holds_at_an_end_until_the_pointer_comes_back)
{
    struct step_s {
        float a;
        bool sets;
        int end_stop;
    };
    // Trace: 4.0 to 4.7 crosses Max (4.6) clockwise, so the value is set once and then held. 4.7
    // to 5.4 and on round to 5.0 return nothing, whatever the direction. 5.0 to 4.5 recrosses Max
    // counter-clockwise and following resumes.
    const step_s steps[] = {
        {2.3f, true, 0},    // first move jumps to the pointer
        {4.0f, true, 0},
        {4.7f, true, 2},    // passes Max clockwise: held, value set once (clamped to Max)
        {5.4f, false, 2},   // on through the dead zone
        {-0.8f, false, 2},  // across the bottom (clockwise)
        {0.5f, false, 2},   // beyond, on the Min side: still held at Max
        {-0.5f, false, 2},  // back counter-clockwise
        {5.0f, false, 2},
        {4.5f, true, 0},    // back over the Max end: follows again
        {3.0f, true, 0},
        {0.1f, true, 0},
        {-0.3f, true, 1},   // passes Min counter-clockwise: held at Min
        {-0.6f, false, 1},
        {0.2f, true, 0},    // back over the Min end clockwise
    };
    KnobDragTracker t;
    for (const step_s& s : steps) {
        const std::optional<float> from = t.move(s.a);
        EXPECT_EQ(from.has_value(), s.sets) << s.a;
        // The tracker returns the raw pointer angle, 4.7 even beyond Max; limiting it to the range
        // is left to the angle-to-value mapping.
        if (from) { EXPECT_FLOAT_EQ(*from, s.a); }
        EXPECT_EQ(t.end_stop(), s.end_stop) << s.a;
        // The last angle is updated on every move, also while held, so the next direction is
        // judged from the latest pointer position.
        EXPECT_FLOAT_EQ(t.last_angle(), s.a);
    }
    // The same angle again is no move.
    EXPECT_FALSE(t.move(0.2f).has_value());
    // 0.2 to 4.8 is a change above pi, counted counter-clockwise. The further step to 4.9 still
    // leaves the end stop at 0, while tracker u, reaching 4.8 from 4.0 clockwise, is held at Max.
    t.move(4.8f);
    t.move(4.9f);
    EXPECT_EQ(t.end_stop(), 0);   // counter-clockwise jump (d > pi) does not hold
    KnobDragTracker u;
    u.move(4.0f);
    u.move(4.8f);
    EXPECT_EQ(u.end_stop(), 2);
    // Releasing clears the hold but keeps the last angle.
    u.release();
    EXPECT_EQ(u.end_stop(), 0);
    EXPECT_FLOAT_EQ(u.last_angle(), 4.8f);
}

// The thumb moves over 3..122, left to right for Horizontal and bottom to top for Vertical. The
// scale is 119 / (Max - Min).
TEST(fader_math, thumb_follows_the_value)
{
    using O = fader_orientation;
    struct row_s {
        float pos, min, max;
        int digits;
        O o;
        int thumb;
    };
    const row_s rows[] = {
        {0.0f, 0.0f, 119.0f, 2, O::Horizontal, 3},  {119.0f, 0.0f, 119.0f, 2, O::Horizontal, 122},
        {0.0f, 0.0f, 119.0f, 2, O::Vertical, 122},  {119.0f, 0.0f, 119.0f, 2, O::Vertical, 3},
        {5.5f, 0.0f, 10.0f, 0, O::Horizontal, 62},  {5.5f, 0.0f, 10.0f, 1, O::Horizontal, 68},
        {-20.0f, -20.0f, 20.0f, 1, O::Horizontal, 3}, {4.0f, 4.0f, 4.0f, 0, O::Horizontal, 3},
        {4.0f, 4.0f, 4.0f, 0, O::Vertical, 122},
    };
    // With 0..10 the scale is 11.9. Position 5.5 with one digit gives 3 + 65.45 = 68. With no
    // digits the value is first cut to 5, giving 3 + 59.5 = 62.
    for (const row_s& r : rows) {
        const float scale = fader_scale(r.min, r.max);
        EXPECT_EQ(fader_thumb_position(r.pos, r.min, r.digits, scale, r.o), r.thumb)
            << r.pos << " " << r.digits;
    }
    // A zero range divides by 0.00001 instead of 0, and Min maps to the track's start.
    EXPECT_FLOAT_EQ(fader_scale(0.0f, 119.0f), 1.0f);
    EXPECT_FLOAT_EQ(fader_scale(3.0f, 3.0f), 119.0f / 0.00001f);
    // The reverse mapping: horizontal 62 - 3 = 59, vertical 122 - 62 = 60, each divided by the
    // scale. A scale of 0 returns Min.
    EXPECT_FLOAT_EQ(fader_value_from_thumb(62, 0.0f, 1.0f, O::Horizontal), 59.0f);
    EXPECT_FLOAT_EQ(fader_value_from_thumb(62, 0.0f, 1.0f, O::Vertical), 60.0f);
    EXPECT_FLOAT_EQ(fader_value_from_thumb(50, 2.0f, 0.0f, O::Vertical), 2.0f);   // no scale yet

    // The thumb is 25 pixels long along the track and spans 3..19 or 10..26 across it.
    const rect_s h = fader_thumb_rect(40, O::Horizontal);
    EXPECT_TRUE(h.left == 40 && h.top == 3 && h.right == 65 && h.bottom == 19);
    const rect_s v = fader_thumb_rect(40, O::Vertical);
    EXPECT_TRUE(v.left == 10 && v.top == 40 && v.right == 26 && v.bottom == 65);
}

TEST(fader_math, value_text)
{
    struct row_s {
        float v;
        int digits;
        const char* text;
    };
    // Digits are cut toward zero, not rounded (5.7 and -5.7 give 5 and -5), and no thousands
    // separator is written.
    const row_s rows[] = {{5.7f, 0, "5"}, {-5.7f, 0, "-5"}, {1.25f, 2, "1.25"},
                          {12.5f, 1, "12.5"}, {1000.0f, 0, "1000"}};
    for (const row_s& r : rows) EXPECT_EQ(fader_value_text(r.v, r.digits), QString(r.text));
}

TEST(meter_math, scale_lit_length_and_zero_line)
{
    // meter_scale is pixels per unit: 100 / (0 - -40) = 2.5. A zero range divides by 0.000001.
    EXPECT_FLOAT_EQ(meter_scale(100, -40.0f, 0.0f), 2.5f);
    EXPECT_FLOAT_EQ(meter_scale(100, 0.0f, 0.0f), 100.0f / 0.000001f);
    // The lit length is (value - Min) * scale: (-20 + 40) * 2.5 = 50.
    EXPECT_EQ(meter_lit_length(-20.0f, -40.0f, 2.5f), 50);
    EXPECT_EQ(meter_lit_length(-40.0f, -40.0f, 2.5f), 0);
    // The vertical zero line is counted from the top: 100 - (0 - Min) * scale, so 0 for Min -40
    // and 50 for Min -20. The horizontal one is -Min * scale = 20 * 2.55 = 51.
    EXPECT_EQ(meter_zero_line_v(100, -40.0f, 2.5f), 0);
    EXPECT_EQ(meter_zero_line_v(100, -20.0f, 2.5f), 50);
    EXPECT_EQ(meter_zero_line_h(-20.0f, 102.0f / 40.0f), 51);
    EXPECT_FLOAT_EQ(meter_clamp(150.0f, 0.0f, 100.0f), 100.0f);
    EXPECT_FLOAT_EQ(meter_clamp(-1.0f, 0.0f, 100.0f), 0.0f);
}

TEST(meter_math, labels)
{
    struct row_s {
        float min, max;
        const char* max_label;
        const char* min_label;
    };
    // The max label takes "+" when Min is 0 or below, not for Min 5, and thousands are written
    // with "k".
    const row_s module_rows[] = {
        {-40.0f, 0.0f, "0", "-40"},    {-20.0f, 20.0f, "+20", "-20"},
        {-10.0f, 5000.0f, "+5k", "-10"}, {5.0f, 5000.0f, "5k", "5"},
        {0.0f, 1500.0f, "+1k", "0"},   {-60.0f, -10.0f, "-10", "-60"},
        {0.0f, 1000.0f, "+1.0k", "0"},
    };
    for (const row_s& r : module_rows) {
        const meter_labels_s l = meter_module_labels(r.min, r.max);
        EXPECT_EQ(l.max_label, QString(r.max_label)) << r.min << ".." << r.max;
        EXPECT_EQ(l.min_label, QString(r.min_label)) << r.min << ".." << r.max;
    }
    const row_s mirror_rows[] = {
        {-40.0f, 0.0f, "+", "-"}, {-40.0f, -10.0f, "", "-"}, {0.0f, 100.0f, "", ""}};
    for (const row_s& r : mirror_rows) {
        const meter_labels_s l = meter_mirror_labels(r.min, r.max);
        EXPECT_EQ(l.max_label, QString(r.max_label));
        EXPECT_EQ(l.min_label, QString(r.min_label));
    }
}

// The rows fit packed = selection * 32 + mute * 16 + routing, where routing equals the selection
// when unmuted and 1 when muted. For example, 4 with mute gives 128 + 16 + 1 = 145.
TEST(selector_math, pack_and_unpack)
{
    struct row_s {
        int selection, mute;
        float packed;
    };
    const row_s rows[] = {{0, 0, 0.0f}, {0, 1, 17.0f}, {4, 0, 132.0f}, {4, 1, 145.0f},
                          {9, 0, 297.0f}, {6, 0, 198.0f}, {6, 1, 209.0f}};
    for (const row_s& r : rows) {
        const int routing = selector_routing(r.selection, r.mute);
        EXPECT_FLOAT_EQ(selector_pack(r.selection, r.mute, routing), r.packed);
        const selector_state_s s = selector_unpack(r.packed);
        EXPECT_EQ(s.selection, r.selection);
        EXPECT_EQ(s.mute, r.mute);
        EXPECT_EQ(s.routing, routing);
    }
    // Unpacking drops a fraction (132.9 gives 4). A NaN or a value too large gives selection 0.
    const selector_state_s frac = selector_unpack(132.9f);
    EXPECT_EQ(frac.selection, 4);
    const selector_state_s nan = selector_unpack(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(nan.selection, 0);
    EXPECT_EQ(nan.routing, 0);
    EXPECT_EQ(selector_unpack(1.0e20f).selection, 0);
    EXPECT_EQ(selector_unpack(float(12 << 5)).selection, 12);
}

TEST(combo_items, parse_names_and_values)
{
    struct row_s {
        const char* names;
        const char* values;
        std::vector<combo_s> items;
        int extra;
    };
    // Names split on "/". Values pair by position, a missing value gives 0 and a trailing "/" adds
    // an empty name. Values without a name are counted in extra. Text after a number is ignored
    // ("1.5e1x" gives 15), and text that is no number gives 0.
    const row_s rows[] = {
        {"Low/Mid/High", "0/1/2", {{"Low", 0}, {"Mid", 1}, {"High", 2}}, 0},
        {"A/B/C", "1/2", {{"A", 1}, {"B", 2}, {"C", 0}}, 0},
        {"A/B/", "", {{"A", 0}, {"B", 0}, {"", 0}}, 0},
        {"Only", "", {{"Only", 0}}, 0},
        {"", "1/2", {}, 2},
        {"A", "1.5e1x/7", {{"A", 15}}, 1},
        {"A/B", " -2.5/junk", {{"A", -2.5f}, {"B", 0}}, 0},
    };
    const auto check_rows = [&] {
        for (const row_s& r : rows) {
            int extra = -1;
            const std::vector<combo_s> got = parse_combo_items(r.names, r.values, &extra);
            ASSERT_EQ(got.size(), r.items.size()) << r.names;
            for (size_t i = 0; i < got.size(); ++i) {
                EXPECT_EQ(got[i].name, r.items[i].name);
                EXPECT_FLOAT_EQ(got[i].value, r.items[i].value) << r.values;
            }
            EXPECT_EQ(extra, r.extra) << r.names;
        }
    };
    check_rows();
    // The values are written with "." whatever the user's locale.
    for (const auto point : {testlocale::decimal_point::comma, testlocale::decimal_point::arabic}) {
        testlocale::ScopedDecimalPoint locale(point);
        ASSERT_TRUE(locale.ok()) << locale.error().toStdString();
        SCOPED_TRACE(std::localeconv()->decimal_point);
        check_rows();
        const std::vector<combo_s> half = parse_combo_items("Half/Quarter", "0.5/2.5e-1");
        ASSERT_EQ(half.size(), 2u);
        EXPECT_FLOAT_EQ(half[0].value, 0.5f);
        EXPECT_FLOAT_EQ(half[1].value, 0.25f);
    }
}

TEST(combo_items, find_value_within_a_hundredth)
{
    const std::vector<combo_s> items = {{"a", 0.0f}, {"b", 0.005f}, {"c", 1.0f}};
    struct row_s {
        float v;
        int index;
    };
    // A match is the first entry within 0.01, not the closest one. 0.004 is 0.001 from "b" but
    // still finds "a" at index 0.
    const row_s rows[] = {{0.004f, 0}, {0.5f, -1}, {1.0099f, 2}, {1.0f, 2}, {-0.0099f, 0}};
    for (const row_s& r : rows) EXPECT_EQ(find_combo_value(items, r.v), r.index) << r.v;
    // Exactly 0.01 apart is no match.
    const std::vector<combo_s> quarter = {{"q", 0.25f}};
    // Whether 0.26f lies strictly within 0.01 of 0.25 depends on its float rounding, so the
    // expectation is computed in double.
    EXPECT_EQ(find_combo_value(quarter, 0.26f), std::fabs(double(0.26f) - 0.25) < 0.01 ? 0 : -1);
    EXPECT_EQ(find_combo_value(quarter, 0.2599f), 0);
    EXPECT_EQ(find_combo_value({}, 0.0f), -1);
}

TEST(combo_items, nearest_value)
{
    const std::vector<combo_s> steps = {{"+12", 12.0f}, {"0", 0.0f}, {"-3", -3.0f}, {"Off", -60.0f}};
    struct row_s {
        float v;
        int index;
    };
    // On a tie the earlier entry wins: -1.5 is 1.5 from both 0 and -3 and gives index 1. Values
    // outside the list pick the end entry.
    const row_s rows[] = {{0.1f, 1}, {12.1f, 0}, {99.0f, 0}, {-1.4f, 1}, {-1.5f, 1}, {-1.6f, 2}, {-59.9f, 3}, {-100.0f, 3}};
    for (const row_s& r : rows) EXPECT_EQ(nearest_combo_value(steps, r.v), r.index) << r.v;
    // An empty list or a NaN value yields -1.
    EXPECT_EQ(nearest_combo_value({}, 0.0f), -1);
    EXPECT_EQ(nearest_combo_value(steps, std::nanf("")), -1);
}
