// Editing a panel window through its editor: moving and clamping, rubber bands, keys, paste,
// labels and pictures, the popup choice, the design lock and group-button grips.
#include "panel_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

namespace {

// Distinct ids used only as keys into the model.
constexpr panel_control_id kKnob = 21, kFader = 22, kGroupButton = 23, kCombo = 24;

struct editing : panel_fixture {
    // Adds a 34×34 mirror control at the given point, (50, 50) by default.
    void place_knob(QPoint at = {50, 50}) { model().add_control_rect(kKnob, panel_control_role::mirror, rect_xywh(at.x(), at.y(), 34, 34)); }
    // Reads back the knob's current rect from the model.
    rect_s knob() const { return monitor->model().object(kKnob)->rect; }
};

TEST_F(editing, dragging_a_control_past_an_edge_ends_one_pixel_inside)
{
    struct row_s {
        // Coordinates are in the control's local space, so a move to grip + drag shifts the knob
        // by drag.
        QPoint drag;      // pointer movement while the knob at (50, 50) is held
        QPoint top_left;  // where the knob ends after release
    };
    // First row: +30 takes the knob to (80, 50), then the second move's (−5, −5) gives (75, 45).
    // Last row: −50 puts left at exactly 0, which counts as the edge, and release lifts it to 1.
    const row_s rows[] = {
        {{30, 0}, {75, 45}},      // and 5 more up and left
        {{-80, 0}, {1, 50}},      // x < 0 ends at left = 1
        {{0, -70}, {50, 1}},
        {{-100, -100}, {1, 1}},   // both axes at once
        {{-50, 0}, {1, 50}},      // exactly to 0
    };
    use_tool(panel_tool::select);
    for (const row_s& r : rows) {
        // Each row starts from a cleared model with a fresh knob at (50, 50).
        model().clear();
        place_knob();
        const QPoint grip(10, 12);
        monitor->control_mouse_down(kKnob, grip);
        EXPECT_TRUE(monitor->dragging());
        monitor->control_mouse_move(kKnob, grip + r.drag);
        // The next move finds the knob at the edge: the drag stops there.
        const bool at_edge = knob().left <= 0 || knob().top <= 0;
        // Only moves the knob when the drag is still alive, that is, when it did not reach the
        // edge.
        monitor->control_mouse_move(kKnob, grip + QPoint(-5, -5));
        EXPECT_EQ(monitor->dragging(), !at_edge);
        monitor->control_mouse_up(kKnob);
        EXPECT_FALSE(monitor->dragging());
        EXPECT_EQ(QPoint(knob().left, knob().top), r.top_left) << r.drag.x() << "," << r.drag.y();
        // Clamping only moves the knob and never changes its 34×34 size.
        EXPECT_EQ(rect_width(knob()), 34);
        EXPECT_EQ(rect_height(knob()), 34);
    }
}

TEST_F(editing, selected_controls_and_labels_move_together)
{
    use_tool(panel_tool::select);
    place_knob();
    model().add_control_rect(kFader, panel_control_role::mirror, rect_xywh(150, 50, 40, 172));
    const int32_t label = model().add_label(rect_xywh(100, 300, 60, 18));
    // Hides the label's edit box, as for a committed label, so it takes part in the band
    // selection.
    model().label(label)->edit_visible = false;
    // Band over all three.
    drag({20, 20}, {400, 400});
    ASSERT_EQ(model().selected_objects().size(), 2u);
    ASSERT_EQ(model().selected_labels().size(), 1u);
    // A press on a selected control keeps the whole selection.
    monitor->control_mouse_down(kFader, {5, 5});
    EXPECT_EQ(model().selected_objects().size(), 2u);
    const panel_response_s r = monitor->control_mouse_move(kFader, {15, 25});
    EXPECT_TRUE(r.controls_moved);
    monitor->control_mouse_up(kFader);
    EXPECT_EQ(knob().left, 60);
    EXPECT_EQ(knob().top, 70);
    EXPECT_EQ(model().object(kFader)->rect.left, 160);
    EXPECT_EQ(model().label(label)->rect.left, 110);
    EXPECT_EQ(model().label(label)->rect.top, 320);
    // A press on a control not selected makes it the only selection.
    model().add_control_rect(kCombo, panel_control_role::combo_panel, rect_xywh(400, 20, 80, 22));
    monitor->control_mouse_down(kCombo, {2, 2});
    EXPECT_EQ(model().selected_objects(), std::vector<panel_control_id>{kCombo});
    EXPECT_TRUE(model().selected_labels().empty());
}

TEST_F(editing, label_drag_on_the_background_and_its_clamp)
{
    use_tool(panel_tool::select);
    const int32_t label = model().add_label(rect_xywh(40, 40, 60, 18));
    model().label(label)->edit_visible = false;
    // A press inside the label, which spans 40..100, selects it and starts dragging it.
    monitor->mouse_down(panel_button::left, {50, 45});
    EXPECT_EQ(model().selected_labels(), std::vector<int32_t>{label});
    EXPECT_TRUE(monitor->dragging());
    // The pointer moves by −50, from x 50 to 0, which takes left from 40 to −10.
    monitor->mouse_move({0, 45});   // to left = -10
    // The label's left is already at 0 or less, so this move is ignored and left stays −10.
    monitor->mouse_move({-20, 45}); // at the edge: no further move
    EXPECT_EQ(model().label(label)->rect.left, -10);
    // Release clamps left to 1. The right edge becomes 61, which keeps the width at 60.
    monitor->mouse_up(panel_button::left, {-20, 45});
    EXPECT_EQ(model().label(label)->rect.left, 1);
    EXPECT_EQ(model().label(label)->rect.right, 61);
}

TEST_F(editing, band_selects_the_same_whichever_way_it_is_drawn)
{
    use_tool(panel_tool::select);
    place_knob(); // 50..84 x 50..84
    struct row_s {
        QPoint from, to;
        bool selected;
    };
    // Rights and bottoms are exclusive, so the knob covers 50..83. The last four bands only share
    // an edge or a corner with it and must not select it.
    const row_s rows[] = {
        {{40, 40}, {100, 100}, true},
        {{100, 100}, {40, 40}, true},
        {{100, 40}, {40, 100}, true},
        {{40, 100}, {100, 40}, true},
        {{84, 40}, {120, 100}, false},  // left edge of the band on the knob's right side
        {{120, 100}, {84, 40}, false},
        {{20, 20}, {50, 50}, false},    // corner on the knob's corner
        {{60, 84}, {70, 120}, false},   // top edge on the knob's bottom
    };
    for (const row_s& r : rows) {
        // Each row starts with no selection.
        model().clear_widget_selection();
        monitor->mouse_down(panel_button::left, r.from);
        // With the select tool, a press on empty background starts a band.
        EXPECT_TRUE(monitor->banding());
        monitor->mouse_move(r.to);
        monitor->mouse_up(panel_button::left, r.to);
        EXPECT_FALSE(monitor->banding());
        EXPECT_EQ(model().object_selected(kKnob), r.selected) << r.from.x() << "," << r.from.y() << " -> "
                                                              << r.to.x() << "," << r.to.y();
    }
}

TEST_F(editing, band_disables_a_selected_combo_box_until_the_selection_is_cleared)
{
    use_tool(panel_tool::select);
    model().add_control_rect(kCombo, panel_control_role::combo_panel, rect_xywh(100, 100, 80, 22));
    drag({90, 90}, {200, 200});
    // A combo taken into a band selection is disabled.
    EXPECT_TRUE(model().combo_disabled(kCombo));
    // The next press on empty background clears the selection.
    monitor->mouse_down(panel_button::left, {400, 400});
    EXPECT_FALSE(monitor->has_selection());
    EXPECT_FALSE(model().combo_disabled(kCombo));
}

TEST_F(editing, background_press_without_an_active_tool_only_clears)
{
    // No tool is chosen, so the press may only clear the selection and must not start a band.
    place_knob();
    model().select_object(kKnob);
    monitor->mouse_down(panel_button::left, {300, 300});
    EXPECT_TRUE(model().selected_objects().empty());
    EXPECT_FALSE(monitor->banding());
}

TEST_F(editing, keys_act_only_without_text_focus)
{
    struct row_s {
        panel_key key;
        bool focus;
        bool deletes, copies, pastes;
    };
    // Without text focus, Delete deletes, C copies and V pastes. With text focus, none of them
    // act.
    const row_s rows[] = {
        {panel_key::delete_key, false, true, false, false},
        {panel_key::c, false, false, true, false},
        {panel_key::v, false, false, false, true},
        {panel_key::delete_key, true, false, false, false},
        {panel_key::c, true, false, false, false},
        {panel_key::v, true, false, false, false},
    };
    use_tool(panel_tool::select);
    for (const row_s& r : rows) {
        model().clear();
        deleted.clear();
        place_knob();
        // A selected group button shows that copying skips group buttons: the copy must hold only
        // the knob.
        model().add_control_rect(kGroupButton, panel_control_role::group_button, rect_xywh(200, 50, 80, 30));
        model().select_object(kKnob);
        model().select_object(kGroupButton);
        // Marks whether a text box has focus, which decides whether the keys act.
        monitor->set_text_focus(r.focus);
        const panel_response_s resp = monitor->key_down(r.key);
        EXPECT_EQ(!deleted.empty(), r.deletes) << int(r.key) << " focus " << r.focus;
        // The knob disappears from the model exactly when the row expects a delete.
        EXPECT_EQ(model().object(kKnob) == nullptr, r.deletes);
        EXPECT_EQ(resp.copy == std::vector<panel_control_id>{kKnob}, r.copies) << "group buttons are not copied";
        EXPECT_EQ(resp.paste, r.pastes);
    }
    // C and V only in edit mode.
    monitor->set_text_focus(false);
    // Control mode: C copies nothing and V does not paste, even with a selection and no text
    // focus.
    session.set_control_mode();
    place_knob({300, 50});
    model().select_object(kKnob);
    EXPECT_TRUE(monitor->key_down(panel_key::c).copy.empty());
    EXPECT_FALSE(monitor->key_down(panel_key::v).paste);
}

TEST_F(editing, delete_does_nothing_while_a_label_is_edited)
{
    place_knob();
    model().select_object(kKnob);
    // While a label is being edited, the Delete key leaves the selected knob.
    session.label_editing = true;
    monitor->key_down(panel_key::delete_key);
    EXPECT_NE(model().object(kKnob), nullptr);
    session.label_editing = false;
    // After editing ends, the popup's Delete removes the knob and records it in deleted.
    monitor->control_delete_click();
    EXPECT_EQ(model().object(kKnob), nullptr);
    EXPECT_EQ(deleted, std::vector<panel_control_id>{kKnob});
}

TEST_F(editing, paste_steps_20_pixels_and_consumes_the_clipboard)
{
    use_tool(panel_tool::select);
    // The right press fixes (40, 60) as the point where pasting starts.
    monitor->mouse_down(panel_button::right, {40, 60}); // the popup's "Paste" pastes here
    std::vector<panel_clip_entry_s> clipboard = {{5, "TBMPKnob"}, {6, "TBMPKnob"}, {7, "TBMPKnob"}};
    // Each entry is placed 20 pixels right of the one before: x 40, 60 and 80 at y 60, each
    // keeping its clipboard row and class.
    const std::vector<paste_placement_s> placed = monitor->paste(clipboard);
    EXPECT_EQ(monitor->caption(), "Paste");
    ASSERT_EQ(placed.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(placed[size_t(i)].at, QPoint(40 + 20 * i, 60));
        EXPECT_EQ(placed[size_t(i)].row, 5 + i);
        EXPECT_EQ(placed[size_t(i)].class_name, "TBMPKnob");
    }
    // paste empties the clipboard it was given.
    EXPECT_TRUE(clipboard.empty());
    // An empty clipboard places nothing and leaves the caption as it was.
    EXPECT_TRUE(monitor->paste(clipboard).empty()) << "a second Paste does nothing";
    EXPECT_EQ(monitor->caption(), "Paste");

    // An entry of another class name makes nothing but keeps its place in the steps.
    clipboard = {{1, "TDovirivBar"}, {0, "TPanel"}, {2, "TLedBar"}};
    const std::vector<paste_placement_s> mixed = monitor->paste(clipboard);
    ASSERT_EQ(mixed.size(), 2u);
    EXPECT_EQ(mixed[0].at, QPoint(40, 60));
    EXPECT_EQ(mixed[1].at, QPoint(80, 60));
    EXPECT_EQ(mixed[1].index, 2);
}

TEST_F(editing, labels_and_pictures_name_the_last_action_in_the_caption)
{
    // The right press at (30, 40) sets where both the label and the picture below are placed.
    monitor->mouse_down(panel_button::right, {30, 40});
    const panel_response_s add = monitor->add_label_click();
    EXPECT_EQ(monitor->caption(), "AddLabel_Mode");
    EXPECT_TRUE(monitor->label_pending());
    // focus_label carries the new label's id, which is nonzero.
    ASSERT_NE(add.focus_label, 0);
    const panel_label_s* l = model().label(add.focus_label);
    EXPECT_EQ(l->edit.left, 30);
    EXPECT_EQ(l->edit.top, 40);
    EXPECT_EQ(rect_width(l->edit), kLabelEditWidth);
    EXPECT_EQ(rect_height(l->edit), kLabelEditHeight);
    EXPECT_TRUE(l->edit_visible);

    // The click only asks for a file dialog and sets the caption. The picture is added by
    // picture_chosen.
    EXPECT_TRUE(monitor->load_picture_click().open_picture_dialog);
    EXPECT_EQ(monitor->caption(), "LoadPicture");
    // The caption becomes the part of the path after the last "/", with its space kept.
    EXPECT_TRUE(monitor->picture_chosen("/home/op/panels/front plate.bmp", {120, 80}));
    EXPECT_EQ(monitor->caption(), "front plate.bmp");
    ASSERT_EQ(model().pictures().size(), 1u);
    const panel_picture_s& p = model().pictures().front();
    EXPECT_EQ(p.path, "/home/op/panels/front plate.bmp");
    EXPECT_EQ(p.rect.left, 30);
    EXPECT_EQ(p.rect.top, 40);
    EXPECT_EQ(rect_width(p.rect), 120);
    // A size of {0, 0} is refused and the picture count stays at 1.
    EXPECT_FALSE(monitor->picture_chosen("/bad.bmp", {0, 0})) << "a bitmap without size adds nothing";
    EXPECT_EQ(model().pictures().size(), 1u);
}

TEST_F(editing, a_label_bitmap_is_its_text_size_plus_10)
{
    // Zero scroll makes client and panel coordinates equal.
    monitor->set_scroll({0, 0});
    monitor->mouse_down(panel_button::right, {30, 40});
    const int32_t id = monitor->add_label_click().focus_label;
    // Enter with empty text asks for no repaint and keeps the box open.
    EXPECT_FALSE(monitor->label_enter(id).repaint) << "Enter with no text leaves the edit box open";
    EXPECT_TRUE(model().label(id)->edit_visible);
    monitor->label_text_changed(id, "Gain");
    monitor->label_enter(id);
    const panel_label_s* l = model().label(id);
    EXPECT_FALSE(l->edit_visible);
    EXPECT_FALSE(monitor->label_pending());
    // "Gain" has 4 characters. The measure used here gives 7 pixels each and a height of 13, so
    // the rect is 38×23 once 10 is added to both.
    EXPECT_EQ(rect_width(l->rect), 7 * 4 + 10);
    EXPECT_EQ(rect_height(l->rect), 13 + 10);
    EXPECT_EQ(l->rect.left, 30);
    EXPECT_EQ(l->rect.top, 40);
    // The edit box is sized from the text too: 4 characters × 6 = 24 wide.
    EXPECT_EQ(rect_width(l->edit), 6 * 4) << "6 pixels per character";
    EXPECT_EQ(rect_height(l->edit), 8 + 5) << "font size + 5";
    const label_drawing_s d = label_drawing(*l);
    // The drawing matches the 38×23 rect and places the text at (5, 5).
    EXPECT_EQ(d.size, QSize(38, 23));
    EXPECT_EQ(d.text_at, QPoint(5, 5));
    EXPECT_FALSE(d.box) << "a new label has no frame";
}

TEST_F(editing, an_add_label_click_commits_a_label_and_keeps_its_look)
{
    use_tool(panel_tool::add_label);
    // First click starts a label, the second commits it.
    monitor->mouse_down(panel_button::left, {100, 100});
    ASSERT_EQ(model().labels().size(), 1u);
    const int32_t id = model().labels().front().id;
    monitor->label_text_changed(id, "Out");
    // With a label pending, the next click commits it instead of starting another.
    monitor->mouse_down(panel_button::left, {300, 300});
    EXPECT_FALSE(model().label(id)->edit_visible);
    EXPECT_EQ(model().labels().size(), 1u) << "the committing click starts no new label";

    // A framed bold look, re-edited by double click and committed by the tool.
    label_look_s look;
    look.font_name = "Arial";
    look.font_style = kLabelBold;
    look.brush_colour = 0x00FFFF;
    look.pen_colour = 0x0000FF;
    look.pen_width = 2;
    look.frame_style = kLabelFramed;
    monitor->set_label_look(id, look);
    // (105, 105) lies inside the label, so the double click below finds it.
    monitor->mouse_move({105, 105});
    // The double click reopens the label's box and sets label_editing.
    ASSERT_EQ(monitor->double_click().focus_label, id);
    EXPECT_TRUE(session.label_editing);
    monitor->label_text_changed(id, "Output");
    monitor->mouse_down(panel_button::left, {300, 300}); // pending is clear: this one starts a label
    ASSERT_EQ(model().labels().size(), 2u);
    const int32_t fresh = model().labels().back().id;
    // This click commits the open box of the re-edited label, not the fresh one.
    monitor->mouse_down(panel_button::left, {400, 400}); // commits the first open edit box
    EXPECT_FALSE(model().label(id)->edit_visible);
    EXPECT_EQ(model().label(id)->look, look) << "committing keeps the look";
    // "Output" has 6 characters at 8 pixels each in the bold measure, plus 10, which gives 58.
    EXPECT_EQ(rect_width(model().label(id)->rect), 8 * 6 + 10) << "measured in the bold font";
    // The framed look draws a box around the label.
    EXPECT_TRUE(label_drawing(*model().label(id)).box);
    (void)fresh;
}

TEST_F(editing, an_empty_label_is_removed_when_committed)
{
    use_tool(panel_tool::add_label);
    // With the add-label tool, the first click starts a label and the second commits it.
    monitor->mouse_down(panel_button::left, {100, 100});
    ASSERT_EQ(model().labels().size(), 1u);
    monitor->mouse_down(panel_button::left, {200, 200});
    // With no text typed, the commit removes the label instead of keeping an empty one.
    EXPECT_TRUE(model().labels().empty());
    EXPECT_FALSE(monitor->label_pending());
}

TEST_F(editing, double_click_reedits_a_label_one_pixel_inside_unless_locked)
{
    // The label spans 50..110 × 50..68 in panel coordinates.
    const int32_t id = model().add_label(rect_xywh(50, 50, 60, 18));
    model().label(id)->edit_visible = false;
    model().label(id)->text = "Mix";
    monitor->set_scroll({10, 5});
    // With scroll (10, 5), client (45, 50) maps to panel (55, 55), which is inside the label.
    monitor->mouse_move({45, 50}); // panel (55, 55)
    bool lock = true;
    // The lock reads the local flag by reference, so setting lock to false below unlocks it.
    session.design_locked = [&] { return lock; };
    // While locked, the double click returns no label to focus and keeps the box hidden.
    EXPECT_EQ(monitor->double_click().focus_label, 0);
    EXPECT_FALSE(model().label(id)->edit_visible);
    lock = false;
    EXPECT_EQ(monitor->double_click().focus_label, id);
    const panel_label_s* l = model().label(id);
    EXPECT_TRUE(l->edit_visible);
    // to_client subtracts the scroll, which gives 50 − 10 + 1 = 41 and 50 − 5 + 1 = 46. The box is
    // 2 smaller than the 60×18 label, at 58×16.
    const rect_s client = model().to_client(l->edit);
    EXPECT_EQ(client.left, 50 - 10 + 1);
    EXPECT_EQ(client.top, 50 - 5 + 1);
    EXPECT_EQ(rect_width(l->edit), 58);
    EXPECT_EQ(rect_height(l->edit), 16);
}

TEST_F(editing, right_click_chooses_the_popup_and_marks_the_label)
{
    const int32_t a = model().add_label(rect_xywh(10, 10, 40, 20));
    const int32_t b = model().add_label(rect_xywh(100, 10, 40, 20));
    // (110, 15) lies in label b only, which spans 100..140.
    monitor->mouse_down(panel_button::right, {110, 15});
    EXPECT_EQ(monitor->popup(), panel_popup::label_menu);
    EXPECT_EQ(model().label(a)->popup_flag, 0);
    // Only the label under the click gets the popup flag, and it becomes the label whose
    // properties the menu shows.
    EXPECT_EQ(model().label(b)->popup_flag, 1);
    EXPECT_EQ(monitor->property_label(), b);
    const label_properties_s props = label_properties(*model().label(b));
    // A new label reads as transparent, in the regular style and unframed.
    EXPECT_TRUE(props.transparency) << "a new label: white brush, black pen";
    EXPECT_EQ(props.font_style_index, 0);
    EXPECT_FALSE(props.framed);

    // A click on empty background chooses the window's menu.
    monitor->mouse_down(panel_button::right, {300, 300});
    EXPECT_EQ(monitor->popup(), panel_popup::window_menu);
    // With every label gone a right click still gets the window's menu.
    monitor->mouse_down(panel_button::right, {110, 15});
    // The label found by the previous click is cleared away. The next right click at the same
    // point must not pick it.
    model().clear();
    monitor->mouse_down(panel_button::right, {110, 15});
    EXPECT_EQ(monitor->popup(), panel_popup::window_menu);
}

TEST_F(editing, control_press_shows_the_lock_message_and_goes_on)
{
    use_tool(panel_tool::select);
    place_knob();
    session.design_locked = [] { return true; };
    // The locked press reports the lock message, then selects the knob as usual.
    const panel_response_s r = monitor->control_mouse_down(kKnob, {3, 3});
    EXPECT_TRUE(r.lock_message);
    EXPECT_TRUE(model().object_selected(kKnob)) << "handled as usual after the message";
}

// Only the left button drags: a right or middle press on a control selects it (its menu's
// "Delete" acts on the selection) and starts nothing. An opening menu takes the release, so it
// ends whatever the left button holds: the selection dragged by a control or by a label, a
// rubber band, a picture's drag, a side dragged by a handle; the pointer moves afterwards and
// nothing follows it.
TEST_F(editing, only_the_left_button_drags_and_an_opening_menu_ends_every_grab)
{
    use_tool(panel_tool::select);
    for (const panel_button b : {panel_button::right, panel_button::middle}) {
        model().clear();
        place_knob();
        // The empty braces leave the grip unset, and b selects the button.
        monitor->control_mouse_down(kKnob, {10, 12}, {}, b);
        EXPECT_TRUE(model().object_selected(kKnob));
        EXPECT_FALSE(monitor->dragging());
        // Neither the control move nor the background move may shift the knob from (50, 50).
        monitor->control_mouse_move(kKnob, {60, 70});
        monitor->mouse_move({300, 300});
        EXPECT_EQ(QPoint(knob().left, knob().top), QPoint(50, 50));
    }

    struct row_s {
        const char* name;
        panel_tool tool;
        std::function<void()> grab;
    };
    const row_s rows[] = {
        {"a control's drag", panel_tool::select,
         [this] {
             monitor->control_mouse_down(kKnob, {10, 12});
             monitor->control_mouse_move(kKnob, {20, 22});
         }},
        {"a label's drag", panel_tool::select,
         [this] {
             // The label spans 200..260 × 200..218, so this press is inside it.
             monitor->mouse_down(panel_button::left, {210, 205});
             monitor->mouse_move({220, 215});
         }},
        {"a rubber band", panel_tool::select,
         [this] {
             monitor->mouse_down(panel_button::left, {20, 20});
             monitor->mouse_move({450, 450});
         }},
        {"a picture's drag", panel_tool::move_picture,
         [this] {
             // The picture added below spans 300..400 × 100..150, so (320, 120) is inside it.
             monitor->mouse_down(panel_button::left, {320, 120});
             monitor->mouse_move({330, 130});
         }},
        {"a side dragged by its handle", panel_tool::move_picture,
         [this] {
             // The click selects the picture first, so its handles exist when the next press lands
             // on its right side.
             click({320, 120});
             monitor->mouse_down(panel_button::left, {400, 125}); // handle 5
             ASSERT_TRUE(monitor->resizing());
             monitor->mouse_move({450, 125});
         }},
    };
    using places_t = std::vector<std::array<int32_t, 4>>;
    // Snapshots the knob, the first label and the first picture as left, top, right, bottom.
    const auto places = [this] {
        places_t out;
        for (const rect_s& r : {knob(), model().labels().at(0).rect, model().pictures().at(0).rect})
            out.push_back({r.left, r.top, r.right, r.bottom});
        return out;
    };
    for (const row_s& r : rows) {
        SCOPED_TRACE(r.name);
        model().clear();
        place_knob();
        const int32_t label = model().add_label(rect_xywh(200, 200, 60, 18));
        model().label(label)->edit_visible = false;
        // The picture chosen next is placed at this pointer position, (300, 100), with size
        // 100×50.
        monitor->mouse_move({300, 100});
        ASSERT_TRUE(monitor->picture_chosen("/pics/plate.bmp", {100, 50}));
        use_tool(r.tool);
        r.grab();
        // Opening a menu must end whatever grab r.grab started.
        monitor->menu_opened();
        EXPECT_FALSE(monitor->dragging());
        EXPECT_FALSE(monitor->banding());
        EXPECT_FALSE(monitor->picture_dragging());
        EXPECT_FALSE(monitor->resizing());
        // At most the knob may be selected, by a control press, because an ended band selects
        // nothing.
        EXPECT_TRUE(model().selected_objects().size() <= 1u) << "an ended band selects nothing";
        // No band or dotted outline may remain among the paint operations.
        for (const paint_op_s& op : monitor->paint_ops()) {
            EXPECT_NE(op.kind, paint_kind::band);
            EXPECT_NE(op.kind, paint_kind::dotted_rect);
        }
        const places_t ended = places();
        // The side dragged by its handle goes back, restoring the picture's width of 100.
        EXPECT_EQ(ended[2][2] - ended[2][0], 100) << "a side dragged goes back";
        // Later pointer moves over the background and over the knob must change no rect.
        monitor->mouse_move({500, 420});
        monitor->control_mouse_move(kKnob, {90, 90});
        monitor->mouse_move({520, 440});
        EXPECT_EQ(places(), ended) << "nothing follows the pointer";
    }
}

TEST_F(editing, group_button_grip_decides_between_button_and_drag)
{
    session.set_control_mode();
    model().add_control_rect(kGroupButton, panel_control_role::group_button, rect_xywh(100, 100, 80, 30));
    // The press at (20, 10) lies outside the grip; (70, 2) is the grip's own corner.
    const group_grip_s grip{{14, 15}}; // at (70, 2) to (84, 17)
    panel_response_s r = monitor->control_mouse_down(kGroupButton, {20, 10}, grip);
    // Both presses report the button in set_drag. drag_value tells the button whether to act as a
    // button.
    EXPECT_EQ(r.set_drag, kGroupButton);
    EXPECT_TRUE(r.drag_value) << "outside the grip the button acts as a button";
    EXPECT_FALSE(session.palette().edit_mode());

    // A press on the grip turns drag_value off, switches the palette to edit mode and sets the
    // caption to EditMode.
    r = monitor->control_mouse_down(kGroupButton, {70, 2}, grip);
    EXPECT_EQ(r.set_drag, kGroupButton);
    EXPECT_FALSE(r.drag_value);
    EXPECT_TRUE(session.palette().edit_mode()) << "the grip puts every panel into edit mode";
    EXPECT_EQ(monitor->caption(), "EditMode");
}

TEST_F(editing, group_button_grip_leaves_control_mode_alone_while_locked)
{
    session.set_control_mode();
    session.design_locked = [] { return true; };
    model().add_control_rect(kGroupButton, panel_control_role::group_button, rect_xywh(100, 100, 80, 30));
    const group_grip_s grip{{14, 15}};
    // While locked, the same grip press gives the lock message and leaves control mode as it was.
    const panel_response_s r = monitor->control_mouse_down(kGroupButton, {70, 2}, grip);
    EXPECT_TRUE(r.lock_message);
    EXPECT_FALSE(session.palette().edit_mode()) << "the lock keeps every panel in control mode";
}

TEST(panel_mirrors, operable_rule_and_orientation_items)
{
    struct row_s {
        const char* cls;
        row_channel channel;
        std::optional<bool> control, edit;
    };
    // The first value is for control mode and the second for edit mode. Every listed class is
    // refused in edit mode, and the last three classes have no rule at all.
    const row_s rows[] = {
        {"TBMPKnob", row_channel::none, true, false},
        {"TBMPKnob", row_channel::analog, false, false},
        {"TDovirivBar", row_channel::analog, false, false},
        {"TDovirivBar", row_channel::ttl_in, true, false},
        {"TSCheckButton", row_channel::ttl_in, false, false},
        {"TSCheckButton", row_channel::ttl_out, false, false},
        {"TSCheckButton", row_channel::analog, true, false},
        {"TGrp_Btn", row_channel::analog, true, false},
        {"TORVComboBox", row_channel::none, true, false},
        {"TLedBar", row_channel::none, std::nullopt, std::nullopt},
        {"TBrix_imled", row_channel::none, std::nullopt, std::nullopt},
        {"TPanel", row_channel::none, std::nullopt, std::nullopt},
    };
    for (const row_s& r : rows) {
        // Arguments: the class name, whether control mode is on, and the row's channel.
        EXPECT_EQ(paste_operable(r.cls, true, r.channel), r.control) << r.cls;
        EXPECT_EQ(paste_operable(r.cls, false, r.channel), r.edit) << r.cls;
    }
    EXPECT_EQ(orientation_of_item("Vertical"), mirror_orientation::vertical);
    EXPECT_EQ(orientation_of_item("Horizontal"), mirror_orientation::horizontal);
    // Only the exact item name is recognised. An accelerator "&" or any other item gives no
    // orientation.
    EXPECT_EQ(orientation_of_item("&Vertical"), std::nullopt) << "told by name, not by caption";
    EXPECT_EQ(orientation_of_item("Delete"), std::nullopt);
}

TEST(panel_mirrors, a_level_meter_pasted_into_a_group_window_is_pulled_inside)
{
    const std::vector<panel_clip_entry_s> clip = {{1, "TBMPKnob"}, {2, "TLedBar"}};
    // The second entry is a level meter. It is pulled back by the dx and dy worked out below
    // instead of taking the 20-pixel step.
    const std::vector<paste_placement_s> p = plan_paste({130, 150}, clip, {150, 200}, {24, 102});
    ASSERT_EQ(p.size(), 2u);
    // The knob keeps the paste point unchanged. The meter lands at 130 − 4 = 126 and 150 − 62 =
    // 88.
    EXPECT_EQ(p[0].at, QPoint(130, 150));
    // dy = 102 + 150 + 10 - 200 = 62; dx = 24 + 130 - 150 = 4; no 20-pixel step.
    EXPECT_EQ(p[1].at, QPoint(126, 88));
}

} // namespace
