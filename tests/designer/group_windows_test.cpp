// Group buttons and group windows on a real Monitor window: rows made through the group dialog
// (captions, places, counters, the level limit), pressing buttons along a row, a window stored
// off the screen, edge resizing and the move grip shared by a row, paste and members, deleting
// a group, the name dialog and the group tree, the design lock, the display list and the Window
// menu over many openings, pictures and labels of a group window, and the panel mode switch.
#include "group_fixture.h"

#include "controls/bmp_knob.h"
#include "controls/brix_imled.h"
#include "controls/ledbar.h"
#include "controls/canvas_rules.h"
#include "designer/panel/panel_records.h"

#include <QMenu>

using namespace montest;

namespace {

// Caption widths measured with the font the canvas draws with by default, so expected button
// widths match whatever font the test machine has.
int caption_width(const QString& text) { return canvas::text_width(canvas::default_font(), text); }

TEST_F(GroupTest, add_group_puts_the_panels_in_edit_mode_and_a_fifth_row_reads_group5)
{
    ASSERT_FALSE(session().palette().edit_mode());
    right_click({10, 10});
    monitor->Add_AreaBox->trigger();
    EXPECT_TRUE(dialog()->isVisible());
    // A dialog opened from the Monitor window carries no target window.
    EXPECT_EQ(dialog()->target(), nullptr);
    EXPECT_FALSE(monitor->ControlMode->isChecked());
    EXPECT_TRUE(monitor->EditModel1->isChecked());
    EXPECT_TRUE(session().palette().edit_mode());
    EXPECT_TRUE(palette->Edit_Radio->isChecked());
    EXPECT_EQ(monitor->windowTitle(), QStringLiteral("Add_GroupButton_Mode"));
    // Closing the dialog without "OK" makes nothing; the counts below include only the rows
    // add_row makes.
    dialog()->close();

    // Four one-button rows, each at its own point 40 pixels lower, so the next row is the fifth
    // Monitor group.
    for (int i = 0; i < 4; ++i)
        add_row(nullptr, {10, 10 + 40 * i}, 1);
    const std::vector<TCont_Button*> row = add_row(nullptr, {40, 200}, 3);
    ASSERT_EQ(row.size(), 3u);
    int left = 40;
    for (int i = 0; i < 3; ++i) {
        const QString caption = QStringLiteral("Group5_%1").arg(i + 1);
        EXPECT_EQ(row[i]->Caption_Text(), caption);
        // Button width is the caption's width plus 15 pixels.
        EXPECT_EQ(row[i]->width(), caption_width(caption) + 15);
        // Each button starts 2 pixels right of the previous one and one pixel lower: tops 200,
        // 201, 202.
        EXPECT_EQ(row[i]->pos(), QPoint(left, 200 + i)) << i;
        left += row[i]->width() + 2;
        // Window titles number level, group and member; they do not follow the caption.
        EXPECT_EQ(window_of(row[i])->windowTitle(), QStringLiteral("Level 0 Group 5 Member %1").arg(i + 1));
        EXPECT_FALSE(window_of(row[i])->isVisible());
        // The dialog left the panels in edit mode, so the new buttons do not take user drags.
        EXPECT_FALSE(row[i]->AllowUserDrag()) << "made in edit mode";
    }
    // The shared design data and the tree follow.
    EXPECT_EQ(ctx.group_count, 5);
    // Seven windows: one each for the four single-button rows and three for the fifth row.
    EXPECT_EQ(ctx.box_window_count, 7);
    ASSERT_EQ(ctx.box_levels[0].size(), 7u);
    // The seventh record of level 0 is the last button of the fifth row, with the 150 x 200 of a
    // Monitor-row window.
    EXPECT_EQ(ctx.box_levels[0][6].caption, QByteArray("Group5_3"));
    EXPECT_EQ(ctx.box_levels[0][6].width, 150);
    EXPECT_EQ(ctx.box_levels[0][6].height, 200);
    // The shared control lists hold one level-0 box entry per button.
    EXPECT_EQ(shell.controls.box_widgets(0).size(), 7u);
    // The tree's root lists every Monitor button in the order made.
    EXPECT_EQ(node_texts(tree()->root()),
              (QStringList{"Group1_1", "Group2_1", "Group3_1", "Group4_1", "Group5_1", "Group5_2", "Group5_3"}));

    // No button chosen: nothing made, no counter raised.
    right_click({10, 300});
    monitor->Add_AreaBox->trigger();
    // Index -1 leaves no button count chosen, so "OK" makes nothing.
    dialog()->ComboBox1->setCurrentIndex(-1);
    dialog()->Button1->click();
    // Neither counter moves and no button is added.
    EXPECT_EQ(ctx.group_count, 5);
    EXPECT_EQ(ctx.box_window_count, 7);
    EXPECT_EQ(groups().levels().all_buttons().size(), 7u);
}

TEST_F(GroupTest, nested_rows_take_the_parent_caption_and_the_real_window_size)
{
    // A named Monitor row: its single button is captioned with the name and the number 1.
    const std::vector<TCont_Button*> top = add_row(nullptr, {10, 10}, 1, QStringLiteral("Amp"));
    ASSERT_EQ(top[0]->Caption_Text(), QStringLiteral("Amp1"));
    TBoxForm* w = window_of(top[0]);
    // Adding inside a group window: the dialog targets that window and the row is placed at the
    // click point.
    const std::vector<TCont_Button*> inner = add_row(w, {20, 30}, 2);
    ASSERT_EQ(inner.size(), 2u);
    // An unnamed nested row repeats the caption of the button whose window holds it, for every
    // member.
    EXPECT_EQ(inner[0]->Caption_Text(), QStringLiteral("Amp1"));
    EXPECT_EQ(inner[0]->parentWidget(), w);
    EXPECT_EQ(inner[0]->pos(), QPoint(20, 30));
    EXPECT_EQ(window_of(inner[1])->windowTitle(), QStringLiteral("Level 1 Group 1 Member 2"));
    // A nested window is 200 x 150, and the record and the shared level table keep that real size.
    EXPECT_EQ(window_of(inner[0])->size(), QSize(200, 150));
    EXPECT_EQ(record_of(inner[0]).window.width, 200);
    EXPECT_EQ(record_of(inner[0]).window.height, 150);
    EXPECT_EQ(ctx.box_levels[1][0].width, 200);
    // Both nested buttons count as members of the top button, and the tree nests them under its
    // node.
    EXPECT_EQ(record_of(top[0]).members.size(), 2u);
    EXPECT_EQ(node_texts(tree()->node_of(top[0])), (QStringList{"Amp1", "Amp1"}));
    // A second row of the same window is group 2 there.
    const std::vector<TCont_Button*> second = add_row(w, {20, 80}, 1, QStringLiteral("Mix"));
    // Group numbers inside a window count that window's rows, so the second row there is group 2.
    EXPECT_EQ(record_of(second[0]).group, 2);
    EXPECT_EQ(window_of(second[0])->windowTitle(), QStringLiteral("Level 1 Group 2 Member 1"));
}

TEST_F(GroupTest, a_row_inside_a_level_nineteen_window_is_refused)
{
    // One Monitor button, then one single-button row per level inside the previous button's
    // window, up to the top level.
    TCont_Button* b = add_row(nullptr, {10, 10}, 1)[0];
    for (int level = 1; level <= kTopGroupLevel; ++level) {
        const std::vector<TCont_Button*> made = add_row(window_of(b), {10, 10}, 1);
        ASSERT_EQ(made.size(), 1u) << level;
        b = made[0];
    }
    ASSERT_EQ(b->level, kTopGroupLevel);
    TBoxForm* last = window_of(b);
    // Showing the popup updates its items; in a top-level window "Add Group" is disabled.
    last->PopupMenu1Popup();
    EXPECT_FALSE(last->AddinnerArea1->isEnabled());
    // The palette's "Add Group Button" tool on its background still asks; "OK" is refused.
    use_tool(panel_tool::add_group);
    press_on(last, {30, 40});
    release_on(last, {30, 40});
    ASSERT_TRUE(dialog()->isVisible());
    EXPECT_EQ(dialog()->target(), last);
    const size_t buttons = groups().levels().all_buttons().size();
    const int32_t windows = ctx.box_window_count;
    // Cleared so the one message the refused "OK" raises is the only one recorded.
    boxes.calls.clear();
    dialog()->Button1->click();
    EXPECT_FALSE(dialog()->isVisible());
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("The group button a limit to twenty"));
    EXPECT_EQ(boxes.calls[0].icon, platform::MsgIcon::Stop);
    // Neither buttons nor windows are added by the refused row.
    EXPECT_EQ(groups().levels().all_buttons().size(), buttons);
    EXPECT_EQ(ctx.box_window_count, windows);
}

TEST_F(GroupTest, one_group_of_a_row_is_open_and_a_right_click_never_toggles)
{
    const std::vector<TCont_Button*> row = add_row(nullptr, {10, 10}, 2);
    // add_row left edit mode on; control mode lets group buttons toggle and take drags.
    palette->Control_Radio->click();
    ASSERT_TRUE(row[0]->AllowUserDrag());
    TBoxForm* w0 = open(row[0]);
    EXPECT_TRUE(row[0]->Down());
    TCont_Button* inner = add_row(w0, {10, 40}, 1)[0];
    // Adding the nested row switched back to edit mode, so control mode is chosen again before
    // opening it.
    palette->Control_Radio->click();
    TBoxForm* wi = open(inner);

    // A right press leaves the button up and the other group's window open.
    press(row[1], Qt::RightButton);
    EXPECT_FALSE(row[1]->Down());
    EXPECT_TRUE(w0->isVisible());

    // Opening row[1] closes row[0] together with the group open below it.
    TBoxForm* w1 = open(row[1]);
    EXPECT_TRUE(row[1]->Down());
    EXPECT_FALSE(row[0]->Down());
    EXPECT_FALSE(w0->isVisible());
    EXPECT_FALSE(wi->isVisible()) << "the group open below it closes with it";
    EXPECT_FALSE(inner->Down());
    // A second left press on an open button closes its group.
    press(row[1]);
    EXPECT_FALSE(w1->isVisible());
    EXPECT_FALSE(row[1]->Down());
}

TEST_F(GroupTest, a_window_stored_off_the_screen_opens_fifty_pixels_in)
{
    // A section as a document stores it: two level-0 buttons, each with its own window place and
    // size.
    monitor_section_s s;
    for (int i = 0; i < 2; ++i) {
        group_button_record_s b;
        b.top = 10;
        b.left = 10 + 80 * i;
        b.width = 70;
        b.height = 30;
        b.caption = QByteArray("G") + QByteArray::number(i);
        b.group_number = i + 1;
        b.member_number = 1;
        b.window_number = i + 1;
        // The first window's left of 1100 lies past the 1024-wide screen the fixture reports; the
        // second sits at 1024, 700, right on the screen's edge.
        b.window_left = i == 0 ? 1100 : 1024;
        b.window_top = i == 0 ? 300 : 700;
        b.window_width = 150;
        b.window_height = 200;
        s.levels.resize(1);
        s.levels[0].push_back(b);
    }
    // Records loaded from a section make the buttons and windows without the group dialog.
    monitor->load_section(s);
    palette->Control_Radio->click();
    const std::vector<panel_control_id> ids = groups().levels().all_buttons();
    ASSERT_EQ(ids.size(), 2u);
    // The first window, stored off the screen, opens at left 50 with its top kept at 300; the
    // second is kept at its stored place.
    EXPECT_EQ(open(groups().button(ids[0]))->pos(), QPoint(50, 300));
    EXPECT_EQ(open(groups().button(ids[1]))->pos(), QPoint(1024, 700));
}

TEST_F(GroupTest, edges_resize_the_window_and_its_row_and_the_grip_moves_the_row)
{
    const std::vector<TCont_Button*> row = add_row(nullptr, {10, 10}, 2);
    // A second Monitor row, to show that size and place are shared only within a row.
    const std::vector<TCont_Button*> other = add_row(nullptr, {10, 60}, 1);
    palette->Control_Radio->click();
    // The window of the second member; the first member's window must follow it.
    TBoxForm* w = open(row[1]);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Level 0 Group 1 Member 2"));
    const QSize before = w->size();
    // The right edge dragged far to the left: 50 wide at least.
    move_on(w, {before.width() - 2, 100});
    press_on(w, {before.width() - 2, 100});
    EXPECT_TRUE(w->edges().resizing());
    // Released 300 pixels left of the window: the width cannot go below 50.
    release_on(w, {-300, 100});
    EXPECT_EQ(w->width(), 50);
    EXPECT_EQ(w->height(), before.height());
    EXPECT_EQ(record_of(row[0]).window.width, 50) << "the row shares the size";
    EXPECT_EQ(window_of(row[0])->width(), 50);
    EXPECT_EQ(record_of(other[0]).window.width, 150) << "another row keeps its own";
    // The bottom edge 30 down.
    move_on(w, {20, w->height() - 2});
    press_on(w, {20, w->height() - 2});
    // Released 30 pixels below where the press began, so the height grows by 30.
    release_on(w, {20, w->height() + 28});
    EXPECT_EQ(w->height(), before.height() + 30);
    EXPECT_EQ(window_of(row[0])->height(), before.height() + 30);

    // The move grip: the window follows the pointer; on release the row takes its place.
    const QPoint start = w->pos();
    // Global points are given with each grip event because the window moves under the pointer
    // while it is dragged.
    const QPoint g0 = w->Image1->mapToGlobal(QPoint(5, 5));
    send_at(w->Image1, QEvent::MouseButtonPress, {5, 5}, g0, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(w->window_moving());
    // The move is 30 right and 20 down in global coordinates, and the window moves by the same
    // amount.
    send_at(w->Image1, QEvent::MouseMove, {35, 25}, g0 + QPoint(30, 20), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(w->pos(), start + QPoint(30, 20));
    send_at(w->Image1, QEvent::MouseButtonRelease, {35, 25}, g0 + QPoint(30, 20), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(w->window_moving());
    // On release the other window of the row takes the new place and both records store it.
    EXPECT_EQ(window_of(row[0])->pos(), w->pos());
    EXPECT_EQ(record_of(row[0]).window.left, w->x());
    EXPECT_EQ(record_of(row[0]).window.top, w->y());
    // The other row's window keeps its own place.
    EXPECT_NE(window_of(other[0])->pos(), w->pos());
}

// The grip looks only at mouse events: every other event it gets (enter, hover, wheel,
// keys, a context menu, a resize) passes on and moves nothing, also while the grip is held.
// (Taking them for mouse events was undefined behaviour that the sanitizer build reports.) The
// context menu opens the window's menu, which takes the release: it ends the hold.
TEST_F(GroupTest, the_move_grip_passes_on_every_event_that_is_no_mouse_event)
{
    TBoxForm* w = open(add_row(nullptr, {10, 10}, 1)[0]);
    const QPoint g0 = w->Image1->mapToGlobal(QPoint(5, 5));
    // Runs the same events once without and once while the grip is held by a left press.
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "held" : "free");
        if (held)
            send_at(w->Image1, QEvent::MouseButtonPress, {5, 5}, g0, Qt::LeftButton, Qt::LeftButton);
        const QPoint start = w->pos();
        QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(g0));
        QEvent leave(QEvent::Leave);
        QHoverEvent hover(QEvent::HoverMove, QPointF(9, 9), QPointF(g0 + QPoint(40, 40)), QPointF(3, 3));
        QWheelEvent wheel(QPointF(3, 3), QPointF(g0), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(3, 3), g0);
        QResizeEvent resize(QSize(14, 15), QSize(14, 15));
        QEvent polish(QEvent::PolishRequest);
        // The context menu comes last, so every other event reaches the grip while the hold, if
        // any, is still on.
        QEvent* events[] = {&enter, &leave, &hover, &wheel, &key, &resize, &polish, &menu};
        for (QEvent* e : events) {
            if (e == &menu) {
                // Just before the context menu, the hold is exactly as the press left it.
                EXPECT_EQ(w->window_moving(), held);
            }
            QApplication::sendEvent(w->Image1, e);
            EXPECT_EQ(w->pos(), start) << e->type();
        }
        // The menu opened by the context event has taken the release, so the grip is no longer
        // held.
        EXPECT_FALSE(w->window_moving()) << "the menu ends the hold";
        // The window's own popup is the open popup; it is closed so the second pass starts without
        // one.
        ASSERT_EQ(QApplication::activePopupWidget(), w->PopupMenu1);
        w->PopupMenu1->close();
    }
    // A release after both passes leaves the grip still not moving.
    send_at(w->Image1, QEvent::MouseButtonRelease, {5, 5}, g0, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(w->window_moving());
}

TEST_F(GroupTest, pasted_controls_are_mirrors_and_members_and_leave_with_their_group)
{
    // A module built from the all-controls table gives copy_row controls to copy.
    home.table(QStringLiteral("T_All"), kAllTable);
    make_module(QStringLiteral("T_All"), 0x00050000, "All");
    const std::vector<TCont_Button*> row = add_row(nullptr, {10, 10}, 1);
    palette->Control_Radio->click();
    TBoxForm* w = open(row[0]);
    // A nested row in the first window; its window gets a pasted control of its own.
    TCont_Button* inner = add_row(w, {100, 100}, 1)[0];
    palette->Control_Radio->click();
    TBoxForm* wi = open(inner);
    copy_row(0);
    copy_row(8);
    // Two controls copied, pasted at 20, 40: the second lands 20 pixels right of the first.
    const std::vector<QWidget*> made = paste_into(w, {20, 40});
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->pos(), QPoint(20, 40));
    EXPECT_EQ(made[1]->pos(), QPoint(40, 40));
    EXPECT_EQ(made[0]->parentWidget(), w);
    copy_row(9);
    // A control pasted at 190, 140, near the lower right of the 200 x 150 nested window.
    const std::vector<QWidget*> meter = paste_into(wi, {190, 140});
    ASSERT_EQ(meter.size(), 1u);
    // A meter pasted near the lower right corner is pulled back inside the window.
    EXPECT_LE(meter[0]->geometry().right(), wi->width());
    EXPECT_LE(meter[0]->geometry().bottom(), wi->height());
    // Pasting empties the clipboard, so the popup's "Paste" is disabled afterwards.
    EXPECT_TRUE(control_clipboard.empty());
    w->PopupMenu1Popup();
    EXPECT_FALSE(w->Paste->isEnabled());

    // Each listed once in its row's mirrors and once in the members of the window's button.
    for (auto [row_number, control] : {std::pair{0, made[0]}, std::pair{8, made[1]}, std::pair{9, meter[0]}}) {
        // Each pasted control appears once among the mirrors of the row it was copied from.
        const auto& mirrors = shell.controls.mirrors(row_number);
        EXPECT_EQ(std::count(mirrors.begin(), mirrors.end(), control), 1) << row_number;
    }
    const std::vector<panel_control_id>& members = record_of(row[0]).members;
    // The meter is not counted: it lies in the nested window, a member of the nested button.
    EXPECT_EQ(members.size(), 3u) << "two mirrors and the nested button";
    EXPECT_EQ(std::count(members.begin(), members.end(), w->widgets().control_id(made[0])), 1);
    // The shared box entry of the top button lists the same three members.
    EXPECT_EQ(shell.controls.box_widgets(0)[0].members.size(), 3u);

    // The group goes with the Delete key on its selected button: every mirror below it is
    // unbound, its windows and tree nodes go.
    palette->Edit_Radio->click();
    use_tool(panel_tool::select);
    // A select press on the button in edit mode selects it as the only selected object, so Delete
    // acts on the group.
    send_mouse(row[0], QEvent::MouseButtonPress, row[0]->width() - 6, 5, Qt::LeftButton, Qt::LeftButton);
    send_mouse(row[0], QEvent::MouseButtonRelease, row[0]->width() - 6, 5, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(model().selected_objects().size(), 1u);
    key(Qt::Key_Delete);
    // Deleting the top group unbinds the mirrors of all three rows, including the meter in the
    // nested window.
    for (int row_number : {0, 8, 9})
        EXPECT_TRUE(shell.controls.mirrors(row_number).empty()) << row_number;
    // No window, button, tree node, box entry or Monitor control of either level remains.
    EXPECT_TRUE(groups().windows().empty());
    EXPECT_TRUE(groups().levels().all_buttons().empty());
    EXPECT_EQ(tree()->root()->childCount(), 0);
    EXPECT_TRUE(shell.controls.box_widgets(0).empty());
    EXPECT_TRUE(shell.controls.box_widgets(1).empty());
    EXPECT_TRUE(monitor->placed_controls().empty());
}

TEST_F(GroupTest, the_name_dialog_renames_and_recolours_and_keeps_an_empty_name_open)
{
    const std::vector<TCont_Button*> row = add_row(nullptr, {10, 10}, 1);
    TCont_Button* b = row[0];
    // "Change name" opens the dialog with the current caption and only the name box enabled.
    b->Change_name->trigger();
    ASSERT_TRUE(names()->isVisible());
    EXPECT_EQ(names()->Edit1->text(), QStringLiteral("Group1_1"));
    EXPECT_TRUE(names()->GroupBox1->isEnabled());
    EXPECT_FALSE(names()->GroupBox2->isEnabled());
    // An empty name is not taken: the dialog stays open and the caption is unchanged.
    names()->Edit1->clear();
    names()->Button1->click();
    EXPECT_TRUE(names()->isVisible());
    EXPECT_EQ(b->Caption_Text(), QStringLiteral("Group1_1"));

    const QString longer = QStringLiteral("Front of house speakers");
    names()->Edit1->setText(longer);
    names()->Button1->click();
    EXPECT_FALSE(names()->isVisible());
    EXPECT_EQ(b->Caption_Text(), longer);
    // A longer caption widens the button to text width plus 15.
    EXPECT_EQ(b->width(), caption_width(longer) + 15);
    EXPECT_EQ(tree()->node_of(b)->text(0), longer);
    // The button's frame in the panel model follows the new width.
    EXPECT_EQ(rect_width(model().object(monitor->control_id(b))->rect), b->width()) << "its frame follows";
    EXPECT_EQ(record_of(b).caption, longer.toLatin1());
    // The window title keeps its level, group and member numbers.
    EXPECT_EQ(window_of(b)->windowTitle(), QStringLiteral("Level 0 Group 1 Member 1"));

    // "Replace colour" enables only the colour box.
    b->Replace_color->trigger();
    EXPECT_FALSE(names()->GroupBox1->isEnabled());
    EXPECT_TRUE(names()->GroupBox2->isEnabled());
    // choose_colour stands for the colour picker; returning false acts as a cancel.
    names()->choose_colour = [](uint32_t&) { return false; };
    names()->RzBitBtn1->click();
    EXPECT_FALSE(names()->isVisible()) << "cancelled: closed, nothing changed";
    // kSkyBlue is the colour the group dialog gave the row.
    EXPECT_EQ(b->Color(), TGroupForm::kSkyBlue);
    b->Replace_color->trigger();
    // Returning true with a colour makes the dialog apply it.
    names()->choose_colour = [](uint32_t& c) {
        c = 0x00FF00;
        return true;
    };
    names()->RzBitBtn1->click();
    EXPECT_EQ(b->Color(), 0x00FF00u);
    // The button's up face is repainted in the new colour.
    EXPECT_EQ(b->up_face().pixelColor(7, 7), QColor(Qt::green));
}

TEST_F(GroupTest, the_tree_opens_a_group_and_registers_its_meters)
{
    home.table(QStringLiteral("T_Meter"), kMeterTable);
    make_module(QStringLiteral("T_Meter"));
    // Row 1 of the parameter table has output target 0 and DSP address 0x0456.
    parameter_table[1].output_target = 0;
    parameter_table[1].dsp_address = 0x0456;
    TCont_Button* b = add_row(nullptr, {10, 10}, 1)[0];
    TBoxForm* w = window_of(b);
    copy_row(1);
    // The meter is pasted into the closed group window.
    paste_into(w, {20, 20});
    set_on_line(true);
    // Nothing is in the display list while the group is closed, even on line.
    EXPECT_EQ(list().size(), 0);
    // A double click on the root does nothing; on the button's node it opens the group.
    tree()->RzTreeView1->setCurrentItem(tree()->root());
    tree()->RzTreeView1DblClick();
    EXPECT_FALSE(w->isVisible());
    tree()->RzTreeView1->setCurrentItem(tree()->node_of(b));
    tree()->RzTreeView1DblClick();
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(b->Down());
    // A group opened from the tree takes user drags although the panels are in edit mode.
    EXPECT_TRUE(b->AllowUserDrag()) << "even in edit mode";
    ASSERT_EQ(list().size(), 1);
    // Opening the group on line registers its meter at the row's address.
    EXPECT_EQ(list().address(0), 0x0456);
    EXPECT_TRUE(listed_in_window_menu(w));
    // The window's close button takes the meter out of the display list again.
    w->RzBitBtn1->click();
    EXPECT_EQ(list().size(), 0);
    set_on_line(false);
}

TEST_F(GroupTest, opening_and_closing_ten_times_leaves_the_display_list_and_window_menu_as_they_were)
{
    home.table(QStringLiteral("T_Meter"), kMeterTable);
    make_module(QStringLiteral("T_Meter"));
    // Rows 0 and 1 get output target 0 and the addresses 0x0120 and 0x0121.
    for (int r : {0, 1}) {
        parameter_table[static_cast<size_t>(r)].output_target = 0;
        parameter_table[static_cast<size_t>(r)].dsp_address = 0x0120 + r;
    }
    const std::vector<TCont_Button*> row = add_row(nullptr, {10, 10}, 2);
    TCont_Button* b = row[0];
    TBoxForm* w = window_of(b);
    copy_row(0);
    copy_row(1);
    // The top window holds mirrors of rows 0 and 1; the nested window holds row 1 again.
    paste_into(w, {20, 20});
    TCont_Button* inner = add_row(w, {20, 80}, 1)[0];
    copy_row(1);
    paste_into(window_of(inner), {20, 20});
    palette->Control_Radio->click();
    set_on_line(true);
    // The Window menu's count before any opening is the mark each pass must return to.
    const int menu_before = MainForm->window_menu_windows().size();
    for (int i = 0; i < 10; ++i) {
        open(b);
        open(inner);
        // Two addresses are listed while both windows are open.
        ASSERT_EQ(list().size(), 2) << i;
        // Address 0x0121 is counted twice, once for each window's mirror of row 1.
        EXPECT_EQ(list().count(list().position_of(0x0121)), 2) << i;
        EXPECT_TRUE(listed_in_window_menu(w));
        // Each pass closes one of three ways, so ten passes use each way at least three times.
        switch (i % 3) {
        case 0: // its own close button: the window inside stays open
            w->RzBitBtn1->click();
            EXPECT_FALSE(b->Down());
            EXPECT_TRUE(window_of(inner)->isVisible());
            // The nested window stays open in case 0, so it is closed by hand before the common
            // checks.
            window_of(inner)->RzBitBtn1->click();
            break;
        case 1: // close with the groups below it
            w->RzBitBtn2->click();
            EXPECT_FALSE(window_of(inner)->isVisible());
            EXPECT_FALSE(inner->Down());
            break;
        default: // the other button of the row
            open(row[1]);
            EXPECT_FALSE(w->isVisible());
            press(row[1]);
            break;
        }
        // Whichever way was taken, the window is shut, no address stays listed and the Window menu
        // is back to its count.
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(list().size(), 0) << i;
        EXPECT_EQ(MainForm->window_menu_windows().size(), menu_before) << i;
    }
    set_on_line(false);
}

TEST_F(GroupTest, a_locked_press_warns_and_a_press_at_the_top_edge_resizes)
{
    home.table(QStringLiteral("T_All"), kAllTable);
    make_module(QStringLiteral("T_All"), 0x00050000, "All");
    TCont_Button* b = add_row(nullptr, {10, 10}, 1)[0];
    palette->Control_Radio->click();
    TBoxForm* w = open(b);
    copy_row(0);
    QWidget* knob = paste_into(w, {30, 50})[0];
    // Any nonzero lock makes a press on a panel control warn instead of acting.
    ctx.locked = 1;
    boxes.calls.clear();
    send_mouse(knob, QEvent::MouseButtonPress, 5, 5, Qt::LeftButton, Qt::LeftButton);
    send_mouse(knob, QEvent::MouseButtonRelease, 5, 5, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("System is lock. Please enter password to unlock "));
    EXPECT_EQ(boxes.calls[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(boxes.calls[0].icon, platform::MsgIcon::Stop);
    ctx.locked = 0;

    palette->Edit_Radio->click();
    use_tool(panel_tool::select);
    // Top-edge resizing is checked in edit mode with the select tool, where a background press
    // would start a band.
    const int height = w->height();
    // Three pixels below the top lies on the edge, so the press starts resizing and no band.
    move_on(w, {60, 3});
    press_on(w, {60, 3});
    EXPECT_TRUE(w->edges().resizing());
    EXPECT_FALSE(w->editor().banding());
    // Dragged 20 pixels above the window, still no band, and the height grows by 20.
    move_on(w, {60, -17}, Qt::LeftButton);
    EXPECT_FALSE(w->editor().banding());
    release_on(w, {60, -17});
    EXPECT_EQ(w->height(), height + 20);
    // Farther in, the band starts.
    press_on(w, {60, 60});
    EXPECT_TRUE(w->editor().banding());
    release_on(w, {60, 60});
}

TEST_F(GroupTest, pictures_keep_the_title_and_a_banded_label_keeps_its_look)
{
    TCont_Button* b = add_row(nullptr, {10, 10}, 1)[0];
    palette->Control_Radio->click();
    TBoxForm* w = open(b);
    const QString title = w->windowTitle();
    // The right press sets the point where the picture will be placed.
    press_on(w, {30, 40}, Qt::RightButton);
    release_on(w, {30, 40}, Qt::RightButton);
    const QString path = bitmap_file(QStringLiteral("plate.bmp"), {40, 20}, Qt::red);
    // choose_picture_file stands for the file dialog and returns the bitmap just written.
    w->widgets().choose_picture_file = [path] { return path; };
    w->LoadPicture1->trigger();
    ASSERT_EQ(w->editor().model().pictures().size(), 1u);
    // Loading a picture leaves the window title as it was.
    EXPECT_EQ(w->windowTitle(), title);
    // The 40 x 20 red picture placed at 30, 40 covers 40, 50.
    EXPECT_EQ(w->grab().toImage().pixelColor(40, 50), QColor(Qt::red));

    // A framed label read from a document, selected by a band: it stays a label with its look.
    label_record_s l;
    l.top = 80;
    l.left = 20;
    l.width = 60;
    l.height = 18;
    l.text = "Drums";
    l.font_name = "Arial";
    l.brush_colour = 0x80FFFF;
    l.pen_width = 2;
    l.pen_colour = 0x800000;
    l.frame_style = 2;
    l.font_style = 2;
    l.rect_left = 20;
    l.rect_top = 80;
    l.rect_right = 70;
    l.rect_bottom = 103;
    // load_items with only a label reads it as from a document.
    w->widgets().load_items({}, {l}, {});
    const int32_t id = w->editor().model().labels().back().id;
    const label_look_s look = w->editor().model().label(id)->look;
    palette->Edit_Radio->click();
    use_tool(panel_tool::select);
    // The band from 10, 70 to 100, 120 encloses the label's rect of 20, 80 to 70, 103.
    press_on(w, {10, 70});
    move_on(w, {100, 120}, Qt::LeftButton);
    release_on(w, {100, 120});
    EXPECT_TRUE(w->editor().model().label_selected(id));
    // A band selection does not open the label's inline editor, and its look is unchanged.
    EXPECT_FALSE(w->editor().model().label(id)->edit_visible);
    EXPECT_EQ(w->editor().model().label(id)->look, look);

    // Its "property": the label properties window works on this window's label.
    press_on(w, {30, 90}, Qt::RightButton);
    release_on(w, {30, 90}, Qt::RightButton);
    w->property1->trigger();
    TPropertyForm* properties = shell.windows.PropertyForm;
    ASSERT_TRUE(properties->isVisible());
    // The properties window records which group window owns the label it edits.
    EXPECT_EQ(properties->owner_window.data(), w);
    properties->Edit2->setText(QStringLiteral("Drum kit"));
    properties->ok_Button->click();
    // OK writes the new text to the label in this window's model.
    EXPECT_EQ(w->editor().model().label(id)->shown, QByteArray("Drum kit"));
}

// A picture whose header declares more pixels than a panel picture may have (a 1,080-byte
// bitmap of 5000 x 5000) is refused before decoding, naming the file, whether it is loaded
// from the menu or read from a document (a placeholder keeps its place). One file shown in
// several windows is decoded once: every window holds the same bitmap.
TEST_F(GroupTest, pictures_are_bounded_by_their_header_and_one_file_is_decoded_once_for_every_window)
{
    const QString hostile = files.filePath(QStringLiteral("huge.bmp"));
    {
        // The bitmap described in the comment above the test is written to a file.
        QByteArray b(1080, '\0');
        auto put32 = [&b](int at, uint32_t v) {
            for (int i = 0; i < 4; ++i)
                b[at + i] = char((v >> (8 * i)) & 0xFF);
        };
        b[0] = 'B';
        b[1] = 'M';
        put32(2, 1080);
        put32(10, 54);
        put32(14, 40);
        put32(18, 5000);
        put32(22, 5000);
        b[26] = 1;
        b[28] = 24;
        QFile f(hostile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b);
    }
    // Two buttons, so a second window can show the same picture later.
    const std::vector<TCont_Button*> row = add_row(nullptr, {10, 10}, 2);
    palette->Control_Radio->click();
    TBoxForm* w = open(row[0]);
    press_on(w, {30, 40}, Qt::RightButton);
    release_on(w, {30, 40}, Qt::RightButton);
    w->widgets().choose_picture_file = [hostile] { return hostile; };
    w->LoadPicture1->trigger();
    // The refused file adds no picture, and the message names its path.
    EXPECT_TRUE(w->editor().model().pictures().empty());
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("Cannot load the picture \"%1\": it declares 5000 x 5000 pixels; at most "
                                                  "4096 x 4096 are read.")
                                       .arg(hostile));
    // Cleared so the final check sees only messages raised afterwards.
    boxes.calls.clear();

    picture_record_s record;
    record.path = QFile::encodeName(hostile);
    record.left = 10;
    record.top = 10;
    // The stored rect is 40 x 20: right minus left, bottom minus top.
    record.right = 50;
    record.bottom = 30;
    QStringList refused;
    // The returned list names missing files; this file exists, so it is empty and the refusal goes
    // to `refused`.
    EXPECT_TRUE(w->widgets().load_items({record}, {}, {}, &refused).isEmpty()) << "found, not missing";
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused[0].contains(QStringLiteral("declares 5000 x 5000 pixels")));
    ASSERT_EQ(w->editor().model().pictures().size(), 1u);
    // The refused picture keeps its place as a placeholder of the stored 40 x 20.
    EXPECT_EQ(rect_width(w->editor().model().pictures()[0].rect), 40) << "a placeholder of the stored size";
    EXPECT_EQ(rect_height(w->editor().model().pictures()[0].rect), 20) << "a placeholder of the stored size";
    EXPECT_TRUE(w->widgets().bitmaps().loaded(w->editor().model().pictures()[0].id)->isNull())
        << "a placeholder holds no bitmap";

    // The same plate in two group windows and on the Monitor window: one decoded bitmap.
    const QString plate = bitmap_file(QStringLiteral("plate.bmp"), {300, 200}, Qt::red);
    TBoxForm* other = open(row[1]);
    std::vector<qint64> keys;
    // The same file loaded through the menu path in each window.
    for (PanelWidgets* p : {&w->widgets(), &other->widgets()}) {
        p->load_picture_file(plate);
        keys.push_back(p->bitmaps().loaded(p->editor().model().pictures().back().id)->cacheKey());
    }
    record.path = QFile::encodeName(plate);
    // And once more read from a document record in the first window.
    w->widgets().load_items({record}, {}, {});
    keys.push_back(w->widgets().bitmaps().loaded(w->editor().model().pictures().back().id)->cacheKey());
    // Equal cache keys for all three mean one decoded bitmap is shared.
    EXPECT_EQ(keys, std::vector<qint64>(3, keys[0]));
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
}

TEST_F(GroupTest, operate_mode_hides_the_group_windows_menus_and_the_lock_makes_buttons_inert)
{
    home.table(QStringLiteral("T_All"), kAllTable);
    make_module(QStringLiteral("T_All"), 0x00050000, "All");
    TCont_Button* b = add_row(nullptr, {10, 10}, 1)[0];
    TBoxForm* w = window_of(b);
    copy_row(0);
    auto* knob = static_cast<TBMPKnob*>(paste_into(w, {20, 20})[0]);
    // Mode 1 hides every popup item of the group window, the knob's Delete, the button's Delete
    // and its grip.
    monitor->set_panel_menus_mode(1);
    for (QAction* a : w->PopupMenu1->actions())
        EXPECT_FALSE(a->isVisible()) << a->objectName().toStdString();
    for (QAction* a : w->PopupMenu2->actions())
        EXPECT_FALSE(a->isVisible());
    EXPECT_FALSE(knob->popup_item(QStringLiteral("Delete"))->isVisible());
    EXPECT_FALSE(b->Delete->isVisible());
    EXPECT_FALSE(b->show_grip());
    // Mode 0 shows them again, except DeleteModel, which stays hidden in both modes.
    monitor->set_panel_menus_mode(0);
    EXPECT_TRUE(w->Paste->isVisible());
    EXPECT_FALSE(w->DeleteModel->isVisible()) << "never shown";
    EXPECT_TRUE(knob->popup_item(QStringLiteral("Delete"))->isVisible());
    EXPECT_TRUE(b->show_grip());

    palette->Control_Radio->click();
    EXPECT_TRUE(b->AllowUserDrag());
    EXPECT_TRUE(w->ControlMode->isChecked());
    EXPECT_FALSE(w->EditModl->isChecked());
    // With the lock on, disabling widgets leaves neither the group button nor the knob taking
    // drags.
    ctx.locked = 1;
    shell.controls.set_widgets_enabled(0);
    EXPECT_FALSE(b->AllowUserDrag());
    EXPECT_FALSE(knob->AllowUserDrag());
    ctx.locked = 0;
    // Re-enabling the widgets makes the group button take drags again.
    shell.controls.set_widgets_enabled(1);
    EXPECT_TRUE(b->AllowUserDrag());
    // The group window's mode items switch every panel.
    w->EditModl->trigger();
    EXPECT_TRUE(session().palette().edit_mode());
    EXPECT_TRUE(monitor->EditModel1->isChecked());
    EXPECT_FALSE(b->AllowUserDrag());
}

} // namespace

// A knob mirror in a group window shows its round face on the window's colour: the corners of
// its face picture (the picture's background, its bottom-left pixel's colour) are not drawn.
TEST_F(GroupTest, a_knob_mirror_stands_on_the_group_windows_colour)
{
    home.table(QStringLiteral("T_All"), kAllTable);
    make_module(QStringLiteral("T_All"), 0x00050000, "All");
    TCont_Button* b = add_row(nullptr, {10, 10}, 1)[0];
    palette->Control_Radio->click();
    TBoxForm* w = open(b);
    copy_row(0);
    // A knob pasted at 20, 40; its face picture is drawn 3 pixels right of the knob's left edge.
    auto* knob = static_cast<TBMPKnob*>(paste_into(w, {20, 40})[0]);
    ASSERT_NE(knob, nullptr);
    const QImage img = w->grab().toImage();
    // Compared without alpha, as are the pixels below.
    const QRgb window_colour = w->palette().color(QPalette::Window).rgb();
    const QPoint face = knob->pos() + QPoint(3, 0); // the face is drawn at (3, 0)
    // The four corners of the face picture, 33 pixels apart, must show the window's own colour.
    for (const QPoint corner : {QPoint(0, 0), QPoint(33, 0), QPoint(0, 33), QPoint(33, 33)})
        EXPECT_EQ(img.pixel(face + corner) & 0xFFFFFF, window_colour & 0xFFFFFF)
            << "face corner " << corner.x() << "," << corner.y();
    // The centre of the face differs from the window colour, so the face was drawn at all.
    const QRgb centre = img.pixel(face + QPoint(17, 17));
    EXPECT_NE(centre & 0xFFFFFF, window_colour & 0xFFFFFF) << "the face itself is drawn";
}
