#include "designer/panel_actions.h"

#include "controls/control_registry.h"
#include "designer/module_window_display.h"

#include <QWidget>

void PanelActions::add_panel_display_items()
{
    if (monitor_ && monitor_->isVisible())
        register_window_meters(objects_, monitor_);
}

void PanelActions::set_panels_control_mode(int mode)
{
    if (mode == 1 && tool_)
        tool_->hide();
}

void PanelActions::set_operate_mode(int mode)
{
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
    if (control_mode_ == control)
        return;
    control_mode_ = control;
    emit control_radio_changed(control);
}
