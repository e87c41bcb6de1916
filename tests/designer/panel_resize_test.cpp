// Resize handles: their places, the eight release cases, and grabbing, dragging and resizing a
// picture through the editor, also on a scrolled window.
#include "designer/panel/resize_handles.h"

#include "panel_fixture.h"

#include <gtest/gtest.h>

namespace {

// Shared frame as left, top, right, bottom: 100 wide and 50 high, so the middles fall at x 150 and
// y 125. A 100 x 50 picture placed at panel (100, 100) without scrolling has exactly this
// rectangle.
const rect_s kFrame{100, 100, 200, 150};

// Handles 1 to 3 run down the left side and 4 to 6 down the right side; 7 and 8 sit at the top and
// bottom middles. Opposite corners share a diagonal cursor.
TEST(resize_handles, centres_cursors_and_hits)
{
    struct row_s {
        int n;
        QPoint centre;
        panel_cursor cursor;
    };
    const row_s rows[] = {
        {1, {100, 100}, panel_cursor::size_nwse}, {2, {100, 125}, panel_cursor::size_we},
        {3, {100, 150}, panel_cursor::size_nesw}, {4, {200, 100}, panel_cursor::size_nesw},
        {5, {200, 125}, panel_cursor::size_we},   {6, {200, 150}, panel_cursor::size_nwse},
        {7, {150, 100}, panel_cursor::size_ns},   {8, {150, 150}, panel_cursor::size_ns},
    };
    for (const row_s& r : rows) {
        EXPECT_EQ(handle_centre(kFrame, r.n), r.centre) << r.n;
        EXPECT_EQ(handle_cursor(r.n), r.cursor) << r.n;
        EXPECT_EQ(handle_at(kFrame, r.centre), r.n);
        EXPECT_EQ(handle_at(kFrame, r.centre + QPoint(3, -3)), r.n) << "edges of the square included";
        // Four pixels off is outside the square, so a hit spans the centre plus or minus 3,
        // inclusive.
        EXPECT_NE(handle_at(kFrame, r.centre + QPoint(4, 0)), r.n);
    }
    // The frame's centre is on no handle, so handle_at gives 0, and 0 maps to the arrow cursor.
    EXPECT_EQ(handle_at(kFrame, {150, 125}), 0);
    EXPECT_EQ(handle_cursor(0), panel_cursor::arrow);
    // The middles truncate toward zero.
    EXPECT_EQ(handle_centre({10, 10, 5, 7}, 7), QPoint(8, 10));
}

// Releasing a handle moves its own sides to the release point until that point reaches the
// opposite side. Landing exactly on that side leaves 1 pixel, and going past it leaves 10, both
// measured from the fixed side. A corner handle collapses both directions once it crosses either
// opposite side: handle 1 released at (210, 110) gives 10 x 10, even though y 110 is inside.
TEST(resize_handles, release_cases)
{
    struct row_s {
        int n;
        QPoint at;
        rect_s want;
        const char* what;
    };
    const row_s rows[] = {
        {1, {120, 110}, {120, 110, 200, 150}, "inside"},
        {1, {210, 110}, {190, 140, 200, 150}, "past the right side"},
        {1, {200, 150}, {199, 149, 200, 150}, "exactly on the opposite corner"},
        {2, {90, 125}, {90, 100, 200, 150}, "outwards"},
        {2, {250, 125}, {190, 100, 200, 150}, "past the right side"},
        {2, {200, 125}, {199, 100, 200, 150}, "exactly on the right side"},
        {3, {120, 160}, {120, 100, 200, 160}, "inside"},
        {3, {120, 90}, {190, 100, 200, 110}, "above the top"},
        {3, {200, 100}, {199, 100, 200, 101}, "exactly on the opposite corner"},
        {4, {220, 90}, {100, 90, 220, 150}, "outwards"},
        {4, {90, 90}, {100, 140, 110, 150}, "left of the left side"},
        {4, {100, 150}, {100, 149, 101, 150}, "exactly on the opposite corner"},
        {5, {230, 125}, {100, 100, 230, 150}, "outwards"},
        {5, {50, 125}, {100, 100, 110, 150}, "past the left side: width 10"},
        {5, {100, 125}, {100, 100, 101, 150}, "exactly on the left side: width 1"},
        {5, {101, 125}, {100, 100, 101, 150}, "one pixel before it: width 1"},
        {6, {230, 170}, {100, 100, 230, 170}, "outwards"},
        {6, {230, 90}, {100, 100, 110, 110}, "above the top"},
        {6, {100, 100}, {100, 100, 101, 101}, "exactly on the opposite corner"},
        {7, {150, 80}, {100, 80, 200, 150}, "outwards"},
        {7, {150, 160}, {100, 140, 200, 150}, "below the bottom"},
        {7, {150, 150}, {100, 149, 200, 150}, "exactly on the bottom"},
        {8, {150, 170}, {100, 100, 200, 170}, "outwards"},
        {8, {150, 90}, {100, 100, 200, 110}, "above the top"},
        {8, {150, 100}, {100, 100, 200, 101}, "exactly on the top"},
    };
    for (const row_s& r : rows) {
        const rect_s got = release_handle(kFrame, r.n, r.at);
        EXPECT_EQ(got.left, r.want.left) << r.n << " " << r.what;
        EXPECT_EQ(got.top, r.want.top) << r.n << " " << r.what;
        EXPECT_EQ(got.right, r.want.right) << r.n << " " << r.what;
        EXPECT_EQ(got.bottom, r.want.bottom) << r.n << " " << r.what;
        // Whatever the release point, the result is never empty or inverted.
        EXPECT_GT(rect_width(got), 0) << r.n << " " << r.what;
        EXPECT_GT(rect_height(got), 0) << r.n << " " << r.what;
    }
    // While dragging, the sides simply follow the pointer.
    const rect_s dragged = drag_handle(kFrame, 5, {50, 125});
    // Unlike release_handle, drag_handle keeps no minimum. Right 50 with left 100 is an inverted
    // rectangle that only the release turns into width 10.
    EXPECT_EQ(dragged.right, 50);
    EXPECT_EQ(dragged.left, 100);
}

// pic is the id of the picture that load_picture placed, and picture_rect reads its rectangle in
// panel coordinates.
struct picture_editing : panel_fixture {
    int32_t pic = 0;
    // A 100 x 50 picture at panel (100, 100); `scroll` is set first.
    void load_picture(QPoint scroll = {})
    {
        monitor->set_scroll(scroll);
        // Panel coordinates are client plus scroll. The scroll is therefore set before the move
        // and subtracted here, so the picture lands at panel (100, 100) whatever the scroll.
        monitor->mouse_move(QPoint(100, 100) - scroll);
        ASSERT_TRUE(monitor->picture_chosen("/pics/plate.bmp", {100, 50}));
        pic = model().pictures().back().id;
        use_tool(panel_tool::move_picture);
    }
    rect_s picture_rect() const { return monitor->model().picture(pic)->rect; }
};

// A press on the picture, or up to 3 pixels outside a side (y 97 or 153, x 97 or 203), selects and
// drags it. Four pixels out (y 96, x 96 or 204) misses it.
TEST_F(picture_editing, a_press_up_to_3_pixels_outside_grabs_the_picture)
{
    load_picture();
    struct row_s {
        QPoint at;
        bool grabbed;
    };
    const row_s rows[] = {
        {{150, 125}, true}, {{130, 97}, true},  {{97, 110}, true},  {{203, 140}, true},
        {{130, 153}, true}, {{130, 96}, false}, {{204, 130}, false}, {{96, 110}, false},
    };
    for (const row_s& r : rows) {
        monitor->mouse_down(panel_button::left, r.at);
        EXPECT_EQ(model().picture_selected(pic), r.grabbed) << r.at.x() << "," << r.at.y();
        EXPECT_EQ(monitor->handle_picture(), r.grabbed ? pic : 0);
        if (r.grabbed) {
            EXPECT_TRUE(monitor->picture_dragging()) << "off a handle the press drags";
            EXPECT_FALSE(monitor->resizing());
        }
        // Releasing at the press point ends each press without moving the picture, so every row
        // starts from the same rectangle.
        monitor->mouse_up(panel_button::left, r.at);
    }
}

TEST_F(picture_editing, dragging_the_picture_moves_it_with_its_handles)
{
    load_picture();
    // Handle 5's square spans x 197 to 203 and y 122 to 128, so (196, 135) starts a drag rather
    // than a resize.
    monitor->mouse_down(panel_button::left, {196, 135}); // next to handle 5, not on it
    EXPECT_FALSE(monitor->resizing());
    monitor->mouse_move({206, 145});
    monitor->mouse_up(panel_button::left, {206, 145});
    EXPECT_EQ(picture_rect().left, 110);
    EXPECT_EQ(picture_rect().top, 110);
    EXPECT_EQ(rect_width(picture_rect()), 100);
    EXPECT_EQ(monitor->target_rect().left, 110);
    EXPECT_TRUE(monitor->handles_shown());
    // Handle 1's square is centred on the new top-left corner, so its left is 110 - 3 = 107.
    EXPECT_EQ(monitor->handle_client_rects()[0].left, 107) << "handles drawn around the new place";
}

TEST_F(picture_editing, handle_5_dragged_past_the_left_side_gives_width_10)
{
    load_picture();
    // The first click at the centre selects the picture and shows its handles. Only after that
    // does a press on handle 5 at (200, 125) resize.
    monitor->mouse_down(panel_button::left, {150, 125});
    monitor->mouse_up(panel_button::left, {150, 125});
    monitor->mouse_down(panel_button::left, {200, 125});
    EXPECT_TRUE(monitor->resizing());
    EXPECT_EQ(monitor->grabbed_handle(), 5);
    monitor->mouse_move({50, 125});
    EXPECT_EQ(monitor->target_rect().right, 50);
    const std::vector<paint_op_s> ops = monitor->paint_ops();
    EXPECT_EQ(ops.back().kind, paint_kind::dotted_rect) << "the dotted rectangle replaces the handles";
    monitor->mouse_up(panel_button::left, {50, 125});
    EXPECT_FALSE(monitor->resizing());
    EXPECT_EQ(monitor->grabbed_handle(), 0);
    // On release the left side stays at 100, and release_handle turns the pointer past it into
    // width 10 with the height unchanged.
    EXPECT_EQ(picture_rect().left, 100);
    EXPECT_EQ(rect_width(picture_rect()), 10);
    EXPECT_EQ(rect_height(picture_rect()), 50);
    EXPECT_EQ(model().picture(pic)->loaded_size, QSize(100, 50)) << "the loaded size never changes";
}

TEST_F(picture_editing, frames_handles_and_hits_stay_right_when_scrolled)
{
    // With scroll (40, 20), the picture at panel (100, 100) shows at client (60, 80). The press at
    // client (110, 105) is panel (150, 125), its centre.
    load_picture({40, 20}); // client (60, 80)
    monitor->mouse_down(panel_button::left, {110, 105});
    monitor->mouse_up(panel_button::left, {110, 105});
    ASSERT_TRUE(model().picture_selected(pic));
    EXPECT_EQ(picture_rect().left, 100) << "held in panel coordinates";
    const std::vector<paint_op_s> ops = monitor->paint_ops();
    ASSERT_GE(ops.size(), 10u);
    EXPECT_EQ(ops[0], (paint_op_s{paint_kind::picture, pic, {60, 80, 160, 130}}));
    EXPECT_EQ(ops[1], (paint_op_s{paint_kind::frame, 0, {60, 80, 160, 130}}));
    // The handles follow the picture and frame in handle order, so index 6 is handle 5. Its square
    // runs from its centre - 3 to its centre + 3.
    EXPECT_EQ(ops[2 + 4], (paint_op_s{paint_kind::handle, 0, {157, 102, 163, 108}})) << "handle 5 at client (160, 105)";

    // Scrolling further moves everything together; the handle is still hit where it is shown.
    monitor->set_scroll({50, 30});
    const rect_s h5 = monitor->handle_client_rects()[4];
    // Scroll (50, 30) puts handle 5, at panel (200, 125), at client (150, 95), so its square
    // starts at (147, 92).
    EXPECT_EQ(h5.left, 147);
    EXPECT_EQ(h5.top, 92);
    monitor->mouse_move({150, 95});
    EXPECT_EQ(monitor->cursor(), panel_cursor::size_we);
    monitor->mouse_down(panel_button::left, {150, 95});
    EXPECT_EQ(monitor->grabbed_handle(), 5);
    monitor->mouse_move({0, 95});
    monitor->mouse_up(panel_button::left, {0, 95}); // panel x 50: past the left side
    EXPECT_EQ(picture_rect().left, 100);
    EXPECT_EQ(rect_width(picture_rect()), 10);
}

TEST_F(picture_editing, cursor_follows_the_handles)
{
    load_picture();
    monitor->mouse_down(panel_button::left, {150, 125});
    monitor->mouse_up(panel_button::left, {150, 125});
    // With no scroll, client and panel points coincide, so the handle centres of kFrame are where
    // this picture's handles show.
    for (int n = 1; n <= kHandleCount; ++n) {
        monitor->mouse_move(handle_centre(kFrame, n));
        EXPECT_EQ(monitor->cursor(), handle_cursor(n)) << n;
    }
    monitor->mouse_move({150, 125});
    EXPECT_EQ(monitor->cursor(), panel_cursor::arrow);
}

TEST_F(picture_editing, deleting_the_picture_takes_its_handles)
{
    load_picture();
    monitor->mouse_down(panel_button::left, {150, 125});
    monitor->mouse_up(panel_button::left, {150, 125});
    // Deleting the selected picture also clears the handle picture and hides the handles.
    session.delete_selections();
    EXPECT_TRUE(model().pictures().empty());
    EXPECT_EQ(monitor->handle_picture(), 0);
    EXPECT_FALSE(monitor->handles_shown());
    monitor->mouse_down(panel_button::left, {200, 125}); // where handle 5 was
    EXPECT_FALSE(monitor->resizing());
}

} // namespace
