// The module control window's life: the second-level window of a level button, showing and
// closing with the Window menu and the display list, and tables that are not as they should
// be (no row, too few rows, numbers that are not numbers, a missing table).
#include "module_tables.h"
#include "module_window_fixture.h"

#include "comm/link_state.h"
#include "controls/bmp_knob.h"
#include "controls/brix_imled.h"
#include "controls/dovirivbar.h"
#include "controls/ledbar.h"
#include "controls/orv_radio.h"
#include "controls/scheck_button.h"
#include "controls/simple_controls.h"
#include "designer/module_window_display.h"
#include "dsp/design_editor.h"
#include "dsp/display_list.h"
#include "support/as_user.h"
#include "support/debug_log_recorder.h"

#include <QComboBox>
#include <algorithm>
#include <QPointer>
#include <QTest>
#include <QLabel>

using namespace mwtest;

namespace {

class LifecycleTest : public ModuleWindowTest {
protected:
    parameterlist& row(int r) { return parameter_table[static_cast<size_t>(r)]; }
    Tleve_button* level_button(TComponentForm* w) { return w->findChild<Tleve_button*>(); }
};

// ---- second-level window ----------------------------------------------------------------------

TEST_F(LifecycleTest, LevelButtonOpensTheSecondLevelWindowBoundToTheGroupRows)
{
    home.table(QStringLiteral("T_Level"), kLevelTable);
    TComponentForm* w = make_module(QStringLiteral("T_Level"), 0x00050000, "Mix");
    ASSERT_EQ(rows_of(w).size(), 6u);
    EXPECT_TRUE(boxes.calls.empty());
    // Moving the window to 300,200 gives the second-level window a known origin for the position
    // check below.
    w->move(300, 200);
    Tleve_button* button = level_button(w);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Strip"));
    // Until the button is clicked the group rows have no control.
    for (int r = 1; r <= 5; ++r)
        EXPECT_EQ(main_control(r), nullptr) << r;

    // The second-level controls are built only by this click, which is why rows 1 to 5 had no
    // control before it.
    QTest::mouseClick(button, Qt::LeftButton);
    auto* second = qobject_cast<TComponentForm*>(button->level_window);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->isVisible());
    EXPECT_TRUE(listed_in_window_menu(second));
    // The title joins the module name, its instance number in brackets and the level button's text
    // after " - ".
    EXPECT_EQ(second->windowTitle(), QStringLiteral("Mix(1) - Strip"));
    // The expected place is the first window's 300,200 shifted 60 across and 20+24+25 = 69 down,
    // giving 360,269.
    EXPECT_EQ(second->pos(), QPoint(300 + 60, 200 + 20 + 24 + 25));
    // The window is also reachable by the name of the module's first element, and it shares the
    // first window's module.
    EXPECT_EQ(level_window_of(w, last_node()->elements.front().name), second);
    EXPECT_EQ(second->module, w->module);

    // Position k of the "_2" controls binds group row k.
    const char* classes[] = {"TBMPKnob", "TDovirivBar", "TSCheckButton", "TBrixCheckBox", "TOrv_radio"};
    // The five controls come in layout order, so index k here pairs with classes[k] and with group
    // row k+1.
    ASSERT_EQ(w->second_level_controls.size(), 5u);
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        QWidget* c = w->second_level_controls[static_cast<size_t>(k)];
        EXPECT_EQ(control_class_name(c), QByteArray(classes[k]));
        EXPECT_EQ(c->parentWidget(), second);
        // Each control is bound to its row (para_idx) and is the row's main control, so a change
        // on either side reaches the other.
        EXPECT_EQ(as_param_control(c)->para_idx(), 1 + k);
        EXPECT_EQ(main_control(1 + k), c);
    }
    // Values from the rows (built from the "_2" lines' defaults).
    EXPECT_FLOAT_EQ(static_cast<TBMPKnob*>(main_control(1))->Position(), 1.5f);
    EXPECT_EQ(static_cast<TBMPKnob*>(main_control(1))->picture_index, 1);
    EXPECT_FLOAT_EQ(static_cast<TDovirivBar*>(main_control(2))->Position(), -6.0f);
    auto* mute = static_cast<TSCheckButton*>(main_control(3));
    EXPECT_TRUE(mute->Down());
    EXPECT_TRUE(static_cast<TBrixCheckBox*>(main_control(4))->isChecked());
    auto* selector = static_cast<TOrv_radio*>(main_control(5));
    EXPECT_FLOAT_EQ(selector->Position(), 132.0f);
    EXPECT_EQ(selector->channel_list()->currentIndex(), 2);
    // The second-level check button has no TTL In submenu and shows its labels.
    EXPECT_FALSE(mute->popup_menu()->actions().contains(mute->channel_menu(channel_ttl_in)->menuAction()));
    ASSERT_NE(mute->up_label, nullptr);
    ASSERT_NE(mute->down_label, nullptr);
    EXPECT_EQ(mute->first_label->text(), QStringLiteral("Hidden"));
    EXPECT_EQ(mute->up_label->text(), QStringLiteral("Open"));
    EXPECT_EQ(mute->down_label->text(), QStringLiteral("Muted"));
    // The button starts pressed because its row's default is non-zero, so the down label shows and
    // the up label is hidden.
    EXPECT_TRUE(mute->down_label->isVisibleTo(second));
    EXPECT_FALSE(mute->up_label->isVisibleTo(second));
    EXPECT_EQ(mute->toolTip(), QStringLiteral("Mix _ Mute")) << "the unbound hint of a second-level check button";

    // The second click shows the same window, whose controls followed the rows.
    second->close();
    EXPECT_FALSE(listed_in_window_menu(second));
    // Row 1 is written behind the controls' back; set_param_widgets then pushes the row values
    // into the widgets before the window is shown again.
    row(1).value = 7.0f;
    set_param_widgets(0, 1, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(button->level_window, second);
    EXPECT_TRUE(second->isVisible());
    EXPECT_TRUE(listed_in_window_menu(second));
    EXPECT_FLOAT_EQ(static_cast<TBMPKnob*>(main_control(1))->Position(), 7.0f);
    // After the reopen the window's second_level_controls list is empty, yet the knob is still
    // found through its row.
    EXPECT_TRUE(w->second_level_controls.empty());
    // No message box appeared anywhere in the sequence, so neither building nor reopening reported
    // a problem.
    EXPECT_TRUE(boxes.calls.empty());
}

TEST_F(LifecycleTest, SecondLevelControlsChangeTheirRowsAndTheSelectorGoesOutAtOnce)
{
    home.table(QStringLiteral("T_Level"), kLevelTable);
    TComponentForm* w = make_module(QStringLiteral("T_Level"));
    QTest::mouseClick(level_button(w), Qt::LeftButton);
    // Setting the target after the click still counts, because the send path checks the row when
    // the value changes.
    row(5).output_target = 1;  // the selector's row reports to the MCU

    // Picking channel 6 in the selector's list; a mirror of the row follows.
    auto* selector = static_cast<TOrv_radio*>(main_control(5));
    // The mirror is a second control bound to row 5; add_mirror registers it so the row's changes
    // reach it as well.
    TOrv_radio mirror;
    mirror.init_rb(1);
    mirror.set_para_idx(5);
    add_mirror(5, &mirror);
    // Picking list index 5 (channel 6) writes (7 << 5) | 7 = 231 into the row.
    ASSERT_TRUE(as_user::pick_by_click(selector->channel_list(), 5));
    EXPECT_FLOAT_EQ(row(5).value, static_cast<float>((7 << 5) | 7));
    EXPECT_FLOAT_EQ(mirror.Position(), row(5).value);
    // Then muting it with the switch.
    click(selector, 20, 30);
    EXPECT_FLOAT_EQ(row(5).value, static_cast<float>((7 << 5) | (1 << 4) | 1));
    // Both changes were sent to the MCU at once, row 5 twice, and nothing was left in the output
    // queue.
    EXPECT_EQ(sent_mcu_rows(), (std::vector<int>{5, 5}));
    EXPECT_TRUE(queued().empty());
    EXPECT_EQ(mirror.state().mute, 1);
    // The mirror lives on the stack, so it is taken off row 5 before it is destroyed at the end of
    // the test.
    clear_mirrors(5);

    // The mute button toggles (no group in a second-level window) and is queued.
    auto* mute = static_cast<TSCheckButton*>(main_control(3));
    // In a second-level window the check button has no group, so a click simply toggles it from
    // down to up and writes 0.
    click(mute, 10, 10);
    EXPECT_FALSE(mute->Down());
    EXPECT_FLOAT_EQ(row(3).value, 0.0f);
    EXPECT_TRUE(mute->up_label->isVisibleTo(mute->window()));
    // Unlike the selector, this row is queued and goes out only on the next output tick.
    EXPECT_EQ(tick_output(), std::vector<int>{3});
}

TEST_F(LifecycleTest, SecondLevelWindowOpenedOnLineHasItsMenusInOperateState)
{
    home.table(QStringLiteral("T_Level"), kLevelTable);
    TComponentForm* w = make_module(QStringLiteral("T_Level"));
    set_on_line(true);
    QTest::mouseClick(level_button(w), Qt::LeftButton);
    // Going off line after the window was built does not change the menus; they keep the operate
    // state in which they were made.
    set_on_line(false);
    auto* knob = static_cast<TBMPKnob*>(main_control(1));
    EXPECT_FALSE(knob->popup_item(QStringLiteral("&Copy"))->isVisible());
    EXPECT_FALSE(knob->popup_item(QStringLiteral("&Analog"))->isVisible());
    // Off line (edit state) they show.
    level_button(w)->level_window->close();
    // set_param_widgets_mode(0) puts the controls into edit state, which makes the Copy item
    // visible again.
    set_param_widgets_mode(0);
    EXPECT_TRUE(knob->popup_item(QStringLiteral("&Copy"))->isVisible());
}

TEST_F(LifecycleTest, LockedDesignRefusesTheLevelButton)
{
    home.table(QStringLiteral("T_Level"), kLevelTable);
    TComponentForm* w = make_module(QStringLiteral("T_Level"));
    // The lock is cleared right after the click so the rest of the fixture runs on an unlocked
    // design.
    ctx.locked = 1;
    QTest::mouseClick(level_button(w), Qt::LeftButton);
    ctx.locked = 0;
    EXPECT_TRUE(boxes.saw(QStringLiteral("Lock just now")));
    EXPECT_EQ(boxes.calls.back().caption, QStringLiteral("Error"));
    // A refused click builds nothing: no second-level window and no control for the first group
    // row.
    EXPECT_EQ(level_button(w)->level_window, nullptr);
    EXPECT_EQ(main_control(1), nullptr);
}

TEST_F(LifecycleTest, LoadedModuleKeepsTheChannelsOfRowsWithoutControl)
{
    home.table(QStringLiteral("T_Level"), kLevelTable);
    dsp_node_s* m = make_rows(QStringLiteral("T_Level"));
    // The channels are set on the rows before the window is built, as a loaded design would have
    // them.
    row(3).ttl_in_channel = 2;
    row(3).ttl_in_flags |= 0x02;
    row(5).ttl_out_channel = 4;   // the last row of the module
    row(5).ttl_out_flags |= 0x02;
    // The group rows 3 and 5 still get no control here, because their controls come only from the
    // level button.
    make_window(m, true);
    // The lambda scans the binding ring of one channel kind for a node of row r without a control
    // and returns its channel, or 0 when none is found.
    auto waiting = [this](int kind, int r) {
        for (const auto& n : binding_ring(kind))
            if (n.row == r && node_control(n) == nullptr)
                return n.channel;
        return 0;
    };
    EXPECT_EQ(waiting(channel_ttl_in, 3), 2);
    EXPECT_EQ(waiting(channel_ttl_out, 5), 4);
}

// ---- removal of a module's rows ----------------------------------------------------------------

TEST_F(LifecycleTest, RemovedRowsTakeTheirWindowsAwayAndTheNextModulesControlsFollowTheirRows)
{
    home.table(QStringLiteral("T_Level"), kLevelTable);
    // The two modules of the same table differ only in their id, so the second takes the next six
    // rows, 6 to 11.
    TComponentForm* first = make_module(QStringLiteral("T_Level"), 0x00050000);
    dsp_node_s* a = last_node();
    TComponentForm* second = make_module(QStringLiteral("T_Level"), 0x00050001);
    ASSERT_EQ(rows_of(second), (std::vector<int>{6, 7, 8, 9, 10, 11}));
    show_module_control_window(a);
    QTest::mouseClick(level_button(first), Qt::LeftButton);
    // QPointer turns null when its widget is deleted, which shows whether removal destroyed the
    // windows.
    QPointer<QWidget> first_alive(first);
    QPointer<QWidget> level_alive(level_button(first)->level_window);
    ASSERT_FALSE(level_alive.isNull());
    ASSERT_TRUE(listed_in_window_menu(first));
    QWidget* knob = main_control(6);
    ASSERT_NE(knob, nullptr);
    // Row 6 belongs to the second module and row 2 to the first; the queue checks below show how
    // removal treats each.
    shell.output_queue.queue(6);
    shell.output_queue.queue(2);

    // The first module goes: its rows, its window and its second-level window.
    EXPECT_EQ(ctx.remove_module_params(a, 0x00050000, 0), 6);
    EXPECT_TRUE(first_alive.isNull());
    EXPECT_TRUE(level_alive.isNull());
    EXPECT_EQ(module_window(a), nullptr);
    EXPECT_FALSE(MainForm->window_menu_windows().contains(nullptr)) << "no entry of a window that went";
    // The window menu is empty because the second module's window was never shown and the first
    // module's windows are gone.
    EXPECT_EQ(MainForm->window_menu_windows().size(), 0);
    // The second module's rows moved down by six; its controls show the new numbers.
    EXPECT_EQ(rows_of(second), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(main_control(0), knob);
    EXPECT_EQ(as_param_control(knob)->para_idx(), 0);
    // The queued row 2 went with its module, and the queued row 6 was renumbered to 0.
    EXPECT_EQ(queued(), std::vector<int>{0});
    // A change on the moved knob lands on its new row.
    second->show();
    // Typing 4 and Return in the knob's edit box proves the knob writes to its renumbered row 0.
    ASSERT_TRUE(as_user::type_and_return(static_cast<TBMPKnob*>(knob)->edit_box(), QStringLiteral("4")));
    EXPECT_FLOAT_EQ(row(0).value, 4.0f);
}

// ---- showing, closing, display list ---------------------------------------------------------

TEST_F(LifecycleTest, ShowingListsTheWindowAndRegistersItsMetersClosingUndoesBoth)
{
    home.table(QStringLiteral("T_Meter"), kMeterTable);
    dsp_node_s* m = make_rows(QStringLiteral("T_Meter"));
    row(0).output_target = 0;
    row(0).dsp_address = 0x0123;
    row(1).output_target = 0;
    row(1).dsp_address = 0x0123;
    // Only rows with target 0 are registered: rows 0 and 1 share 0x0123, so the list holds one
    // entry with count 2.
    row(2).output_target = 1;  // an MCU meter is not registered
    row(2).dsp_address = 0x0456;
    row(3).output_target = -1; // nor one that goes nowhere
    TComponentForm* w = make_window(m);
    set_on_line(true);
    DisplayList* list = &design->tables.display_list;
    ASSERT_NE(list, nullptr);

    show_module_control_window(m);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(listed_in_window_menu(w));
    ASSERT_EQ(list->size(), 1);
    EXPECT_EQ(list->address(0), 0x0123);
    EXPECT_EQ(list->count(0), 2);

    // A second window showing the same address counts on.
    dsp_node_s* m2 = make_rows(QStringLiteral("T_Meter"), 0x00050001);
    // Rows 4 and 5 add two more users of 0x0123 (count 4) and rows 6 and 7 make a new entry 0x0789
    // with count 2.
    for (int r = 4; r < 8; ++r) {
        row(r).output_target = 0;
        row(r).dsp_address = r < 6 ? 0x0123 : 0x0789;
    }
    TComponentForm* w2 = make_window(m2);
    show_module_control_window(m2);
    ASSERT_EQ(list->size(), 2);
    EXPECT_EQ(list->count(0), 4);
    EXPECT_EQ(list->address(1), 0x0789);
    EXPECT_EQ(list->count(1), 2);

    // Closing subtracts this window's two users; the 0x0123 entry stays with count 2 while the
    // other window still shows it.
    w->close();
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(listed_in_window_menu(w));
    ASSERT_EQ(list->size(), 2);
    EXPECT_EQ(list->count(0), 2);
    w2->close();
    // Once a count reaches zero its entry is dropped, so closing the second window empties the
    // list.
    EXPECT_EQ(list->size(), 0);

    // Showing again adds the entry back.
    show_module_control_window(m);
    EXPECT_TRUE(listed_in_window_menu(w));
    EXPECT_EQ(list->size(), 1);
    w->close();
    // The fixture is put back off line so later tests start in edit state.
    set_on_line(false);
}

TEST_F(LifecycleTest, OffLineShowingRegistersNothingAndTheResendRegistersWithoutTheTest)
{
    home.table(QStringLiteral("T_Meter"), kMeterTable);
    dsp_node_s* m = make_rows(QStringLiteral("T_Meter"));
    row(0).output_target = 0;
    row(0).dsp_address = 0x0042;
    TComponentForm* w = make_window(m);
    // Showing the window off line adds no meter to the display list.
    show_module_control_window(m);
    DisplayList* list = &design->tables.display_list;
    EXPECT_EQ(list->size(), 0);

    QStringList log;
    {
        DebugLogRecorder recorder;
        // Called directly, add_meters_to_show_list registers the meter even off line and logs the
        // command it builds.
        w->add_meters_to_show_list();
        log = recorder.lines;
    }
    ASSERT_EQ(list->size(), 1);
    EXPECT_EQ(list->address(0), 0x0042);
    EXPECT_TRUE(log.contains(QStringLiteral("add command: item=1  len=0")));
    EXPECT_TRUE(log.contains(QStringLiteral("0042")));
    EXPECT_TRUE(log.contains(QStringLiteral("after display show add")));
    w->close();
}

TEST_F(LifecycleTest, ReplaceFlagPlacesALoadedModuleWindowBesideItsModuleOnce)
{
    home.table(QStringLiteral("T_All"), kAllTable);
    DesignEditor editor(*design);
    // The module's place in the design window is shifted by the editor's scroll, 10 across and 5
    // down.
    editor.scroll_x = 10;
    editor.scroll_y = 5;
    dsp_node_s* m = make_rows(QStringLiteral("T_All"));
    TComponentForm* w = make_window(m, true);
    // Created at the module's place in the design window.
    EXPECT_EQ(w->pos(), QPoint(100 + 40 - 10, 100 + 30 - 5));
    EXPECT_EQ(w->replace_flag, 1);
    show_module_control_window(m);
    // The first showing moves it 70 further across, to 200,125, and clears the flag so this
    // happens once.
    EXPECT_EQ(w->pos(), QPoint(100 + 40 + 70 - 10, 100 + 30 - 5));
    EXPECT_EQ(w->replace_flag, 0);
    w->close();
    w->move(5, 5);
    show_module_control_window(m);
    // Later showings keep wherever the window was moved to.
    EXPECT_EQ(w->pos(), QPoint(5, 5));
    w->close();
}

// ---- tables that are not as they should be ----------------------------------------------------

TEST_F(LifecycleTest, TableThatMakesNoRowGivesIndexOutOfRange)
{
    home.table(QStringLiteral("T_None"), kNoRowTable);
    TComponentForm* w = make_module(QStringLiteral("T_None"));
    ASSERT_EQ(boxes.calls.size(), 1u);
    // An empty table gives exactly one box, with the Stop icon, and the window is left with no
    // child widget.
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("ShowAllForm index out of range"));
    EXPECT_EQ(boxes.calls[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(boxes.calls[0].icon, platform::MsgIcon::Stop);
    EXPECT_TRUE(w->findChildren<QWidget*>().isEmpty());
}

TEST_F(LifecycleTest, BindingLinePastTheModulesRowsIsNamedAndTakesNoRowOfAnotherModule)
{
    home.table(QStringLiteral("T_Short"), kShortTable);
    home.table(QStringLiteral("T_All"), kAllTable);
    dsp_node_s* first = make_rows(QStringLiteral("T_Short"), 0x00050000);
    // The next module is built first so the row just after the short module's only row, row 1,
    // belongs to another module.
    TComponentForm* next = make_module(QStringLiteral("T_All"), 0x00050001);
    ASSERT_EQ(parameter_table.size(), 12u);
    QWidget* next_first_control = main_control(1);
    ASSERT_EQ(next_first_control->window(), next);

    boxes.calls.clear();
    TComponentForm* w = make_window(first);
    // The short table's second line binds past the module's single row; the box names the table,
    // the line and the keyword.
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text,
              QStringLiteral("Error in table \"T_Short\", line 2: \"SCheckButton\" binds no row of the module, "
                             "which has 1 rows."));
    EXPECT_EQ(boxes.calls[0].caption, QStringLiteral("Error"));
    // The knob took the module's only row; the button is built, bound to nothing.
    EXPECT_EQ(main_control(0)->window(), w);
    auto* button = w->findChild<TSCheckButton*>();
    ASSERT_NE(button, nullptr);
    // The check button is still built but bound to no row, so para_idx is -1 and row 1 keeps the
    // next module's control.
    EXPECT_EQ(button->para_idx(), -1);
    EXPECT_EQ(main_control(1), next_first_control);
    // Pressing the unbound button changes no row and sends nothing.
    const float before = row(1).value;
    click(button, 10, 10);
    EXPECT_FLOAT_EQ(row(1).value, before);
    EXPECT_TRUE(queued().empty());
}

TEST_F(LifecycleTest, NumbersThatAreNotNumbersAreNamedWithTableAndLine)
{
    struct case_s {
        const char* table;
        QByteArray content;
        const char* message;
    };
    const case_s cases[] = {
        {"T_BadInt", kBadIntTable, "row 1, column 3: \"1O\" is not an integer."},
        {"T_BadText", kBadTextTable, "Error in table \"T_BadText\", line 1: column 7 \"red\" is not a lamp type."},
        {"T_BadLamp", kBadLampTable, "Error in table \"T_BadLamp\", line 2: column 7 \"3\" is not a lamp type."},
    };
    for (const case_s& c : cases) {
        SCOPED_TRACE(c.table);
        home.table(QString::fromLatin1(c.table), c.content);
        boxes.calls.clear();
        QStringList log;
        TComponentForm* w = nullptr;
        {
            DebugLogRecorder recorder;
            // Adding the node count to the id gives each case a module id of its own.
            w = make_module(QString::fromLatin1(c.table), 0x00060000 + static_cast<uint32_t>(nodes.size()));
            log = recorder.lines;
        }
        // The last box is the window's message; the row reader may have shown its own before it.
        ASSERT_FALSE(boxes.calls.empty());
        // One message for the window (the reader's for the row building may come first).
        EXPECT_TRUE(boxes.calls.back().text.contains(QString::fromLatin1(c.message)))
            << boxes.calls.back().text.toStdString();
        EXPECT_TRUE(boxes.calls.back().text.contains(QString::fromLatin1(c.table)));
        // A bad number does not stop the build: the window still gets widgets.
        EXPECT_NE(w->findChild<QWidget*>(), nullptr);
        if (QByteArray(c.table) == "T_BadLamp") {
            // Later bad lamp values go only to the log; the box shows the first one.
            EXPECT_TRUE(log.contains(QStringLiteral(
                "Error in table \"T_BadLamp\", line 3: column 7 \"-1\" is not a lamp type.")));
            // The refused types are not taken: every lamp lights a bitmap.
            const QList<TBrix_imled*> lamps = w->findChildren<TBrix_imled*>();
            ASSERT_EQ(lamps.size(), 3);
            std::vector<int> types;
            for (const TBrix_imled* lamp : lamps)
                types.push_back(lamp->Type());
            std::sort(types.begin(), types.end());
            // Neither refused value 3 nor -1 is kept: the three lamps end with types 0, 0 and 1
            // after sorting.
            EXPECT_EQ(types, (std::vector<int>{0, 0, 1}));
        }
        if (QByteArray(c.table) == "T_BadText") {
            // Later problems of the same table, a bad colour and a bad curve link, are only
            // logged.
            EXPECT_TRUE(log.contains(QStringLiteral(
                "Error in table \"T_BadText\", line 2: column 11 \"blue\" is not a colour number.")));
            EXPECT_TRUE(log.contains(QStringLiteral(
                "Error in table \"T_BadText\", line 3: column 13 \"@0/#x\" is not a curve link \"@curve/#slot\".")));
        }
    }
}

TEST_F(LifecycleTest, MissingTableShowsTheReadersMessageAndBuildsNothing)
{
    // The window is set up by hand, with one row of its module and a layout table that was never
    // registered.
    TComponentForm w;
    w.set_shell_objects(shell.module_windows.objects());
    w.layout_table = QStringLiteral("No_Such_Table");
    w.module_id = 0x00070000;
    parameterlist r;
    r.module_id = 0x00070000;
    parameter_table.push_back(r);
    // ShowAllForm starts at row 0; with no table it shows the reader's message, builds no widget
    // and binds no control to row 0.
    w.ShowAllForm(0);
    ASSERT_FALSE(boxes.calls.empty());
    EXPECT_TRUE(boxes.calls[0].text.contains(QStringLiteral("No_Such_Table")));
    EXPECT_EQ(boxes.calls[0].caption, QStringLiteral("Error"));
    EXPECT_TRUE(w.findChildren<QWidget*>().isEmpty());
    EXPECT_EQ(main_control(0), nullptr);
}

} // namespace
