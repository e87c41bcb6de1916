/*
 * Applies mode switches to every panel window. set_operate_mode emits panels_mode_set, then sets
 * the registry's popup items and which controls are operable. enter_on_line_operation registers
 * meters before switching to operate mode and checking the Control radio.
 */
#include "designer/panel_actions.h"

#include "controls/control_registry.h"
#include "designer/component_form.h"
#include "designer/group_windows.h"
#include "designer/image_form.h"
#include "designer/module_window_display.h"
#include "designer/module_window_services.h"
#include "dsp/dsp_design.h"
#include "dsp/ui/design_window_table.h"
#include "dsp/ui/dspd_form.h"

#include <QWidget>

void PanelActions::add_panel_display_items()
{
    if (monitor_ && monitor_->isVisible())
        register_window_meters(objects_, monitor_);
    // Group windows register their items only when the Monitor window is a TImageForm.
    if (auto* m = qobject_cast<TImageForm*>(monitor_.data()))
        m->groups().add_display_items();
}

void PanelActions::set_panels_control_mode(int mode)
{
    if (mode == 1 && tool_)
        tool_->hide();
    emit panels_mode_set(mode);
}

void PanelActions::set_operate_mode(int mode)
{
    // Every value other than 1 becomes 0, so the registry and the signal only ever see 0 or 1.
    const int m = mode == 1 ? 1 : 0;
    set_panels_control_mode(m);
    if (ControlRegistry* controls = objects_.controls) {
        controls->set_param_widgets_mode(m);
        controls->set_widgets_enabled(m);
    }
}

void PanelActions::enter_on_line_operation()
{
    add_panel_display_items();
    set_operate_mode(1);
    set_control_radio(true);
}

void PanelActions::set_control_radio(bool control)
{
    // Only a change emits control_radio_changed.
    if (control_mode_ == control)
        return;
    control_mode_ = control;
    emit control_radio_changed(control);
}

void PanelActions::close_component_forms()
{
    TDSPDForm* form = objects_.design_windows ? objects_.design_windows->current() : nullptr;
    if (!form || !objects_.module_windows)
        return;
    // Modules without a made window are skipped.
    for (const dsp_node_s* m : form->design().modules())
        if (TComponentForm* w = objects_.module_windows->made_window_of(m); w && w->isVisible())
            w->close();
}
