#pragma once
// What every panel window shares: the tool palette, edit or control mode, the label-editing
// flag, the design lock and the panel windows themselves (the Monitor window first). The
// palette's buttons and the windows' mode items come here, so that every route to a mode
// leaves the same state. Plain code, no widgets.
#include "designer/panel/panel_mirrors.h"
#include "designer/panel/panel_model.h"
#include "designer/panel/picture_file_ledger.h"
#include "designer/panel/tool_palette_state.h"

#include <QString>

#include <functional>
#include <vector>

class PanelEditor;

class PanelSession {
public:
    ToolPaletteState& palette() { return palette_; }
    const ToolPaletteState& palette() const { return palette_; }

    // Panel windows register themselves (an editor does so on construction); the Monitor
    // window's editor is kept first.
    void attach(PanelEditor* editor);
    void detach(PanelEditor* editor);
    const std::vector<PanelEditor*>& editors() const { return editors_; }
    PanelEditor* monitor() const;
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

    // Whether the logged-in user may edit the panels (unset: may). Every way into edit mode
    // asks it: the palette, the windows' mode items, a group button's grip, "Add Group"; and
    // without it every change of a panel is refused whatever mode the panels are in: the
    // tools, Paste, labels and their properties, pictures, deletion and the keys.
    std::function<bool()> edit_permitted;
    bool may_edit() const { return !edit_permitted || edit_permitted(); }

    // ----- modes: the palette's radios, the Monitor window's and group windows' popup items
    // Edit mode; nothing for a user who may not edit the panels.
    void set_edit_mode();
    // Control mode; the open label edit boxes end first.
    void set_control_mode();
    // Ends the open label edit boxes of every window (each as Escape ends it): nothing typed
    // outlives edit mode, whatever leaves it (a change of user, going on line, the lock).
    void close_label_boxes();

    // ----- tool palette buttons
    // A tool button: pressed, it clears every window's selections and starts edit mode
    // (which presses a remembered tool again); pressed again, it is released. Nothing for a
    // user who may not edit.
    void click_tool(panel_tool tool);
    // `Del_But`: deletes the selections of every window, then goes up.
    void delete_click();
    void clear_all_selections();
    // Deletes every selected control, picture and label of every window (nothing while a
    // label is being edited, nor for a user who may not edit); each window hears of its
    // removed controls.
    void delete_selections();

    // ----- pictures: those of a design cover at most kMaxDocumentPictureArea pixels
    // The pixels the pictures of the design cover. Unset: those of the windows attached here;
    // the group windows set it to count the windows not made yet too.
    std::function<int64_t()> design_picture_area;
    int64_t picture_area() const;
    // Whether the design may take a picture drawn at `rect` in place of one drawn at `replaced`
    // (nothing for a new picture): each side at most kMaxPictureExtent, the design's pictures
    // within kMaxDocumentPictureArea. The document reader refuses a design beyond them. (Where
    // the picture stands is the panel model's: it keeps the picture on the panel.)
    bool picture_fits(const rect_s& rect, const rect_s& replaced = {}) const;
    // The picture files the design shows (kMaxDesignPictureFilePixels together). Unset: none;
    // the group windows set it to count every window's files, those not made yet included.
    std::function<PictureFileLedger()> design_picture_files;
    PictureFileLedger picture_files() const { return design_picture_files ? design_picture_files() : PictureFileLedger(); }

    // ----- labels: those of a design are at most kMaxDesignLabels holding kMaxDesignLabelText
    // bytes of text together
    struct label_count_s {
        int64_t labels = 0;
        int64_t text = 0; // bytes
    };
    // The labels of the design. Unset: those of the windows attached here; the group windows
    // set it to count the windows not made yet too.
    std::function<label_count_s()> design_labels;
    label_count_s label_count() const;
    // Whether the design may take `added` labels more and `text_added` bytes more of label text
    // (fewer always fit). The document reader refuses a design beyond the bounds.
    bool labels_fit(int64_t added, int64_t text_added) const;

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
    ToolPaletteState palette_;
    std::vector<PanelEditor*> editors_;
    panel_control_id next_control_id_ = 1;
};
