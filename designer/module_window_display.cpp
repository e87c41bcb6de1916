/*
 * Collects the row numbers of a window's lamp and level-meter children and hands them, with the
 * window's display list, to the add, resend or delete operations of that list. The list comes from
 * the window's own design when it is a module control window with a design, otherwise from the
 * current design window. All three entry points do nothing without a context and display
 * synchronisation; release also needs the on-line object.
 */
#include "designer/module_window_display.h"

#include "controls/param_control.h"
#include "core/ui/shell_objects.h"
#include "designer/component_form.h"
#include "dsp/display_list.h"
#include "dsp/dsp_design.h"
#include "dsp/ui/design_window_table.h"
#include "dsp/ui/dspd_form.h"

#include <QWidget>

#include <cstring>

DisplayList* window_display_list(const shell_objects_s& o, QWidget* window)
{
    // A window of another class, or one without a design, falls through to the current design
    // window.
    if (auto* w = qobject_cast<TComponentForm*>(window); w && w->design)
        return &w->design->tables.display_list;
    if (TDSPDForm* form = o.design_windows ? o.design_windows->current() : nullptr)
        return &form->design().tables.display_list;
    return nullptr;
}

std::vector<int> window_meter_rows(QWidget* window)
{
    std::vector<int> rows;
    if (!window)
        return rows;
    // findChildren searches recursively, so controls nested in panels count too.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const char* cls = w->metaObject()->className();
        // metaObject() gives the most-derived class, so a subclass that declares its own class
        // name does not match.
        if (std::strcmp(cls, ctl_class::lamp) != 0 && std::strcmp(cls, ctl_class::level_meter) != 0)
            continue;
        // A matching widget that is not a ParamControl adds no row.
        if (ParamControl* c = as_param_control(w))
            rows.push_back(c->para_idx());
    }
    return rows;
}

void register_window_meters(const shell_objects_s& o, QWidget* window)
{
    if (!o.context || !o.display_sync)
        return;
    if (DisplayList* list = window_display_list(o, window))
        add_display_items(*list, *o.context, *o.display_sync, window_meter_rows(window));
}

void resend_window_meters(const shell_objects_s& o, QWidget* window)
{
    if (!o.context || !o.display_sync)
        return;
    if (DisplayList* list = window_display_list(o, window))
        resend_display_items(*list, *o.context, *o.display_sync, window_meter_rows(window));
}

void release_window_meters(const shell_objects_s& o, QWidget* window)
{
    if (!o.context || !o.display_sync || !o.online)
        return;
    if (DisplayList* list = window_display_list(o, window))
        del_display_items(*list, *o.context, *o.online, *o.display_sync, window_meter_rows(window));
}
