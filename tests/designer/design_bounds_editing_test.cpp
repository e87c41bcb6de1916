// The panels never make what the document reader refuses: pictures are added and stretched
// only while the design's pictures stay within their bound, and stay within the panel
// coordinates wherever they are moved;
// group buttons stay as wide and as far out as a document may hold them and their numbers end
// where a document's do; group windows stay within their largest size; a control or label
// placed or moved past the panel's far edge stays within it; a paste into a group window stays
// inside the window.
#include "designer/panel/group_levels.h"
#include "designer/panel/group_window_edges.h"

#include "core/document_reader.h"
#include "group_fixture.h"
#include "panel_fixture.h"


namespace {

struct picture_bound_editing : panel_fixture {
    // A picture of `size` at the client point `at`; whether it was added.
    bool add_picture_at(QPoint at, QSize size)
    {
        monitor->mouse_move(at);
        return monitor->picture_chosen("/pics/plate.bmp", size);
    }
    // The picture under `at` gets the handles (the move-picture tool).
    void grab(QPoint at)
    {
        use_tool(panel_tool::move_picture);
        monitor->mouse_down(panel_button::left, at);
        monitor->mouse_up(panel_button::left, at);
    }
    rect_s rect_of(int32_t id) const { return monitor->model().picture(id)->rect; }
};

} // namespace

TEST_F(picture_bound_editing, pictures_are_added_only_while_the_design_stays_within_its_picture_bound)
{
    EXPECT_TRUE(add_picture_at({0, 0}, {4096, 2048}));
    EXPECT_TRUE(add_picture_at({10, 10}, {2048, 4096}));
    for (int k = 0; k < 15; ++k)
        ASSERT_TRUE(add_picture_at({15, 15}, {4096, 4096})) << k;
    EXPECT_FALSE(add_picture_at({20, 20}, {1, 1})) << "a pixel beyond the design's bound";
    EXPECT_FALSE(add_picture_at({20, 20}, {4097, 1})) << "wider than a picture may be";
    EXPECT_EQ(model().pictures().size(), 17u);
    // A second window of the session counts with the first.
    PanelEditor group(panel_kind::group, session, measure);
    group.mouse_move({5, 5});
    EXPECT_FALSE(group.picture_chosen("/pics/plate.bmp", {2, 2}));
    EXPECT_TRUE(model().remove_picture(model().pictures().back().id));
    EXPECT_TRUE(group.picture_chosen("/pics/plate.bmp", {2048, 4096}));
}

TEST_F(picture_bound_editing, a_picture_is_stretched_by_its_handles_or_zoom_only_within_the_bound)
{
    ASSERT_TRUE(add_picture_at({100, 100}, {100, 50}));
    const int32_t pic = model().pictures().back().id;
    grab({150, 125});
    // Handle 5 (right) dragged 5000 pixels out: wider than a picture may be, not taken.
    monitor->mouse_down(panel_button::left, {200, 125});
    ASSERT_TRUE(monitor->resizing());
    monitor->mouse_move({5100, 125});
    monitor->mouse_up(panel_button::left, {5100, 125});
    EXPECT_EQ(rect_width(rect_of(pic)), 100);
    EXPECT_EQ(monitor->target_rect().right, 200) << "the handles go back around the picture";
    // 3000 pixels out is taken.
    monitor->mouse_down(panel_button::left, {200, 125});
    monitor->mouse_move({3100, 125});
    monitor->mouse_up(panel_button::left, {3100, 125});
    EXPECT_EQ(rect_width(rect_of(pic)), 3000);

    // Zoom: a 1500-wide picture magnified to 3000, then not to 4500.
    ASSERT_TRUE(model().remove_picture(pic));
    ASSERT_TRUE(add_picture_at({10, 10}, {1500, 1000}));
    const int32_t zoomed = model().pictures().back().id;
    grab({50, 50});
    ASSERT_EQ(monitor->handle_picture(), zoomed);
    session.magnify();
    EXPECT_EQ(rect_width(rect_of(zoomed)), 3000);
    session.magnify();
    EXPECT_EQ(rect_width(rect_of(zoomed)), 3000) << "4500 wide is beyond a picture's side";
    EXPECT_EQ(monitor->target_rect().right, rect_of(zoomed).right);
}

TEST_F(picture_bound_editing, a_picture_dragged_far_out_stays_within_the_panel_coordinates)
{
    ASSERT_TRUE(add_picture_at({100, 100}, {100, 50}));
    const int32_t pic = model().pictures().back().id;
    use_tool(panel_tool::move_picture);
    monitor->mouse_down(panel_button::left, {150, 125});
    monitor->mouse_move({150 + 40000, 125 - 40000});
    monitor->mouse_up(panel_button::left, {150 + 40000, 125 - 40000});
    EXPECT_EQ(rect_of(pic).right, kMaxPanelCoordinate);
    EXPECT_EQ(rect_of(pic).top, 1) << "stopped at the top edge, put at 1 on release";
    EXPECT_EQ(rect_width(rect_of(pic)), 100);
    EXPECT_EQ(rect_height(rect_of(pic)), 50);
}

// A control placed past the panel's far edge is placed ending there; a selection moved toward
// it stops there as one, and the release leaves it.
TEST_F(picture_bound_editing, a_control_placed_or_moved_past_the_far_edge_stays_within_the_panel)
{
    ASSERT_TRUE(model().add_control_rect(7, panel_control_role::mirror, rect_xywh(32750, 32750, 40, 30)));
    EXPECT_EQ(model().object(7)->rect.right, kMaxPanelCoordinate);
    EXPECT_EQ(model().object(7)->rect.bottom, kMaxPanelCoordinate);
    EXPECT_EQ(rect_width(model().object(7)->rect), 40);
    ASSERT_TRUE(model().add_control_rect(8, panel_control_role::mirror, rect_xywh(32000, 100, 40, 30)));
    model().select_object(7);
    model().select_object(8);
    model().move_selection({500, 500});
    EXPECT_TRUE(same_rect(model().object(7)->rect, rect_xywh(32727, 32737, 40, 30))) << "it was at the end";
    EXPECT_TRUE(same_rect(model().object(8)->rect, rect_xywh(32000, 100, 40, 30))) << "the selection moves as one";
    model().move_selection({-300, 20000});
    EXPECT_TRUE(same_rect(model().object(8)->rect, rect_xywh(31700, 100, 40, 30)));
    EXPECT_FALSE(model().clamp_objects());
    EXPECT_TRUE(model().set_object_client_rect(8, rect_xywh(32700, 100, 102, 24)));
    EXPECT_TRUE(same_rect(model().object(8)->rect, rect_xywh(32665, 100, 102, 24))) << "turned at the end";
}

namespace {

int six_pixels_a_character(const QByteArray& text) { return 6 * static_cast<int>(text.size()); }

struct bounded_levels : ::testing::Test {
    GroupLevels levels;
    panel_control_id next = 500;
    std::vector<new_button_s> made;

    row_result make(panel_control_id parent, int count, QByteArray name = {}, QPoint insert = {20, 40})
    {
        row_request_s r;
        r.parent = parent;
        r.count = count;
        r.name = std::move(name);
        r.insert = insert;
        r.target_place = {300, 200};
        return levels.make_row(r, six_pixels_a_character, [this] { return next++; }, made);
    }
    group_record_s loaded(panel_control_id id, int32_t group, int32_t serial)
    {
        group_record_s r;
        r.button = id;
        r.group = group;
        r.serial = serial;
        r.member = 1;
        return r;
    }
};

} // namespace

TEST_F(bounded_levels, numbers_end_where_a_documents_end)
{
    ASSERT_TRUE(levels.add_loaded(loaded(1, kMaxGroupNumber - 1, kMaxGroupNumber - 3)));
    EXPECT_EQ(make(kNoControl, 4), row_result::numbers_used_up) << "window numbers past the bound";
    EXPECT_EQ(levels.window_count(), kMaxGroupNumber - 3);
    EXPECT_EQ(levels.group_count(), kMaxGroupNumber - 1);
    EXPECT_EQ(make(kNoControl, 3), row_result::made);
    EXPECT_EQ(levels.find(made.back().id)->group, kMaxGroupNumber);
    EXPECT_EQ(levels.find(made.back().id)->serial, kMaxGroupNumber);
    EXPECT_EQ(levels.find(made.back().id)->caption, QByteArray("Group1000000_3"));
    EXPECT_EQ(make(kNoControl, 1), row_result::numbers_used_up);
    EXPECT_EQ(levels.button_count(), 4);

    // Rows inside a window count their own group ids.
    GroupLevels inside;
    ASSERT_TRUE(inside.add_loaded(loaded(1, 1, 1)));
    group_record_s child = loaded(2, kMaxGroupNumber, 2);
    child.parent = 1;
    child.level = 1;
    ASSERT_TRUE(inside.add_loaded(child));
    row_request_s r;
    r.parent = 1;
    r.count = 1;
    std::vector<new_button_s> out;
    EXPECT_EQ(inside.make_row(r, six_pixels_a_character, [] { return panel_control_id(9); }, out),
              row_result::numbers_used_up);
}

TEST_F(bounded_levels, buttons_are_at_most_so_wide_and_stay_within_the_panel_coordinates)
{
    ASSERT_EQ(make(kNoControl, 3, QByteArray(1000, 'W')), row_result::made);
    for (const new_button_s& b : made) {
        EXPECT_EQ(rect_width(b.rect), kMaxGroupButtonWidth) << "the caption is clipped";
        EXPECT_LE(b.rect.right, kMaxPanelCoordinate);
    }
    ASSERT_EQ(make(kNoControl, 10, "Far", {32700, 32760}), row_result::made);
    for (const new_button_s& b : made) {
        EXPECT_LE(b.rect.right, kMaxPanelCoordinate);
        EXPECT_LE(b.rect.bottom, kMaxPanelCoordinate);
        EXPECT_EQ(rect_height(b.rect), kGroupButtonHeight);
    }
}

TEST(group_window_bounds, an_edge_drag_gives_at_most_the_largest_window)
{
    PanelModel model;
    GroupEdgeState s;
    window_geometry_s g{100, 100, 4000, 300};
    s.hover({3998, 150}, {4000, 300});
    ASSERT_TRUE(s.press({3998, 150}, {4000, 300}));
    ASSERT_TRUE(s.release({3998 + 5000, 150}, g, model));
    EXPECT_EQ(g.width, kMaxGroupWindowSide);
    g = {-32000, 100, 150, 200};
    s.hover({2, 150}, {150, 200});
    ASSERT_TRUE(s.press({2, 150}, {150, 200}));
    ASSERT_TRUE(s.release({-3000, 150}, g, model));
    EXPECT_GE(g.left, -kMaxPanelCoordinate);
}

namespace montest {

// A picture loaded with the window's "LoadPicture" that the design's pictures cannot take is
// refused with a message naming it; the windows not made yet count their pictures (here as many
// of the largest as a design's pictures may cover).
TEST_F(GroupTest, a_picture_beyond_the_designs_picture_bound_is_refused_with_a_message)
{
    const QString small = bitmap_file(QStringLiteral("small.bmp"), {8, 8}, Qt::red);
    // A window not made yet holding the largest picture.
    monitor_section_s s;
    group_button_record_s b;
    b.top = b.left = 10;
    b.width = 70;
    b.height = kGroupButtonHeight;
    b.caption = "Full";
    b.group_number = b.member_number = b.window_number = 1;
    b.window_width = 150;
    b.window_height = 200;
    b.pictures.assign(size_t(kMaxDocumentPictureArea / (int64_t(kMaxPictureExtent) * kMaxPictureExtent)),
                      picture_record_s{"/elsewhere/large.bmp", 0, 0, 4096, 4096});
    s.levels = {{b}};
    monitor->load_section(s);
    boxes.calls.clear();
    load_picture(small);
    EXPECT_TRUE(model().pictures().empty());
    ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
    EXPECT_EQ(boxes.calls[0].caption, QStringLiteral("Error"));
    EXPECT_TRUE(boxes.calls[0].text.contains(QStringLiteral("\"small.bmp\" (8 x 8) does not fit"))) << boxes.describe();
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("The picture \"small.bmp\" (8 x 8) does not fit: the pictures of a "
                                                  "design cover at most %1 pixels.")
                                       .arg(kMaxDocumentPictureArea));
    // Without the full window the picture is taken.
    monitor->load_section({});
    boxes.calls.clear();
    load_picture(small);
    EXPECT_EQ(model().pictures().size(), 1u);
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
}

// A caption wider than a button may be is clipped when the button is renamed.
TEST_F(GroupTest, a_renamed_button_is_at_most_so_wide)
{
    const std::vector<TCont_Button*> row = add_row(nullptr, {10, 10}, 1);
    ASSERT_EQ(row.size(), 1u);
    groups().rename(row[0], QByteArray(1000, 'W'), 9000);
    EXPECT_EQ(row[0]->width(), kMaxGroupButtonWidth);
}

} // namespace montest

namespace montest {

// A row whose number would pass what a document holds is refused with a message; nothing is made.
TEST_F(GroupTest, a_row_past_the_last_group_number_is_refused_with_a_message)
{
    monitor_section_s s;
    group_button_record_s b;
    b.top = b.left = 10;
    b.width = 70;
    b.height = kGroupButtonHeight;
    b.caption = "Last";
    b.group_number = kMaxGroupNumber;
    b.member_number = 1;
    b.window_number = 1;
    b.window_width = 150;
    b.window_height = 200;
    s.levels = {{b}};
    monitor->load_section(s);
    boxes.calls.clear();
    EXPECT_TRUE(add_row(nullptr, {10, 200}, 1).empty());
    ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
    EXPECT_EQ(boxes.calls[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(boxes.calls[0].text,
              QStringLiteral("A design numbers at most 1000000 rows of group buttons and 1000000 group windows."));
    EXPECT_EQ(groups().levels().button_count(), 1);
}

} // namespace montest

// Labels are drawn, moved and restyled on the panel: one that passes its end is moved back to
// end there; one longer than the end is from the origin starts at the origin and is cut at the
// end, its text and bitmap whole; a drag toward the end stops there.
TEST_F(panel_fixture, labels_are_drawn_moved_and_restyled_on_the_panel)
{
    monitor->mouse_down(panel_button::right, {32740, 40});
    const int32_t near_end = monitor->add_label_click().focus_label;
    ASSERT_NE(near_end, 0);
    EXPECT_TRUE(same_rect(model().label(near_end)->edit, rect_xywh(32707, 40, 60, 18))) << "the new edit box";
    ASSERT_TRUE(monitor->label_text_changed(near_end, "Gain level"));
    monitor->label_enter(near_end);
    EXPECT_TRUE(same_rect(model().label(near_end)->rect, rect_xywh(32687, 40, 80, 23)));

    const QByteArray long_text(4700, 'W'); // 7 x 4700 + 10 = 32910 pixels
    monitor->mouse_down(panel_button::right, {200, 400});
    const int32_t wide = monitor->add_label_click().focus_label;
    ASSERT_TRUE(monitor->label_text_changed(wide, long_text));
    monitor->label_enter(wide);
    EXPECT_TRUE(same_rect(model().label(wide)->rect, {0, 400, kMaxPanelCoordinate, 423}));
    EXPECT_EQ(model().label(wide)->bitmap, QSize(32910, 23));
    EXPECT_EQ(model().label(wide)->text, long_text);

    use_tool(panel_tool::select);
    drag({32700, 45}, {32900, 45});
    EXPECT_TRUE(same_rect(model().label(near_end)->rect, rect_xywh(32687, 40, 80, 23))) << "already at the end";
    drag({32700, 45}, {32600, 45});
    EXPECT_TRUE(same_rect(model().label(near_end)->rect, rect_xywh(32587, 40, 80, 23)));

    // A frame 5 wide moves the label 5 right and down, as far as the end.
    monitor->mouse_down(panel_button::right, {32600, 45});
    monitor->mouse_up(panel_button::right, {32600, 45});
    label_choice_s framed = label_choice(*model().label(near_end));
    framed.framed = true;
    framed.line_width = 5;
    ASSERT_TRUE(monitor->apply_label_properties(framed));
    for (int k = 0; k < 40; ++k)
        monitor->apply_label_properties(framed);
    const rect_s r = model().label(near_end)->rect;
    EXPECT_EQ(r.right, kMaxPanelCoordinate);
    EXPECT_EQ(r.top, 40 + 41 * 5);
}

// A paste into a group window keeps what it pastes inside the window: controls stepped past its
// right side go on in a row below, starting again at the insert point's x, and what still
// passes a side is pulled back inside, never before the window's start; what fits stays where
// Paste put it.
TEST(group_window_paste, what_reaches_the_windows_side_goes_on_below_and_stays_inside)
{
    struct Case {
        const char* name;
        QPoint insert;
        QSize window;
        std::vector<pasted_control_s> pasted;
        std::vector<QPoint> want;
    };
    const QSize knob(30, 40);
    const Case cases[] = {
        {"all fit", {10, 10}, {200, 200},
         {{{10, 10}, knob}, {{30, 10}, knob}, {{70, 10}, knob}}, {{10, 10}, {30, 10}, {70, 10}}},
        {"a row past the right side", {50, 10}, {100, 200},
         {{{50, 10}, knob}, {{70, 10}, knob}, {{90, 10}, knob}, {{110, 10}, knob}, {{130, 10}, {30, 60}}},
         {{50, 10}, {70, 10}, {50, 50}, {70, 50}, {50, 90}}},
        {"rows past the bottom", {50, 120}, {100, 200},
         {{{50, 120}, knob}, {{70, 120}, knob}, {{90, 120}, knob}, {{110, 120}, knob}, {{130, 120}, knob}},
         {{50, 120}, {70, 120}, {50, 160}, {70, 160}, {50, 160}}},
        {"a meter, not stepped, past the bottom", {10, 190}, {100, 200},
         {{{10, 190}, {24, 102}, false}}, {{10, 98}}},
        {"wider than the window", {20, 20}, {100, 200}, {{{20, 20}, {150, 20}}}, {{0, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<pasted_control_s> pasted = c.pasted;
        keep_paste_inside(pasted, c.insert, c.window);
        std::vector<QPoint> got;
        for (const pasted_control_s& p : pasted)
            got.push_back(p.at);
        EXPECT_EQ(got, c.want);
    }
}
