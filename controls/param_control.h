#pragma once
// The interface every panel control that shows a parameter row implements, so that the
// control registry (controls/control_registry.h) can push values to it, renumber it and switch
// its modes without knowing the control's widget code.
//
// A control is a QWidget subclass that also derives from `ParamControl`. Its C++ class name
// (metaObject()->className(), hence Q_OBJECT in every control class) tells its kind:
//   "TBMPKnob" knob, "TSCheckButton" check button, "TDovirivBar" fader, "TLedBar" level meter,
//   "TBrix_imled" lamp, "TORVComboBox" combo box, "TOrv_radio" selector,
//   "TEQGrp_Btn" equaliser graph button, "TGrp_Btn" graph button.
// Operations that do not apply to a kind keep the default (do nothing).
#include "core/control_kinds.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <cstdint>

class DesignContext;

class ParamControl {
public:
    virtual ~ParamControl() = default;

    // Row number in the parameter table the control shows (-1 none) and the owning module's id.
    virtual int32_t para_idx() const = 0;
    virtual void set_para_idx(int32_t row) = 0;
    virtual int32_t module_id() const = 0;
    virtual void set_module_id(int32_t id) = 0;
    // The design data whose rows the control shows (controls that read their row).
    virtual void set_row_source(const DesignContext*) {}

    // Value setters: show a value and repaint; none of them raises a change event.
    virtual void set_cur_value(float) {}   // knob, fader, selector (clamped to the limits)
    virtual void set_down(bool) {}         // check button
    virtual void set_position(float) {}    // level meter (clamped to the limits)
    virtual void set_checked(bool) {}      // lamp
    virtual void select_by_value(float) {} // combo box: first item within 0.01, else the nearest

    // True makes the control operable by the user, false not.
    virtual void set_drag(bool) {}
    // Redraws the channel badges from the bound row's channel bytes.
    virtual void set_external() {}
    // Ticks item `channel` (0 "None", n channel n) of the channel submenu of `kind`.
    virtual void set_channel_item(channel_kind, int) {}
    // Shows or hides the popup item with this caption (the control's own texts, e.g. "&Copy").
    virtual void set_popup_item_visible(const QString&, bool) {}
    // Combo box: automatic drag mode (a click starts a drag instead of opening the list).
    virtual void set_drag_auto(bool) {}

    // Selector: channel list disabled (run_start) / enabled (run_stop); zone highlight removed.
    virtual void run_start() {}
    virtual void run_stop() {}
    virtual void clear_popup() {}

    // Graph buttons: lower every row number their graph window holds by `offset`
    // (equaliser: the band rows up to the band count and the further row; graph: every curve).
    virtual void rebase_graph_rows(int32_t) {}

    // The widget to destroy to take the control off its panel: a combo box's holder panel;
    // null when the control stands alone (then the control itself is destroyed).
    virtual QWidget* holder_widget() { return nullptr; }
};

// The control interface of a widget, or null when the widget is not a parameter control.
inline ParamControl* as_param_control(QWidget* w)
{
    return dynamic_cast<ParamControl*>(w);
}

// The class name text that tells a control's kind ("" for null).
inline QByteArray control_class_name(const QWidget* w)
{
    return w ? QByteArray(w->metaObject()->className()) : QByteArray();
}
