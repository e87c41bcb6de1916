#pragma once
// What every panel window shares: the tool palette, edit or control mode, the label-editing
// flag, the design lock and the panel windows themselves (the Monitor window first). The
// palette's buttons and the windows' mode items come here, so that every route to a mode
// leaves the same state. Plain code, no widgets.
#include "designer/panel/panel_mirrors.h"
#include "designer/panel/panel_model.h"
#include "designer/panel/tool_palette_state.h"

#include <QString>

#include <functional>
#include <vector>

class panel_editor;

class panel_session {
public:
    tool_palette_state& palette() { return palette_; }
    const tool_palette_state& palette() const { return palette_; }

    // Panel windows register themselves (an editor does so on construction); the Monitor
    // window's editor is kept first.
    void attach(panel_editor* editor);
    void detach(panel_editor* editor);
    const std::vector<panel_editor*>& editors() const { return editors_; }
    panel_editor* monitor() const;
    // A new id for a control placed on any panel window: ids are unique across the windows.
    panel_control_id new_control_id() { return next_control_id_++; }

    // The design lock (`locked`), asked on a control press and a double click. Unset: unlocked.
    std::function<bool()> design_locked;
    bool locked() const { return design_locked && design_locked(); }
    // 1 while a label's edit box is open for re-editing; deleting the selection does nothing.
    bool label_editing = false;
    // Called after a mode switch, for the mirrors and group buttons of every window
    // (`set_widget_drag`) and the group windows' mode items.
    std::function<void(bool edit_mode)> mode_changed;
    // Called after the palette's state changed (mode, tool, Delete button, zoom fields), for the
    // palette window to show it.
    std::function<void()> palette_changed;
    void notify_palette() { if (palette_changed) palette_changed(); }

    // ----- modes: the palette's radios, the Monitor window's and group windows' popup items
    void set_edit_mode();
    void set_control_mode();

    // ----- tool palette buttons
    // A tool button: pressed, it clears every window's selections and starts edit mode
    // (which presses a remembered tool again); pressed again, it is released.
    void click_tool(panel_tool tool);
    // `Del_But`: deletes the selections of every window, then goes up.
    void delete_click();
    void clear_all_selections();
    // Deletes every selected control, picture and label of every window (nothing while a
    // label is being edited); each window hears of its removed controls.
    void delete_selections();

    // ----- zoom of the pictures with handles, the Monitor window first
    void zoom(zoom_action action);
    void magnify() { zoom(zoom_action::magnify); }
    void reduce() { zoom(zoom_action::reduce); }
    void full_screen() { zoom(zoom_action::full_window); }
    void original_size() { zoom(zoom_action::loaded_size); }
    // The size combo's item: its factor, then a percentage zoom. False for a text that is no
    // percentage.
    bool choose_percent(const QString& item);

private:
    tool_palette_state palette_;
    std::vector<panel_editor*> editors_;
    panel_control_id next_control_id_ = 1;
};
