// The module control window with real controls: building and binding from the layout table
// (positional binding, start values in both modes, hints, channel submenus, colours, groups,
// curve links, EQ bands), the change handlers (knob, fader, grouped buttons, combo box, check
// box) with what reaches the rows, the other controls of a row and the output queue, and the
// "Copy" toggle.
#include "module_tables.h"
#include "module_window_fixture.h"

#include "controls/bmp_knob.h"
#include "controls/brix_imled.h"
#include "controls/dovirivbar.h"
#include "controls/graph/dynamics_curves.h"
#include "controls/grp_btn.h"
#include "controls/ledbar.h"
#include "controls/orv_combo_box.h"
#include "controls/scheck_button.h"
#include "controls/simple_controls.h"
#include "designer/graph/eqgrp_form.h"
#include "designer/graph/grp_form.h"
#include "designer/module_window_graph.h"
#include "support/as_user.h"
#include "support/debug_log_recorder.h"

#include <QTest>
#include <QGroupBox>
#include <QLineEdit>

using namespace mwtest;

namespace {

// Fixture for the module control window tests: it adds two accessors to the shared module window
// fixture, and each test below reads the window's bound controls and table rows through them.
class ComponentFormTest : public ModuleWindowTest {
protected:
    // Returns the control bound to table row `row`, cast to the control class the test expects;
    // qobject_cast yields nullptr when that control is of another class, so a wrong binding shows
    // up as a null pointer.
    template <class T>
    T* main_of(int row) const
    {
        return qobject_cast<T*>(main_control(row));
    }
    // Gives a writable reference to one parameter row; the cast lets tests index with int
    // arithmetic such as `first + 6`.
    parameterlist& row(int r) { return parameter_table[static_cast<size_t>(r)]; }
};

// ---- building and binding -------------------------------------------------------------------

TEST_F(ComponentFormTest, EachBindingLineTakesTheNextRowInTableOrder)
{
    // The layout table `T_All` binds 11 rows; each later test that builds from it relies on this
    // same order: knob, fader, four check buttons, combo box, check box, lamp, meter, graph
    // button.
    home.table(QStringLiteral("T_All"), kAllTable);
    TComponentForm* w = make_module(QStringLiteral("T_All"));
    ASSERT_EQ(rows_of(w).size(), 11u);
    // Building from a well-formed table leaves the fixture's `boxes` recorder without a single
    // call.
    EXPECT_TRUE(boxes.calls.empty());

    // Indexed by row: entry r is the class and control name expected for row r, so the table order
    // and the row order are checked together.
    const char* classes[] = {"TBMPKnob", "TDovirivBar", "TSCheckButton", "TSCheckButton", "TSCheckButton",
                             "TSCheckButton", "TORVComboBox", "TBrixCheckBox", "TBrix_imled", "TLedBar",
                             "TGrp_Btn"};
    const char* names[] = {"Gain", "Level", "A", "B", "C", "Toggle", "Mode", "", "Signal", "Meter", "Curve"};
    for (int r = 0; r < 11; ++r) {
        SCOPED_TRACE(r);
        QWidget* c = main_control(r);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(control_class_name(c), QByteArray(classes[r]));
        EXPECT_EQ(c->parentWidget(), w);
        EXPECT_EQ(as_param_control(c)->para_idx(), r);
        EXPECT_EQ(as_param_control(c)->module_id(), static_cast<int32_t>(w->module_id));
        // Only controls that are PanelControl carry control_name; for the others the entry in
        // `names` is not checked, which is why the check box's entry can be empty.
        if (auto* pc = dynamic_cast<PanelControl*>(c)) {
            EXPECT_EQ(pc->control_name, QString::fromLatin1(names[r]));
        }
    }
    // The lines that bind no row make their controls and take none.
    EXPECT_EQ(w->findChildren<QGroupBox*>().size(), 1);
    EXPECT_EQ(w->findChildren<TPanLabel*>().size(), 1);
    // The window fits its controls: the group box reaches 4 + 330, 4 + 220, and a margin as at
    // its left and top follows.
    EXPECT_EQ(w->size(), QSize(334 + 4, 224 + 4));
    // The first control keeps the x and y from its table line, measured in the window's own
    // coordinates.
    EXPECT_EQ(main_control(0)->pos(), QPoint(10, 20));
}

TEST_F(ComponentFormTest, NewModuleTakesLayoutDefaultsAndLoadedModuleItsStoredValues)
{
    home.table(QStringLiteral("T_All"), kAllTable);
    TComponentForm* placed = make_module(QStringLiteral("T_All"));
    // A freshly placed module shows the layout's start values: 2.5 on the knob, 40 on the fader, B
    // pressed and A released, 'Mid' in the combo box.
    EXPECT_FLOAT_EQ(main_of<TBMPKnob>(0)->Position(), 2.5f);
    EXPECT_FLOAT_EQ(main_of<TDovirivBar>(1)->Position(), 40.0f);
    EXPECT_TRUE(main_of<TSCheckButton>(3)->Down());
    EXPECT_FALSE(main_of<TSCheckButton>(2)->Down());
    EXPECT_EQ(main_of<TORVComboBox>(6)->currentText(), QStringLiteral("Mid"));
    // A meter starts at its minimum whatever its row holds.
    EXPECT_FLOAT_EQ(main_of<TLedBar>(9)->Position(), -60.0f);
    // A placed module is built in mode 0; a module loaded from a document is built in mode 1,
    // checked below.
    EXPECT_EQ(placed->last_mode, 0);

    // A second module whose rows come from a document: stored values, not the table's.
    dsp_node_s* m = make_rows(QStringLiteral("T_All"), 0x00050001);
    // make_rows appends the second module's 11 rows after the first module's 11, so `first` is 22
    // − 11 = 11 and row(first + k) is row k of the new module.
    const int first = static_cast<int>(parameter_table.size()) - 11;
    row(first + 0).value = -7.0f;
    row(first + 1).value = 90.0f;
    row(first + 2).value = 1.0f;
    row(first + 3).value = 0.0f;
    // The value 2.0 selects the entry shown as 'High', so combo values are read as an index into
    // its entries.
    row(first + 6).value = 2.0f;
    row(first + 7).value = 1.0f;
    row(first + 8).value = 1.0f;
    // Passing true builds the window from the stored rows, which sets last_mode and replace_flag
    // to 1 and makes each control show the row's value in place of the table default.
    TComponentForm* loaded = make_window(m, true);
    EXPECT_EQ(loaded->last_mode, 1);
    EXPECT_EQ(loaded->replace_flag, 1);
    EXPECT_FLOAT_EQ(main_of<TBMPKnob>(first)->Position(), -7.0f);
    EXPECT_FLOAT_EQ(main_of<TDovirivBar>(first + 1)->Position(), 90.0f);
    EXPECT_TRUE(main_of<TSCheckButton>(first + 2)->Down());
    EXPECT_FALSE(main_of<TSCheckButton>(first + 3)->Down());
    EXPECT_EQ(main_of<TORVComboBox>(first + 6)->currentText(), QStringLiteral("High"));
    EXPECT_TRUE(main_of<TBrixCheckBox>(first + 7)->isChecked());
    EXPECT_TRUE(main_of<TBrix_imled>(first + 8)->Checked());
    // The first module's rows kept their controls.
    EXPECT_EQ(main_control(0)->window(), placed);
}

TEST_F(ComponentFormTest, DataBusButtonOpensItsOwnDialog)
{
    // The button line holds no row, so the knob on the second line takes row 0.
    home.table(QStringLiteral("T_Bus"),
               "BRIX_Button,Bus,10,10,90,24,Data bus,,,0,,0,,0,,,,,\n"
               "BMPknob,Gain,10,40,41,57,0,10,K0 Gain,4,,1,,0,5,,Gain,-1,-1\n");
    TComponentForm* w = make_module(QStringLiteral("T_Bus"));
    auto* button = w->findChild<TBRIX_Button*>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Data bus"));
    EXPECT_EQ(button->geometry(), QRect(10, 10, 90, 24));
    QWidget* dialog = button->bus_form;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Data Bus Stream"));
    EXPECT_EQ(dialog->property("brix_button").value<QObject*>(), button);
    // The data bus dialog has no Qt parent, so closing or deleting the module window does not
    // delete it; the test deletes it itself at the end.
    EXPECT_EQ(dialog->parent(), nullptr);
    EXPECT_EQ(main_control(0), w->findChild<TBMPKnob*>());
    QTest::mouseClick(button, Qt::LeftButton);
    // A click on the button shows the dialog, and the dialog stays above other windows.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    delete dialog;
}

TEST_F(ComponentFormTest, EmptyDefaultColumnStartsAtZero)
{
    // Each line leaves its start-value column empty; an empty start value gives 0.0 on the knob
    // and fader and the first entry, 'A', in the combo box.
    home.table(QStringLiteral("T_Empty"),
               "BMPknob,Gain,10,10,41,57,-10,10,K0 Gain,4,,1,,1,,,Gain,-1,-1\n"
               "DovirivBar,Level,60,10,190,23,-10,10,P0 Level,4,,1,,1,,,Level,-1,-1\n"
               "ORVComboBox,Mode,10,80,100,22,A/B,0/1,C0 Mode,4,,1,,0,,,Mode,-1,-1\n");
    make_module(QStringLiteral("T_Empty"));
    EXPECT_FLOAT_EQ(main_of<TBMPKnob>(0)->Position(), 0.0f);
    EXPECT_FLOAT_EQ(main_of<TDovirivBar>(1)->Position(), 0.0f);
    EXPECT_EQ(main_of<TORVComboBox>(2)->currentText(), QStringLiteral("A"));
}

TEST_F(ComponentFormTest, ChannelSubmenusOfferEightChannelsInADesignAndThirtyTwoInABrixSystem)
{
    home.table(QStringLiteral("T_All"), kAllTable);
    struct case_s {
        uint8_t kind;
        int items;
    };
    // Kind 1 is a design and kind 0 a Brix system; each menu holds one item more than its
    // channels, so 8 channels give 9 items and 32 give 33.
    for (const case_s c : {case_s{1, 9}, case_s{0, 33}}) {
        SCOPED_TRACE(c.kind);
        editor_kind = static_cast<document_kind>(c.kind);
        // Both tables are emptied so each pass builds its module from row 0; otherwise main_of(0)
        // would read the previous pass's controls and group state.
        parameter_table.clear();
        button_groups.clear();
        make_module(QStringLiteral("T_All"), 0x00050000 + c.kind);
        EXPECT_EQ(main_of<TBMPKnob>(0)->channel_menu(channel_analog)->actions().size(), c.items);
        EXPECT_EQ(main_of<TDovirivBar>(1)->channel_menu(channel_analog)->actions().size(), c.items);
        EXPECT_EQ(main_of<TSCheckButton>(2)->channel_menu(channel_ttl_in)->actions().size(), c.items);
        EXPECT_EQ(main_of<TSCheckButton>(2)->channel_menu(channel_ttl_out)->actions().size(), c.items);
        EXPECT_EQ(main_of<TBrix_imled>(8)->channel_menu(channel_ttl_out)->actions().size(), c.items);
        // The combo box offers channels 1 to 8 in both.
        EXPECT_EQ(main_of<TORVComboBox>(6)->channel_menu(channel_analog)->actions().size(), 9);
    }
}

TEST_F(ComponentFormTest, ChannelItemsReachTheChannelAssignment)
{
    home.table(QStringLiteral("T_All"), kAllTable);
    make_module(QStringLiteral("T_All"));
    std::vector<std::tuple<QWidget*, int, int>> clicks;
    // The signal carries the control, the menu kind as an int (3 for the analog menus, 2 for TTL
    // Out, as expected below) and the index of the triggered item.
    const auto handler = QObject::connect(&shell.module_windows, &ModuleWindowTable::channel_item_clicked,
                                          [&](QWidget* c, int kind, int item) { clicks.emplace_back(c, kind, item); });
    main_of<TBMPKnob>(0)->channel_menu(channel_analog)->actions().at(3)->trigger();
    main_of<TSCheckButton>(2)->channel_menu(channel_ttl_out)->actions().at(8)->trigger();
    main_of<TORVComboBox>(6)->channel_menu(channel_analog)->actions().at(0)->trigger();
    // Disconnected before the checks because the lambda captures the local `clicks` by reference
    // while the shell's signal outlives this test.
    QObject::disconnect(handler);
    ASSERT_EQ(clicks.size(), 3u);
    EXPECT_EQ(clicks[0], std::make_tuple(main_control(0), 3, 3));
    EXPECT_EQ(clicks[1], std::make_tuple(main_control(2), 2, 8));
    EXPECT_EQ(clicks[2], std::make_tuple(main_control(6), 3, 0));
}

TEST_F(ComponentFormTest, PopupsHideDeleteAndTheMenusThatTheRowDoesNotOffer)
{
    home.table(QStringLiteral("T_All"), kAllTable);
    dsp_node_s* m = make_rows(QStringLiteral("T_All"));
    // Clearing a row's TTL In or TTL Out flags before the window is built hides that channel
    // submenu on the row's control.
    row(5).ttl_in_flags = 0;   // the toggle offers TTL Out only
    row(8).ttl_out_flags = 0;  // the lamp offers none
    make_window(m);
    auto* knob = main_of<TBMPKnob>(0);
    // 'Delete' is hidden on every module control checked here; the knob's copy item is spelled
    // '&Copy', unlike the other controls' 'Copy'.
    EXPECT_FALSE(knob->popup_item(QStringLiteral("Delete"))->isVisible());
    EXPECT_TRUE(knob->popup_item(QStringLiteral("&Copy"))->isVisible());
    auto* fader = main_of<TDovirivBar>(1);
    // The fader cannot change its orientation from its popup; the meter also hides both
    // orientation items as well as Delete.
    EXPECT_FALSE(fader->popup_item(QStringLiteral("Vertical"))->isVisible());
    EXPECT_FALSE(fader->popup_item(QStringLiteral("Horizontal"))->isVisible());
    auto* meter = main_of<TLedBar>(9);
    for (const char* item : {"Delete", "Vertical", "Horizontal"})
        EXPECT_FALSE(meter->popup_item(QString::fromLatin1(item))->isVisible()) << item;
    auto* toggle = main_of<TSCheckButton>(5);
    EXPECT_FALSE(toggle->channel_menu(channel_ttl_in)->menuAction()->isVisible());
    EXPECT_TRUE(toggle->channel_menu(channel_ttl_out)->menuAction()->isVisible());
    EXPECT_TRUE(main_of<TSCheckButton>(2)->channel_menu(channel_ttl_in)->menuAction()->isVisible());
    EXPECT_FALSE(main_of<TBrix_imled>(8)->channel_menu(channel_ttl_out)->menuAction()->isVisible());
    auto* graph = main_of<TGrp_Btn>(10);
    EXPECT_FALSE(graph->delete_item()->isVisible());
}

TEST_F(ComponentFormTest, HintsNameTheModuleAndControlOrTheBoundChannel)
{
    home.table(QStringLiteral("T_All"), kAllTable);
    make_module(QStringLiteral("T_All"), 0x00050000, "Mod");
    // Knobs, check buttons and graph buttons join module and control name with ' _ '; faders,
    // combo boxes, lamps and meters use ' - '.
    EXPECT_EQ(main_control(0)->toolTip(), QStringLiteral("Mod _ Gain"));
    EXPECT_EQ(main_control(1)->toolTip(), QStringLiteral("Mod - Level"));
    EXPECT_EQ(main_control(2)->toolTip(), QStringLiteral("Mod _ A"));
    EXPECT_EQ(main_control(6)->toolTip(), QStringLiteral("Mod - Mode"));
    EXPECT_EQ(main_control(8)->toolTip(), QStringLiteral("Mod - Signal"));
    EXPECT_EQ(main_control(9)->toolTip(), QStringLiteral("Mod - Meter"));
    EXPECT_EQ(main_control(10)->toolTip(), QStringLiteral("Mod _ Curve"));

    // A loaded module with channels bound: the channel hints, ticked items, operability.
    dsp_node_s* m = make_rows(QStringLiteral("T_All"), 0x00050001);
    // Again the new module's rows start 11 below the end of the table.
    const int f = static_cast<int>(parameter_table.size()) - 11;
    row(f + 0).analog_channel = 3;
    // A channel and its flag bit are set together for each binding; a channel with the bit left
    // unset is not expected to bind.
    row(f + 0).analog_flags |= 0x02;
    row(f + 2).ttl_in_channel = 4;   // A: TTL in only
    row(f + 2).ttl_in_flags |= 0x02;
    row(f + 3).ttl_out_channel = 5;  // B: TTL out only
    row(f + 3).ttl_out_flags |= 0x02;
    row(f + 4).ttl_in_channel = 1;   // C: both
    row(f + 4).ttl_in_flags |= 0x02;
    row(f + 4).ttl_out_channel = 2;
    row(f + 4).ttl_out_flags |= 0x02;
    row(f + 6).analog_channel = 7;
    row(f + 6).analog_flags |= 0x02;
    row(f + 8).ttl_out_channel = 6;
    row(f + 8).ttl_out_flags |= 0x02;
    make_window(m, true, "Mod");

    auto* knob = main_of<TBMPKnob>(f);
    // A bound channel replaces the module hint with 'Set <kind> Channel <n>' and ticks item n in
    // that submenu; the bound knob can no longer be dragged.
    EXPECT_EQ(knob->toolTip(), QStringLiteral("Set Analog Channel 3"));
    EXPECT_EQ(knob->checked_channel_item(channel_analog), 3);
    EXPECT_FALSE(knob->AllowUserDrag());
    auto* a = main_of<TSCheckButton>(f + 2);
    EXPECT_EQ(a->toolTip(), QStringLiteral("Set TTL_In Channel 4"));
    EXPECT_FALSE(a->AllowUserDrag());
    auto* b = main_of<TSCheckButton>(f + 3);
    EXPECT_EQ(b->toolTip(), QStringLiteral("Set TTL_Out Channel 5"));
    // Binding TTL In stops a button from being dragged; binding TTL Out alone does not, as B
    // shows.
    EXPECT_TRUE(b->AllowUserDrag());
    auto* c = main_of<TSCheckButton>(f + 4);
    // With both kinds bound, the hint names the TTL Out channel, both submenus tick their own
    // item, and dragging stays off.
    EXPECT_EQ(c->toolTip(), QStringLiteral("Set TTL_Out Channel 2"));
    EXPECT_FALSE(c->AllowUserDrag());
    EXPECT_EQ(c->checked_channel_item(channel_ttl_in), 1);
    EXPECT_EQ(c->checked_channel_item(channel_ttl_out), 2);
    auto* combo = main_of<TORVComboBox>(f + 6);
    EXPECT_EQ(combo->toolTip(), QStringLiteral("Set Analog Channel 7"));
    EXPECT_TRUE(combo->drag_auto());
    auto* lamp = main_of<TBrix_imled>(f + 8);
    // The lamp's hint names the kind without its channel, while its submenu still ticks channel 6.
    EXPECT_EQ(lamp->toolTip(), QStringLiteral("Set TTL_Out"));
    EXPECT_EQ(lamp->checked_channel_item(channel_ttl_out), 6);

    // The bindings are registered with their controls.
    auto bound_to = [this](int kind, QWidget* control) {
        for (const auto& n : binding_ring(kind))
            if (node_control(n) == control)
                return n.channel;
        return 0;
    };
    EXPECT_EQ(bound_to(channel_analog, knob), 3);
    EXPECT_EQ(bound_to(channel_ttl_in, a), 4);
    EXPECT_EQ(bound_to(channel_ttl_out, b), 5);
    EXPECT_EQ(bound_to(channel_ttl_out, lamp), 6);
}

TEST_F(ComponentFormTest, CheckButtonColoursComeFromMaskRowColourOrRed)
{
    home.table(QStringLiteral("T_All"), kAllTable);
    dsp_node_s* m = make_rows(QStringLiteral("T_All"));
    row(4).colour = 0xFF0000;  // blue
    row(5).colour = 0x00FFFF;  // a "Mask" line is green whatever the row says
    make_window(m, true);
    // Row 2 has no colour of its own, so its button is red and red is written back to the row as
    // 0xFF; colours are stored with red in the low byte, so 0xFF0000 reads as QColor(0, 0, 255).
    EXPECT_EQ(main_of<TSCheckButton>(2)->Color(), QColor(255, 0, 0));
    EXPECT_EQ(row(2).colour, 0xFF);
    EXPECT_EQ(main_of<TSCheckButton>(4)->Color(), QColor(0, 0, 255));
    EXPECT_EQ(row(4).colour, 0xFF0000);
    EXPECT_EQ(main_of<TSCheckButton>(5)->Color(), QColor(0, 128, 0));
    // The green of a 'Mask' line is painted into the button's up face as well, not only set as its
    // colour.
    EXPECT_EQ(main_of<TSCheckButton>(5)->up_face().pixelColor(12, 10), QColor(0, 128, 0));
}

TEST_F(ComponentFormTest, ButtonGroupsArePerModuleAndGroupNumber)
{
    home.table(QStringLiteral("T_All"), kAllTable);
    make_module(QStringLiteral("T_All"), 0x00050000);
    make_module(QStringLiteral("T_All"), 0x00050001);
    ASSERT_EQ(button_groups.size(), 2u);
    button_group_s* g0 = row(2).button_group;
    // Row 13 is row 2 of the second module (11 + 2); each module gets its own group object even
    // though both use the same group number.
    button_group_s* g1 = row(13).button_group;
    ASSERT_NE(g0, nullptr);
    ASSERT_NE(g1, nullptr);
    EXPECT_NE(g0, g1);
    EXPECT_EQ(row(3).button_group, g0);
    EXPECT_EQ(row(4).button_group, g0);
    // Rows 2, 3 and 4 share the group, so three members give extra_members 2; pressed_row is the
    // row whose button starts pressed, 3 here and 11 + 3 = 14 in the second module.
    EXPECT_EQ(g0->extra_members, 2);
    EXPECT_EQ(g0->pressed_row, 3);
    EXPECT_EQ(g1->pressed_row, 14);
    // Members are set-only; a button without a group toggles.
    EXPECT_EQ(main_of<TSCheckButton>(2)->mode, 1);
    EXPECT_EQ(main_of<TSCheckButton>(5)->mode, 0);
    EXPECT_EQ(row(5).button_group, nullptr);
}

TEST_F(ComponentFormTest, CurveLinksBindGraphSlotsAndAreListedInTheDebugLog)
{
    home.table(QStringLiteral("T_All"), kAllTable);
    QStringList log;
    TComponentForm* w = nullptr;
    {
        // The recorder captures debug log lines only while it exists, so the lines are copied out
        // before the block ends.
        DebugLogRecorder recorder;
        w = make_module(QStringLiteral("T_All"), 0x00050000, "Comp");
        log = recorder.lines;
    }

    TGrp_form* graph = w->graph_window;
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(main_of<TGrp_Btn>(10)->graph_window(), graph);
    // The graph window is titled after the module, built at 300×200, placed 80, 24 from the module
    // window's origin and left hidden until its button shows it.
    EXPECT_EQ(graph->windowTitle(), QStringLiteral("Graphic - Comp(1)"));
    EXPECT_EQ(graph->size(), QSize(300, 200));
    EXPECT_EQ(graph->pos(), w->pos() + QPoint(80, 24));
    EXPECT_FALSE(graph->isVisible());
    EXPECT_EQ(graph->graph_type(), 0);
    ASSERT_NE(graph->model(), nullptr);
    EXPECT_TRUE(graph->built());
    ASSERT_TRUE(row(0).curve_binding.has_value());
    EXPECT_EQ(row(0).curve_binding->curve, 0);
    EXPECT_EQ(row(0).curve_binding->slot, 1);
    EXPECT_EQ(shell.controls.graph_window(0), graph);
    // The link is held on both sides: row 0 names curve 0 slot 1, and slot 1 of curve 0 names row
    // 0.
    EXPECT_EQ(graph->model()->curve(0).slot_rows[1], 0);
    // The rows' values were drawn once the links were bound: the ratio slot holds the row's 2.5.
    EXPECT_EQ(graph->redraws(), 1);
    EXPECT_FLOAT_EQ(static_cast<const DynamicsGraph*>(graph->model())->terms(0).R, 2.5f);

    const int at = static_cast<int>(log.indexOf(QStringLiteral("show_grp_param_list:")));
    ASSERT_GE(at, 0);
    // Checked before indexing so a header at the very end of the log fails the test instead of
    // reading past the list.
    ASSERT_LT(at + 1, log.size());
    EXPECT_EQ(log[at + 1], QStringLiteral("  Gain: curve_no=0 para_no=1"));
}

// A graph or EQ window its button shows is listed in the Window menu until it is closed, and
// once again when its button shows it again.
TEST_F(ComponentFormTest, GraphWindowsLeaveTheWindowMenuWhenClosed)
{
    home.table(QStringLiteral("T_All"), kAllTable);
    home.table(QStringLiteral("T_Eq"), kEqTable);
    TComponentForm* graph_module = make_module(QStringLiteral("T_All"), 0x00050000, "Comp");
    TComponentForm* eq_module = make_module(QStringLiteral("T_Eq"), 0x00060000, "EQ");
    // Both the graph button and the EQ button derive from TGraphButtonBase, so one loop covers
    // both window types.
    for (TComponentForm* w : {graph_module, eq_module}) {
        SCOPED_TRACE(w->module_name.toStdString());
        auto* button = w->findChild<TGraphButtonBase*>();
        ASSERT_NE(button, nullptr);
        QWidget* graph = button->graph_window();
        ASSERT_NE(graph, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(graph->isVisible());
        EXPECT_TRUE(listed_in_window_menu(graph));
        graph->close();
        EXPECT_FALSE(graph->isVisible()) << "closing hides the window";
        EXPECT_FALSE(listed_in_window_menu(graph));
        QTest::mouseClick(button, Qt::LeftButton);
        // Showing the window again lists it exactly once, not a second time.
        EXPECT_EQ(MainForm->window_menu_windows().count(graph), 1);
        graph->close();
        EXPECT_FALSE(listed_in_window_menu(graph));
    }
}

TEST_F(ComponentFormTest, EqMembersSetTheirBandsWhenTheWindowIsBuilt)
{
    home.table(QStringLiteral("T_Eq"), kEqTable);
    TComponentForm* w = make_module(QStringLiteral("T_Eq"), 0x00050000, "EQ");
    TEQGrp_Form* eq = w->eq_window;
    ASSERT_NE(eq, nullptr);
    // The EQ window is titled after the module, placed 200, 10 from the module window, sized
    // 600×400, and hidden until shown.
    EXPECT_EQ(eq->windowTitle(), QStringLiteral("EQ Graphic - EQ(1)"));
    EXPECT_EQ(eq->pos(), w->pos() + QPoint(200, 10));
    EXPECT_EQ(eq->size(), QSize(600, 400));
    EXPECT_FALSE(eq->isVisible());
    const EqModel& r = eq->model();
    EXPECT_EQ(r.band_count(), 2);
    // Band 0 takes its frequency, gain, bandwidth, limits and bypass from its bound rows as the
    // window is built.
    EXPECT_FLOAT_EQ(r.band(0).freq, 100.0f);
    EXPECT_FLOAT_EQ(r.band(0).gain, 3.0f);
    EXPECT_FLOAT_EQ(r.band(0).bandwidth, 1.5f);
    EXPECT_FLOAT_EQ(r.band(0).min_bandwidth, 0.05f);
    EXPECT_FLOAT_EQ(r.band(0).max_freq, 20000.0f);
    EXPECT_TRUE(r.band(0).bypass);
    EXPECT_FLOAT_EQ(r.band(1).freq, 2000.0f);
    EXPECT_FLOAT_EQ(r.band(1).gain, -6.0f);
    EXPECT_FALSE(r.band(1).bypass);
    // Band 1's frequency comes from row 5 and its bypass from row 8; row 9 is the bypass-all
    // switch.
    EXPECT_EQ(r.band(1).freq_row, 5);
    EXPECT_EQ(r.band(1).bypass_row, 8);
    EXPECT_EQ(r.bypass_all_row(), 9);
    EXPECT_EQ(r.symm(), 1);
    EXPECT_EQ(eq->redraws(), 1);  // one recomputation after the binding
    // Band 1's curve was computed from its bound values: -6 dB at its centre.
    EXPECT_FLOAT_EQ(r.band(1).response[size_t(r.centre_column(1))], -6.0f);
    // Rows 1 to 10 are linked to the EQ window; row 0 and row 11, the fader, are not.
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(shell.controls.eq_window(i), eq) << i;
    EXPECT_EQ(shell.controls.eq_window(11), nullptr);
    EXPECT_EQ(shell.controls.eq_window(0), nullptr);
}

// ---- change handlers ------------------------------------------------------------------------

TEST_F(ComponentFormTest, TurningAKnobStoresTheValueUpdatesTheOtherControlsAndQueuesTheRow)
{
    home.table(QStringLiteral("T_All"), kAllTable);
    TComponentForm* w = make_module(QStringLiteral("T_All"));
    auto* knob = main_of<TBMPKnob>(0);
    // A mirror of the row elsewhere (as the Monitor window holds one).
    TBMPKnob mirror;
    mirror.SetMinValue(-10);
    mirror.SetMaxValue(10);
    mirror.SetDigits(1);
    mirror.set_para_idx(0);
    add_mirror(0, &mirror);
    // Counts the graph's redraws so far, so only the redraw caused by the turn is counted below.
    const int redraws_before = w->graph_window->redraws();

    // A press at the top of the knob, then a move to its right side (three o'clock).
    send_mouse(knob, QEvent::MouseButtonPress, 20, 2, Qt::LeftButton, Qt::LeftButton);
    send_mouse(knob, QEvent::MouseMove, 40, 16, Qt::NoButton, Qt::LeftButton);
    send_mouse(knob, QEvent::MouseButtonRelease, 40, 16, Qt::LeftButton, Qt::NoButton);

    const float v = knob->Position();
    // Starting from 2.5, a turn from the top to the right side lands above 5.
    EXPECT_GT(v, 5.0f);
    EXPECT_FLOAT_EQ(row(0).value, v);
    EXPECT_FLOAT_EQ(mirror.Position(), v);
    // The curve follows the knob.
    EXPECT_EQ(w->graph_window->redraws(), redraws_before + 1);
    EXPECT_EQ(w->graph_window->model()->curve(0).slot_rows[1], 0);
    EXPECT_FLOAT_EQ(static_cast<const DynamicsGraph*>(w->graph_window->model())->terms(0).R, v);
    // Queued once, sent with the tick.
    EXPECT_EQ(queued(), std::vector<int>{0});
    EXPECT_EQ(tick_output(), std::vector<int>{0});
    EXPECT_TRUE(sent_mcu_rows().empty());
    // The mirror lives on the stack, so it is removed before the test ends and before it is added
    // again.
    clear_mirrors(0);

    // A change on the mirror (its handler is the same) reaches the module window's knob.
    add_mirror(0, &mirror);
    // Routing the mirror's OnChange to the window's KnobChange makes a change on any control of
    // the row reach the row and every other control of it.
    mirror.OnChange = [w](QWidget* sender) { w->KnobChange(sender); };
    // Shown before typing, as each typing step in this file does.
    mirror.show();
    ASSERT_TRUE(as_user::type_and_return(mirror.edit_box(), QStringLiteral("-3")));
    EXPECT_FLOAT_EQ(mirror.Position(), -3.0f);
    EXPECT_FLOAT_EQ(row(0).value, -3.0f);
    EXPECT_FLOAT_EQ(knob->Position(), -3.0f);
    clear_mirrors(0);
}

TEST_F(ComponentFormTest, MovingAFaderStoresItsValueAndQueuesTheRowOnce)
{
    home.table(QStringLiteral("T_All"), kAllTable);
    make_module(QStringLiteral("T_All"));
    auto* fader = main_of<TDovirivBar>(1);
    TDovirivBar mirror;
    mirror.SetMinValue(0);
    mirror.SetMaxValue(100);
    mirror.create_edit();
    mirror.set_para_idx(1);
    add_mirror(1, &mirror);
    // The press lands 5 pixels inside the thumb so the drag grabs it; the two moves then carry it
    // 20 and 30 pixels to the right.
    const int thumb = fader->thumb_position();
    send_mouse(fader, QEvent::MouseButtonPress, thumb + 5, 10, Qt::LeftButton, Qt::LeftButton);
    send_mouse(fader, QEvent::MouseMove, thumb + 25, 10, Qt::NoButton, Qt::LeftButton);
    send_mouse(fader, QEvent::MouseMove, thumb + 35, 10, Qt::NoButton, Qt::LeftButton);
    send_mouse(fader, QEvent::MouseButtonRelease, thumb + 35, 10, Qt::LeftButton, Qt::NoButton);
    // From its start value of 40 the drag leaves the fader above 40.
    EXPECT_GT(fader->Position(), 40.0f);
    EXPECT_FLOAT_EQ(row(1).value, fader->Position());
    EXPECT_FLOAT_EQ(mirror.Position(), fader->Position());
    // Two moves, one queued row with the latest value.
    EXPECT_EQ(queued(), std::vector<int>{1});
    EXPECT_EQ(tick_output(), std::vector<int>{1});

    // Typing a value into the fader's box.
    fader->window()->show();
    // The earlier tick emptied the queue, so the {1} below comes from the typed value alone.
    ASSERT_TRUE(as_user::type_and_return(fader->edit_box(), QStringLiteral("12")));
    EXPECT_FLOAT_EQ(row(1).value, 12.0f);
    EXPECT_FLOAT_EQ(mirror.Position(), 12.0f);
    EXPECT_EQ(queued(), std::vector<int>{1});
    clear_mirrors(1);
}

TEST_F(ComponentFormTest, PressingAGroupedButtonReleasesThePressedOneAndSendsItFirst)
{
    home.table(QStringLiteral("T_All"), kAllTable);
    make_module(QStringLiteral("T_All"));
    auto* a = main_of<TSCheckButton>(2);
    auto* b = main_of<TSCheckButton>(3);
    auto* c = main_of<TSCheckButton>(4);
    // B starts pressed from the layout, so pressing C has a button to release.
    ASSERT_TRUE(b->Down());

    click(c, 10, 10);
    EXPECT_TRUE(c->Down());
    EXPECT_FALSE(b->Down());
    EXPECT_FALSE(a->Down());
    EXPECT_FLOAT_EQ(row(4).value, 1.0f);
    EXPECT_FLOAT_EQ(row(3).value, 0.0f);
    EXPECT_EQ(row(4).button_group->pressed_row, 4);
    // The released row goes out before the pressed one: 3, then 4.
    EXPECT_EQ(queued(), (std::vector<int>{3, 4}));
    EXPECT_EQ(tick_output(), (std::vector<int>{3, 4}));

    // Pressing the pressed button again changes nothing (set-only).
    click(c, 10, 10);
    EXPECT_TRUE(c->Down());
    EXPECT_TRUE(queued().empty());

    click(a, 10, 10);
    EXPECT_TRUE(a->Down());
    EXPECT_FALSE(c->Down());
    // Pressing A releases C, so row 4 is sent ahead of row 2.
    EXPECT_EQ(tick_output(), (std::vector<int>{4, 2}));

    // A button outside any group toggles and goes out alone.
    auto* toggle = main_of<TSCheckButton>(5);
    // Two clicks on the ungrouped toggle press and release it; row 5 is queued only once, so one
    // tick sends it once.
    click(toggle, 10, 10);
    EXPECT_TRUE(toggle->Down());
    EXPECT_FLOAT_EQ(row(5).value, 1.0f);
    click(toggle, 10, 10);
    EXPECT_FALSE(toggle->Down());
    EXPECT_EQ(tick_output(), std::vector<int>{5});
}

TEST_F(ComponentFormTest, FirstPressInAGroupWithoutPressedRowOnlySetsIt)
{
    home.table(QStringLiteral("T_All"), kAllTable);
    dsp_node_s* m = make_rows(QStringLiteral("T_All"));
    // With no row pressed, the group starts with pressed_row −1.
    row(3).value = 0.0f;  // nothing pressed in the stored design
    make_window(m, true);
    ASSERT_EQ(row(2).button_group->pressed_row, -1);
    click(main_of<TSCheckButton>(3), 10, 10);
    EXPECT_EQ(row(3).button_group->pressed_row, 3);
    // With nothing to release, the first press queues only its own row.
    EXPECT_EQ(tick_output(), std::vector<int>{3});
}

TEST_F(ComponentFormTest, ComboChoiceAndCheckBoxClick)
{
    home.table(QStringLiteral("T_All"), kAllTable);
    make_module(QStringLiteral("T_All"));
    auto* combo = main_of<TORVComboBox>(6);
    combo->window()->show();
    // Picking entry 2 stores 2.0 in the row and queues it.
    ASSERT_TRUE(as_user::pick_by_click(combo, 2));
    EXPECT_FLOAT_EQ(row(6).value, 2.0f) << "the box shows " << combo->currentText().toStdString();
    EXPECT_EQ(queued(), std::vector<int>{6});
    // The tick empties the queue, so the emptiness checked later is down to the check box alone.
    tick_output();

    // A check box only stores: no other control follows, nothing goes out.
    auto* box = main_of<TBrixCheckBox>(7);
    TBrixCheckBox mirror;
    add_mirror(7, &mirror);
    ASSERT_TRUE(as_user::click_check_box(box));
    EXPECT_FLOAT_EQ(row(7).value, 1.0f);
    // The mirror for row 7 stays unchecked while the row changes, and no row is queued or sent.
    EXPECT_FALSE(mirror.isChecked());
    ASSERT_TRUE(as_user::click_check_box(box));
    EXPECT_FLOAT_EQ(row(7).value, 0.0f);
    EXPECT_TRUE(queued().empty());
    EXPECT_TRUE(sent_mcu_rows().empty());
    clear_mirrors(7);
}

TEST_F(ComponentFormTest, KnobsOfEqBandsMoveTheirBandAndFadersDoNot)
{
    home.table(QStringLiteral("T_Eq"), kEqTable);
    TComponentForm* w = make_module(QStringLiteral("T_Eq"));
    TEQGrp_Form* eq = w->eq_window;
    const EqModel& r = eq->model();
    const int redraws = eq->redraws();
    struct case_s {
        int row;
        float value;
    };
    w->show();
    // Rows 5, 6 and 7 are band 1's frequency, gain and bandwidth knobs; each typed value moves the
    // band and redraws once.
    for (const case_s c : {case_s{5, 4000.0f}, case_s{6, 9.0f}, case_s{7, 2.0f}}) {
        ASSERT_TRUE(as_user::type_and_return(main_of<TBMPKnob>(c.row)->edit_box(), QString::number(double(c.value))));
        EXPECT_FLOAT_EQ(row(c.row).value, c.value);
    }
    EXPECT_FLOAT_EQ(r.band(1).freq, 4000.0f);
    EXPECT_FLOAT_EQ(r.band(1).gain, 9.0f);
    EXPECT_FLOAT_EQ(r.band(1).bandwidth, 2.0f);
    EXPECT_EQ(eq->redraws(), redraws + 3);
    // After the change the band's response at its centre column equals the new gain, 9 dB.
    EXPECT_FLOAT_EQ(r.band(1).response[size_t(r.centre_column(1))], 9.0f);

    click(main_of<TSCheckButton>(8), 10, 10);   // band 1 bypass
    EXPECT_TRUE(r.band(1).bypass);
    click(main_of<TSCheckButton>(9), 10, 10);   // bypass all
    EXPECT_TRUE(r.bypass_all());
    click(main_of<TSCheckButton>(10), 10, 10);  // symmetry off
    EXPECT_EQ(r.symm(), 0);
    const int after_buttons = eq->redraws();
    // The three buttons add one redraw each: redraws + 3 after the knobs, + 6 after the buttons.
    EXPECT_EQ(after_buttons, redraws + 6);

    ASSERT_TRUE(as_user::type_and_return(main_of<TDovirivBar>(11)->edit_box(), QStringLiteral("5")));
    EXPECT_FLOAT_EQ(row(11).value, 5.0f);
    // Row 11 is a fader; its value is stored but the EQ window is not redrawn.
    EXPECT_EQ(eq->redraws(), after_buttons);
}

TEST_F(ComponentFormTest, CopyTogglesAControlInTheClipboardButKeepsTheOnlyEntry)
{
    home.table(QStringLiteral("T_All"), kAllTable);
    make_module(QStringLiteral("T_All"))->show();
    // Each copy chosen from the control's own menu, opened by a right click.
    const auto copy_knob = [this] { return as_user::choose_from_menu(main_of<TBMPKnob>(0), QStringLiteral("&Copy")); };
    const auto copy_button = [this] { return as_user::choose_from_menu(main_of<TSCheckButton>(2), QStringLiteral("Copy")); };
    const auto copy_graph = [this] { return as_user::choose_from_menu(main_of<TGrp_Btn>(10), QStringLiteral("Copy")); };

    ASSERT_TRUE(copy_knob());
    ASSERT_EQ(control_clipboard.size(), 1u);
    EXPECT_EQ(control_clipboard[0].row, 0);
    EXPECT_EQ(control_clipboard[0].class_name, QByteArray("TBMPKnob"));
    EXPECT_EQ(shell.controls.clipboard_source(0), main_control(0));
    ASSERT_TRUE(copy_button());
    for (auto& c : control_clipboard) fprintf(stderr, "clip %d %s\n", c.row, c.class_name.constData());
    ASSERT_TRUE(copy_graph());
    for (auto& c : control_clipboard) fprintf(stderr, "clip2 %d %s\n", c.row, c.class_name.constData());
    // Each copy of a control not yet held is appended: knob, button, graph.
    ASSERT_EQ(control_clipboard.size(), 3u);
    EXPECT_EQ(control_clipboard[2].class_name, QByteArray("TGrp_Btn"));
    EXPECT_EQ(control_clipboard[2].row, 10);
    // Copying a held control again removes it, leaving knob and graph, so the graph moves to index
    // 1.
    ASSERT_TRUE(copy_button()); // out again
    ASSERT_EQ(control_clipboard.size(), 2u);
    EXPECT_EQ(shell.controls.clipboard_source(1), main_control(10));
    ASSERT_TRUE(copy_knob());
    // Removing the knob leaves only the graph; copying the graph again would empty the clipboard,
    // so that entry stays.
    ASSERT_TRUE(copy_graph()); // the only entry stays
    ASSERT_EQ(control_clipboard.size(), 1u);
    EXPECT_EQ(shell.controls.clipboard_source(0), main_control(10));
}

TEST_F(ComponentFormTest, ModulesOfTwoDesignWindowsWithOneIdBindTheirOwnRows)
{
    home.table(QStringLiteral("T_All"), kAllTable);
    DspDesign unit1(shell.design_env());
    // A second design with brix_unit 1, so two modules can share one module id in different
    // designs.
    unit1.brix_unit = 1;
    TComponentForm* w0 = make_module(QStringLiteral("T_All"), 0x00050000);
    TComponentForm* w1 = make_module(QStringLiteral("T_All"), 0x00050000, "Test", false, &unit1);
    EXPECT_EQ(w1->dsp_number, 1);
    // Rows 0–10 stay with the first design's window and rows 11–21 with the second's, although
    // both modules have the same id.
    for (int r = 0; r < 11; ++r) {
        EXPECT_EQ(main_control(r)->window(), w0) << r;
        EXPECT_EQ(main_control(11 + r)->window(), w1) << r;
    }
}

} // namespace
