#pragma once
// State of the tool palette (`TModeForm`): the Edit/Control radios, the one editing tool that
// is down, `tool_active`, the tool remembered across a switch to control mode, the Delete
// button and the zoom fields with the size combo's text. It only keeps state; `PanelSession`
// applies the mode switches, tool presses and zooms to the panel windows. Plain code.
#include "designer/panel/panel_zoom.h"

#include <QSize>
#include <QString>

#include <cstdint>

// The exclusive tool buttons; the values are those of `remembered_tool`.
enum class panel_tool : int32_t {
    none = 0,
    select = 1,       // `Shap_But` "Select element"
    load_picture = 2, // `Imag_But` "Load picture"
    move_picture = 3, // `Image_Move` "Select picture"
    add_label = 4,    // `Lab_But` "Add label"
    add_group = 5,    // `Group_But` "Add Group Button"
};

class ToolPaletteState {
public:
    // `Edit_Radio` checked; `Control_Radio` is checked at start.
    bool edit_mode() const { return edit_mode_; }
    panel_tool tool() const { return tool_; }
    bool tool_down(panel_tool t) const { return t != panel_tool::none && tool_ == t; }
    bool tool_active() const { return tool_active_; }
    panel_tool remembered_tool() const { return remembered_tool_; }
    bool delete_down() const { return delete_down_; }

    // A click on a tool button. A tool that is up is pressed (the others go up) and
    // `tool_active` := 1: returns true. The tool that is down is released and `tool_active`
    // := 0: returns false.
    bool click_tool(panel_tool t);
    // Releases the tool that is down and clears `tool_active` (after "Add Group Button" has
    // started its dialog).
    void release_tool();
    // `Del_But` goes down or up (it is released as soon as its deletion ran).
    void set_delete_down(bool down) { delete_down_ = down; }

    // The switch to edit mode: the remembered tool is pressed again with `tool_active` := 1
    // (none remembered: no tool pressed, `tool_active` unchanged). False, nothing changed,
    // when the palette is already in edit mode.
    bool enter_edit_mode();
    // The switch to control mode: the tool that is down (`Del_But` counted after the editing
    // tools but before "Add Group Button") is released and remembered, `Del_But` as none; with
    // none down the remembered tool stays; `tool_active` := 0. False, nothing changed, when the
    // palette is already in control mode.
    bool enter_control_mode();

    // Zoom fields and the size combo.
    zoom_action action() const { return zoom_action_; }
    void set_action(zoom_action a) { zoom_action_ = a; }
    float zoom_factor() const { return zoom_factor_; }
    void set_zoom_factor(float f) { zoom_factor_ = f; }
    QSize zoom_size() const { return zoom_size_; }
    void set_zoom_size(QSize s) { zoom_size_ = s; }
    const QString& combo_text() const { return combo_text_; }
    void set_combo_text(const QString& t) { combo_text_ = t; }

private:
    bool edit_mode_ = false;
    panel_tool tool_ = panel_tool::none;
    bool tool_active_ = false;
    panel_tool remembered_tool_ = panel_tool::none;
    bool delete_down_ = false;
    zoom_action zoom_action_ = zoom_action::loaded_size;
    float zoom_factor_ = 1.0f;
    QSize zoom_size_;
    QString combo_text_ = QStringLiteral("100%");
};
