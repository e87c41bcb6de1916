#pragma once
// The channel submenus of the module windows' controls at work: a click on an item ("None" or
// channel n) of a check button's "TTL_In" or "TTL_Out", a lamp's "&TTL_Out", or the "&Analog"
// of a knob, fader or combo box. ChannelAssignment (core/channel_assignment.h) decides; this
// shows its refusals ("TTL_IN setting is exceed", "Analog setting is exceed", "Already set",
// caption "Error") and marks the control and its mirrors: the ticked item, the hint, whether
// the user may operate them, the badge. A changed binding marks the design modified, and Not
// Compiled when the row's module pins are connected (the MCU table holds only those rows);
// then the channel view of the kind is refreshed (channel_view_refresh).
//
// The shell owns one and connects ModuleWindowTable::channel_item_clicked to item_clicked.
#include "core/ui/shell_objects.h"

#include <QObject>

class QWidget;
class PanelSession;

class ChannelMenus : public QObject {
    Q_OBJECT
public:
    explicit ChannelMenus(QObject* parent = nullptr);

    void set_shell_objects(const shell_objects_s& objects) { objects_ = objects; }
    // The panel windows' mode: an unbound mirror becomes operable only in control mode
    // (null: treated as edit mode).
    void set_panels(const PanelSession* panels) { panels_ = panels; }

    // Item `item_index` (0 "None", n channel n) of the submenu of `kind` (1 TTL In, 2 TTL
    // Out, 3 analog) of `control` was clicked. A control that is not its row's main control,
    // an item beyond the submenu and a control without a row change nothing but the marks.
    void item_clicked(QWidget* control, int kind, int item_index);

signals:
    // The channel view of `kind` is to be refilled (after every accepted choice).
    void channel_view_refresh(QWidget* control, int kind);

private:
    bool pins_connected(QWidget* control, int row) const;
    bool mirrors_in_control_mode() const;

    shell_objects_s objects_;
    const PanelSession* panels_ = nullptr;
};
