#include "designer/module_window_changes.h"

#include "controls/eqgrp_form.h"
#include "controls/grp_form.h"
#include "core/globe.h"
#include "app/main_form.h"
#include "core/output_queue.h"
#include "core/param_table.h"
#include "designer/module_window_graph.h"
#include "dsp/dsp_output.h"

#include <QWidget>

namespace {

parameterlist* row_of(int32_t row)
{
    if (row < 0 || row >= static_cast<int32_t>(parameter_table.size()))
        return nullptr;
    return &parameter_table[static_cast<size_t>(row)];
}

TEQGrp_Form* eq_window_of(const parameterlist& r)
{
    if (r.eq_band == -1 || !r.eq_window)
        return nullptr;
    return qobject_cast<TEQGrp_Form*>(r.eq_window);
}

void tell_curve(const parameterlist& r)
{
    if (!r.curve_binding)
        return;
    if (auto* g = qobject_cast<TGrp_form*>(r.curve_binding->graph_window))
        module_graph::para_changed(g, r.curve_binding->curve, r.curve_binding->slot, r.value);
}

// Steps shared by the knob, fader, combo box and selector: store, show, curve link.
parameterlist* store_and_show(QWidget* sender, int32_t row, float value)
{
    parameterlist* r = row_of(row);
    if (!r)
        return nullptr;
    r->value = value;
    set_param_widgets(0, row, sender);
    return r;
}

} // namespace

void queue_row_output(int32_t row)
{
    if (MainForm)
        MainForm->queue_dsp_output(row);
    else if (OutputQueue* q = program_output_queue())
        q->queue(row);
}

void apply_knob_change(QWidget* sender, int32_t row, float value)
{
    parameterlist* r = store_and_show(sender, row, value);
    if (!r)
        return;
    if (TEQGrp_Form* eq = eq_window_of(*r)) {
        if (r->display_text == "Bandwidth@3")
            module_graph::set_band_bandwidth(eq, r->eq_band, r->value, true);
        else if (r->display_text == "CenterFreq@1")
            module_graph::set_band_freq(eq, r->eq_band, r->value, true);
        else if (r->display_text == "Level@2")
            module_graph::set_band_gain(eq, r->eq_band, r->value, true);
    }
    tell_curve(*r);
    queue_row_output(row);
}

void apply_bar_change(QWidget* sender, int32_t row, float value)
{
    parameterlist* r = store_and_show(sender, row, value);
    if (!r)
        return;
    tell_curve(*r);
    queue_row_output(row);
}

void apply_combo_change(QWidget* sender, int32_t row, float value)
{
    apply_bar_change(sender, row, value);
}

void apply_radio_change(QWidget* sender, int32_t row, float value)
{
    parameterlist* r = store_and_show(sender, row, value);
    if (!r)
        return;
    tell_curve(*r);
    send_mcu_parameter(row);
}

void apply_btn_change(QWidget* sender, int32_t row, bool down)
{
    parameterlist* r = row_of(row);
    if (!r)
        return;
    r->value = down ? 1.0f : 0.0f;
    if (button_group_s* g = r->button_group) {
        // The released row goes out before the pressed one. A group whose pressed row is this
        // row already releases nothing (that would take back the value just stored).
        if (g->pressed_row != -1 && g->pressed_row != row) {
            if (parameterlist* old = row_of(g->pressed_row)) {
                old->value = 0.0f;
                set_param_widgets(0, g->pressed_row, sender);
                queue_row_output(g->pressed_row);
            }
        }
        g->pressed_row = row;
    }
    set_param_widgets(0, row, sender);
    r = row_of(row);
    if (TEQGrp_Form* eq = eq_window_of(*r)) {
        if (r->display_text == "Bypass" || r->display_text == "Bypass_All")
            module_graph::set_band_bypass(eq, r->eq_band, r->value != 0.0f, true);
        else if (r->display_text == "Symm")
            module_graph::set_symm(eq, static_cast<int32_t>(r->value), true);
    }
    tell_curve(*r);
    queue_row_output(row);
}

void apply_check_box_change(int32_t row, bool checked)
{
    if (parameterlist* r = row_of(row))
        r->value = checked ? 1.0f : 0.0f;
}
