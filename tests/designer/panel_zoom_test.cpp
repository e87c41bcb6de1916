// The tool palette: mode switches and the tool they remember, tool presses, and the zoom steps
// on the picture with handles of the Monitor window and the group windows.
#include "designer/panel/panel_zoom.h"

#include "panel_fixture.h"

#include <gtest/gtest.h>

namespace {

// percent maps a size ratio to the combo's step text, as the rows show. It gives nothing at or
// below 0 or above 4. It gives 25% up to 0.26, 50% from 0.27 to 0.6 and 75% from 0.61 to below 1.
// Above 1 it gives the next whole step up, so 1.01 reads 200% and 2.5 reads 300%.
TEST(panel_zoom, percent_of_a_ratio)
{
    struct row_s {
        float r;
        const char* text; // nullptr: the combo stays
    };
    const row_s rows[] = {
        {0.0f, nullptr}, {-1.0f, nullptr}, {0.05f, "25%"}, {0.25f, "25%"}, {0.26f, "25%"},
        {0.27f, "50%"},  {0.6f, "50%"},    {0.61f, "75%"}, {0.99f, "75%"}, {1.0f, "100%"},
        {1.01f, "200%"}, {2.0f, "200%"},   {2.5f, "300%"}, {3.0f, "300%"}, {4.0f, "400%"},
        {4.01f, nullptr},
    };
    for (const row_s& row : rows) {
        const std::optional<QString> got = percent(row.r);
        if (row.text)
            EXPECT_EQ(got, QString::fromLatin1(row.text)) << row.r;
        else
            EXPECT_FALSE(got.has_value()) << row.r;
    }
    // zoom_factor_of reads the number before the percent sign as hundredths; text without a number
    // gives nothing.
    EXPECT_EQ(zoom_factor_of("200%"), 2.0f);
    EXPECT_EQ(zoom_factor_of("25%"), 0.25f);
    EXPECT_EQ(zoom_factor_of("abc"), std::nullopt);
    EXPECT_EQ(zoom_factor_of("%"), std::nullopt);
}

// Fixture usable on any editor: pic is the id of the picture that picture_with_handles places and
// selects.
struct zooming : panel_fixture {
    int32_t pic = 0;
    // A 100 x 60 picture at (10, 10) with handles.
    void picture_with_handles(PanelEditor& e, QPoint at = {10, 10})
    {
        // This window size is the visible area that full_screen later fills: 638 x 473.
        e.set_window_size({638, 473});
        e.mouse_move(at);
        ASSERT_TRUE(e.picture_chosen("/p/plate.bmp", {100, 60}));
        pic = e.model().pictures().back().id;
        use_tool(panel_tool::move_picture);
        // Clicking the picture's centre with the move tool gives it handles, which the zoom
        // commands act on.
        e.mouse_down(panel_button::left, at + QPoint(50, 30));
        e.mouse_up(panel_button::left, at + QPoint(50, 30));
        ASSERT_EQ(e.handle_picture(), pic);
    }
    QSize size_of(const PanelEditor& e, int32_t id) const
    {
        const rect_s r = e.model().picture(id)->rect;
        return {rect_width(r), rect_height(r)};
    }
};

// Each magnify takes the picture to the next whole multiple of its 100 x 60 loaded size, up to
// 400%. A further magnify changes nothing.
TEST_F(zooming, magnify_steps_to_400_percent_then_stops)
{
    picture_with_handles(*monitor);
    const struct {
        QSize size;
        const char* combo;
    } steps[] = {{{200, 120}, "200%"}, {{300, 180}, "300%"}, {{400, 240}, "400%"}, {{400, 240}, "400%"}};
    for (const auto& s : steps) {
        session.magnify();
        EXPECT_EQ(size_of(*monitor, pic), s.size);
        EXPECT_EQ(session.palette().combo_text(), s.combo);
    }
    EXPECT_EQ(model().picture(pic)->rect.left, 10) << "the top left stays";
    // From 400 % reduce steps back by the loaded size.
    session.reduce();
    EXPECT_EQ(size_of(*monitor, pic), QSize(300, 180));
    session.reduce();
    EXPECT_EQ(size_of(*monitor, pic), QSize(200, 120));
    EXPECT_EQ(session.palette().combo_text(), "200%");
}

// Reduce steps down by quarters of the loaded size, through 75, 50 and 25%, and stays at 25%.
TEST_F(zooming, reduce_steps_to_25_percent_then_stops)
{
    picture_with_handles(*monitor);
    const struct {
        QSize size;
        const char* combo;
    } steps[] = {{{75, 45}, "75%"}, {{50, 30}, "50%"}, {{25, 15}, "25%"}, {{25, 15}, "25%"}};
    for (const auto& s : steps) {
        session.reduce();
        EXPECT_EQ(size_of(*monitor, pic), s.size);
        EXPECT_EQ(session.palette().combo_text(), s.combo);
    }
}

// Handle 5 sits at (110, 40), and dragging it to x 140 gives 130 x 60, a size on no step. From
// there, magnify, reduce and full_screen each bring back the loaded 100 x 60 rather than stepping.
TEST_F(zooming, off_a_zoom_step_every_zoom_restores_the_loaded_size)
{
    picture_with_handles(*monitor);
    // Each time a free resize with handle 5 to 130 wide first.
    for (auto zoom : {&PanelSession::magnify, &PanelSession::reduce, &PanelSession::full_screen}) {
        monitor->mouse_down(panel_button::left, {110, 40});
        monitor->mouse_move({140, 40});
        monitor->mouse_up(panel_button::left, {140, 40});
        ASSERT_EQ(size_of(*monitor, pic), QSize(130, 60));
        (session.*zoom)();
        EXPECT_EQ(size_of(*monitor, pic), QSize(100, 60));
        EXPECT_EQ(session.palette().combo_text(), "100%");
        EXPECT_EQ(session.palette().action(), zoom_action::loaded_size);
    }
}

// A chosen percent is applied to the loaded size, not the current one, so choosing 200% twice
// stays at 200 x 120. Text that is not a percent is refused with false.
TEST_F(zooming, percentages_full_screen_and_original_size)
{
    picture_with_handles(*monitor);
    EXPECT_TRUE(session.choose_percent("200%"));
    EXPECT_EQ(size_of(*monitor, pic), QSize(200, 120));
    EXPECT_TRUE(session.choose_percent("200%"));
    EXPECT_EQ(size_of(*monitor, pic), QSize(200, 120)) << "chosen twice: still twice the loaded size";
    EXPECT_EQ(session.palette().zoom_size(), QSize(200, 120));
    EXPECT_FALSE(session.choose_percent("big"));

    monitor->set_scroll({5, 7});
    // Full screen puts the top left at the scroll position (5, 7) and sizes the picture to the 638
    // x 473 window, so it fills the visible area.
    session.full_screen();
    const rect_s r = model().picture(pic)->rect;
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, 7);
    EXPECT_EQ(QSize(rect_width(r), rect_height(r)), QSize(638, 473)) << "the visible area";
    session.original_size();
    EXPECT_EQ(size_of(*monitor, pic), QSize(100, 60));
    EXPECT_EQ(session.palette().combo_text(), "100%");
}

// Without the centre click the picture has no handles, so magnify leaves it at its loaded size and
// leaves the combo at 100%.
TEST_F(zooming, nothing_without_a_picture_under_handles)
{
    monitor->mouse_move({10, 10});
    ASSERT_TRUE(monitor->picture_chosen("/p/plate.bmp", {100, 60}));
    const int32_t id = model().pictures().back().id;
    session.magnify();
    EXPECT_EQ(size_of(*monitor, id), QSize(100, 60));
    EXPECT_EQ(session.palette().combo_text(), "100%");
}

// The group editor shares the session, while the fixture's editor stays the session's monitor.
// With no Monitor picture under handles, magnify zooms the group window's picture.
TEST_F(zooming, group_windows_follow_the_monitor_and_an_end_ends_them_too)
{
    FixedMeasure m;
    PanelEditor group(panel_kind::group, session, m);
    ASSERT_EQ(session.monitor(), monitor.get());
    picture_with_handles(group, {20, 20});
    const int32_t group_pic = pic;
    // The Monitor window has no picture with handles: the group window's is zoomed.
    session.magnify();
    EXPECT_EQ(size_of(group, group_pic), QSize(200, 120));

    // A Monitor picture at 400 % ends the magnify before the group window.
    picture_with_handles(*monitor);
    for (int i = 0; i < 3; ++i)
        session.magnify();
    EXPECT_EQ(size_of(*monitor, pic), QSize(400, 240));
    // The group size is read after the three steps, whatever they did to it. The fourth magnify,
    // finding the Monitor picture already at 400%, leaves that size unchanged.
    const QSize group_size = size_of(group, group_pic);
    session.magnify();
    EXPECT_EQ(size_of(group, group_pic), group_size);
}

// For each tool, control mode releases the tool but remembers it, and edit mode presses it again.
// Clicking the active tool then releases it, so the next row starts with no tool pressed.
TEST_F(panel_fixture, control_then_edit_restores_the_tool_but_not_delete)
{
    const panel_tool tools[] = {panel_tool::select, panel_tool::move_picture, panel_tool::load_picture,
                                panel_tool::add_label, panel_tool::add_group};
    for (panel_tool t : tools) {
        use_tool(t);
        session.set_control_mode();
        EXPECT_EQ(session.palette().tool(), panel_tool::none);
        EXPECT_FALSE(session.palette().tool_active());
        EXPECT_EQ(session.palette().remembered_tool(), t);
        EXPECT_EQ(monitor->caption(), "ControlMode");
        session.set_edit_mode();
        EXPECT_EQ(session.palette().tool(), t) << int(t);
        EXPECT_TRUE(session.palette().tool_active());
        EXPECT_EQ(monitor->caption(), "EditMode");
        session.click_tool(t); // released
        EXPECT_FALSE(session.palette().tool_active());
    }
    // "Delete Object" held while the mode switches is remembered as no tool.
    session.palette().set_delete_down(true);
    session.set_control_mode();
    EXPECT_FALSE(session.palette().delete_down());
    EXPECT_EQ(session.palette().remembered_tool(), panel_tool::none);
    session.set_edit_mode();
    EXPECT_EQ(session.palette().tool(), panel_tool::none);
    EXPECT_FALSE(session.palette().delete_down());
}

TEST_F(panel_fixture, tool_press_starts_edit_mode_and_mode_reaches_every_window)
{
    std::vector<bool> modes;
    // mode_changed gets true on a switch to edit mode and false on a switch to control mode, so
    // modes records the switches in order.
    session.mode_changed = [&](bool edit) { modes.push_back(edit); };
    // Object 7 is selected before any tool is pressed, to show that a tool press clears the
    // selection.
    model().add_control_rect(7, panel_control_role::mirror, rect_xywh(10, 10, 34, 34));
    model().select_object(7);
    EXPECT_FALSE(session.palette().edit_mode()) << "control mode at start";
    session.click_tool(panel_tool::add_label);
    EXPECT_TRUE(session.palette().edit_mode());
    EXPECT_TRUE(session.palette().tool_active());
    EXPECT_TRUE(model().selected_objects().empty()) << "a tool press clears every selection";
    EXPECT_EQ(modes, std::vector<bool>{true});

    // Control mode clears the Monitor window's drag and object selection.
    session.click_tool(panel_tool::select);
    monitor->control_mouse_down(7, {1, 1});
    EXPECT_TRUE(monitor->dragging());
    session.set_control_mode();
    EXPECT_FALSE(monitor->dragging());
    EXPECT_TRUE(model().selected_objects().empty());
    EXPECT_EQ(modes, (std::vector<bool>{true, false}));

    // A tool pressed in control mode starts edit mode, which presses the remembered tool.
    session.click_tool(panel_tool::add_label);
    // select was the tool pressed when control mode began, so edit mode restores it rather than
    // the add_label that was clicked.
    EXPECT_EQ(session.palette().tool(), panel_tool::select);

    // "Delete Object" deletes the selection of every window and goes up again.
    int changed = 0;
    monitor->changed = [&] { ++changed; };
    model().select_object(7);
    session.delete_click();
    // deleted, from the fixture, holds the ids of deleted objects; object 7 was the only one
    // selected.
    EXPECT_EQ(deleted, std::vector<panel_control_id>{7});
    EXPECT_FALSE(session.palette().delete_down());
    EXPECT_GT(changed, 0);
}

} // namespace
