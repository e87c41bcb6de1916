/*
 * Each change handler funnels into one call on the design context, which takes the row, the value,
 * the sender and an origin that differs by control kind: knobs, faders and combo boxes use `user`,
 * selectors `user_selector`, check boxes `user_unsent`. A check button in an exclusive group first
 * zeroes the group's pressed row and then records itself as pressed. `recalc_eq_windows` walks the
 * whole parameter table and recomputes each distinct EQ window once. Without a context, every
 * change is dropped.
 */
#include "designer/module_window_changes.h"

#include "controls/control_registry.h"
#include "core/design_context.h"
#include "core/ui/shell_objects.h"
#include "designer/graph/eqgrp_form.h"
#include "designer/module_window_graph.h"

#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// The shared path of every apply_ function; a missing context makes the change a silent no-op.
void set_value(const shell_objects_s& o, QWidget* sender, int32_t row, float value, value_origin origin)
{
    if (o.context)
        o.context->set_row_value(row, value, origin, sender);
}

} // namespace

void recalc_eq_windows(const shell_objects_s& o)
{
    if (!o.context || !o.controls)
        return;
    // Several rows share one EQ window (bind_eq_rows records the same window for each bound row),
    // so this list keeps each window to one recompute: rows 10 to 15 all pointing at window W
    // recompute W once.
    std::vector<TEQGrp_Form*> done;
    for (int32_t row = 0; row < o.context->row_count(); ++row) {
        // Null for a row with no EQ window, or with a window of another class.
        auto* eq = qobject_cast<TEQGrp_Form*>(o.controls->eq_window(row));
        if (!eq || std::find(done.begin(), done.end(), eq) != done.end())
            continue;
        done.push_back(eq);
        module_graph::recalc_all(eq);
    }
}

void apply_knob_change(const shell_objects_s& o, QWidget* sender, int32_t row, float value)
{
    set_value(o, sender, row, value, value_origin::user);
}

void apply_bar_change(const shell_objects_s& o, QWidget* sender, int32_t row, float value)
{
    set_value(o, sender, row, value, value_origin::user);
}

void apply_combo_change(const shell_objects_s& o, QWidget* sender, int32_t row, float value)
{
    set_value(o, sender, row, value, value_origin::user);
}

void apply_radio_change(const shell_objects_s& o, QWidget* sender, int32_t row, float value)
{
    set_value(o, sender, row, value, value_origin::user_selector);
}

void apply_btn_change(const shell_objects_s& o, QWidget* sender, int32_t row, bool down)
{
    parameterlist* r = o.context ? o.context->row(row) : nullptr;
    if (!r)
        return;
    if (button_group_s* g = r->button_group) {
        // The released row goes out before the pressed one. A group whose pressed row is this
        // row already releases nothing (that would take back the value just set).
        if (g->pressed_row != -1 && g->pressed_row != row)
            set_value(o, sender, g->pressed_row, 0.0f, value_origin::user);
        // The group's pressed row becomes this row whether the button went down or up. With
        // pressed row 7, pressing row 9 sends 0 to row 7, then 1 to row 9, leaving pressed_row at
        // 9.
        g->pressed_row = row;
    }
    set_value(o, sender, row, down ? 1.0f : 0.0f, value_origin::user);
}

void apply_check_box_change(const shell_objects_s& o, int32_t row, bool checked)
{
    // No sender is passed, unlike the other handlers.
    set_value(o, nullptr, row, checked ? 1.0f : 0.0f, value_origin::user_unsent);
}
