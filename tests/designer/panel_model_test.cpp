// The panel model without its editor: the rubber-band rule, hit tests, paint order, the
// release clamp, deletion, and one coordinate system under scrolling.
#include "designer/panel/panel_model.h"

#include "panel_fixture.h"

#include <gtest/gtest.h>

namespace {

constexpr panel_control_id kKnobControl = 11, kFaderControl = 12, kComboControl = 13;

TEST(panel_band, touched_only_across_an_edge_and_the_same_in_every_direction)
{
    // The control spans x 100 to 150 and y 100 to 130.
    const rect_s r{100, 100, 150, 130};
    struct row_s {
        QPoint start, end;
        bool touched;
        const char* what;
    };
    const row_s rows[] = {
        {{50, 50}, {200, 200}, true, "band around the control"},
        {{120, 50}, {200, 200}, true, "band over its right half"},
        {{50, 110}, {120, 120}, true, "band over its left part"},
        {{110, 110}, {120, 120}, true, "band inside the control"},
        {{150, 50}, {200, 200}, false, "band's left edge on the right side"},
        {{50, 50}, {100, 200}, false, "band's right edge on the left side"},
        {{50, 130}, {200, 200}, false, "band's top edge on the bottom side"},
        {{50, 50}, {200, 100}, false, "band's bottom edge on the top side"},
        {{100, 100}, {150, 130}, false, "band exactly on the control's edges"},
        {{151, 50}, {200, 200}, false, "band right of the control"},
        {{120, 131}, {200, 200}, false, "band below the control"},
    };
    // Each row is checked with its corners given in four orders: as written, swapped, and along
    // the other diagonal both ways.
    for (const row_s& row : rows) {
        const QPoint s = row.start, e = row.end;
        // The four ways of drawing the same band.
        EXPECT_EQ(band_touches(r, s, e), row.touched) << row.what;
        EXPECT_EQ(band_touches(r, e, s), row.touched) << row.what << " (drawn backwards)";
        EXPECT_EQ(band_touches(r, {e.x(), s.y()}, {s.x(), e.y()}), row.touched) << row.what << " (right to left)";
        EXPECT_EQ(band_touches(r, {s.x(), e.y()}, {e.x(), s.y()}), row.touched) << row.what << " (bottom to top)";
    }
}

// The rule read on one axis with the band's edges in order: touched when an edge of the side
// lies strictly inside the band, or the band lies strictly inside the side. Taking the band the
// same whichever way it was drawn is this program's choice (the rule as written is not symmetric).
TEST(panel_band, project_choice_one_axis_is_touched_alike_whichever_way_the_band_is_drawn)
{
    // The side tested on this axis runs from 100 to 150.
    struct row_s {
        int s, e; // band edges, s <= e
        bool touched;
        const char* what;
    };
    // Worked cases: 95..105 holds the edge 100 strictly inside, so it is touched. 100..130 starts
    // on that edge and is not strictly inside the side, so it is not touched.
    const row_s rows[] = {
        {90, 160, true, "around the side"},
        {120, 130, true, "inside the side"},
        {125, 125, true, "a line inside the side"},
        {95, 105, true, "over the low edge"},
        {145, 155, true, "over the high edge"},
        {90, 110, true, "from before the low edge into the side"},
        {140, 170, true, "from inside past the high edge"},
        {100, 150, false, "exactly on both edges"},
        {120, 150, false, "ending on the high edge"},
        {100, 130, false, "starting on the low edge"},
        {150, 160, false, "starting on the high edge"},
        {90, 100, false, "ending on the low edge"},
        {60, 90, false, "before the side"},
        {151, 200, false, "after the side"},
    };
    for (const row_s& r : rows) {
        EXPECT_EQ(band_touches_axis(100, 150, r.s, r.e), r.touched) << r.what;
        // Swapping the band's ends must give the same answer.
        EXPECT_EQ(band_touches_axis(100, 150, r.e, r.s), r.touched) << r.what << " (drawn backwards)";
    }
}

TEST(panel_model, objects_and_labels_in_a_band)
{
    PanelModel m;
    // The knob spans 20..54 on both axes. The fader starts at x 200, beyond the band's right end
    // at 100, so only the knob is found.
    m.add_control_rect(kKnobControl, panel_control_role::mirror, rect_xywh(20, 20, 34, 34));
    m.add_control_rect(kFaderControl, panel_control_role::mirror, rect_xywh(200, 20, 40, 172));
    const int32_t label = m.add_label(rect_xywh(60, 100, 60, 18));
    EXPECT_EQ(m.objects_in_band({10, 10}, {100, 150}), std::vector<panel_control_id>{kKnobControl});
    // The label spans x 60..120 and y 100..118. The band is given backwards, and it holds the
    // label's left edge and its whole height.
    EXPECT_EQ(m.labels_in_band({100, 150}, {10, 10}), std::vector<int32_t>{label});
    // No knob edge lies strictly inside x 54..100, and the knob does not lie inside it either.
    EXPECT_TRUE(m.objects_in_band({54, 10}, {100, 150}).empty()) << "band starting on the knob's right side";
}

TEST(panel_model, hit_tests_take_the_first_label_and_the_topmost_picture)
{
    PanelModel m;
    // The size comes before the position. Under covers 10..110 by 10..60, and over covers 50..150
    // by 30..80.
    const int32_t under = m.add_picture("/p/under.bmp", {100, 50}, {10, 10});
    const int32_t over = m.add_picture("/p/over.bmp", {100, 50}, {50, 30});
    // (60, 40) lies in both pictures, and the one added later wins.
    EXPECT_EQ(m.picture_at({60, 40}, 0), over);
    EXPECT_EQ(m.picture_at({20, 20}, 0), under);
    // The last argument widens each picture by that many pixels: x 7 lies 3 left of 10 and still
    // hits, while x 6 does not. A miss returns 0.
    EXPECT_EQ(m.picture_at({7, 20}, 3), under) << "3 pixels outside";
    EXPECT_EQ(m.picture_at({6, 20}, 3), 0);

    const int32_t a = m.add_label(rect_xywh(300, 300, 60, 18));
    const int32_t b = m.add_label(rect_xywh(320, 305, 60, 18));
    // (330, 310) lies in both labels, and a comes first in ring order.
    EXPECT_EQ(m.label_at({330, 310}), a);
    // (360, 300) is a's top right corner, so a point on a label's edge counts as inside it.
    EXPECT_EQ(m.label_at({360, 300}), a) << "edges included";
    EXPECT_EQ(m.label_at({370, 320}), b);
    m.bring_label_to_end(a);
    EXPECT_EQ(m.labels().back().id, a);
    // Once a is moved to the end, b is the first label met at the shared point.
    EXPECT_EQ(m.label_at({330, 310}), b) << "ring order changed";
    EXPECT_EQ(m.label_at({10, 300}), 0);
}

TEST(panel_model, paint_order_pictures_frames_labels)
{
    PanelModel m;
    const int32_t p1 = m.add_picture("/a.bmp", {40, 40}, {0, 0});
    const int32_t p2 = m.add_picture("/b.bmp", {20, 20}, {10, 10});
    m.add_control_rect(kKnobControl, panel_control_role::mirror, rect_xywh(100, 100, 34, 34));
    const int32_t shown = m.add_label(rect_xywh(200, 10, 60, 18));
    const int32_t typing = m.add_label(rect_xywh(200, 40, 60, 18));
    m.label(shown)->edit_visible = false;
    m.select_picture(p2);
    m.select_object(kKnobControl);
    m.select_label(shown);

    // Pictures come first in the order they were added, then the frame of the selected picture,
    // then a frame one pixel outside the selected control (100..134 becomes 99..135). Next come
    // the labels with edit_visible false, and last the frames of the selected labels. Frames carry
    // item 0.
    const std::vector<paint_op_s> want = {
        {paint_kind::picture, p1, {0, 0, 40, 40}},
        {paint_kind::picture, p2, {10, 10, 30, 30}},
        {paint_kind::frame, 0, {10, 10, 30, 30}},         // selected picture
        {paint_kind::frame, 0, {99, 99, 135, 135}},       // one pixel outside the selected control
        {paint_kind::label, shown, {200, 10, 260, 28}},   // the label being typed is not painted
        {paint_kind::frame, 0, {200, 10, 260, 28}},       // selected label
    };
    EXPECT_EQ(m.paint_ops(), want);
    (void)typing;
    EXPECT_TRUE(PanelModel().paint_ops().empty()) << "an empty panel paints only its background";
}

TEST(panel_model, one_coordinate_system_when_scrolled)
{
    PanelModel m;
    m.set_scroll({30, 10});
    // A control the window placed at client (50, 60) lies at panel (80, 70).
    m.add_control_rect(kKnobControl, panel_control_role::mirror, rect_xywh(50, 60, 34, 34));
    // The control's rect is given in client coordinates and stored as client plus scroll: 50 + 30
    // = 80 and 60 + 10 = 70.
    EXPECT_EQ(m.object(kKnobControl)->rect.left, 80);
    // The label's rect is stored unshifted. At scroll (100, 40) it paints at 80 - 100 = -20 and
    // 200 - 40 = 160.
    const int32_t label = m.add_label(rect_xywh(80, 200, 60, 18));
    m.label(label)->edit_visible = false;
    m.select_object(kKnobControl);
    m.select_label(label);

    m.set_scroll({100, 40});
    // Control, frame, label and hit tests all move with the scroll.
    const rect_s client = m.object_client_rect(*m.object(kKnobControl));
    // Panel (80, 70) minus the new scroll (100, 40) gives client (-20, 30).
    EXPECT_EQ(client.left, -20);
    EXPECT_EQ(client.top, 30);
    const std::vector<paint_op_s> ops = m.paint_ops();
    // The ops are the control's frame, the label, and the label's frame; no pictures exist.
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(ops[0].rect.left, client.left - 1);
    EXPECT_EQ(ops[0].rect.top, client.top - 1);
    EXPECT_EQ(ops[1].kind, paint_kind::label);
    EXPECT_EQ(ops[1].rect.left, -20);
    EXPECT_EQ(ops[1].rect.top, 160);
    // Label hits and bands are given in client coordinates. (-10, 165) falls inside the label's
    // client rect.
    EXPECT_EQ(m.label_at({-10, 165}), label);
    // The band's x range -30..0 holds the left edge -20, and its y range 20..40 holds the top edge
    // 30.
    EXPECT_EQ(m.objects_in_band({-30, 20}, {0, 40}), std::vector<panel_control_id>{kKnobControl});
    EXPECT_TRUE(m.objects_in_band({50, 60}, {90, 100}).empty()) << "where the control stood before scrolling";
}

TEST(panel_model, release_clamp_brings_every_selected_item_back_on_both_axes)
{
    struct row_s {
        rect_s before;
        rect_s after;
    };
    // A rect whose left or top is below 1 moves to 1 on that axis, and its size is kept. An edge
    // at 0 counts as below 1, and an edge at exactly 1 stays.
    const row_s rows[] = {
        {rect_xywh(-30, 50, 34, 34), rect_xywh(1, 50, 34, 34)},
        {rect_xywh(40, -5, 34, 34), rect_xywh(40, 1, 34, 34)},
        {rect_xywh(-8, -9, 40, 172), rect_xywh(1, 1, 40, 172)},
        {rect_xywh(0, 0, 20, 20), rect_xywh(1, 1, 20, 20)},
        {rect_xywh(1, 1, 20, 20), rect_xywh(1, 1, 20, 20)},
    };
    PanelModel m;
    // Pre-increment gives the ids 101 to 105. The check loop resets to 100 to walk the same ids.
    panel_control_id id = 100;
    for (const row_s& r : rows) {
        m.add_control_rect(++id, panel_control_role::mirror, r.before);
        m.select_object(id);
    }
    const int32_t label = m.add_label(rect_xywh(-4, -4, 60, 18));
    m.select_label(label);
    m.add_control_rect(999, panel_control_role::mirror, rect_xywh(-50, -50, 10, 10)); // not selected

    // Returns true because at least one selected item moved.
    EXPECT_TRUE(m.clamp_objects());
    id = 100;
    for (const row_s& r : rows) {
        const rect_s got = m.object(++id)->rect;
        EXPECT_EQ(got.left, r.after.left) << id;
        EXPECT_EQ(got.top, r.after.top) << id;
        EXPECT_EQ(got.right, r.after.right) << id;
        EXPECT_EQ(got.bottom, r.after.bottom) << id;
    }
    EXPECT_EQ(m.label(label)->rect.left, 1);
    // The label moved 5 to the right, so its right edge goes from 56 to 61.
    EXPECT_EQ(m.label(label)->rect.right, 61);
    EXPECT_EQ(m.label(label)->rect.top, 1);
    EXPECT_EQ(m.object(999)->rect.left, -50) << "unselected items stay";
    // Every selected item now starts at 1 or more, so nothing moves and the call returns false.
    EXPECT_FALSE(m.clamp_objects()) << "nothing left to bring back";
}

TEST(panel_model, selections_keep_their_ring_order_and_deletion_returns_the_controls)
{
    PanelModel m;
    m.add_control_rect(kKnobControl, panel_control_role::mirror, rect_xywh(10, 10, 34, 34));
    m.add_control_rect(kFaderControl, panel_control_role::mirror, rect_xywh(60, 10, 40, 172));
    m.add_control_rect(kComboControl, panel_control_role::combo_panel, rect_xywh(120, 10, 80, 22));
    // A control that is already placed is refused, and so is kNoControl; both calls return false.
    EXPECT_FALSE(m.add_control_rect(kKnobControl, panel_control_role::mirror, rect_xywh(0, 0, 1, 1))) << "placed twice";
    EXPECT_FALSE(m.add_control_rect(kNoControl, panel_control_role::mirror, rect_xywh(0, 0, 1, 1)));
    // The combo was added last, and new records go to the front, so it now leads the list.
    EXPECT_EQ(m.objects().front().control, kComboControl) << "a new record goes to the front";

    m.select_object(kKnobControl);
    m.select_object(kFaderControl);
    // Selecting the knob again moves it to the end of the selection rather than adding it twice.
    m.select_object(kKnobControl);
    EXPECT_EQ(m.selected_objects(), (std::vector<panel_control_id>{kFaderControl, kKnobControl}));
    const int32_t pic = m.add_picture("/x.bmp", {10, 10}, {300, 300});
    const int32_t l1 = m.add_label(rect_xywh(0, 300, 60, 18));
    const int32_t l2 = m.add_label(rect_xywh(0, 330, 60, 18));
    m.select_picture(pic);
    m.select_label(l2);
    m.select_label(l1);
    EXPECT_EQ(m.selected_labels(), (std::vector<int32_t>{l2, l1})) << "label nodes go to the end";

    m.disable_combo(kComboControl);
    EXPECT_TRUE(m.combo_disabled(kComboControl));
    m.clear_widget_selection();
    EXPECT_FALSE(m.combo_disabled(kComboControl)) << "clearing the object selection enables the combo box";

    m.select_object(kKnobControl);
    m.select_object(kFaderControl);
    // The deleted controls come back in selection order. This is the list the editor would pass to
    // controls_deleted.
    EXPECT_EQ(m.delete_selections(), (std::vector<panel_control_id>{kFaderControl, kKnobControl}));
    // Only the combo, which was not selected again, remains.
    EXPECT_EQ(m.objects().size(), 1u);
    EXPECT_TRUE(m.pictures().empty());
    EXPECT_TRUE(m.labels().empty());
    EXPECT_TRUE(m.selected_objects().empty());
    EXPECT_TRUE(m.selected_pictures().empty());
    EXPECT_TRUE(m.selected_labels().empty());
}

} // namespace
