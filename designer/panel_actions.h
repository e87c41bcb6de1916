#pragma once
// Actions on all panel windows at once, as the link calls them when it comes on line in sync
// and when it returns off line: registering the meters of the showing panel windows, and
// switching the panels and the rows' controls between edit mode and operate (control) mode.
// The panel windows are the Monitor window with its group windows and the module control
// windows. The shell owns one.
#include "core/ui/shell_objects.h"

#include <QObject>
#include <QPointer>

class QWidget;

class PanelActions : public QObject {
    Q_OBJECT
public:
    explicit PanelActions(QObject* parent = nullptr) : QObject(parent) {}

    // The shell's objects (control registry, module windows, display list sync).
    void set_shell_objects(const shell_objects_s& objects) { objects_ = objects; }
    // The Monitor window and the tool window (either may be null or go away).
    void set_monitor_window(QWidget* monitor) { monitor_ = monitor; }
    void set_tool_window(QWidget* tool) { tool_ = tool; }

    // Registers the meters of the showing Monitor window and of every showing group window in
    // the processor's display list (nothing unless meters may be registered: on line, no
    // synchronisation running).
    void add_panel_display_items();
    // 1 operate, anything else edit: in operate mode the tool window is hidden.
    void set_panels_control_mode(int mode);
    // The whole switch, in this order: set_panels_control_mode, the popup items of every row's
    // main control (set_param_widgets_mode) and which controls are operable
    // (set_widgets_enabled). The return to off line uses it with 0.
    void set_operate_mode(int mode);
    // The synchronisation came on line: the panels register their meters, switch to operate
    // mode, and the mode window checks its "Control" radio.
    void enter_on_line_operation();

    // Closes (hides) every showing module control window of the current design.
    void close_component_forms();

    // The mode window's radios: "Control" checked (true) or "Edit" (false). The mode window
    // reports a choice of the user here and follows control_radio_changed.
    bool control_radio_checked() const { return control_mode_; }
    void set_control_radio(bool control);

signals:
    void control_radio_changed(bool control);
    // The panels' mode was set (1 operate): the Monitor window follows with its popup items.
    void panels_mode_set(int mode);

private:
    shell_objects_s objects_;
    QPointer<QWidget> monitor_;
    QPointer<QWidget> tool_;
    bool control_mode_ = true; // "Control" is checked at start
};
