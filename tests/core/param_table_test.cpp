// Parameter table operations and channel bindings of the design context, with the control
// registry that follows them, against small fake controls that carry the class names of the
// real ones.
#include "comm/link_session.h"
#include "app/msgbx_form.h"
#include "controls/control_registry.h"
#include "controls/param_control.h"
#include "core/channel_binding.h"
#include "core/design_context.h"
#include "core/output_queue.h"
#include "support/debug_log_recorder.h"

#include <QPointer>
#include <QWidget>
#include "comm/link_session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

namespace {

// What a fake control was told.
struct Recorder : ParamControl {
    // -1 means no row has been set; `add_row` and `add_mirror` overwrite it.
    int32_t row = -1;
    int32_t mod = 0;
    // NaN, with `cur_calls` counting calls, tells "never set" apart from any value, since a value
    // may be 0.
    float cur = NAN;
    int cur_calls = 0;
    // -1 means `set_down` was never called; `checked` uses the same rule.
    int down = -1;
    float position = NAN;
    int checked = -1;
    float selected = NAN;
    // Starts true, so a test sees a control made non-operable only when the registry calls
    // `set_drag(false)`.
    bool drag = true;
    bool drag_auto = false;
    int started = 0;   // +1 run_start, -1 run_stop
    int popup_cleared = 0;
    // Sums every offset passed to `rebase_graph_rows`, so two calls of 1 and one call of 2 both
    // give 2.
    int rebased = 0;
    int externals = 0;
    // Only the last channel ticked for each kind is kept.
    std::map<int, int> item;             // kind -> channel item ticked
    std::map<QString, bool> popup;       // caption -> visible
    QWidget* holder = nullptr;

    // The overrides store what the registry tells them in plain fields, and the getters return
    // those fields, so tests can both preset and inspect a control.
    int32_t para_idx() const override { return row; }
    void set_para_idx(int32_t r) override { row = r; }
    int32_t module_id() const override { return mod; }
    void set_module_id(int32_t id) override { mod = id; }
    void set_cur_value(float v) override { cur = v; ++cur_calls; }
    void set_down(bool d) override { down = d; }
    void set_position(float v) override { position = v; }
    void set_checked(bool c) override { checked = c; }
    void select_by_value(float v) override { selected = v; }
    void set_drag(bool d) override { drag = d; }
    void set_external() override { ++externals; }
    void set_channel_item(channel_kind k, int n) override { item[k] = n; }
    void set_popup_item_visible(const QString& caption, bool visible) override { popup[caption] = visible; }
    void set_drag_auto(bool a) override { drag_auto = a; }
    void run_start() override { started = 1; }
    void run_stop() override { started = -1; }
    void clear_popup() override { ++popup_cleared; }
    void rebase_graph_rows(int32_t offset) override { rebased += offset; }
    QWidget* holder_widget() override { return holder; }
};

// Each fake puts QWidget first and adds Recorder; with Q_OBJECT its meta-object carries the class
// name, and the cases below show the registry acting differently for each of these names.
class TBMPKnob : public QWidget, public Recorder {
    Q_OBJECT
public:
    using QWidget::QWidget;
};
class TSCheckButton : public QWidget, public Recorder {
    Q_OBJECT
public:
    using QWidget::QWidget;
};
class TDovirivBar : public QWidget, public Recorder {
    Q_OBJECT
public:
    using QWidget::QWidget;
};
class TLedBar : public QWidget, public Recorder {
    Q_OBJECT
public:
    using QWidget::QWidget;
};
class TBrix_imled : public QWidget, public Recorder {
    Q_OBJECT
public:
    using QWidget::QWidget;
};
class TORVComboBox : public QWidget, public Recorder {
    Q_OBJECT
public:
    using QWidget::QWidget;
};
class TOrv_radio : public QWidget, public Recorder {
    Q_OBJECT
public:
    using QWidget::QWidget;
};
class TEQGrp_Btn : public QWidget, public Recorder {
    Q_OBJECT
public:
    using QWidget::QWidget;
};
class TGrp_Btn : public QWidget, public Recorder {
    Q_OBJECT
public:
    using QWidget::QWidget;
};
class TCont_Button : public QWidget, public Recorder {
    Q_OBJECT
public:
    using QWidget::QWidget;
};
class TBrixEdit : public QWidget, public Recorder {
    Q_OBJECT
public:
    using QWidget::QWidget;
};

// Cross-casts from QWidget to Recorder, which every fake from `make_control` derives from.
Recorder& rec(QWidget* w) { return *dynamic_cast<Recorder*>(w); }

// Any name not listed yields a TBrixEdit, which the tests use as a class that the registry leaves
// alone.
QWidget* make_control(const QByteArray& cls, QWidget* parent = nullptr)
{
    if (cls == "TBMPKnob") return new TBMPKnob(parent);
    if (cls == "TSCheckButton") return new TSCheckButton(parent);
    if (cls == "TDovirivBar") return new TDovirivBar(parent);
    if (cls == "TLedBar") return new TLedBar(parent);
    if (cls == "TBrix_imled") return new TBrix_imled(parent);
    if (cls == "TORVComboBox") return new TORVComboBox(parent);
    if (cls == "TOrv_radio") return new TOrv_radio(parent);
    if (cls == "TEQGrp_Btn") return new TEQGrp_Btn(parent);
    if (cls == "TGrp_Btn") return new TGrp_Btn(parent);
    if (cls == "TCont_Button") return new TCont_Button(parent);
    return new TBrixEdit(parent);
}

// A fresh design context with its control registry for every test. The operations are reached
// by their own names.
class SharedData : public ::testing::Test {
protected:
    // Each test starts from a fresh context; table-driven tests call SetUp and TearDown again for
    // each case.
    void SetUp() override { fresh(); }
    void TearDown() override
    {
        // The registry is built on a reference to the context, so it is destroyed first; controls
        // are deleted last, after neither object can reach them.
        registry_.reset();
        context_.reset();
        owned_.clear();
    }
    // A new context and registry (the table cases run several times in one test).
    void fresh()
    {
        // The old registry is dropped before the context it refers to is replaced.
        registry_.reset();
        context_ = std::make_unique<DesignContext>();
        registry_ = std::make_unique<ControlRegistry>(*context_);
        // Forwards the registry's refresh signal to whatever callback the test has installed, if
        // any.
        QObject::connect(registry_.get(), &ControlRegistry::channel_view_refresh,
                         [this](QWidget* c, int kind) {
                             if (refresh_)
                                 refresh_(c, kind);
                         });
        // Refreshes are ignored until a test installs its own callback.
        refresh_ = nullptr;
    }
    DesignContext& ctx() { return *context_; }
    ControlRegistry& registry() { return *registry_; }
    std::vector<parameterlist>& table() { return context_->parameter_table; }
    QWidget* main_of(int row) { return registry_->main_control(row); }

    // The operations, as the program reaches them.
    void set_param_widgets(uint8_t, int row, QWidget* sender) { ctx().announce_row_value(row, value_origin::document, sender); }
    void reset_meters() { registry().reset_meters(); }
    void release_button_group(button_group_s* node) { ctx().release_button_group(node); }
    int remove_module_params(dsp_node_s* m, int32_t id, int32_t dsp) { return ctx().remove_module_params(m, id, dsp); }
    bool set_ttl_in_channel(int row, int ch) { return ctx().set_ttl_in_channel(row, ch); }
    bool set_ttl_out_channel(int row, int ch) { return ctx().set_ttl_out_channel(row, ch); }
    bool set_ttl_analog_channel(int row, int ch) { return ctx().set_ttl_analog_channel(row, ch); }
    void clear_ttl_lists() { ctx().clear_ttl_lists(); }
    IntrusiveRing<ttl_binding_s>& binding_ring(int kind) { return ctx().binding_ring(kind); }
    void set_param_menus_visible(int mode) { registry().set_param_menus_visible(mode); }
    void set_param_widgets_mode(int mode) { registry().set_param_widgets_mode(mode); }
    void set_widget_menus_mode(QWidget* c, int place, int mode) { registry().set_widget_menus_mode(c, place, mode); }
    void set_widgets_enabled(int mode) { registry().set_widgets_enabled(mode); }
    void set_widget_drag(QWidget* c, int mode) { registry().set_widget_drag(c, mode); }
    int32_t widget_param_index(QWidget* c) { return registry().widget_param_index(c); }
    void set_channel_view_refresh(std::function<void(QWidget*, int)> fn) { refresh_ = std::move(fn); }

    // A row of module `module_id` with a main control of class `cls` (none when empty).
    int add_row(int32_t module_id, const QByteArray& cls, float value = 0.0f)
    {
        parameterlist r;
        r.module_id = module_id;
        r.value = value;
        // The new row's index is the table size before the push, so rows are numbered 0, 1, 2 … in
        // the order they are added.
        const int row = static_cast<int>(table().size());
        table().push_back(std::move(r));
        if (!cls.isEmpty()) {
            // The control is told its row and module, as the program's controls would be, before
            // it is registered as the row's main control.
            QWidget* c = own(cls);
            rec(c).row = row;
            rec(c).mod = module_id;
            registry().set_main_control(row, c);
        }
        return row;
    }
    QWidget* add_mirror(int row, const QByteArray& cls)
    {
        // A mirror gets the row's module id so it matches the main control.
        QWidget* m = own(cls);
        rec(m).row = row;
        rec(m).mod = table()[row].module_id;
        registry().add_mirror(row, m);
        return m;
    }
    QWidget* own(const QByteArray& cls)
    {
        // The fixture owns each fake until TearDown, unless `disown` releases it.
        owned_.emplace_back(make_control(cls));
        return owned_.back().get();
    }
    // Controls a test hands to remove_module_params are destroyed there; release ownership.
    void disown(QWidget* w)
    {
        // Releasing the unique_ptr leaves a null entry behind, so `owned_.clear()` does not delete
        // a control that the context has already destroyed.
        for (auto& p : owned_)
            if (p.get() == w)
                (void)p.release();
    }
    // Members are destroyed in reverse order, so the registry goes before the context and the
    // controls go last, the same order TearDown uses.
    std::vector<std::unique_ptr<QWidget>> owned_;
    std::unique_ptr<DesignContext> context_;
    std::unique_ptr<ControlRegistry> registry_;
    std::function<void(QWidget*, int)> refresh_;
};

} // namespace

using ParamWidgets = SharedData;

TEST_F(ParamWidgets, MainControlClassChoosesTheSetter)
{
    struct Case {
        const char* cls;
        float value;
        const char* sender;        // "main", "m0" or "none"
        // Expected shown state of main, mirror 0, mirror 1 ("-" untouched).
        const char* expect[3];
    };
    const Case cases[] = {
        {"TBMPKnob", 3.5f, "m0", {"cur 3.5", "-", "cur 3.5"}},
        {"TBMPKnob", 3.5f, "main", {"-", "cur 3.5", "cur 3.5"}},
        {"TDovirivBar", -2.0f, "m0", {"cur -2", "-", "cur -2"}},
        {"TOrv_radio", 2.0f, "main", {"-", "cur 2", "cur 2"}},
        {"TORVComboBox", 4.0f, "m0", {"sel 4", "-", "sel 4"}},
        {"TSCheckButton", 1.0f, "main", {"down 1", "down 1", "down 1"}},
        {"TSCheckButton", 0.5f, "m0", {"down 0", "down 0", "down 0"}},
        {"TLedBar", -12.0f, "main", {"pos -12", "pos -12", "pos -12"}},
        {"TBrix_imled", 1.0f, "none", {"lit 1", "lit 1", "lit 1"}},
        {"TBrix_imled", 0.7f, "none", {"lit 0", "lit 1", "lit 1"}},
        {"TBrix_imled", 0.3f, "none", {"lit 0", "lit 0", "lit 0"}},
        {"TGrp_Btn", 1.0f, "none", {"-", "-", "-"}},  // other classes are ignored
    };
    for (const Case& c : cases) {
        // Each case gets a new context and new controls, so no setter call from one case carries
        // into the next.
        SetUp();
        const int row = add_row(1, c.cls, c.value);
        QWidget* controls[3] = {main_of(row), add_mirror(row, c.cls), add_mirror(row, c.cls)};
        // Chooses which control reports the change: the main one, the first mirror, or none.
        QWidget* sender = QByteArray(c.sender) == "main" ? controls[0]
                        : QByteArray(c.sender) == "m0"   ? controls[1]
                                                         : nullptr;
        set_param_widgets(0, row, sender);
        for (int i = 0; i < 3; ++i) {
            const Recorder& r = rec(controls[i]);
            // Reports the first setter that was called, in this order; "-" means the control was
            // not touched at all.
            QString shown = "-";
            if (r.cur_calls) shown = QString("cur %1").arg(r.cur);
            else if (!std::isnan(r.selected)) shown = QString("sel %1").arg(r.selected);
            else if (r.down != -1) shown = QString("down %1").arg(r.down);
            else if (!std::isnan(r.position)) shown = QString("pos %1").arg(r.position);
            else if (r.checked != -1) shown = QString("lit %1").arg(r.checked);
            EXPECT_EQ(shown.toStdString(), c.expect[i]) << c.cls << " value " << c.value << " control " << i;
        }
        TearDown();
    }
}

// Without a main control each mirror is set according to its own class, and the sending knob is
// skipped.
TEST_F(ParamWidgets, WithoutMainControlEachMirrorByItsOwnClass)
{
    const int row = add_row(1, QByteArray(), 1.0f);
    QWidget* knob = add_mirror(row, "TBMPKnob");
    QWidget* sender = add_mirror(row, "TBMPKnob");
    QWidget* button = add_mirror(row, "TSCheckButton");
    QWidget* lamp = add_mirror(row, "TBrix_imled");
    QWidget* meter = add_mirror(row, "TLedBar");
    QWidget* combo = add_mirror(row, "TORVComboBox");
    set_param_widgets(0, row, sender);
    EXPECT_EQ(rec(knob).cur, 1.0f);
    EXPECT_EQ(rec(sender).cur_calls, 0);
    EXPECT_EQ(rec(button).down, 1);
    EXPECT_EQ(rec(lamp).checked, 1);
    EXPECT_EQ(rec(meter).position, 1.0f);
    EXPECT_EQ(rec(combo).selected, 1.0f);

    // At 0.6 the mirror lamp stays lit, since it lights from 0.5, while the button is released.
    table()[row].value = 0.6f;  // mirror lamps light from 0.5 on
    set_param_widgets(0, row, nullptr);
    EXPECT_EQ(rec(lamp).checked, 1);
    EXPECT_EQ(rec(button).down, 0);
}

TEST_F(ParamWidgets, RowOutOfRangeOrWithoutControlsDoesNothing)
{
    add_row(1, QByteArray());
    // Row 0 has no controls, and rows 5 and -1 lie outside the one-row table; the calls must
    // return without effect.
    set_param_widgets(0, 0, nullptr);
    set_param_widgets(0, 5, nullptr);
    set_param_widgets(0, -1, nullptr);
    SUCCEED();
}

using Meters = SharedData;

TEST_F(Meters, ResetSetsMetersAndLampsToTheirMinimum)
{
    // Meter and lamp rows drop to their minimum, in the table and on every control, mirrors
    // included; the knob row and the row without controls keep their values.
    const int meter = add_row(1, "TLedBar", 5.0f);
    const int lamp = add_row(1, "TBrix_imled", 1.0f);
    const int knob = add_row(1, "TBMPKnob", 3.0f);
    const int bare = add_row(1, QByteArray(), 7.0f);
    table()[meter].min_value = -60.0f;
    table()[lamp].min_value = 0.0f;
    table()[knob].min_value = -10.0f;
    table()[bare].min_value = 1.0f;
    QWidget* mirror = add_mirror(meter, "TLedBar");
    reset_meters();
    EXPECT_EQ(table()[meter].value, -60.0f);
    EXPECT_EQ(rec(main_of(meter)).position, -60.0f);
    EXPECT_EQ(rec(mirror).position, -60.0f);
    EXPECT_EQ(table()[lamp].value, 0.0f);
    EXPECT_EQ(rec(main_of(lamp)).checked, 0);
    EXPECT_EQ(table()[knob].value, 3.0f);
    EXPECT_EQ(rec(main_of(knob)).cur_calls, 0);
    EXPECT_EQ(table()[bare].value, 7.0f);
}

using ButtonGroups = SharedData;

TEST_F(ButtonGroups, ReleaseCountsMembersDown)
{
    // `extra_members` counts the members beyond one: the first release lowers 1 to 0 and keeps the
    // group, the second removes it, and null is ignored.
    auto* g = ctx().button_groups.push_back(new button_group_s);
    g->extra_members = 1;
    release_button_group(g);
    ASSERT_EQ(ctx().button_groups.size(), 1u);
    EXPECT_EQ(g->extra_members, 0);
    release_button_group(g);
    EXPECT_TRUE(ctx().button_groups.empty());
    release_button_group(nullptr);
}

using Offline = SharedData;

TEST_F(Offline, CheckOffline)
{
    LinkSession link;
    StatusDialogOwner dialogs;
    // As the shell wires it: the link's questions open the status dialog.
    QObject::connect(&link, &LinkSession::status_dialog_requested, &link,
                     [&dialogs](const QString& caption, const QString& text, int type) {
                         dialogs.rs232_status_dialog(caption, text, type);
                     });
    // LinkSession is used through its OnlineState side; the lambda ignores its int argument.
    OnlineState& online = link;
    auto status_dialog = [&dialogs] { return dialogs.status_dialog(); };
    auto check_offline = [&online](int, bool warn) { return online.check_offline(warn); };
    // Before `resume_on_line` the check returns true and opens no dialog, even when a warning is
    // asked for.
    EXPECT_TRUE(check_offline(0, true));
    EXPECT_EQ(status_dialog(), nullptr);
    link.resume_on_line();
    EXPECT_FALSE(check_offline(0, false));
    EXPECT_EQ(status_dialog(), nullptr);
    // On line with `warn` true, the check returns false and opens a status dialog titled
    // "Warning".
    EXPECT_FALSE(check_offline(0, true));
    TMSGBX_Form* dlg = status_dialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->windowTitle(), "Warning");
    EXPECT_TRUE(dlg->findChildren<QWidget*>().size() > 0);
    dlg->close();
}

using RemoveModule = SharedData;

// Module A (rows 0, 1) then module B (rows 2..5); A is removed.
TEST_F(RemoveModule, LaterRowsMoveDownWithEverythingThatNamesThem)
{
    // A is 3 << 16 = 196608 and B is (5 << 16) + 1 = 327681; the tests compare these ids as whole
    // values.
    const int32_t A = (3 << 16) + 0;
    const int32_t B = (5 << 16) + 1;
    // Rows 0 and 1 belong to A and rows 2 to 5 to B, so removing A shifts every row of B down by
    // 2.
    const int a0 = add_row(A, "TBMPKnob");
    const int a1 = add_row(A, "TSCheckButton");
    const int b0 = add_row(B, "TSCheckButton", 1.0f);
    [[maybe_unused]] const int b1 = add_row(B, "TGrp_Btn");
    const int b2 = add_row(B, "TLedBar");
    const int b3 = add_row(B, QByteArray());
    (void)b3;
    // These fields on B's first row check that a row's settings travel with it; `ttl_in_flags` 1
    // becomes 3 once binding adds bit 2.
    table()[b0].ttl_in_flags = 1;
    table()[b0].ttl_out_channel = 4;
    table()[b0].ttl_out_flags = 3;
    table()[b0].control_kind = 2;
    table()[b0].third_party_row = 7;
    table()[b0].third_party_order = 2;
    table()[b0].display_text = "%Gain_x";
    // Row 4 is named by its number, so after the shift it must read 2.
    table()[b0].reference_row = b2;
    table()[b2].display_text = "!Gain";

    // Mirrors: one of A's knob (on a group window), two of B's rows.
    QWidget* a_mirror = add_mirror(a0, "TBMPKnob");
    // Removing A destroys this mirror, so the fixture must not delete it again; the QPointer
    // becomes null when it is deleted.
    disown(a_mirror);
    QPointer<QWidget> a_mirror_alive(a_mirror);
    ctx().box_levels[1].push_back(Box::Boxobj{});
    // A group window on level 1 holding A's mirror and B's button, to check that only A's control
    // leaves it.
    registry().box_widgets(1).push_back({nullptr, {a_mirror, main_of(b0)}});
    QWidget* b0_mirror = add_mirror(b0, "TSCheckButton");
    // Row 3 + 2 = 5 is B's last row, which has no main control.
    QWidget* b3_mirror = add_mirror(3 + 2, "TBMPKnob");

    // Channel bindings: A's button bound, B's button bound, and a waiting node of B's last row.
    std::vector<std::pair<QWidget*, int>> refreshed;
    set_channel_view_refresh([&](QWidget* c, int kind) { refreshed.emplace_back(c, kind); });
    ASSERT_TRUE(set_ttl_in_channel(a1, 2));
    ASSERT_TRUE(set_ttl_in_channel(b0, 3));
    // Row 5 has no control, so this binding stays a waiting node.
    ASSERT_TRUE(set_ttl_analog_channel(5, 6));
    // Only the refreshes that the removal causes are counted.
    refreshed.clear();

    // Output queue, clipboard, a renumber listener and the module release hook.
    OutputQueue queue([](int) {});
    QObject::connect(&ctx(), &DesignContext::rows_moved, [&queue](const RowMap& map) { queue.renumber(map); });
    queue.queue(b2);
    queue.queue(a0);
    queue.queue(b0);
    ctx().control_clipboard.push_back({a0, "TBMPKnob"});
    ctx().control_clipboard.push_back({b2, "TLedBar"});
    std::vector<int> listener_seen;
    const auto listener = QObject::connect(&ctx(), &DesignContext::rows_moved, [&](const RowMap& map) {
        // Records where each old row 0..5 goes; rows that are removed map to -1.
        for (int r = 0; r < 6; ++r)
            listener_seen.push_back(map(r));
    });
    auto* module_a = reinterpret_cast<dsp_node_s*>(0x1234);
    std::vector<std::pair<dsp_node_s*, bool>> released;
    QObject::connect(&ctx(), &DesignContext::module_released,
                     [&](dsp_node_s* m, bool closing) { released.emplace_back(m, closing); });

    // Taken before removal, because afterwards `main_of(1)` is B's row.
    QWidget* a_button = main_of(a1);
    // The return value is the number of rows removed, here A's two rows.
    EXPECT_EQ(remove_module_params(module_a, A, 0), 2);
    // The listener captures a local vector, so it is disconnected before anything else moves rows.
    QObject::disconnect(listener);

    ASSERT_EQ(table().size(), 4u);
    // B's rows keep their fields at their new places.
    const parameterlist& nb0 = table()[0];
    EXPECT_EQ(nb0.module_id, B);
    EXPECT_EQ(nb0.value, 1.0f);
    EXPECT_EQ(nb0.ttl_in_channel, 3);
    EXPECT_EQ(nb0.ttl_in_flags, 3);
    EXPECT_EQ(nb0.ttl_out_channel, 4);
    EXPECT_EQ(nb0.ttl_out_flags, 3);
    EXPECT_EQ(nb0.control_kind, 2);
    EXPECT_EQ(nb0.third_party_row, 7);
    EXPECT_EQ(nb0.third_party_order, 2);
    EXPECT_EQ(nb0.reference_row, 2);
    // Controls show the new numbers; the graph button's window moved its rows by 2.
    EXPECT_EQ(rec(main_of(0)).row, 0);
    EXPECT_EQ(rec(b0_mirror).row, 0);
    EXPECT_EQ(rec(main_of(1)).row, 1);
    EXPECT_EQ(rec(main_of(1)).rebased, 2);
    EXPECT_EQ(rec(main_of(2)).row, 2);
    EXPECT_EQ(rec(b3_mirror).row, 3);
    // A's mirror is destroyed and off its group window; B's control stays there.
    EXPECT_TRUE(a_mirror_alive.isNull());
    ASSERT_EQ(registry().box_widgets(1)[0].members.size(), 1u);
    EXPECT_EQ(registry().box_widgets(1)[0].members[0], main_of(0));
    // A's binding node is gone (its view refreshed); B's nodes follow their rows.
    ASSERT_EQ(ctx().ttl_in_bindings.size(), 1u);
    EXPECT_EQ(ctx().ttl_in_bindings.first()->row, 0);
    // The moved binding node still refers to B's button, which is now `main_of(0)`.
    EXPECT_EQ(registry().binding_control(*ctx().ttl_in_bindings.first()), main_of(0));
    ASSERT_EQ(ctx().analog_bindings.size(), 1u);
    // The waiting node on row 5 moves to row 3 with its row.
    EXPECT_EQ(ctx().analog_bindings.first()->row, 3);
    ASSERT_EQ(refreshed.size(), 1u);
    EXPECT_EQ(refreshed[0].first, a_button);
    EXPECT_EQ(refreshed[0].second, 1);
    // Queue, clipboard and listener.
    EXPECT_EQ(queue.rows(), (std::vector<int>{2, 0}));
    ASSERT_EQ(ctx().control_clipboard.size(), 1u);
    EXPECT_EQ(ctx().control_clipboard[0].row, 2);
    EXPECT_EQ(listener_seen, (std::vector<int>{-1, -1, 0, 1, 2, 3}));
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].first, module_a);
    // `app_closing` is 0, so the release is not marked as closing.
    EXPECT_FALSE(released[0].second);
    // A's controls were handed to the hook's window; the test still owns them.
}

TEST_F(RemoveModule, LastModuleShrinksTheTableOnly)
{
    const int a0 = add_row(1, "TBMPKnob");
    add_row(2, "TBMPKnob");
    add_row(2, "TLedBar");
    // Rows 1 and 2 of module 2 are removed, and row 0 of module 1 keeps its number; an unknown id
    // removes nothing and returns 0.
    EXPECT_EQ(remove_module_params(nullptr, 2, 0), 2);
    ASSERT_EQ(table().size(), 1u);
    EXPECT_EQ(rec(main_of(a0)).row, a0);
    EXPECT_EQ(remove_module_params(nullptr, 9, 0), 0);
    EXPECT_EQ(table().size(), 1u);
}

TEST_F(RemoveModule, MatchesDesignWindowToo)
{
    add_row(1, QByteArray());
    add_row(1, QByteArray());
    table()[1].dsp_index = 2;
    // Only row 1 matches both module 1 and dsp index 2, so row 0 with dsp index 0 stays.
    EXPECT_EQ(remove_module_params(nullptr, 1, 2), 1);
    ASSERT_EQ(table().size(), 1u);
    EXPECT_EQ(table()[0].dsp_index, 0);
}

TEST_F(RemoveModule, ReleasesGroupsAndCurveBindings)
{
    const int r0 = add_row(1, "TSCheckButton");
    const int r1 = add_row(1, "TSCheckButton");
    auto* g = ctx().button_groups.push_back(new button_group_s);
    g->extra_members = 1;
    // Both rows share one group with one extra member, so removing both releases it twice and the
    // list empties.
    table()[r0].button_group = g;
    table()[r1].button_group = g;
    table()[r0].curve_binding = curve_binding_s{};
    EXPECT_EQ(remove_module_params(nullptr, 1, 0), 2);
    EXPECT_TRUE(ctx().button_groups.empty());
}

TEST_F(RemoveModule, WhileClosingMirrorsAndViewsAreLeftAlone)
{
    const int r = add_row(1, "TBMPKnob");
    QWidget* mirror = add_mirror(r, "TBMPKnob");
    QPointer<QWidget> alive(mirror);
    int refreshes = 0;
    set_channel_view_refresh([&](QWidget*, int) { ++refreshes; });
    ASSERT_TRUE(set_ttl_analog_channel(r, 1));
    refreshes = 0;
    bool closing_seen = false;
    QObject::connect(&ctx(), &DesignContext::module_released, [&](dsp_node_s*, bool closing) { closing_seen = closing; });
    // While closing, the mirror survives and no view refresh occurs, yet the binding node is
    // removed and the release hook sees closing set.
    ctx().app_closing = 1;
    remove_module_params(nullptr, 1, 0);
    EXPECT_FALSE(alive.isNull());
    EXPECT_EQ(refreshes, 0);
    EXPECT_TRUE(closing_seen);
    EXPECT_TRUE(ctx().analog_bindings.empty());
}

using ChannelBinding = SharedData;

TEST_F(ChannelBinding, WaitingNodeIsCompletedWhenTheControlExists)
{
    const int row = add_row(7, QByteArray());
    // With no control yet, the row still gets its channel and flag bit 2, and a node with no
    // control and module id 0 waits in the ring.
    ASSERT_TRUE(set_ttl_in_channel(row, 3));
    EXPECT_EQ(table()[row].ttl_in_channel, 3);
    EXPECT_EQ(table()[row].ttl_in_flags & 2, 2);
    ASSERT_EQ(ctx().ttl_in_bindings.size(), 1u);
    EXPECT_EQ(registry().binding_control(*ctx().ttl_in_bindings.first()), nullptr);
    EXPECT_EQ(ctx().ttl_in_bindings.first()->module_id, 0);

    QWidget* button = own("TSCheckButton");
    rec(button).row = row;
    rec(button).mod = 7;
    registry().set_main_control(row, button);
    std::vector<int> kinds;
    set_channel_view_refresh([&](QWidget* c, int kind) {
        EXPECT_EQ(c, button);
        kinds.push_back(kind);
    });
    // Binding again after the control exists completes the same node instead of adding another: it
    // gets the control, module 7, channel 3, a ticked item, an external mark, a tooltip and one
    // refresh of kind 1.
    ASSERT_TRUE(set_ttl_in_channel(row, 3));
    ASSERT_EQ(ctx().ttl_in_bindings.size(), 1u);
    EXPECT_EQ(registry().binding_control(*ctx().ttl_in_bindings.first()), button);
    EXPECT_EQ(ctx().ttl_in_bindings.first()->module_id, 7);
    EXPECT_EQ(ctx().ttl_in_bindings.first()->channel, 3);
    EXPECT_EQ(rec(button).item[channel_ttl_in], 3);
    EXPECT_GE(rec(button).externals, 1);
    EXPECT_FALSE(rec(button).drag);
    EXPECT_EQ(button->toolTip(), "Set TTL_In Channel 3");
    EXPECT_EQ(kinds, std::vector<int>{1});
}

TEST_F(ChannelBinding, PerKindEffectsOnControls)
{
    struct Case {
        const char* cls;
        int kind;
        int channel;
        bool bound_node;    // a node with the control was added
        bool operable;      // drag state afterwards
        bool drag_auto;
        const char* hint;
    };
    // Kinds are 1 TTL In, 2 TTL Out and 3 Analog; an Analog binding leaves knobs and faders
    // non-operable, while a combo box stays operable with auto drag; a knob on TTL In and a meter
    // on TTL Out get no node, yet the call succeeds and the row is marked.
    const Case cases[] = {
        {"TSCheckButton", 2, 5, true, true, false, "Set TTL_Out Channel 5"},
        {"TBrix_imled", 2, 32, true, true, false, "Set TTL_Out Channel 32"},
        {"TBMPKnob", 3, 1, true, false, false, "Set TTL_Analog Channel 1"},
        {"TDovirivBar", 3, 8, true, false, false, "Set TTL_Analog Channel 8"},
        {"TORVComboBox", 3, 2, true, true, true, "Set TTL_Analog Channel 2"},
        {"TBMPKnob", 1, 4, false, true, false, ""},   // a knob has no TTL In
        {"TLedBar", 2, 4, false, true, false, ""},
    };
    for (const Case& c : cases) {
        SetUp();
        const int row = add_row(9, c.cls);
        QWidget* w = main_of(row);
        const bool ok = c.kind == 1 ? set_ttl_in_channel(row, c.channel)
                      : c.kind == 2 ? set_ttl_out_channel(row, c.channel)
                                    : set_ttl_analog_channel(row, c.channel);
        ASSERT_TRUE(ok) << c.cls;
        // `binding_ring` picks the ring with the same 1..3 numbering the setters use.
        const auto& ring = binding_ring(c.kind);
        EXPECT_EQ(ring.size(), c.bound_node ? 1u : 0u) << c.cls;
        if (c.bound_node) {
            EXPECT_EQ(registry().binding_control(*ring.first()), w);
            EXPECT_EQ(ring.first()->channel, c.channel);
            EXPECT_EQ(rec(w).item[c.kind], c.channel) << c.cls;
        }
        EXPECT_EQ(rec(w).drag, c.operable) << c.cls;
        EXPECT_EQ(rec(w).drag_auto, c.drag_auto) << c.cls;
        EXPECT_EQ(w->toolTip().toStdString(), c.hint) << c.cls;
        const parameterlist& r = table()[row];
        // The row keeps the channel and flag bit 2 whether or not a node was made.
        const uint8_t channel = c.kind == 1 ? r.ttl_in_channel : c.kind == 2 ? r.ttl_out_channel : r.analog_channel;
        const uint8_t flags = c.kind == 1 ? r.ttl_in_flags : c.kind == 2 ? r.ttl_out_flags : r.analog_flags;
        EXPECT_EQ(channel, c.channel) << c.cls;
        EXPECT_EQ(flags & 2, 2) << c.cls;
        TearDown();
    }
}

TEST_F(ChannelBinding, RefusesRowsAndChannelsOutOfRange)
{
    const int row = add_row(1, "TSCheckButton");
    // Channels run 1..32, so 0 and 33 are refused; rows 5 and -1 lie outside the table, and no
    // refusal changes the row or the ring.
    EXPECT_FALSE(set_ttl_in_channel(row, 0));
    EXPECT_FALSE(set_ttl_in_channel(row, 33));
    EXPECT_FALSE(set_ttl_out_channel(5, 1));
    EXPECT_FALSE(set_ttl_analog_channel(-1, 1));
    EXPECT_EQ(table()[row].ttl_in_flags, 0);
    EXPECT_TRUE(ctx().ttl_in_bindings.empty());
}

TEST_F(ChannelBinding, ClearEmptiesTheRings)
{
    const int row = add_row(1, QByteArray());
    set_ttl_in_channel(row, 1);
    set_ttl_out_channel(row, 2);
    set_ttl_analog_channel(row, 3);
    clear_ttl_lists();
    EXPECT_TRUE(ctx().ttl_in_bindings.empty());
    EXPECT_TRUE(ctx().ttl_out_bindings.empty());
    EXPECT_TRUE(ctx().analog_bindings.empty());
}

using Modes = SharedData;

TEST_F(Modes, WidgetDragFollowsBindings)
{
    struct Case {
        const char* cls;
        uint8_t ttl_in_flags;
        uint8_t analog_flags;
        int mode;
        bool start_drag;
        bool drag;
        bool drag_auto;
        int started;
    };
    // Mode 1 makes knobs operable unless Analog-bound (bit 2), in which case they are unchanged,
    // but a bound button becomes non-operable; mode 0 disables them, except that a bound combo
    // stays operable with auto drag; a radio is started in mode 0 and stopped in mode 1.
    const Case cases[] = {
        {"TBMPKnob", 0, 0, 1, false, true, false, 0},
        {"TBMPKnob", 0, 2, 1, false, false, false, 0},   // bound: unchanged
        {"TBMPKnob", 0, 2, 1, true, true, false, 0},
        {"TDovirivBar", 0, 0, 0, true, false, false, 0},
        {"TSCheckButton", 0, 0, 1, false, true, false, 0},
        {"TSCheckButton", 2, 0, 1, true, false, false, 0},
        {"TSCheckButton", 0, 0, 0, true, false, false, 0},
        {"TGrp_Btn", 0, 0, 0, true, false, false, 0},
        {"TEQGrp_Btn", 0, 0, 1, false, true, false, 0},
        {"TORVComboBox", 0, 2, 0, true, true, true, 0},
        {"TORVComboBox", 0, 0, 1, true, true, false, 0},
        {"TOrv_radio", 0, 0, 1, false, true, false, -1},
        {"TOrv_radio", 0, 0, 0, true, false, false, 1},
        {"TBrixEdit", 0, 0, 0, true, true, false, 0},     // other classes: nothing
    };
    for (const Case& c : cases) {
        SetUp();
        const int row = add_row(1, c.cls);
        table()[row].ttl_in_flags = c.ttl_in_flags;
        table()[row].analog_flags = c.analog_flags;
        QWidget* w = main_of(row);
        rec(w).drag = c.start_drag;
        set_widget_drag(w, c.mode);
        EXPECT_EQ(rec(w).drag, c.drag) << c.cls << " mode " << c.mode;
        EXPECT_EQ(rec(w).drag_auto, c.drag_auto) << c.cls << " mode " << c.mode;
        EXPECT_EQ(rec(w).started, c.started) << c.cls << " mode " << c.mode;
        TearDown();
    }
    // A fresh context so the fixture's final TearDown has state to clear; a null widget must be
    // ignored.
    SetUp();
    set_widget_drag(nullptr, 1); // no widget: nothing to change
}

TEST_F(Modes, WidgetsEnabledRespectsLockAndBindings)
{
    const int free_row = add_row(1, "TBMPKnob");
    const int bound_row = add_row(1, "TSCheckButton");
    // Flags 3 include bit 2, so this row counts as bound and its control is never made operable.
    table()[bound_row].ttl_in_flags = 3;
    QWidget* mirror = add_mirror(free_row, "TBMPKnob");
    QWidget* group = own("TCont_Button");
    ctx().box_levels[0].push_back(Box::Boxobj{});
    // A group-window control with no members, so its own drag state can be checked.
    registry().box_widgets(0).push_back({group, {}});

    // In mode 0 the free main control stays operable, while mirrors and group-window controls do
    // not.
    set_widgets_enabled(0);
    EXPECT_TRUE(rec(main_of(free_row)).drag);  // unlocked: module windows stay operable
    EXPECT_FALSE(rec(main_of(bound_row)).drag);
    EXPECT_FALSE(rec(mirror).drag);
    EXPECT_FALSE(rec(group).drag);

    set_widgets_enabled(1);
    EXPECT_TRUE(rec(main_of(free_row)).drag);
    EXPECT_TRUE(rec(mirror).drag);
    EXPECT_TRUE(rec(group).drag);
    EXPECT_FALSE(rec(main_of(bound_row)).drag);

    // Locked: nothing is operable, also when the link comes on line.
    ctx().locked = 1;
    for (int mode : {0, 1}) {
        set_widgets_enabled(mode);
        EXPECT_FALSE(rec(main_of(free_row)).drag) << mode;
        EXPECT_FALSE(rec(mirror).drag) << mode;
        EXPECT_FALSE(rec(group).drag) << mode;
    }
    ctx().locked = 0;
    set_widgets_enabled(1);
    EXPECT_TRUE(rec(mirror).drag);
}

TEST_F(Modes, ParamIndexOfControls)
{
    const int row0 = add_row(1, "TBMPKnob");
    const int lamp_row = add_row(1, "TBrix_imled");
    QWidget* lamp_mirror = add_mirror(lamp_row, "TBrix_imled");
    const int sel_row = add_row(1, "TOrv_radio");
    QWidget* group = own("TCont_Button");
    // Row 2 is set on purpose: a group-window control still gives index 0, the same as null.
    rec(group).row = 2;
    EXPECT_EQ(widget_param_index(lamp_mirror), lamp_row);
    EXPECT_EQ(widget_param_index(group), 0);
    EXPECT_EQ(widget_param_index(nullptr), 0);
    EXPECT_EQ(widget_param_index(main_of(row0)), row0);
    QWidget* selector = main_of(sel_row);
    EXPECT_EQ(widget_param_index(selector), sel_row);
    // Asking for a selector's index also clears its popup once.
    EXPECT_EQ(rec(selector).popup_cleared, 1);
}

TEST_F(Modes, PopupItemsByPlaceAndMode)
{
    const int knob = add_row(1, "TBMPKnob");
    const int button = add_row(1, "TSCheckButton");
    const int fader = add_row(1, "TDovirivBar");
    const int lamp = add_row(1, "TBrix_imled");
    // Flag bit 1 offers a channel item in the popup; TTL In has no bit set here, so the button
    // shows no TTL In entry.
    table()[knob].analog_flags = 1;
    table()[button].ttl_out_flags = 1;  // TTL Out offered, TTL In not
    table()[lamp].ttl_out_flags = 1;
    auto popup = [this](int row) { return rec(main_of(row)).popup; };

    set_param_widgets_mode(1);
    // Captions differ by class: the button's carry no "&"; mode 1 hides the offered items and mode
    // 0 shows them.
    EXPECT_EQ(popup(knob), (std::map<QString, bool>{{"&Copy", false}, {"&Analog", false}}));
    EXPECT_EQ(popup(button), (std::map<QString, bool>{{"Copy", false}, {"TTL_Out", false}}));
    EXPECT_EQ(popup(fader), (std::map<QString, bool>{{"&Copy", false}, {"&Analog", false},
                                                     {"Vertical", false}, {"Horizontal", false}}));
    EXPECT_EQ(popup(lamp), (std::map<QString, bool>{{"&Copy", false}, {"&TTL_Out", false}}));
    set_param_widgets_mode(0);
    // The main fader's Vertical and Horizontal items stay hidden in both modes.
    EXPECT_EQ(popup(fader), (std::map<QString, bool>{{"&Copy", true}, {"&Analog", true},
                                                     {"Vertical", false}, {"Horizontal", false}}));

    QWidget* mirror = add_mirror(fader, "TDovirivBar");
    // As a mirror, place 2, the fader shows Delete, Vertical and Horizontal in mode 0 and hides
    // them in mode 1.
    set_widget_menus_mode(mirror, 2, 0);
    EXPECT_EQ(rec(mirror).popup, (std::map<QString, bool>{{"Delete", true}, {"Vertical", true}, {"Horizontal", true}}));
    set_widget_menus_mode(mirror, 2, 1);
    EXPECT_EQ(rec(mirror).popup, (std::map<QString, bool>{{"Delete", false}, {"Vertical", false}, {"Horizontal", false}}));

    rec(main_of(knob)).popup.clear();
    rec(main_of(button)).popup.clear();
    // Only the channel items are touched here; Copy is not set again.
    set_param_menus_visible(1);
    EXPECT_EQ(popup(knob), (std::map<QString, bool>{{"&Analog", false}}));
    EXPECT_EQ(popup(button), (std::map<QString, bool>{{"TTL_Out", false}}));
    set_param_menus_visible(0);
    EXPECT_EQ(popup(button), (std::map<QString, bool>{{"TTL_Out", true}}));
}

TEST(ModuleListing, NumbersGroupsAcrossModules)
{
    DebugLogRecorder log;
    std::vector<module_dump_s> modules(2);
    modules[0].title = "Invert";
    modules[1].title = "Output module";
    for (int m = 0; m < 2; ++m)
        for (int g = 0; g < 3; ++g)
            modules[m].groups.push_back({m * 10 + g, "E" + QByteArray::number(g)});
    dump_module_list(modules);
    const QStringList lines = log.lines;
    const QStringList expected = {
        "==========Invert============", "0: no=0  name=E0", "1: no=1  name=E1", "2: no=2  name=E2",
        "==========Output module============", "3: no=10  name=E0", "4: no=11  name=E1", "5: no=12  name=E2",
    };
    EXPECT_EQ(lines, expected);
}

#include "param_table_test.moc"
