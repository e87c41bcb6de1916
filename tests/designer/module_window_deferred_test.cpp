// The module control window of a loaded module made when it is first needed: its rows are bound
// at once as ShowAllForm binds them (channels, button groups, colours, planned controls), and
// the window made later is the window ShowAllForm makes at the load, with every mode switch and
// value change made meanwhile.
#include "module_tables.h"
#include "module_window_fixture.h"

#include "controls/bmp_knob.h"
#include "controls/brix_imled.h"
#include "controls/control_common.h"
#include "controls/control_registry.h"
#include "controls/dovirivbar.h"
#include "controls/grp_btn.h"
#include "controls/ledbar.h"
#include "controls/orv_combo_box.h"
#include "controls/scheck_button.h"
#include "controls/simple_controls.h"
#include "core/doc/doc_panel_sections.h"
#include "designer/graph/eqgrp_form.h"
#include "designer/graph/grp_form.h"
#include "designer/mirror_builder.h"

#include <QTest>
#include <QAbstractButton>

#include <functional>
#include <string>

using namespace mwtest;

namespace {

// These ids differ in their upper 16 bits, with the lower 16 zero, the same way the case loops
// below make theirs.
constexpr uint32_t kEagerId = 0x00050000;
constexpr uint32_t kDeferredId = 0x00060000;

// Tests compare a module whose window is made at the load with a module of the same table whose
// window is deferred. Rows are always counted from each module's first row, so both describe the
// same.
class DeferredWindowTest : public ModuleWindowTest {
protected:
    // Indexes parameter_table directly, so `r` must lie within it.
    parameterlist& row(int r) { return parameter_table[static_cast<size_t>(r)]; }

    // Scans from the top and returns the first row of module `id`, or -1 when the module has none.
    // The describe helpers take a module's rows to be contiguous from here.
    int first_row_of(uint32_t id) const
    {
        for (int i = 0; i < static_cast<int>(parameter_table.size()); ++i)
            if (parameter_table[static_cast<size_t>(i)].module_id == static_cast<int32_t>(id))
                return i;
        return -1;
    }

    // A module of `table` with its rows bound to channels as a document stores them.
    dsp_node_s* module_with_channels(const QString& table, uint32_t id)
    {
        dsp_node_s* m = make_rows(table, id);
        m->title = "Test";
        const int f = first_row_of(id);
        // This counts the rows from the module's first row to the end of the table. Bindings whose
        // offset reaches past it are skipped. For example, kLevelTable's 6 rows get offsets 0, 2,
        // 3 and 5, while 6 and 8 are left out.
        const int rows = static_cast<int>(parameter_table.size()) - f;
        auto bind = [&](int offset, uint8_t parameterlist::*flags, uint8_t parameterlist::*channel, int ch) {
            if (offset >= rows)
                return;
            // ORs bit 0x02 into the row's flags for that kind, keeping the other bits, and stores
            // the channel number.
            row(f + offset).*flags |= 0x02;
            row(f + offset).*channel = static_cast<uint8_t>(ch);
        };
        // For kAllTable the bindings are: row 0 Gain analog 3, row 2 button A TTL-in 2, row 3
        // button B TTL-out 4, row 5 Toggle TTL-out 6, row 6 Mode analog 1, and row 8 Signal
        // TTL-out 5.
        bind(0, &parameterlist::analog_flags, &parameterlist::analog_channel, 3);
        bind(2, &parameterlist::ttl_in_flags, &parameterlist::ttl_in_channel, 2);
        bind(3, &parameterlist::ttl_out_flags, &parameterlist::ttl_out_channel, 4);
        bind(5, &parameterlist::ttl_out_flags, &parameterlist::ttl_out_channel, 6);
        bind(6, &parameterlist::analog_flags, &parameterlist::analog_channel, 1);
        bind(8, &parameterlist::ttl_out_flags, &parameterlist::ttl_out_channel, 5);
        return m;
    }

    // Everything a user or the model sees of a module window: each control with its place,
    // hint, rows, value, popup and channel menus, operable state.
    std::string describe_window(TComponentForm* w) const
    {
        std::string out = w->windowTitle().toStdString() + " at " + std::to_string(w->x()) + ","
                          + std::to_string(w->y()) + "\n";
        // findChildren searches recursively by default. Controls inside group boxes are therefore
        // included, and because the lines follow child order, the comparison also checks the order
        // in which controls are made.
        for (QWidget* c : w->findChildren<QWidget*>()) {
            QString line = QStringLiteral("%1 %2,%3 %4x%5 \"%6\" shown=%7")
                               .arg(QString::fromLatin1(c->metaObject()->className()))
                               .arg(c->x())
                               .arg(c->y())
                               .arg(c->width())
                               .arg(c->height())
                               .arg(c->toolTip())
                               .arg(c->isVisibleTo(w));
            if (auto* b = qobject_cast<QAbstractButton*>(c))
                line += QStringLiteral(" text=%1 checked=%2").arg(b->text()).arg(b->isChecked());
            // The row is taken relative to the window's first row, so two modules placed at
            // different rows describe alike. `own` tells whether the control belongs to the
            // window's module.
            if (auto* pc = as_param_control(c))
                line += QStringLiteral(" row=%1 own=%2").arg(pc->para_idx() - w->first_row).arg(pc->module_id() == static_cast<int32_t>(w->module_id));
            if (auto* pc = dynamic_cast<PanelControl*>(c)) {
                line += QStringLiteral(" names=%1/%2 drag=%3").arg(pc->module_name, pc->control_name).arg(pc->AllowUserDrag());
                // An item is listed, with its visibility, only when the control's popup has it.
                for (const char* item : {"&Copy", "Copy", "Delete", "Vertical", "Horizontal", "&Analog", "TTL_In",
                                         "TTL_Out", "&TTL_Out"})
                    if (pc->has_popup_item(QString::fromLatin1(item)))
                        line += QStringLiteral(" [%1 %2]").arg(QString::fromLatin1(item)).arg(pc->popup_item_visible(QString::fromLatin1(item)));
                // For each channel kind, lists the menu's item count, its checked item and whether
                // the menu is visible.
                for (int kind : {channel_ttl_in, channel_ttl_out, channel_analog}) {
                    const auto k = static_cast<channel_kind>(kind);
                    line += QStringLiteral(" ch%1=%2/%3/%4")
                                .arg(kind)
                                .arg(pc->channel_item_count(k))
                                .arg(pc->checked_channel_item(k))
                                .arg(pc->channel_menu_visible(k));
                }
            }
            if (auto* k = qobject_cast<TBMPKnob*>(c))
                line += QStringLiteral(" value=%1 face=%2").arg(k->Position()).arg(k->picture_index);
            if (auto* f = qobject_cast<TDovirivBar*>(c))
                line += QStringLiteral(" value=%1").arg(f->Position());
            if (auto* m = qobject_cast<TLedBar*>(c))
                line += QStringLiteral(" value=%1").arg(m->Position());
            if (auto* l = qobject_cast<TBrix_imled*>(c))
                line += QStringLiteral(" lit=%1 type=%2").arg(l->Checked()).arg(l->Type());
            if (auto* b = qobject_cast<TSCheckButton*>(c))
                line += QStringLiteral(" down=%1 mode=%2 momentary=%3 colour=%4").arg(b->Down()).arg(b->mode).arg(b->momentary).arg(b->Color().name());
            if (auto* cb = qobject_cast<TORVComboBox*>(c))
                line += QStringLiteral(" value=%1 index=%2").arg(cb->cur_value).arg(cb->currentIndex());
            out += line.toStdString() + "\n";
        }
        return out;
    }

    // What the model holds of the module: the rows' colours and main-control classes (with
    // `windows`, their graph and EQ windows too, which come with the module window), and the
    // binding nodes and button groups of the module, rows counted from its first.
    std::string describe_model(uint32_t id, bool windows = true)
    {
        const int f = first_row_of(id);
        std::string out;
        // Stops at the first row of another module, since a module's rows run contiguously from
        // its first row.
        for (int i = f; i < static_cast<int>(parameter_table.size()) && row(i).module_id == static_cast<int32_t>(id); ++i)
            out += "row " + std::to_string(i - f) + " colour " + std::to_string(row(i).colour) + " class "
                   + shell.controls.main_control_class(i).toStdString()
                   + (windows ? " eq " + std::to_string(shell.controls.eq_window(i) != nullptr) + " graph "
                                    + std::to_string(shell.controls.graph_window(i) != nullptr)
                              : std::string())
                   + "\n";
        // Keeps the binding nodes whose row belongs to the module, checking first that ctx.row
        // finds the row. `own` shows whether the node itself carries the module's id.
        for (int kind : {channel_ttl_in, channel_ttl_out, channel_analog})
            for (const auto& n : binding_ring(kind))
                if (ctx.row(n.row) && ctx.row(n.row)->module_id == static_cast<int32_t>(id))
                    out += "node " + std::to_string(kind) + " row " + std::to_string(n.row - f) + " ch "
                           + std::to_string(n.channel) + " control " + std::to_string(n.has_control) + " own "
                           + std::to_string(n.module_id == static_cast<int32_t>(id)) + "\n";
        // A pressed row below 0 is printed as -1; any other is counted from the module's first
        // row.
        for (const auto& g : button_groups)
            if (g.module_id == static_cast<int32_t>(id))
                out += "group " + std::to_string(g.group) + " extra " + std::to_string(g.extra_members) + " pressed "
                       + std::to_string(g.pressed_row < 0 ? -1 : g.pressed_row - f) + "\n";
        return out;
    }
};

// What a user and the rows see of a graph or EQ window: caption, place and size, the picture
// it shows, and the rows it is bound to counted from `first`.
std::string describe_graph_window(QWidget* w, int first)
{
    // A missing window reads "none", so it never matches a made one.
    if (!w)
        return "none";
    std::string out = w->windowTitle().toStdString() + " at " + std::to_string(w->x()) + "," + std::to_string(w->y())
                      + " " + std::to_string(w->width()) + "x" + std::to_string(w->height()) + " shown "
                      + std::to_string(w->isVisible());
    // Every row before `first`, including -1 for an unbound slot, reads "-". Rows outside the
    // module therefore compare alike whatever their number.
    auto rel = [first](int32_t row) { return row < first ? std::string("-") : std::to_string(row - first); };
    // Hashes the raw pixel bytes, scan-line padding included, so equal strings mean the pictures
    // match byte for byte.
    auto hash = [](const QImage& i) {
        return std::to_string(qHash(QByteArray(reinterpret_cast<const char*>(i.constBits()), i.sizeInBytes())));
    };
    if (auto* eq = qobject_cast<TEQGrp_Form*>(w)) {
        const EqModel& m = eq->model();
        for (int i = 0; i < m.band_count(); ++i) {
            const band_s& b = m.band(i);
            out += QStringLiteral(" | band %1: %2 Hz %3 dB %4 oct [%5..%6 Hz %7..%8 dB %9..%10 oct] bypass %11")
                       .arg(i)
                       .arg(b.freq)
                       .arg(b.gain)
                       .arg(b.bandwidth)
                       .arg(b.min_freq)
                       .arg(b.max_freq)
                       .arg(b.min_gain)
                       .arg(b.max_gain)
                       .arg(b.min_bandwidth)
                       .arg(b.max_bandwidth)
                       .arg(b.bypass)
                       .toStdString()
                   + " rows " + rel(b.freq_row) + "/" + rel(b.gain_row) + "/" + rel(b.bandwidth_row) + "/"
                   + rel(b.bypass_row);
        }
        // Adds the bypass-all and symmetry states and rows, then a hash of the curve picture.
        out += " | all " + std::to_string(m.bypass_all()) + " row " + rel(m.bypass_all_row()) + " symm "
               + std::to_string(m.symm()) + " row " + rel(m.symm_row());
        out += " | curves " + hash(eq->curve_bmp());
    } else if (auto* g = qobject_cast<TGrp_form*>(w)) {
        const GraphModel* m = g->model();
        out += " type " + std::to_string(g->graph_type());
        // A graph window without a model lists no curves, only its type and picture.
        for (int c = 0; m && c < m->curve_count(); ++c) {
            out += " | curve " + std::to_string(c) + " rows";
            for (int32_t r : m->curve(c).slot_rows)
                out += " " + rel(r);
        }
        out += " | picture " + hash(g->work_bitmap());
    }
    return out;
}

struct deferred_case_s {
    const char* name;
    const QByteArray* table;
    // What happens between the load and the window's first need (applied to both modules).
    std::function<void(uint32_t id)> meanwhile;
};

TEST_F(DeferredWindowTest, WindowMadeWhenFirstNeededIsTheWindowMadeAtTheLoad)
{
    const std::vector<deferred_case_s> cases = {
        {"every keyword", &kAllTable, nullptr},
        {"EQ window", &kEqTable, nullptr},
        {"level group", &kLevelTable, nullptr},
        {"on line (operate mode)", &kAllTable,
         [this](uint32_t) {
             // Going on line switches the controls to operate mode and shows their parameter
             // menus.
             set_on_line(true);
             shell.controls.set_param_widgets_mode(1);
             shell.controls.set_param_menus_visible(1);
         }},
        {"locked, then edit mode", &kAllTable,
         [this](uint32_t) {
             // Controls are disabled while locked, then the design is unlocked and the controls
             // switch back to edit mode.
             ctx.locked = 1;
             shell.controls.set_widgets_enabled(0);
             ctx.locked = 0;
             shell.controls.set_param_widgets_mode(0);
         }},
        {"values changed", &kEqTable,
         [this](uint32_t id) {
             const int f = first_row_of(id);
             // In kEqTable, row 1 is band 0's frequency, row 4 its bypass and row 11 the Trim
             // fader. The values arrive as if they came from the device.
             ctx.set_row_value(f + 1, 4000.0f, value_origin::device);
             ctx.set_row_value(f + 4, 0.0f, value_origin::device);
             ctx.set_row_value(f + 11, 7.0f, value_origin::device);
         }},
        {"meter value", &kAllTable,
         [this](uint32_t id) { ctx.set_row_value(first_row_of(id) + 9, -12.0f, value_origin::device); }},
    };
    // Each case takes the next two ids. The first case gives eager 0x00110000 and deferred
    // 0x00120000, and its table is named T_Case17, from 0x11.
    uint32_t id = 0x00100000;
    for (const deferred_case_s& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case its own two modules (instance 0 of two types), on a fresh table.
        const uint32_t eager_id = id += 0x00010000;
        const uint32_t deferred_id = id += 0x00010000;
        const QString table = QStringLiteral("T_Case%1").arg(eager_id >> 16);
        home.table(table, *c.table);
        // The eager module's rows are made, and its window built, before the deferred module's
        // rows are appended.
        dsp_node_s* eager = module_with_channels(table, eager_id);
        TComponentForm* made = make_window(eager, true);
        dsp_node_s* deferred = module_with_channels(table, deferred_id);
        // Defer binds the rows, as checked two lines down, without making a window. made_window_of
        // only looks and never makes one.
        shell.module_windows.defer(*design, deferred, "Test");
        ASSERT_TRUE(shell.module_windows.deferred(deferred));
        EXPECT_EQ(shell.module_windows.made_window_of(deferred), nullptr);
        EXPECT_EQ(describe_model(deferred_id, false), describe_model(eager_id, false)) << "bound at the load";
        // Both modules go through the same change in the same order, so any difference comes from
        // when the window was made.
        if (c.meanwhile) {
            c.meanwhile(eager_id);
            c.meanwhile(deferred_id);
        }
        // window_of makes the deferred window. It is made hidden and is then no longer deferred.
        TComponentForm* later = shell.module_windows.window_of(deferred);
        ASSERT_NE(later, nullptr);
        EXPECT_FALSE(shell.module_windows.deferred(deferred));
        EXPECT_FALSE(later->isVisible());
        // The title and position are compared along with every control, so the deferred window
        // must also open where the eager one did.
        EXPECT_EQ(describe_window(later), describe_window(made));
        EXPECT_EQ(describe_model(deferred_id), describe_model(eager_id)) << "after the window is made";
        EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
    }
}

// Both modules are deferred here. The queries before the knob is asked for must be answered
// without making either window.
TEST_F(DeferredWindowTest, ControlAskedOfTheRegistryMakesItsWindowOnlyThen)
{
    home.table(QStringLiteral("T_All"), kAllTable);
    dsp_node_s* first = module_with_channels(QStringLiteral("T_All"), kEagerId);
    dsp_node_s* second = module_with_channels(QStringLiteral("T_All"), kDeferredId);
    shell.module_windows.defer(*design, first, "Test");
    shell.module_windows.defer(*design, second, "Test");
    const int f = first_row_of(kDeferredId);
    // The class, module id and names come from the plan, not from a widget.
    EXPECT_EQ(shell.controls.main_control_class(f), QByteArray("TBMPKnob"));
    EXPECT_EQ(shell.controls.main_control_module_id(f), static_cast<int32_t>(kDeferredId));
    QString module_name, control_name;
    // Row f+1 is kAllTable's Level fader, and its names come from the plan.
    ASSERT_TRUE(shell.controls.main_control_names(f + 1, &module_name, &control_name));
    EXPECT_EQ(control_name, QStringLiteral("Level"));
    // built_main_control only looks, so it returns null while the window is not made.
    EXPECT_EQ(shell.controls.built_main_control(f), nullptr);
    EXPECT_TRUE(shell.module_windows.deferred(first));
    EXPECT_TRUE(shell.module_windows.deferred(second));

    // Asking for the control makes only the window of the module whose row it is.
    QWidget* knob = shell.controls.main_control(f);
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(control_class_name(knob), QByteArray("TBMPKnob"));
    EXPECT_EQ(knob->window(), shell.module_windows.made_window_of(second));
    EXPECT_TRUE(shell.module_windows.deferred(first)) << "the other module's window is not made";
}

TEST_F(DeferredWindowTest, ShowingADeferredWindowMakesItBesideItsModule)
{
    home.table(QStringLiteral("T_All"), kAllTable);
    dsp_node_s* m = module_with_channels(QStringLiteral("T_All"), kDeferredId);
    shell.module_windows.defer(*design, m, "Test");
    show_module_control_window(m);
    TComponentForm* w = shell.module_windows.made_window_of(m);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(listed_in_window_menu(w));
    // The window opens just right of the module's box, at the module's place offset by the design
    // window's position.
    EXPECT_EQ(w->pos(), QPoint(m->x + m->width + design_form->x(), m->y + design_form->y()));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Test(1)"));
}

TEST_F(DeferredWindowTest, RemovedModuleForgetsItsDeferredWindow)
{
    home.table(QStringLiteral("T_All"), kAllTable);
    dsp_node_s* m = module_with_channels(QStringLiteral("T_All"), kDeferredId);
    shell.module_windows.defer(*design, m, "Test");
    // Release drops the plan, so window_of then returns null rather than making a window.
    shell.module_windows.release(m, false);
    EXPECT_FALSE(shell.module_windows.deferred(m));
    EXPECT_EQ(shell.module_windows.window_of(m), nullptr);
}

TEST_F(DeferredWindowTest, ModuleWithoutRowsIsToldAtTheLoad)
{
    home.table(QStringLiteral("T_NoRow"), kNoRowTable);
    dsp_node_s* m = make_rows(QStringLiteral("T_NoRow"));
    m->title = "Test";
    // A table that makes no rows fails at defer time. The module is not left deferred, and exactly
    // one message box tells of it.
    shell.module_windows.defer(*design, m, "Test");
    EXPECT_FALSE(shell.module_windows.deferred(m));
    ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("ShowAllForm index out of range"));
}

// Mirrors read from a document take their names, hint and settings from the plan while the
// module window is not made, and are the mirrors read beside a made window.
TEST_F(DeferredWindowTest, MirrorReadBeforeTheWindowIsMadeIsTheMirrorReadBesideIt)
{
    home.table(QStringLiteral("T_All"), kAllTable);
    dsp_node_s* eager = module_with_channels(QStringLiteral("T_All"), kEagerId);
    make_window(eager, true);
    dsp_node_s* deferred = module_with_channels(QStringLiteral("T_All"), kDeferredId);
    shell.module_windows.defer(*design, deferred, "Test");
    QWidget panel;
    mirror_env_s env;
    env.objects = shell.objects();
    env.parent = &panel;
    env.control_mode = true;
    // Rows of kAllTable by record kind: knob, fader, check buttons (grouped, mask), combo box,
    // lamp, meter.
    const std::vector<std::pair<int32_t, int>> records = {
        {kind_knob, 0},         {kind_fader, 1}, {kind_check_button, 2}, {kind_check_button, 3},
        {kind_check_button, 5}, {kind_combo_box, 6}, {kind_lamp, 8},     {kind_level_meter, 9},
    };
    // Every field but the row and module id is the same for both modules, so any difference in the
    // output comes from the plan or the window.
    auto read = [&](uint32_t id, int32_t kind, int offset) {
        control_record_s r;
        r.kind = kind;
        r.row = first_row_of(id) + offset;
        r.module_id = static_cast<int32_t>(id);
        r.left = 10;
        r.top = 20;
        r.digits = 1;
        r.max_value = 10;
        r.lamp_type = 1;
        r.items = {{"Low", 0.0f}, {"High", 1.0f}};
        // A record that yields no mirror reads "none".
        const mirror_s m = read_mirror(env, r);
        if (!m)
            return std::string("none");
        QWidget* c = m.control;
        std::string out = std::string(c->metaObject()->className()) + " \"" + c->toolTip().toStdString() + "\" "
                          + std::to_string(c->width()) + "x" + std::to_string(c->height());
        if (auto* pc = dynamic_cast<PanelControl*>(c))
            out += " " + pc->module_name.toStdString() + "/" + pc->control_name.toStdString() + " drag "
                   + std::to_string(pc->AllowUserDrag());
        if (auto* b = qobject_cast<TSCheckButton*>(c))
            out += " mode " + std::to_string(b->mode) + " momentary " + std::to_string(b->momentary) + " digit "
                   + std::to_string(b->name_digit) + " colour " + b->Color().name().toStdString();
        return out;
    };
    for (const auto& [kind, offset] : records) {
        SCOPED_TRACE(offset);
        // The deferred module's mirror is read first, so it cannot come from a window made by the
        // eager read. The next line checks that no window was made.
        const std::string from_plan = read(kDeferredId, kind, offset);
        EXPECT_TRUE(shell.module_windows.deferred(deferred)) << "a mirror needs no window";
        EXPECT_EQ(from_plan, read(kEagerId, kind, offset));
    }
    // A graph button's mirror reads as well without the window; its window is made alone when
    // the mirror first opens it, and the module window made later takes that window.
    EXPECT_EQ(read(kDeferredId, kind_graph_button, 10), read(kEagerId, kind_graph_button, 10));
    EXPECT_TRUE(shell.module_windows.deferred(deferred));
    // This record sets only kind, row and module, which is all the graph button's window needs
    // here.
    control_record_s r;
    r.kind = kind_graph_button;
    r.row = first_row_of(kDeferredId) + 10;
    r.module_id = static_cast<int32_t>(kDeferredId);
    const mirror_s mirror = read_mirror(env, r);
    auto* button = qobject_cast<TGrp_Btn*>(mirror.control);
    ASSERT_NE(button, nullptr);
    // Reading the mirror makes no graph window; the first click makes it.
    EXPECT_EQ(button->made_graph_window(), nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    QWidget* opened = button->made_graph_window();
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->isVisible());
    EXPECT_TRUE(shell.module_windows.deferred(deferred)) << "opening the graph makes no module window";
    // window_of now makes the module window, which takes over the graph window already open. It
    // becomes the window's parent and leaves the graph window showing.
    TComponentForm* w = shell.module_windows.window_of(deferred);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->graph_window, opened);
    EXPECT_EQ(opened->parentWidget(), w);
    EXPECT_TRUE(opened->isVisible()) << "still showing";
    // The module window's own graph button reaches the same window the mirror opened.
    auto* main = qobject_cast<TGrp_Btn*>(shell.controls.main_control(r.row));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->graph_window(), opened);
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
}

struct alone_case_s {
    const char* name;
    const QByteArray* table;
    int button;   // the graph or EQ button's row, from the module's first
    // What happens before the window is made alone (to both modules), and after it (to the
    // design: `moved` removes a module ahead of both).
    std::function<void(uint32_t id)> before;
    // With `moved`, the ahead module's rows are removed after the window is made alone, and before
    // the comparison.
    bool moved;
};

// The window of a graph or EQ button made alone (a mirror asks for it while the module window is
// not made) is the window the module window makes at the load: caption, place, bands and curve
// slots bound to the same rows, the same picture; rows that move take it along; the module
// window made later takes it over and binds nothing twice.
TEST_F(DeferredWindowTest, GraphWindowMadeAloneIsTheWindowTheModuleWindowMakes)
{
    const std::vector<alone_case_s> cases = {
        {"EQ window", &kEqTable, 0, nullptr, false},
        {"EQ window, values changed", &kEqTable, 0,
         [this](uint32_t id) {
             // In kEqTable, rows 1, 2 and 4 are band 0's frequency, gain and bypass.
             const int f = first_row_of(id);
             ctx.set_row_value(f + 1, 4000.0f, value_origin::device);
             ctx.set_row_value(f + 2, 7.0f, value_origin::device);
             ctx.set_row_value(f + 4, 0.0f, value_origin::device);
         },
         false},
        {"EQ window, rows moved", &kEqTable, 0, nullptr, true},
        {"curve graph", &kAllTable, 10, nullptr, false},
        {"curve graph, rows moved", &kAllTable, 10,
         [this](uint32_t id) { ctx.set_row_value(first_row_of(id), 5.0f, value_origin::device); }, true},
    };
    // Each case takes three ids. The first case gives ahead 0x00210000, eager 0x00220000 and
    // deferred 0x00230000, with table T_Alone34, from 0x22.
    uint32_t id = 0x00200000;
    for (const alone_case_s& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t ahead_id = id += 0x00010000;
        const uint32_t eager_id = id += 0x00010000;
        const uint32_t deferred_id = id += 0x00010000;
        const QString table = QStringLiteral("T_Alone%1").arg(eager_id >> 16);
        home.table(table, *c.table);
        // The ahead module's rows come before both modules' rows, so removing them moves every row
        // after them.
        dsp_node_s* ahead = make_rows(table, ahead_id);
        ahead->title = "Ahead";
        shell.module_windows.defer(*design, ahead, "Ahead");
        TComponentForm* made = make_window(module_with_channels(table, eager_id), true);
        dsp_node_s* deferred = module_with_channels(table, deferred_id);
        shell.module_windows.defer(*design, deferred, "Test");
        if (c.before) {
            c.before(eager_id);
            c.before(deferred_id);
        }
        // This is the window the eager module window made: its EQ window when it has one,
        // otherwise its graph window.
        QWidget* eager_window = made->eq_window ? static_cast<QWidget*>(made->eq_window) : made->graph_window;
        const int row = first_row_of(deferred_id) + c.button;
        // Asking for the button's window makes it alone, with no parent, hidden, and only once,
        // while the module window stays deferred.
        QWidget* alone = shell.controls.graph_button_window(row);
        ASSERT_NE(alone, nullptr);
        EXPECT_EQ(shell.controls.graph_button_window(row), alone) << "made once";
        EXPECT_TRUE(shell.module_windows.deferred(deferred));
        EXPECT_EQ(alone->parentWidget(), nullptr);
        EXPECT_FALSE(alone->isVisible());
        // These columns include the EQ and graph windows, so the window made alone must be bound
        // where the eager one is.
        EXPECT_EQ(describe_model(deferred_id), describe_model(eager_id)) << "rows that reach the window";
        // first_row_of is called again after the removal, so both windows are described from their
        // modules' new first rows.
        if (c.moved)
            ctx.remove_module_params(ahead, static_cast<int32_t>(ahead_id), static_cast<int32_t>(design->brix_unit));
        EXPECT_EQ(describe_graph_window(alone, first_row_of(deferred_id)),
                  describe_graph_window(eager_window, first_row_of(eager_id)));

        TComponentForm* later = shell.module_windows.window_of(deferred);
        ASSERT_NE(later, nullptr);
        QWidget* taken = later->eq_window ? static_cast<QWidget*>(later->eq_window) : later->graph_window;
        // The module window made later takes over the window made alone and becomes its parent.
        EXPECT_EQ(taken, alone);
        EXPECT_EQ(alone->parentWidget(), later);
        EXPECT_EQ(describe_graph_window(alone, first_row_of(deferred_id)),
                  describe_graph_window(eager_window, first_row_of(eager_id)));
        // (The window made at the load keeps the row range it bound then: after a move only the
        // model and the graph window are compared.)
        if (!c.moved) {
            EXPECT_EQ(describe_window(later), describe_window(made));
        }
        // An equal model here shows the window taken over added no second set of bindings or group
        // members.
        EXPECT_EQ(describe_model(deferred_id), describe_model(eager_id));
        EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
    }
}

// A module removed before its window is made takes the windows made alone for it along.
TEST_F(DeferredWindowTest, RemovedModuleTakesItsGraphWindowMadeAloneAlong)
{
    home.table(QStringLiteral("T_Eq"), kEqTable);
    dsp_node_s* m = module_with_channels(QStringLiteral("T_Eq"), kDeferredId);
    shell.module_windows.defer(*design, m, "Test");
    // QPointer turns null once its widget is destroyed, so the check after the release is that the
    // release destroyed the window made alone.
    QPointer<QWidget> alone = shell.controls.graph_button_window(first_row_of(kDeferredId));
    ASSERT_FALSE(alone.isNull());
    shell.module_windows.release(m, false);
    EXPECT_TRUE(alone.isNull());
    EXPECT_EQ(shell.module_windows.window_of(m), nullptr);
}

} // namespace
