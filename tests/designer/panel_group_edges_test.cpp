// Edge resizing of a group window: edge codes and cursors, the press zone, the release table,
// the 50-pixel minimum and the controls that move along.
#include "designer/panel/group_window_edges.h"

#include "panel_fixture.h"

#include <gtest/gtest.h>

namespace {

const QSize kWindow{150, 200};

TEST(group_window_edges, edge_codes_and_cursors)
{
    struct row_s {
        QPoint p;
        int32_t edge;
        panel_cursor cursor;
    };
    const row_s rows[] = {
        {{4, 4}, edge_top_left, panel_cursor::size_nwse},
        {{146, 0}, edge_top_right, panel_cursor::size_nesw},
        {{146, 196}, edge_bottom_right, panel_cursor::size_nwse},
        {{4, 196}, edge_bottom_left, panel_cursor::size_nesw},
        {{70, 196}, edge_bottom, panel_cursor::size_ns},
        {{70, 4}, edge_top, panel_cursor::size_ns},
        {{4, 100}, edge_left, panel_cursor::size_we},
        {{146, 100}, edge_right, panel_cursor::size_we},
        {{5, 100}, edge_right, panel_cursor::arrow},   // 5 pixels inside: default, last code kept
        {{145, 100}, edge_right, panel_cursor::arrow},
    };
    GroupEdgeState s;
    for (const row_s& r : rows) {
        EXPECT_EQ(s.hover(r.p, kWindow), r.cursor) << r.p.x() << "," << r.p.y();
        EXPECT_EQ(s.edge(), r.edge) << r.p.x() << "," << r.p.y();
    }
}

TEST(group_window_edges, press_zone_is_six_pixels)
{
    GroupEdgeState s;
    EXPECT_TRUE(s.press({5, 100}, kWindow));
    EXPECT_FALSE(GroupEdgeState().press({6, 100}, kWindow));
    EXPECT_TRUE(GroupEdgeState().press({100, 195}, kWindow));
    EXPECT_FALSE(GroupEdgeState().press({5, 100}, kWindow, true)) << "a press on a group button";
    EXPECT_FALSE(GroupEdgeState().press({5, 100}, kWindow, false, true)) << "while the window moves";
}

TEST(group_window_edges, release_table)
{
    struct row_s {
        QPoint hover, press, release;
        window_geometry_s want;
    };
    const window_geometry_s start{300, 200, 150, 200};
    const row_s rows[] = {
        {{70, 197}, {70, 197}, {70, 227}, {300, 200, 150, 230}},    // bottom
        {{2, 100}, {2, 100}, {-28, 100}, {272, 200, 180, 200}},     // left
        {{2, 197}, {2, 197}, {-8, 207}, {292, 200, 160, 210}},      // bottom left
        {{147, 100}, {147, 100}, {177, 100}, {300, 200, 180, 200}}, // right: 30 wider
        {{147, 197}, {147, 197}, {157, 217}, {300, 200, 160, 220}}, // bottom right
        {{70, 2}, {70, 2}, {70, -18}, {300, 182, 150, 220}},        // top
        {{2, 2}, {2, 2}, {-8, -8}, {292, 192, 160, 210}},           // top left
        {{147, 2}, {147, 2}, {167, -8}, {300, 192, 170, 210}},      // top right
        {{147, 100}, {147, 100}, {10, 100}, {300, 200, 50, 200}},   // below 50: back to 50
    };
    for (const row_s& r : rows) {
        PanelModel m;
        GroupEdgeState s;
        s.hover(r.hover, kWindow);
        ASSERT_TRUE(s.press(r.press, kWindow));
        window_geometry_s g = start;
        EXPECT_TRUE(s.release(r.release, g, m));
        EXPECT_EQ(g, r.want) << r.hover.x() << "," << r.hover.y();
        EXPECT_FALSE(s.resizing());
        EXPECT_EQ(s.edge(), edge_none);
    }
}

TEST(group_window_edges, only_controls_at_or_past_the_edge_move_along)
{
    PanelModel m;
    m.add_control_rect(1, panel_control_role::mirror, rect_xywh(0, 40, 34, 34));
    m.add_control_rect(2, panel_control_role::mirror, rect_xywh(40, 40, 34, 34));
    m.add_control_rect(3, panel_control_role::mirror, rect_xywh(60, -3, 34, 34));
    GroupEdgeState s;
    s.hover({147, 100}, kWindow);
    s.press({147, 100}, kWindow);
    window_geometry_s g{0, 0, 150, 200};
    s.release({177, 100}, g, m);
    EXPECT_EQ(g.width, 180);
    EXPECT_EQ(m.object(1)->rect.left, 30);
    EXPECT_EQ(m.object(2)->rect.left, 40);
    EXPECT_EQ(m.object(3)->rect.left, 90);
    window_geometry_s unchanged = g;
    EXPECT_FALSE(s.release({0, 0}, unchanged, m)) << "no edge drag";
    EXPECT_EQ(unchanged, g);
}

// The release table moves the controls lying outside only for a side (codes 1, 2, 4, 8), on
// its own axis; a corner (codes 3, 5, 10, 12) moves none of them.
TEST(group_window_edges, a_side_drag_moves_what_lies_outside_and_a_corner_drag_moves_nothing)
{
    struct row_s {
        const char* name;
        QPoint hover, press, release;
        QPoint outside_moves_to; // the control at (-10, -5)
    };
    const row_s rows[] = {
        {"bottom", {70, 197}, {70, 197}, {70, 227}, {-10, 25}},      // 30 higher
        {"left", {2, 100}, {2, 100}, {-28, 100}, {20, -5}},          // 30 wider
        {"right", {147, 100}, {147, 100}, {177, 100}, {20, -5}},     // 30 wider
        {"top", {70, 2}, {70, 2}, {70, -18}, {-10, 15}},             // 20 higher
        {"bottom right", {147, 197}, {147, 197}, {167, 227}, {-10, -5}},
        {"top left", {2, 2}, {2, 2}, {-18, -28}, {-10, -5}},
        {"bottom left", {2, 197}, {2, 197}, {12, 187}, {-10, -5}},
        {"top right", {147, 2}, {147, 2}, {157, 12}, {-10, -5}},
    };
    for (const row_s& r : rows) {
        PanelModel m;
        m.add_control_rect(1, panel_control_role::mirror, rect_xywh(-10, -5, 34, 34));
        m.add_control_rect(2, panel_control_role::mirror, rect_xywh(40, 40, 34, 34));
        GroupEdgeState s;
        s.hover(r.hover, kWindow);
        ASSERT_TRUE(s.press(r.press, kWindow));
        window_geometry_s g{300, 200, 150, 200};
        ASSERT_TRUE(s.release(r.release, g, m));
        EXPECT_EQ(QPoint(m.object(1)->rect.left, m.object(1)->rect.top), r.outside_moves_to) << r.name;
        EXPECT_EQ(QPoint(m.object(2)->rect.left, m.object(2)->rect.top), QPoint(40, 40)) << r.name << ": inside stays";
    }
}

TEST(group_window_edges, a_window_stored_off_the_screen_opens_fifty_pixels_in)
{
    const QRect screen(0, 0, 1024, 700);
    struct row_s {
        window_geometry_s stored;
        QPoint opens_at;
    };
    const row_s rows[] = {
        {{1100, 100, 150, 200}, {50, 100}},
        {{1024, 700, 150, 200}, {1024, 700}}, // the edges themselves stay
        {{300, -5, 150, 200}, {300, 50}},
        {{-1, 701, 150, 200}, {50, 50}},
        {{0, 0, 150, 200}, {0, 0}},
    };
    for (const row_s& r : rows)
        EXPECT_EQ(group_window_open_place(r.stored, screen), r.opens_at) << r.stored.left << "," << r.stored.top;
    // A screen that does not start at 0: 50 pixels into it.
    EXPECT_EQ(group_window_open_place({10, 10, 150, 200}, QRect(1920, 0, 1280, 1024)), QPoint(1970, 10));
}

} // namespace

namespace {

struct group_editing : panel_fixture {
    std::unique_ptr<PanelEditor> group = std::make_unique<PanelEditor>(panel_kind::group, session, measure);
    group_editing() { group->set_window_size(kWindow); }
};

TEST_F(group_editing, what_a_group_window_does_differently)
{
    use_tool(panel_tool::select);
    // The band starts only more than 5 pixels inside every edge.
    group->mouse_down(panel_button::left, {5, 100});
    EXPECT_FALSE(group->banding());
    group->mouse_down(panel_button::left, {6, 100});
    EXPECT_TRUE(group->banding());
    group->mouse_up(panel_button::left, {6, 100});

    // Neither labels nor pictures change the caption (the window's title stays).
    group->mouse_down(panel_button::right, {20, 30});
    group->add_label_click();
    EXPECT_TRUE(group->caption().isEmpty());
    EXPECT_TRUE(group->load_picture_click().open_picture_dialog);
    EXPECT_TRUE(group->caption().isEmpty());
    ASSERT_TRUE(group->picture_chosen("/p/knobs.bmp", {30, 30}));
    EXPECT_TRUE(group->caption().isEmpty());
    EXPECT_EQ(group->model().pictures().size(), 1u);
    EXPECT_EQ(monitor->caption(), "EditMode") << "the Monitor window is not touched";

    // Paste places without naming itself in the caption.
    std::vector<panel_clip_entry_s> clip = {{3, "TBMPKnob"}};
    EXPECT_EQ(group->paste(clip).size(), 1u);
    EXPECT_TRUE(group->caption().isEmpty());

    // The label tool acts also on a right press, which then chooses the popup.
    use_tool(panel_tool::add_label);
    ASSERT_TRUE(group->label_pending());
    group->mouse_down(panel_button::right, {60, 120});
    EXPECT_TRUE(group->model().labels().empty()) << "the empty pending label was committed away";
    EXPECT_EQ(group->popup(), panel_popup::window_menu);
    group->mouse_down(panel_button::right, {60, 120});
    EXPECT_EQ(group->model().labels().size(), 1u) << "a new label";
    EXPECT_EQ(group->popup(), panel_popup::label_menu) << "the new label's box lies under the press";
}

// A control dragged past the left edge: the Monitor window stops it where it is, a group window
// moves it once more; the release brings both back one pixel inside.
TEST_F(group_editing, a_control_at_the_edge_moves_once_more_in_a_group_window)
{
    use_tool(panel_tool::select);
    constexpr panel_control_id kKnob = 31;
    struct row_s {
        PanelEditor* editor;
        QPoint after_stop; // top left after the move that finds it at the edge
        QPoint after_release;
    };
    const row_s rows[] = {
        {monitor.get(), {-30, 50}, {1, 50}},
        {group.get(), {-35, 45}, {1, 45}},
    };
    for (const row_s& r : rows) {
        PanelEditor& e = *r.editor;
        e.model().add_control_rect(kKnob, panel_control_role::mirror, rect_xywh(50, 50, 34, 34));
        const QPoint grip(10, 12);
        e.control_mouse_down(kKnob, grip);
        ASSERT_TRUE(e.dragging());
        e.control_mouse_move(kKnob, grip + QPoint(-80, 0));
        e.control_mouse_move(kKnob, grip + QPoint(-5, -5));
        EXPECT_FALSE(e.dragging());
        const rect_s& knob = e.model().object(kKnob)->rect;
        EXPECT_EQ(QPoint(knob.left, knob.top), r.after_stop);
        e.control_mouse_move(kKnob, grip + QPoint(-5, -5));
        EXPECT_EQ(QPoint(knob.left, knob.top), r.after_stop) << "the drag has ended";
        e.control_mouse_up(kKnob);
        const rect_s& back = e.model().object(kKnob)->rect;
        EXPECT_EQ(QPoint(back.left, back.top), r.after_release);
    }
}

} // namespace
