// The channel submenus of a module window's controls at work, with real controls: a chosen
// channel ticks its item, names the channel in the hint, makes input-bound controls and their
// mirrors inert and draws the badge from the row; "None" undoes it; the limit of a TTL In or
// analog channel and a TTL Out channel held by another control are refused with their message
// and change nothing; a changed binding marks the design modified, and Not Compiled when the
// row's module pins are connected.
#include "module_tables.h"
#include "module_window_fixture.h"

#include "app/msg_form.h"
#include "controls/bmp_knob.h"
#include "controls/brix_imled.h"
#include "controls/dovirivbar.h"
#include "controls/orv_combo_box.h"
#include "controls/scheck_button.h"
#include "designer/channel_menus.h"
#include "support/module_type_ids.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

using namespace mwtest;

namespace {


// Nine check buttons (rows 0..8), then nine knobs (rows 9..17).
QByteArray nine_and_nine_table()
{
    // Each row is one line of the table. Check buttons sit at x = 10 + 40i and knobs at x = 10 +
    // 45i, so K8 lands at x = 370. Rows come in the order written: B0..B8 are rows 0..8 and K0..K8
    // are rows 9..17.
    QByteArray t;
    for (int i = 0; i < 9; ++i)
        t += QStringLiteral("SCheckButton,B%1,%2,10,35,20,,,B0 B%1,3,,1,,0,0,,B%1,-1,-1\n")
                 .arg(i)
                 .arg(10 + 40 * i)
                 .toLatin1();
    for (int i = 0; i < 9; ++i)
        t += QStringLiteral("BMPknob,K%1,%2,40,41,57,0,10,K0 K%1,4,,1,,1,5,,K%1,-1,-1\n")
                 .arg(i)
                 .arg(10 + 45 * i)
                 .toLatin1();
    return t;
}

class ChannelMenusTest : public ModuleWindowTest {
protected:
    // Gives null when a row's main control is not a PanelControl; `pick` asserts against that.
    PanelControl* control(int row) const { return dynamic_cast<PanelControl*>(main_control(row)); }
    // Clicks item `item` of the kind's submenu of the row's main control.
    void pick(int row, int kind, int item)
    {
        PanelControl* pc = control(row);
        ASSERT_NE(pc, nullptr) << row;
        QMenu* sub = pc->channel_menu(static_cast<channel_kind>(kind));
        ASSERT_NE(sub, nullptr) << row << " " << kind;
        // Keeps `at()` inside the submenu before triggering.
        ASSERT_LT(item, sub->actions().size());
        // Triggering the action runs the same path as a click on the item.
        sub->actions().at(item)->trigger();
    }
    // Works on a widget directly, so a control no longer registered for its row can still be
    // clicked. It does no null checks.
    void pick_in(QWidget* c, int kind, int item)
    {
        dynamic_cast<PanelControl*>(c)->channel_menu(static_cast<channel_kind>(kind))->actions().at(item)->trigger();
    }
    // Gives the index of the ticked item, or -1 when none is ticked.
    int ticked(int row, int kind) const { return control(row)->checked_channel_item(static_cast<channel_kind>(kind)); }
    QString hint(int row) const { return main_control(row)->toolTip(); }
    parameterlist& row(int r) { return parameter_table[static_cast<size_t>(r)]; }
    // Reads the row field for the kind; any kind other than TTL In or TTL Out reads the analog
    // channel.
    int channel_of(int r, int kind)
    {
        return kind == channel_ttl_in ? row(r).ttl_in_channel
               : kind == channel_ttl_out ? row(r).ttl_out_channel
                                         : row(r).analog_channel;
    }
    // Whether the user may operate a control (a combo box: whether a press opens its list).
    static bool operable(QWidget* c)
    {
        if (auto* combo = qobject_cast<TORVComboBox*>(c))
            return !combo->drag_auto();
        if (auto* k = qobject_cast<TBMPKnob*>(c))
            return k->AllowUserDrag() && k->edit_box()->isEnabled();
        if (auto* f = qobject_cast<TDovirivBar*>(c))
            return f->AllowUserDrag() && f->edit_box()->isEnabled();
        return dynamic_cast<PanelControl*>(c)->AllowUserDrag();
    }
};

TEST_F(ChannelMenusTest, AChosenChannelIsTickedNamedInTheHintAndMakesInputControlsInert)
{
    home.table(QStringLiteral("T_All"), kAllTable);
    make_module(QStringLiteral("T_All"));
    // Records each `channel_view_refresh` with the control and kind it carries.
    QSignalSpy refreshed(&shell.channel_menus, &ChannelMenus::channel_view_refresh);
    struct case_s {
        int row;
        int kind;
        const char* bound_hint;
        bool inert_when_bound;
        const char* name;
    };
    // Item 5 of each submenu is channel 5. Analog and TTL In bindings make the control inert; a
    // TTL Out binding leaves it as operable as it was.
    const case_s cases[] = {
        {0, channel_analog, "Set Analog Channel 5", true, "Gain"},
        {1, channel_analog, "Set Analog Channel 5", true, "Level"},
        {6, channel_analog, "Set Analog Channel 5", true, "Mode"},
        {5, channel_ttl_in, "Set TTL In Channel 5", true, "Toggle"},
        {5, channel_ttl_out, "Set TTL Out Channel 5", false, "Toggle"},
        {8, channel_ttl_out, "Set TTL Out Channel 5", false, "Signal"},
    };
    for (const case_s& c : cases) {
        SCOPED_TRACE(c.bound_hint + std::string(" ") + c.name);
        refreshed.clear();
        // Taken first, so both TTL Out cases and the "None" step compare against the state before
        // binding.
        const bool operable_before = operable(main_control(c.row));
        pick(c.row, c.kind, 5);
        EXPECT_EQ(ticked(c.row, c.kind), 5);
        EXPECT_EQ(hint(c.row), QString::fromLatin1(c.bound_hint));
        EXPECT_EQ(operable(main_control(c.row)), c.inert_when_bound ? false : operable_before);
        EXPECT_EQ(channel_of(c.row, c.kind), 5);
        // Each kind has a ring of bound controls; binding adds one entry and "None" removes it.
        EXPECT_EQ(ctx.binding_ring(c.kind).size(), 1u);
        // A single change sends a single refresh, naming the control and the kind.
        ASSERT_EQ(refreshed.size(), 1);
        EXPECT_EQ(refreshed.at(0).at(0).value<QWidget*>(), main_control(c.row));
        EXPECT_EQ(refreshed.at(0).at(1).toInt(), c.kind);

        pick(c.row, c.kind, 0);
        // "None" leaves no item ticked on an input submenu; a TTL Out submenu ticks "None".
        EXPECT_EQ(ticked(c.row, c.kind), c.kind == channel_ttl_out ? 0 : -1);
        EXPECT_EQ(hint(c.row), QString::fromLatin1(c.name));
        EXPECT_EQ(operable(main_control(c.row)), operable_before);
        EXPECT_EQ(channel_of(c.row, c.kind), 0);
        EXPECT_TRUE(ctx.binding_ring(c.kind).empty());
        EXPECT_EQ(refreshed.size(), 2);
    }
}

TEST_F(ChannelMenusTest, ACheckButtonBoundToBothKeepsTheOtherChannelInItsHintWhenOneGoes)
{
    home.table(QStringLiteral("T_All"), kAllTable);
    make_module(QStringLiteral("T_All"));
    // The check button is bound to TTL In 2 and TTL Out 7 at once; the hint shows the TTL Out
    // channel.
    pick(5, channel_ttl_in, 2);
    pick(5, channel_ttl_out, 7);
    EXPECT_EQ(hint(5), QStringLiteral("Set TTL Out Channel 7"));
    EXPECT_FALSE(operable(main_control(5))) << "a TTL Out binding leaves the TTL In one inert";
    pick(5, channel_ttl_out, 0);
    EXPECT_EQ(hint(5), QStringLiteral("Set TTL In Channel 2"));
    EXPECT_FALSE(operable(main_control(5)));
    EXPECT_EQ(ticked(5, channel_ttl_in), 2);
    pick(5, channel_ttl_in, 0);
    EXPECT_EQ(hint(5), QStringLiteral("Toggle"));
    EXPECT_TRUE(operable(main_control(5)));
}

TEST_F(ChannelMenusTest, ANinthControlOnAChannelIsRefusedWithItsMessageAndChangesNothing)
{
    home.table(QStringLiteral("T_Nine"), nine_and_nine_table());
    make_module(QStringLiteral("T_Nine"));
    QSignalSpy refreshed(&shell.channel_menus, &ChannelMenus::channel_view_refresh);
    struct case_s {
        int first_row;
        int kind;
        const char* text;
        const char* unbound_hint;
    };
    // TTL In is tried on check buttons B0..B8 and analog on knobs K0..K8, each time eight on item
    // 3 and then the ninth.
    for (const case_s c : {case_s{0, channel_ttl_in, "TTL_IN setting is exceed", "Test _ B8"},
                           case_s{9, channel_analog, "Analog setting is exceed", "Test _ K8"}}) {
        SCOPED_TRACE(c.text);
        for (int i = 0; i < 8; ++i)
            pick(c.first_row + i, c.kind, 3);
        boxes.calls.clear();
        refreshed.clear();
        // Cleared, so the refused ninth pick can be seen to leave the design unmodified.
        ctx.set_design_modified(0);
        const int ninth = c.first_row + 8;
        pick(ninth, c.kind, 3);
        ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
        EXPECT_EQ(boxes.calls[0].caption, QStringLiteral("Error"));
        EXPECT_EQ(boxes.calls[0].text, QString::fromLatin1(c.text));
        EXPECT_EQ(boxes.calls[0].icon, platform::MsgIcon::Stop);
        EXPECT_EQ(ticked(ninth, c.kind), -1);
        EXPECT_EQ(hint(ninth), QString::fromLatin1(c.unbound_hint));
        EXPECT_TRUE(operable(main_control(ninth)));
        EXPECT_EQ(channel_of(ninth, c.kind), 0);
        EXPECT_EQ(ctx.binding_ring(c.kind).size(), 8u);
        EXPECT_EQ(refreshed.size(), 0);
        EXPECT_EQ(ctx.design_modified(), 0);

        // One of the eight moves to channel 4: the ninth fits.
        pick(c.first_row, c.kind, 4);
        pick(ninth, c.kind, 3);
        EXPECT_EQ(ticked(ninth, c.kind), 3);
        EXPECT_EQ(channel_of(ninth, c.kind), 3);
        EXPECT_EQ(boxes.calls.size(), 1u);
    }
    // The usage table counts from index 0 for channel 1. Channel 3 holds seven of the first eight
    // plus the ninth, giving 8 at index 2. Channel 4 holds the one that moved, giving 1 at index
    // 3.
    EXPECT_EQ(ctx.ttl_in_channel_use[2].use_count, 8);
    EXPECT_EQ(ctx.ttl_in_channel_use[3].use_count, 1);
}

TEST_F(ChannelMenusTest, ATtlOutChannelHeldByAnotherControlIsRefusedAndTheLampKeepsItsBinding)
{
    home.table(QStringLiteral("T_All"), kAllTable);
    make_module(QStringLiteral("T_All"));
    pick(5, channel_ttl_out, 2);   // the check button holds channel 2
    pick(8, channel_ttl_out, 2);   // the unbound lamp asks for it
    ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("Already set"));
    EXPECT_EQ(boxes.calls[0].caption, QStringLiteral("Error"));
    // After the refusal, "None" stays ticked and the row keeps no TTL Out channel.
    EXPECT_EQ(ticked(8, channel_ttl_out), 0);
    EXPECT_EQ(row(8).ttl_out_channel, 0);

    pick(8, channel_ttl_out, 6);
    // Moving the lamp from 6 to the held channel 2 is refused again, and channel 6 stays.
    pick(8, channel_ttl_out, 2);
    EXPECT_EQ(boxes.calls.size(), 2u);
    EXPECT_EQ(ticked(8, channel_ttl_out), 6);
    EXPECT_EQ(row(8).ttl_out_channel, 6);
    EXPECT_EQ(hint(8), QStringLiteral("Set TTL Out Channel 6"));
    // Two TTL Out bindings: the check button on 2 and the lamp on 6.
    EXPECT_EQ(ctx.ttl_out_bindings.size(), 2u);
    // Choosing the ticked item again keeps it ticked (the menu would untick it).
    pick(8, channel_ttl_out, 6);
    EXPECT_EQ(ticked(8, channel_ttl_out), 6);
    EXPECT_EQ(boxes.calls.size(), 2u);
}

TEST_F(ChannelMenusTest, MirrorsFollowTheBindingAndBecomeOperableAgainOnlyInControlMode)
{
    home.table(QStringLiteral("T_All"), kAllTable);
    make_module(QStringLiteral("T_All"));
    // A knob outside the window shows row 0 and is registered as a mirror of it, so it follows
    // that row's binding.
    auto mirror = std::make_unique<TBMPKnob>(nullptr);
    mirror->set_para_idx(0);
    mirror->set_row_source(&ctx);
    mirror->control_name = QStringLiteral("Gain");
    add_mirror(0, mirror.get());

    for (bool control_mode : {true, false}) {
        SCOPED_TRACE(control_mode);
        if (control_mode)
            shell.panels.set_control_mode();
        else
            shell.panels.set_edit_mode();
        pick(0, channel_analog, 4);
        EXPECT_EQ(mirror->toolTip(), QStringLiteral("Set Analog Channel 4"));
        EXPECT_FALSE(operable(mirror.get()));
        pick(0, channel_analog, 0);
        EXPECT_EQ(mirror->toolTip(), QStringLiteral("Gain"));
        // After unbinding, the mirror is operable again only in control mode, while the window's
        // own knob is operable in both modes.
        EXPECT_EQ(operable(mirror.get()), control_mode);
        EXPECT_TRUE(operable(main_control(0)));
    }
    clear_mirrors(0);
}

TEST_F(ChannelMenusTest, UnbindingWhileTheDesignIsLockedLeavesTheControlInert)
{
    home.table(QStringLiteral("T_All"), kAllTable);
    make_module(QStringLiteral("T_All"));
    pick(1, channel_analog, 2);
    // With the design locked, "None" still clears the row's channel, but the control stays inert.
    ctx.locked = 1;
    pick(1, channel_analog, 0);
    EXPECT_FALSE(operable(main_control(1)));
    EXPECT_EQ(row(1).analog_channel, 0);
    ctx.locked = 0;
}

TEST_F(ChannelMenusTest, AClickOnAControlThatNoLongerHoldsItsRowChangesNothing)
{
    home.table(QStringLiteral("T_All"), kAllTable);
    make_module(QStringLiteral("T_All"));
    QWidget* knob = main_control(0);
    // Row 0 no longer has this knob as its main control, so a pick on it changes no binding, tick,
    // row or modified flag. The knob is put back afterwards.
    shell.controls.set_main_control(0, nullptr);
    pick_in(knob, channel_analog, 3);
    EXPECT_TRUE(ctx.analog_bindings.empty());
    EXPECT_EQ(row(0).analog_channel, 0);
    EXPECT_EQ(dynamic_cast<PanelControl*>(knob)->checked_channel_item(channel_analog), -1);
    EXPECT_EQ(ctx.design_modified(), 0);
    shell.controls.set_main_control(0, knob);
}

TEST_F(ChannelMenusTest, AChangedBindingMarksTheDesignModifiedAndNotCompiledWhenItsPinsAreConnected)
{
    // A status form bound to the context shows the compiled and modified state as label text.
    MSGForm = new TMSGForm;
    MSGForm->set_design_context(&ctx);
    dsp_node_s* in = design->add_module(kInputType, QByteArray(), false, 0, 20, 20);
    dsp_node_s* out = design->add_module(kOutputType, QByteArray(), false, 0, 200, 20);
    ASSERT_TRUE(in && out);
    design->create_component_form(in, in->title);
    design->create_component_form(out, out->title);
    // Wires output 0 of the input module to input 0 of the output module, leaving output 1 open.
    ASSERT_NE(design->connect(in, 0, out, 0), nullptr);
    design->design_changed(0);  // marks the pins of the active path
    TComponentForm* w = module_window(in);
    ASSERT_NE(w, nullptr);
    auto knob_named = [w](const char* name) -> QWidget* {
        for (TBMPKnob* k : w->findChildren<TBMPKnob*>())
            if (k->control_name == QLatin1String(name))
                return k;
        return nullptr;
    };
    QWidget* connected = knob_named("Gain1");    // its row depends on output 0, wired
    QWidget* unconnected = knob_named("Gain2");  // on output 1, open
    ASSERT_TRUE(connected && unconnected);

    struct case_s {
        QWidget* knob;
        int item;
        bool not_compiled;
        bool modified;
    };
    // Picking a channel on the connected knob clears "Compiled" and sets "Modified". Picking the
    // same channel again changes neither.
    const case_s cases[] = {
        {connected, 2, true, true},
        {connected, 2, false, false},   // the same channel again changes nothing
        {connected, 3, true, true},
        {connected, 0, true, true},
        {unconnected, 5, false, true},  // the MCU table holds no unwired row; the document does
        {unconnected, 0, false, true},
    };
    for (const case_s& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.knob == connected ? "Gain1 " : "Gain2 ") << c.item);
        // Both flags are reset before each pick, so each case shows only what that one pick did.
        MSGForm->set_compiled(1);
        MSGForm->set_modified(0);
        pick_in(c.knob, channel_analog, c.item);
        EXPECT_EQ(ctx.design_compiled(), c.not_compiled ? 0 : 1);
        EXPECT_EQ(ctx.design_modified(), c.modified ? 1 : 0);
        EXPECT_EQ(MSGForm->SzSP_compile->text(), c.not_compiled ? QStringLiteral("Not Compiled") : QStringLiteral("Compiled"));
        EXPECT_EQ(MSGForm->SzSP_modify->text(), c.modified ? QStringLiteral("Modified") : QString());
    }
    // The status form is deleted and the global is set back to null.
    delete MSGForm;
    MSGForm = nullptr;
}

} // namespace
