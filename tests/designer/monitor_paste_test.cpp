// Paste of mirror controls on the Monitor window: where they land, what they are bound to,
// when they are operable, what turning them drives, and how they go again.
#include "monitor_fixture.h"

#include "app/design_windows.h"
#include "app/msg_form.h"
#include "controls/brix_imled.h"
#include "controls/dovirivbar.h"
#include "controls/grp_btn.h"
#include "controls/ledbar.h"
#include "controls/orv_combo_box.h"
#include "controls/orv_radio.h"
#include "controls/scheck_button.h"
#include "core/ui/tree_form.h"
#include "designer/mirror_builder.h"
#include "dsp/display_list.h"
#include "dsp/ui/dspd_form.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QRadioButton>

using namespace montest;

namespace {

// Rows of kAllTable.
constexpr int kGain = 0, kLevel = 1, kSelA = 2, kToggle = 5, kMode = 6, kSignal = 8, kMeter = 9, kCurve = 10;

// Only two widget families can answer: a PanelControl or a graph button reports its own
// AllowUserDrag, and anything else (such as the combo box's holding panel) counts as inert; a
// widget that is both answers through the PanelControl check, which comes first.
bool operable(QWidget* w)
{
    if (auto* pc = dynamic_cast<PanelControl*>(w))
        return pc->AllowUserDrag();
    if (auto* g = qobject_cast<TGraphButtonBase*>(w))
        return g->AllowUserDrag();
    return false;
}

} // namespace

// Three copied knob rows land from the right-click point in clipboard order, each 20 pixels right
// of the one before; the paste empties the clipboard, so the next paste places nothing.
TEST_F(MonitorTest, three_knobs_land_20_pixels_apart_and_a_second_paste_does_nothing)
{
    home.table(QStringLiteral("T_Eq"), kEqTable);
    make_module(QStringLiteral("T_Eq"));
    monitor->show();
    for (int row : {1, 2, 3})
        copy_row(row);
    const std::vector<QWidget*> made = paste_at({100, 60});
    EXPECT_EQ(monitor->windowTitle(), QStringLiteral("Paste"));
    ASSERT_EQ(made.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        QWidget* m = made[size_t(i)];
        EXPECT_EQ(control_class_name(m), QByteArray("TBMPKnob"));
        // For example, the third knob (i = 2) lands at (100 + 40, 60) = (140, 60) and is bound to
        // row 3.
        EXPECT_EQ(m->pos(), QPoint(100 + 20 * i, 60));
        EXPECT_EQ(as_param_control(m)->para_idx(), 1 + i);
        EXPECT_EQ(shell.controls.mirrors(1 + i), std::vector<QWidget*>{m});
        EXPECT_EQ(m->toolTip(), main_control(1 + i)->toolTip());
        const panel_object_s* o = model().object(monitor->control_id(m));
        ASSERT_NE(o, nullptr);
        // The model keeps each rectangle as left, top, right, bottom, so right and bottom are the
        // position plus width and height, not the size itself.
        EXPECT_TRUE(same_rect(o->rect, {m->x(), m->y(), m->x() + m->width(), m->y() + m->height()}));
        // Its popup offers "Delete" only.
        auto* pc = dynamic_cast<PanelControl*>(m);
        EXPECT_FALSE(pc->popup_item(QStringLiteral("&Copy"))->isVisible());
        EXPECT_FALSE(pc->channel_menu(channel_analog)->menuAction()->isVisible());
        EXPECT_TRUE(pc->popup_item(QStringLiteral("Delete"))->isVisible());
    }
    // Paste consumes every clipboard entry it placed.
    EXPECT_TRUE(control_clipboard.empty());

    EXPECT_TRUE(paste_at({300, 60}).empty());
    EXPECT_EQ(monitor->placed_controls().size(), 3u);
    // The window's popup offers "Paste" only while the clipboard holds something.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, {300, 60}, canvas()->mapToGlobal(QPoint(300, 60)));
    QApplication::sendEvent(canvas(), &menu);
    EXPECT_FALSE(monitor->Paste1->isEnabled());
    // Hidden after each check so the next event opens the popup afresh.
    monitor->PopupMenu1->hide();
    copy_row(1);
    QApplication::sendEvent(canvas(), &menu);
    EXPECT_TRUE(monitor->Paste1->isEnabled());
    monitor->PopupMenu1->hide();
}

TEST_F(MonitorTest, every_class_pastes_as_its_main_control_and_bound_ones_stay_inert)
{
    home.table(QStringLiteral("T_All"), kAllTable);
    make_module(QStringLiteral("T_All"));
    // Gain and level are bound to analog channels and the toggle to a TTL input, so control mode
    // later leaves those three mirrors inert while the unbound check button of kSelA stays
    // operable.
    ASSERT_TRUE(ctx.set_ttl_analog_channel(kGain, 3));
    ASSERT_TRUE(ctx.set_ttl_analog_channel(kLevel, 4));
    ASSERT_TRUE(ctx.set_ttl_in_channel(kToggle, 2));
    for (int row : {kGain, kLevel, kSelA, kToggle, kMode, kSignal, kMeter, kCurve})
        copy_row(row);
    monitor->show();
    const std::vector<QWidget*> made = paste_at({10, 10});
    ASSERT_EQ(made.size(), 8u);
    // Classes follow the copy order; the mode row pastes as a TPanel that holds the combo box, not
    // as the combo box itself.
    const char* classes[] = {"TBMPKnob", "TDovirivBar", "TSCheckButton", "TSCheckButton",
                             "TPanel",   "TBrix_imled", "TLedBar",       "TGrp_Btn"};
    for (size_t i = 0; i < made.size(); ++i)
        EXPECT_EQ(control_class_name(made[i]), QByteArray(classes[i])) << i;

    // The combo box sits at (1, 1) in a panel one pixel wider and higher; the combo box is the
    // mirror, the panel what the window records.
    QWidget* panel = made[4];
    // The mirror registered with the row is the child combo box, while the model records the
    // holding panel in the combo_panel role.
    auto* combo = panel->findChild<TORVComboBox*>();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->pos(), QPoint(1, 1));
    EXPECT_EQ(panel->size(), combo->size() + QSize(1, 1));
    EXPECT_EQ(combo->size(), main_control(kMode)->size());
    EXPECT_EQ(shell.controls.mirrors(kMode), std::vector<QWidget*>{combo});
    EXPECT_EQ(model().object(monitor->control_id(panel))->role, panel_control_role::combo_panel);
    EXPECT_EQ(combo->items().size(), 3u);
    // The graph button: 50 x 20, its main control's caption and window.
    auto* curve = static_cast<TGrp_Btn*>(made[7]);
    EXPECT_EQ(curve->size(), QSize(50, 20));
    EXPECT_EQ(curve->text(), static_cast<TGrp_Btn*>(main_control(kCurve))->text());
    EXPECT_EQ(curve->graph_window(), static_cast<TGrp_Btn*>(main_control(kCurve))->graph_window());
    // The check button keeps the main control's colour and state.
    EXPECT_EQ(static_cast<TSCheckButton*>(made[2])->Color(), static_cast<TSCheckButton*>(main_control(kSelA))->Color());
    EXPECT_EQ(static_cast<TSCheckButton*>(made[2])->Down(), static_cast<TSCheckButton*>(main_control(kSelA))->Down());

    // Control mode (the palette's start): bound knob, fader and check button stay inert.
    ASSERT_FALSE(session().palette().edit_mode());
    // Knob, fader and toggle are bound to channels here, which is why they are inert while the
    // check button and graph button are not.
    EXPECT_FALSE(operable(made[0]));
    EXPECT_FALSE(operable(made[1]));
    EXPECT_TRUE(operable(made[2]));
    EXPECT_FALSE(operable(made[3]));
    EXPECT_TRUE(operable(made[7]));
    // drag_auto false means a click works the combo box; in edit mode it turns true so a click
    // selects it instead.
    EXPECT_FALSE(combo->drag_auto());
    // Edit mode: every mirror inert, the combo box selectable by a click; control mode again:
    // the same as pasted.
    palette->Edit_Radio->click();
    for (size_t i : {0u, 1u, 2u, 3u, 7u})
        EXPECT_FALSE(operable(made[i])) << i;
    EXPECT_TRUE(combo->drag_auto());
    palette->Control_Radio->click();
    EXPECT_FALSE(operable(made[0]));
    EXPECT_FALSE(operable(made[1]));
    EXPECT_TRUE(operable(made[2]));
    EXPECT_FALSE(operable(made[3]));
    EXPECT_TRUE(operable(made[7]));
    EXPECT_FALSE(combo->drag_auto());
}

TEST_F(MonitorTest, a_mode_switch_leaves_a_mirror_as_operable_as_paste_made_it)
{
    // A single row is enough: each control class is bound to row 0 and its channel flags are
    // rewritten per case.
    parameter_table.resize(1);
    parameterlist& r = parameter_table[0];
    struct channel_case_s {
        row_channel channel;
        uint8_t parameterlist::*flags;
    };
    // The none case carries a null member pointer, so that row has no channel flag set at all.
    const channel_case_s channels[] = {
        {row_channel::none, nullptr},
        {row_channel::analog, &parameterlist::analog_flags},
        {row_channel::ttl_in, &parameterlist::ttl_in_flags},
        {row_channel::ttl_out, &parameterlist::ttl_out_flags},
    };
    std::vector<std::unique_ptr<QWidget>> controls;
    controls.push_back(std::make_unique<TBMPKnob>());
    controls.push_back(std::make_unique<TDovirivBar>());
    controls.push_back(std::make_unique<TSCheckButton>());
    controls.push_back(std::make_unique<TGrp_Btn>());
    controls.push_back(std::make_unique<TEQGrp_Btn>());
    controls.push_back(std::make_unique<TOrv_radio>());
    for (const auto& w : controls) {
        const QByteArray cls = control_class_name(w.get());
        as_param_control(w.get())->set_para_idx(0);
        for (const channel_case_s& c : channels) {
            // The row is cleared before each channel, so only one channel flag is ever set at a
            // time.
            r = parameterlist{};
            if (c.flags)
                r.*c.flags = 2;
            for (bool control : {true, false}) {
                // 1 stands for control mode and 0 for edit mode, as the expectation's message
                // labels them.
                shell.controls.set_mirror_drag(w.get(), control ? 1 : 0);
                // A class for which paste_operable gives no answer counts as inert through
                // value_or(false).
                EXPECT_EQ(operable(w.get()), paste_operable(cls, control, c.channel).value_or(false))
                    << cls.constData() << " channel " << int(c.channel) << (control ? " control" : " edit");
            }
        }
    }
    // The design lock makes every mirror inert whatever the mode.
    ctx.locked = 1;
    shell.controls.set_mirror_drag(controls[0].get(), 1);
    EXPECT_FALSE(operable(controls[0].get()));
    ctx.locked = 0;
}

TEST_F(MonitorTest, a_pasted_knob_turned_in_control_mode_moves_the_module_knob_and_queues_its_row)
{
    home.table(QStringLiteral("T_All"), kAllTable);
    make_module(QStringLiteral("T_All"));
    copy_row(kGain);
    // The same row copied twice gives two mirrors of one row, so turning one must move the other
    // as well.
    copy_row(kGain);
    monitor->show();
    const std::vector<QWidget*> made = paste_at({20, 20});
    ASSERT_EQ(made.size(), 2u);
    auto* mirror = static_cast<TBMPKnob*>(made[0]);
    auto* other = static_cast<TBMPKnob*>(made[1]);
    auto* main_knob = static_cast<TBMPKnob*>(main_control(kGain));
    ASSERT_TRUE(mirror->AllowUserDrag());
    const float before = parameter_table[kGain].value;

    // Dragged up and to the right with the mouse.
    send_mouse(mirror, QEvent::MouseButtonPress, 20, 40, Qt::LeftButton, Qt::LeftButton);
    // Six moves of +3 in x and -6 in y take the mouse from (20, 40) to (38, 4), where the release
    // happens.
    for (int step = 1; step <= 6; ++step)
        send_mouse(mirror, QEvent::MouseMove, 20 + 3 * step, 40 - 6 * step, Qt::NoButton, Qt::LeftButton);
    send_mouse(mirror, QEvent::MouseButtonRelease, 38, 4, Qt::LeftButton, Qt::NoButton);

    const float v = parameter_table[kGain].value;
    EXPECT_NE(v, before);
    EXPECT_FLOAT_EQ(mirror->Position(), v);
    EXPECT_FLOAT_EQ(main_knob->Position(), v);
    EXPECT_FLOAT_EQ(other->Position(), v);
    // A drag with many moves still queues the row once, and the next output tick sends only that
    // row.
    EXPECT_EQ(queued(), std::vector<int>{kGain});
    EXPECT_EQ(tick_output(), std::vector<int>{kGain});
    // Nothing of that moved the mirror on the panel.
    EXPECT_EQ(mirror->pos(), QPoint(20, 20));
}

TEST_F(MonitorTest, a_paste_after_a_module_went_binds_the_rows_that_moved)
{
    home.table(QStringLiteral("T_Eq"), kEqTable);
    home.table(QStringLiteral("T_All"), kAllTable);
    dsp_node_s* first = make_rows(QStringLiteral("T_Eq"), 0x00050000);
    make_window(first);
    TComponentForm* second = make_module(QStringLiteral("T_All"), 0x00060000);
    // The first module contributes 12 EQ rows, so the second module's knob sits at row 12 before
    // the removal.
    const int gain = rows_of(second).front(); // the second module's knob, after the 12 EQ rows
    ASSERT_EQ(gain, 12);
    copy_row(gain);
    copy_row(1); // an EQ knob: its module goes
    // Removing the first module drops its 12 rows: the gain entry in the clipboard moves from 12
    // to 0 and the EQ knob's entry is discarded.
    ctx.remove_module_params(first, static_cast<int32_t>(first->id), static_cast<int32_t>(design->brix_unit));
    ASSERT_EQ(control_clipboard.size(), 1u);
    EXPECT_EQ(control_clipboard[0].row, 0);
    const std::vector<QWidget*> made = paste_at({20, 20});
    ASSERT_EQ(made.size(), 1u);
    // The paste uses the row number after the shift, so the mirror binds to the knob that now owns
    // row 0.
    EXPECT_EQ(as_param_control(made[0])->para_idx(), 0);
    EXPECT_EQ(main_control(0), second->findChild<TBMPKnob*>());
    EXPECT_EQ(shell.controls.mirrors(0), std::vector<QWidget*>{made[0]});
}

TEST_F(MonitorTest, mirrors_whose_module_goes_leave_the_panel_with_it)
{
    home.table(QStringLiteral("T_Eq"), kEqTable);
    dsp_node_s* m = make_rows(QStringLiteral("T_Eq"));
    make_window(m);
    copy_row(1);
    copy_row(0);
    monitor->show();
    ASSERT_EQ(paste_at({20, 20}).size(), 2u);
    // Removing the module's rows also removes their mirrors from the panel, from the model and
    // from what the section saves.
    ctx.remove_module_params(m, static_cast<int32_t>(m->id), static_cast<int32_t>(design->brix_unit));
    EXPECT_TRUE(monitor->placed_controls().empty());
    EXPECT_TRUE(model().objects().empty());
    EXPECT_TRUE(monitor->save_section().controls.empty());
}

TEST_F(MonitorTest, delete_unbinds_and_frees_every_kind_also_one_missing_from_its_row)
{
    home.table(QStringLiteral("T_All"), kAllTable);
    make_module(QStringLiteral("T_All"));
    for (int row : {kGain, kMode, kMeter, kCurve})
        copy_row(row);
    monitor->show();
    std::vector<QWidget*> made = paste_at({10, 10});
    ASSERT_EQ(made.size(), 4u);
    // Someone took the knob off its row's list already: the window still frees it.
    shell.controls.remove_mirror(kGain, made[0]);
    // QPointer turns null when its widget is destroyed, which is how the test sees each control
    // freed.
    std::vector<QPointer<QWidget>> watched(made.begin(), made.end());
    QPointer<QWidget> combo = made[1]->findChild<TORVComboBox*>();
    use_tool(panel_tool::select);
    // The band from (600, 400) back to (1, 1) covers all four mirrors pasted near (10, 10).
    drag({600, 400}, {1, 1});
    ASSERT_EQ(model().selected_objects().size(), 4u);
    // The band selected the combo box's panel: the combo box is off until the selection goes.
    EXPECT_FALSE(combo->isEnabled());
    // Deletes every selected object, each by its own kind: the combo box goes with its panel.
    monitor->widget_delete_click();
    for (const auto& w : watched)
        EXPECT_TRUE(w.isNull());
    EXPECT_TRUE(combo.isNull());
    for (int row : {kGain, kMode, kMeter, kCurve})
        EXPECT_TRUE(shell.controls.mirrors(row).empty()) << row;
    EXPECT_TRUE(model().objects().empty());
}

TEST_F(MonitorTest, a_fader_and_a_meter_turn_by_their_item_names)
{
    home.table(QStringLiteral("T_All"), kAllTable);
    make_module(QStringLiteral("T_All"));
    copy_row(kLevel);
    copy_row(kMeter);
    monitor->show();
    const std::vector<QWidget*> made = paste_at({10, 10});
    auto* fader = static_cast<TDovirivBar*>(made[0]);
    auto* meter = static_cast<TLedBar*>(made[1]);
    EXPECT_EQ(fader->Orientation(), TzelOrientation::Horizontal);
    EXPECT_EQ(meter->Orientation(), TLedBar::Vertical);
    // The items are told by their names whatever their captions read.
    QAction* vertical = fader->popup_item(QStringLiteral("Vertical"));
    ASSERT_NE(vertical, nullptr);
    // The caption is changed before triggering to show that popup_item finds the item by its name,
    // not by its text.
    vertical->setText(QStringLiteral("&Vertical"));
    vertical->trigger();
    EXPECT_EQ(fader->Orientation(), TzelOrientation::Vertical);
    EXPECT_TRUE(vertical->isChecked());
    EXPECT_FALSE(fader->popup_item(QStringLiteral("Horizontal"))->isChecked());
    const panel_object_s* o = model().object(monitor->control_id(fader));
    // Turning the fader changes its size, and the model rectangle follows it.
    EXPECT_EQ(rect_width(o->rect), fader->width());
    EXPECT_EQ(rect_height(o->rect), fader->height());
    meter->popup_item(QStringLiteral("Horizontal"))->trigger();
    EXPECT_EQ(meter->Orientation(), TLedBar::Horizontal);
    EXPECT_GT(meter->width(), meter->height());
    EXPECT_EQ(rect_width(model().object(monitor->control_id(meter))->rect), meter->width());
}

// ---- the display list -------------------------------------------------------------------------------------

class MonitorMeterTest : public MonitorTest {
protected:
    void SetUp() override
    {
        MonitorTest::SetUp();
        // The design window is opened after the Monitor window exists, and its design holds the
        // display list the meters register with.
        form = open_design_window();
        ASSERT_NE(form, nullptr);
    }
    void TearDown() override
    {
        // The Monitor window goes while the design window and its display list still exist, then
        // the design window is closed.
        monitor.reset();
        close_design_window();
        MonitorTest::TearDown();
    }
    DisplayList& list() { return form->design().tables.display_list; }
    TDSPDForm* form = nullptr;
};

TEST_F(MonitorMeterTest, pasted_meters_are_shown_at_once_and_leave_with_the_window_or_their_deletion)
{
    home.table(QStringLiteral("T_Meter"), kMeterTable);
    make_rows(QStringLiteral("T_Meter"));
    make_window(last_node());
    // Output target 0 and these DSP addresses are what the display list records for the two rows;
    // being on line lets pasted meters register at once.
    parameter_table[0].output_target = 0;
    parameter_table[0].dsp_address = 0x0123;
    parameter_table[1].output_target = 0;
    parameter_table[1].dsp_address = 0x0456;
    set_on_line(true);
    monitor->show();
    EXPECT_EQ(list().size(), 0);
    copy_row(0);
    copy_row(1);
    const std::vector<QWidget*> made = paste_at({10, 10});
    ASSERT_EQ(made.size(), 2u);
    ASSERT_EQ(list().size(), 2);
    // Addresses appear in paste order: the lamp from row 0 first, the meter from row 1 second.
    EXPECT_EQ(list().address(0), 0x0123);
    EXPECT_EQ(list().address(1), 0x0456);

    // Deleting the lamp takes its address out; closing the window the meter's.
    use_tool(panel_tool::select);
    // A press and release with the select tool selects the lamp, and the Delete key sent to the
    // canvas then deletes it.
    send_mouse(made[0], QEvent::MouseButtonPress, 2, 2, Qt::LeftButton, Qt::LeftButton);
    send_mouse(made[0], QEvent::MouseButtonRelease, 2, 2, Qt::LeftButton, Qt::NoButton);
    key(Qt::Key_Delete);
    ASSERT_EQ(list().size(), 1);
    EXPECT_EQ(list().address(0), 0x0456);
    // Closing the window takes out every address it registered; showing it again registers the
    // mirrors it still holds.
    monitor->close();
    EXPECT_EQ(list().size(), 0);
    // Shown again, it registers what it holds.
    monitor->show();
    EXPECT_EQ(list().size(), 1);
    monitor->close();
    // Back off line so the teardown does not run with the design on line.
    set_on_line(false);
}
