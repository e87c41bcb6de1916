#include "designer/module_window_changes.h"

#include "controls/control_registry.h"
#include "designer/graph/eqgrp_form.h"
#include "designer/graph/grp_form.h"
#include "core/design_context.h"
#include "core/output_queue.h"
#include "core/ui/shell_objects.h"
#include "designer/module_window_graph.h"
#include "dsp/dsp_output.h"

#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

parameterlist* row_of(const shell_objects_s& o, int32_t row)
{
    return o.context ? o.context->row(row) : nullptr;
}

TEQGrp_Form* eq_window_of(const shell_objects_s& o, const parameterlist& r, int32_t row)
{
    if (r.eq_band == -1 || !o.controls)
        return nullptr;
    return qobject_cast<TEQGrp_Form*>(o.controls->eq_window(row));
}

void tell_curve(const shell_objects_s& o, const parameterlist& r, int32_t row)
{
    if (!r.curve_binding || !o.controls)
        return;
    if (auto* g = qobject_cast<TGrp_form*>(o.controls->graph_window(row)))
        module_graph::para_changed(g, r.curve_binding->curve, r.curve_binding->slot, r.value);
}

// Steps shared by the knob, fader, combo box and selector: store, show, curve link.
parameterlist* store_and_show(const shell_objects_s& o, QWidget* sender, int32_t row, float value)
{
    parameterlist* r = row_of(o, row);
    if (!r)
        return nullptr;
    r->value = value;
    o.context->set_param_widgets(row, sender);
    return r;
}

} // namespace

bool tell_row_graphs(const shell_objects_s& o, int32_t row, bool redraw)
{
    const parameterlist* r = row_of(o, row);
    if (!r)
        return false;
    bool band = false;
    if (TEQGrp_Form* eq = eq_window_of(o, *r, row)) {
        band = true;
        const QByteArray& t = r->display_text;
        if (t == "Bandwidth@3")
            module_graph::set_band_bandwidth(eq, r->eq_band, r->value, redraw);
        else if (t == "CenterFreq@1")
            module_graph::set_band_freq(eq, r->eq_band, r->value, redraw);
        else if (t == "Level@2")
            module_graph::set_band_gain(eq, r->eq_band, r->value, redraw);
        else if (t == "Bypass" || t == "Bypass_All")
            module_graph::set_band_bypass(eq, r->eq_band, r->value != 0.0f, redraw);
        else if (t == "Symm")
            module_graph::set_symm(eq, static_cast<int32_t>(r->value), redraw);
        else
            band = false;
    }
    tell_curve(o, *r, row);
    return band;
}

void recalc_eq_windows(const shell_objects_s& o)
{
    if (!o.context || !o.controls)
        return;
    std::vector<TEQGrp_Form*> done;
    for (int32_t row = 0; row < o.context->row_count(); ++row) {
        auto* eq = qobject_cast<TEQGrp_Form*>(o.controls->eq_window(row));
        if (!eq || std::find(done.begin(), done.end(), eq) != done.end())
            continue;
        done.push_back(eq);
        module_graph::recalc_all(eq);
    }
}

void queue_row_output(const shell_objects_s& o, int32_t row)
{
    if (o.output_queue)
        o.output_queue->queue(row);
}

void apply_knob_change(const shell_objects_s& o, QWidget* sender, int32_t row, float value)
{
    parameterlist* r = store_and_show(o, sender, row, value);
    if (!r)
        return;
    if (TEQGrp_Form* eq = eq_window_of(o, *r, row)) {
        if (r->display_text == "Bandwidth@3")
            module_graph::set_band_bandwidth(eq, r->eq_band, r->value, true);
        else if (r->display_text == "CenterFreq@1")
            module_graph::set_band_freq(eq, r->eq_band, r->value, true);
        else if (r->display_text == "Level@2")
            module_graph::set_band_gain(eq, r->eq_band, r->value, true);
    }
    tell_curve(o, *r, row);
    queue_row_output(o, row);
}

void apply_bar_change(const shell_objects_s& o, QWidget* sender, int32_t row, float value)
{
    parameterlist* r = store_and_show(o, sender, row, value);
    if (!r)
        return;
    tell_curve(o, *r, row);
    queue_row_output(o, row);
}

void apply_combo_change(const shell_objects_s& o, QWidget* sender, int32_t row, float value)
{
    apply_bar_change(o, sender, row, value);
}

void apply_radio_change(const shell_objects_s& o, QWidget* sender, int32_t row, float value)
{
    parameterlist* r = store_and_show(o, sender, row, value);
    if (!r)
        return;
    tell_curve(o, *r, row);
    if (o.output)
        o.output->send_mcu_parameter(row);
}

void apply_btn_change(const shell_objects_s& o, QWidget* sender, int32_t row, bool down)
{
    parameterlist* r = row_of(o, row);
    if (!r)
        return;
    r->value = down ? 1.0f : 0.0f;
    if (button_group_s* g = r->button_group) {
        // The released row goes out before the pressed one. A group whose pressed row is this
        // row already releases nothing (that would take back the value just stored).
        if (g->pressed_row != -1 && g->pressed_row != row) {
            if (parameterlist* old = row_of(o, g->pressed_row)) {
                old->value = 0.0f;
                o.context->set_param_widgets(g->pressed_row, sender);
                queue_row_output(o, g->pressed_row);
            }
        }
        g->pressed_row = row;
    }
    o.context->set_param_widgets(row, sender);
    r = row_of(o, row);
    if (TEQGrp_Form* eq = eq_window_of(o, *r, row)) {
        if (r->display_text == "Bypass" || r->display_text == "Bypass_All")
            module_graph::set_band_bypass(eq, r->eq_band, r->value != 0.0f, true);
        else if (r->display_text == "Symm")
            module_graph::set_symm(eq, static_cast<int32_t>(r->value), true);
    }
    tell_curve(o, *r, row);
    queue_row_output(o, row);
}

void apply_check_box_change(const shell_objects_s& o, int32_t row, bool checked)
{
    if (parameterlist* r = row_of(o, row))
        r->value = checked ? 1.0f : 0.0f;
}
