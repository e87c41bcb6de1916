// The module control window (TComponentForm) of a placed module.
#include "designer/component_form.h"

#include "controls/bmp_knob.h"
#include "controls/control_registry.h"
#include "controls/dovirivbar.h"
#include "designer/graph/eqgrp_form.h"
#include "designer/graph/grp_form.h"
#include "controls/orv_combo_box.h"
#include "controls/orv_radio.h"
#include "controls/scheck_button.h"
#include "controls/simple_controls.h"
#include "core/design_context.h"
#include "core/ui/window_menu.h"
#include "core/ui/window_scroller.h"
#include "designer/module_window_build.h"
#include "designer/module_window_changes.h"
#include "designer/module_window_display.h"
#include "designer/module_window_graph.h"
#include "designer/module_window_services.h"
#include "dsp/dsp_design.h"
#include "platform/msgbox.h"
#include "platform/text8.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QRadioButton>

#include <algorithm>

TComponentForm::TComponentForm(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("ComponentForm"));
    setWindowTitle(QStringLiteral(""));
}

TComponentForm::~TComponentForm()
{
    // second_level_controls holds plain pointers and is only emptied here. Level windows are taken
    // out of the Window menu before deletion, and a QPointer that is already null is skipped.
    second_level_controls.clear();
    for (auto& [name, w] : level_windows) {
        if (!w)
            continue;
        if (objects_.menu)
            objects_.menu->remove_window_menu(w);
        delete w.data();
    }
    // Windows handed over but never taken by a builder are deleted with this form.
    for (auto& [line, w] : handed_over_)
        delete w.data();
}

void TComponentForm::hand_over_graph_window(int line, QWidget* window)
{
    // A null window is ignored. Several windows may wait for one line; take_graph_window hands out
    // the earliest.
    if (window)
        handed_over_.emplace_back(line, window);
}

QWidget* TComponentForm::take_graph_window(int line)
{
    for (auto it = handed_over_.begin(); it != handed_over_.end(); ++it) {
        if (it->first != line)
            continue;
        QWidget* w = it->second.data();
        // The entry is erased even when its QPointer went null, so a destroyed window is dropped
        // and yields nullptr.
        handed_over_.erase(it);
        if (!w)
            return nullptr;
        // A new parent hides a window: one that was showing shows again where it was.
        const bool showing = w->isVisible();
        const QPoint at = w->pos();
        // Passing the window's own flags keeps it a separate window while this form becomes its
        // parent, so Qt deletes it with the form.
        w->setParent(this, w->windowFlags());
        w->move(at);
        if (showing)
            w->show();
        return w;
    }
    return nullptr;
}

void TComponentForm::forward_channel_click(QWidget* control, int kind, int item)
{
    // A negative item, or no module window table, is ignored.
    if (objects_.module_windows && item >= 0)
        objects_.module_windows->channel_item(control, kind, item);
}

void TComponentForm::set_module(dsp_node_s* m, DspDesign* d, QWidget* design_form, const QByteArray& name)
{
    module = m;
    design = d;
    design_window = design_form;
    module_name = name;
    // A null module leaves module_id and layout_table as they were; a null design gives unit
    // number 0.
    if (m) {
        module_id = m->id;
        if (m->type)
            layout_table = QString::fromLatin1(m->type->element_table_name);
    }
    dsp_number = d ? static_cast<int32_t>(d->brix_unit) : 0;
}

void TComponentForm::ShowAllForm(int mode)
{
    build_controls(mode, false);
}

void TComponentForm::build_planned_controls()
{
    build_controls(1, true);
}

void TComponentForm::build_controls(int mode, bool rows_planned)
{
    // Without context or registry nothing is built, and first_row and last_row keep their previous
    // values.
    if (!objects_.context || !objects_.controls)
        return;
    DesignContext& ctx = *objects_.context;
    ControlRegistry& controls = *objects_.controls;
    std::vector<parameterlist>& parameter_table = ctx.parameter_table;
    // Problems from reading the table and from building every line collect here and are reported
    // once, at the end or on the error path.
    LayoutProblems problems(layout_table);
    const std::vector<layout_line_s> lines = read_layout_table(
        layout_table, problems, objects_.module_windows ? &objects_.module_windows->layout_files() : nullptr);

    // The module's rows: the first run of rows with its id and DSP number.
    int32_t first = -1;
    int32_t last = -1;
    if (!module_row_range(ctx, module_id, dsp_number, &first, &last)) {
        problems.report();
        platform::message_box(QStringLiteral("Error"), QStringLiteral("ShowAllForm index out of range"),
                              platform::MsgIcon::Stop);
        return;
    }
    first_row = first;
    last_row = last;

    // b carries the binding cursor into the line builders: next_row starts at the module's first
    // row, and module_rows counts the range, e.g. rows 10 to 14 give 5.
    module_build_s b;
    b.window = this;
    b.objects = objects_;
    b.parent = this;
    b.mode = mode;
    b.rows_planned = rows_planned;
    b.problems = &problems;
    b.next_row = first;
    b.last_row = last;
    b.module_rows = last - first + 1;
    for (const layout_line_s& l : lines)
        build_first_level_line(b, l);

    // The window fits the right and bottom edges of its controls, and scrolls when the screen
    // has less room.
    fit_window_to_controls(this);

    // EQ binding.
    module_graph::bind_eq_rows(controls, eq_window, first, last, [&controls](int32_t row) {
        // A row whose main control is missing or is not a TBMPKnob gives eq_knob_s's default
        // values.
        module_graph::eq_knob_s k;
        if (auto* knob = qobject_cast<TBMPKnob*>(controls.main_control(row))) {
            k.value = knob->Position();
            k.min = knob->Min();
            k.max = knob->Max();
        }
        return k;
    });

    // A loaded design: rows whose control is not in this window keep their channels (planned
    // rows have them already).
    if (mode == 1 && !rows_planned) {
        // A channel is reapplied only when the row's flag bit 0x02 is set and the stored channel
        // is nonzero.
        for (int32_t i = first; i <= last; ++i) {
            const parameterlist& r = parameter_table[static_cast<size_t>(i)];
            if (controls.main_control(i))
                continue;
            if ((r.ttl_in_flags & 0x02) && r.ttl_in_channel != 0)
                ctx.set_ttl_in_channel(i, r.ttl_in_channel);
            if ((r.ttl_out_flags & 0x02) && r.ttl_out_channel != 0)
                ctx.set_ttl_out_channel(i, r.ttl_out_channel);
            if ((r.analog_flags & 0x02) && r.analog_channel != 0)
                ctx.set_ttl_analog_channel(i, r.analog_channel);
        }
    }

    // Recalculated after bind_eq_rows, so the curves use the bound knob values.
    if (eq_window)
        module_graph::recalc_all(eq_window);
    last_mode = static_cast<uint8_t>(mode);

    if (!rows_planned)
        dump_curve_links(ctx, b.curve_links);
    // Each curve link returned here is reported with the table, the row's display text (empty when
    // the row is missing), the curve and the slot.
    for (const curve_link_s& l : bind_curve_links(controls, b.curve_links, graph_window)) {
        const QByteArray text = ctx.row(l.row) ? ctx.row(l.row)->display_text : QByteArray();
        problems.add_text(QStringLiteral("Error in table \"%1\": the curve link of \"%2\" (curve %3, slot %4) "
                                         "has no graph window slot to bind.")
                              .arg(layout_table, platform::from_8bit(text))
                              .arg(l.curve)
                              .arg(l.parameter));
    }
    // Freed whether or not every link was bound.
    free_curve_links(b.curve_links);
    if (rows_planned)
        controls.planned_controls_built(first, last);
    problems.report();
}

void TComponentForm::KnobChange(QWidget* sender)
{
    // Each change handler accepts only its own control type, casting with qobject_cast, and passes
    // the control, its row (para_idx) and its current value on; a sender of another type does
    // nothing.
    if (auto* k = qobject_cast<TBMPKnob*>(sender))
        apply_knob_change(objects_, sender, k->para_idx(), k->Position());
}

void TComponentForm::BarChange(QWidget* sender)
{
    if (auto* f = qobject_cast<TDovirivBar*>(sender))
        apply_bar_change(objects_, sender, f->para_idx(), f->Position());
}

void TComponentForm::ComboChange(QWidget* sender)
{
    if (auto* c = qobject_cast<TORVComboBox*>(sender))
        apply_combo_change(objects_, sender, c->para_idx(), c->cur_value);
}

void TComponentForm::RadioChange(QWidget* sender)
{
    if (auto* s = qobject_cast<TOrv_radio*>(sender))
        apply_radio_change(objects_, sender, s->para_idx(), s->Position());
}

void TComponentForm::BtnChange(QWidget* sender)
{
    if (auto* b = qobject_cast<TSCheckButton*>(sender))
        apply_btn_change(objects_, sender, b->para_idx(), b->Down());
}

void TComponentForm::CheckBoxChang(QWidget* sender)
{
    // The check box passes no sender, only its row and state.
    if (auto* c = qobject_cast<TBrixCheckBox*>(sender))
        apply_check_box_change(objects_, c->para_idx(), c->isChecked());
}

void TComponentForm::ShowBUS(QWidget* sender)
{
    auto* btn = qobject_cast<TBRIX_Button*>(sender);
    if (!btn || !btn->bus_form || !objects_.context)
        return;
    QWidget* dialog = btn->bus_form;
    // For each bus channel node, every radio button whose text has a number at characters 2 and 3
    // equal to the node's channel is enabled unless the node is used (1); e.g. a text "CH05" gives
    // 5. A radio that matches no node keeps its state.
    for (const auto& node : objects_.context->bus_channels) {
        for (QRadioButton* radio : dialog->findChildren<QRadioButton*>()) {
            bool ok = false;
            const int channel = radio->text().mid(2, 2).toInt(&ok);
            if (ok && channel == node.channel)
                radio->setEnabled(node.used != 1);
        }
    }
    // Shown and raised even when already showing, and kept above other windows.
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    dialog->show();
    dialog->raise();
}

void TComponentForm::control_copy_click(QWidget* control)
{
    if (control && objects_.controls)
        objects_.controls->toggle_clipboard(control);
}

// Static and empty: mouse presses on generated controls are dropped.
void TComponentForm::control_mouse_down(QWidget*, QMouseEvent*) {}

void TComponentForm::TTL_InClick(QWidget* control, int item)
{
    forward_channel_click(control, channel_ttl_in, item);
}

void TComponentForm::TTL_OutClick(QWidget* control, int item)
{
    forward_channel_click(control, channel_ttl_out, item);
}

void TComponentForm::Analog_Click(QWidget* control, int item)
{
    // Analog_Click, Bar_Analog_Click and combo_Analog_Click all forward the same analog kind.
    forward_channel_click(control, channel_analog, item);
}

void TComponentForm::Bar_Analog_Click(QWidget* control, int item)
{
    forward_channel_click(control, channel_analog, item);
}

void TComponentForm::combo_Analog_Click(QWidget* control, int item)
{
    forward_channel_click(control, channel_analog, item);
}

void TComponentForm::add_meters_to_show_list()
{
    resend_window_meters(objects_, this);
}

void TComponentForm::FormShow()
{
    register_window_meters(objects_, this);
}

void TComponentForm::FormClose()
{
    if (objects_.menu)
        objects_.menu->remove_window_menu(this);
    release_window_meters(objects_, this);
}

void TComponentForm::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Show events that come from the window system are skipped, so FormShow runs only for shows
    // the program asks for.
    if (!e->spontaneous())
        FormShow();
}

void TComponentForm::closeEvent(QCloseEvent* e)
{
    // The close is always accepted, which lets Qt hide the window.
    FormClose();
    e->accept();
}

void TComponentForm::keyPressEvent(QKeyEvent* e)
{
    QWidget::keyPressEvent(e);
}
