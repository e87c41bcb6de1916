#pragma once
// The editing state of one panel window (`TImageForm` or `TBoxForm`) and its event handlers:
// the window forwards its background and control mouse events, keys, double clicks and label
// edit boxes here, applies what the returned `panel_response_s` asks for (dialogs, message,
// clipboard, focus), places its controls at `PanelModel::object_client_rect`, shows the
// label edit boxes the model lists and paints `paint_ops`. Shared state (tool palette, mode,
// label-editing flag, design lock, the user's right to edit) lives in the `PanelSession` the
// editor is attached to. For a user without the right to edit, every handler that would change
// the panel (tools, paste, labels, pictures, deletion, keys) does nothing. Plain code, no
// widgets.
#include "designer/panel/panel_labels.h"
#include "designer/panel/panel_mirrors.h"
#include "designer/panel/panel_model.h"
#include "designer/panel/resize_handles.h"
#include "designer/panel/tool_palette_state.h"

#include <QPoint>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class PanelSession;

enum class panel_kind : int32_t { monitor, group };
enum class panel_button : int32_t { left, right, middle };
enum class panel_key : int32_t { other, delete_key, c, v };
// The window's popup menu: `PopupMenu1` (the window's) or `PopupMenu2` (over a label).
enum class panel_popup : int32_t { window_menu, label_menu };

// Texts of the design-lock message a control press shows (caption "Error", stop icon).
inline constexpr const char* kMonitorLockText = "System is Freeze!!Please enter password to unfreeze";
inline constexpr const char* kGroupLockText = "System is lock. Please enter password to unlock ";

// What an event asks of the window besides painting again.
struct panel_response_s {
    bool repaint = false;               // paint again from the model
    bool controls_moved = false;        // place the controls at their object rectangles again
    bool lock_message = false;          // show the design-lock message (the event went on)
    bool open_group_dialog = false;     // the group-button dialog, this window as its target
    bool open_picture_dialog = false;   // the picture dialog; then `picture_chosen`
    bool paste = false;                 // run Paste (the V key)
    std::vector<panel_control_id> copy; // the C key: append these controls to the clipboard
    int32_t focus_label = 0;            // give this label's edit box the keyboard focus
    QString refusal;                    // show this refusal (caption "Error", stop icon)
    panel_control_id set_drag = kNoControl; // make this group button operable or not ...
    bool drag_value = false;                // ... (`SetDrag`)
};

// A group button's move grip, as its window reports it with a press on the button.
struct group_grip_s {
    QSize size; // the grip bitmap; it stands at (width - 10, 2)
};

class PanelEditor {
public:
    PanelEditor(panel_kind kind, PanelSession& session, const LabelTextMeasure& measure);
    ~PanelEditor();
    PanelEditor(const PanelEditor&) = delete;
    PanelEditor& operator=(const PanelEditor&) = delete;

    panel_kind kind() const { return kind_; }
    // The window goes (later): the session no longer reaches this editor, and the editor no
    // longer touches the session.
    void leave_session();
    PanelModel& model() { return model_; }
    const PanelModel& model() const { return model_; }
    PanelSession& session() { return session_; }

    // The window's scroll positions and client size.
    void set_scroll(QPoint scroll) { model_.set_scroll(scroll); }
    void set_window_size(QSize size) { window_size_ = size; }
    QSize window_size() const { return window_size_; }

    // Called by the window when the model changed outside one of its own events (a mode
    // switch, a zoom, a deletion started elsewhere): sync and paint.
    std::function<void()> changed;
    // Called with the controls a deletion removed; the window unbinds and frees them.
    std::function<void(const std::vector<panel_control_id>&)> controls_deleted;

    // ----- background mouse events (client points)
    panel_response_s mouse_down(panel_button button, QPoint p);
    panel_response_s mouse_move(QPoint p);
    panel_response_s mouse_up(panel_button button, QPoint p);
    // Re-edits the label under `cursor_point` (nothing while the design is locked).
    panel_response_s double_click();
    // A menu opens over the window or one of its controls and takes the release: a drag of the
    // selection or of a picture ends as that release would end it, a rubber band ends without
    // selecting, and a side dragged by a resize handle goes back.
    panel_response_s menu_opened();

    // ----- events of a placed control (points relative to the control)
    // `grip` is given for a group button that shows its move grip. Any button selects the
    // control; only the left one starts its drag.
    panel_response_s control_mouse_down(panel_control_id id, QPoint local, std::optional<group_grip_s> grip = {},
                                        panel_button button = panel_button::left);
    panel_response_s control_mouse_move(panel_control_id id, QPoint local);
    panel_response_s control_mouse_up(panel_control_id id);
    // The "Delete" item of a placed control's popup: deletes the selections of every window.
    panel_response_s control_delete_click();

    // ----- keys; nothing while a text box of the window has the focus
    panel_response_s key_down(panel_key key);
    void set_text_focus(bool focused) { text_focus_ = focused; }
    bool text_focus() const { return text_focus_; }

    // ----- labels
    // "AddLabel": a new label's edit box at `insert_point`, waiting for its text; refused when
    // the design holds kMaxDesignLabels labels.
    panel_response_s add_label_click();
    // The window reports every change of a label edit box's text. False (the label keeps its
    // text) for a user who may not edit the panels.
    bool label_text_changed(int32_t label, const QByteArray& text);
    // Whether the label may hold `text`: the design's label texts stay within kMaxDesignLabelText.
    bool label_text_fits(int32_t label, const QByteArray& text) const;
    // Enter in a label's edit box: commits a label with text (an empty one stays open).
    panel_response_s label_enter(int32_t label);
    // Escape in a label's edit box: the typing ends; a label without text goes, one with its
    // text is drawn again.
    panel_response_s label_escape(int32_t label);
    // Leaving edit mode: every open edit box ends as Escape ends it (a label with text is drawn,
    // one without goes). True when a box was open.
    bool close_label_boxes();
    // The label popup's "Edit": re-edits the label with the popup flag, as a double click.
    panel_response_s edit_label_click();
    // The label popup's "property": the label the properties window is filled from.
    std::optional<int32_t> property_label() const;
    // A new look from the properties window: the label is rendered again with it.
    void set_label_look(int32_t label, const label_look_s& look);
    // "Ok" of the properties window: the label with the popup flag is rendered anew with the
    // choice. False (no label changed) when no label has the flag.
    bool apply_label_properties(const label_choice_s& choice);

    // ----- pictures
    // "LoadPicture": asks the window for its picture dialog.
    panel_response_s load_picture_click();
    // The dialog chose `path`, which loaded as a bitmap of `loaded_size`; the picture is added
    // at `cursor_point`. False (nothing added) for an empty size.
    bool picture_chosen(const QByteArray& path, QSize loaded_size);
    // Whether a picture of `loaded_size` may be added at `cursor_point` (PanelSession::picture_fits).
    bool picture_fits(QSize loaded_size) const;

    // ----- paste: the caption becomes "Paste" (Monitor window); the clipboard's mirror entries
    // are placed (the window makes the controls and adds them with `add_control_rect`) and the
    // clipboard is emptied.
    std::vector<paste_placement_s> paste(std::vector<panel_clip_entry_s>& clipboard, QSize meter_size = {});
    // Popup "Add Group": the dialog request; the Monitor window's also puts every panel into
    // edit mode (its "ControlMode" item unchecked) and names itself in its caption.
    panel_response_s add_group_click();

    // ----- what the session does to this window
    void clear_selections();            // objects, labels and pictures
    // Empties the panel (a new or loaded design): every item, selection and editing state.
    void clear();
    // Removes every selected control, picture and label; `controls_deleted` hears of the
    // controls. A picture with handles that goes takes the handles with it.
    void delete_selections();
    void enter_control_mode();          // `dragging` := 0, objects unselected; caption on the Monitor
    void enter_edit_mode();             // caption on the Monitor
    // The Monitor's caption names the panels' mode ("EditMode" or "ControlMode").
    void show_mode_caption(bool edit_mode) { set_caption(edit_mode ? "EditMode" : "ControlMode"); }
    // The pointer is on an edge of a group window: the resize handles stop following it.
    void hide_handles() { handles_shown_ = false; }
    // One zoom step on the picture with handles; false when the zoom ends here.
    bool zoom(ToolPaletteState& palette);
    void notify_changed() { if (changed) changed(); }

    // ----- what the window shows
    // The caption set by the last action; empty while no action named one.
    const QString& caption() const { return caption_; }
    panel_popup popup() const { return popup_; }
    panel_cursor cursor() const { return cursor_; }
    // The model's paint steps followed by the dotted target rectangle, the handles and the
    // rubber band, when they are drawn.
    std::vector<paint_op_s> paint_ops() const;

    // ----- state (names as the window state)
    QPoint insert_point() const { return insert_point_; }
    QPoint cursor_point() const { return cursor_point_; }
    QPoint band_start() const { return band_start_; }
    QPoint band_end() const { return band_end_; }
    bool dragging() const { return dragging_; }
    bool banding() const { return banding_; }
    bool has_selection() const { return has_selection_; }
    bool picture_dragging() const { return picture_dragging_; }
    bool resizing() const { return resizing_; }
    bool handles_shown() const { return handles_shown_; }
    bool label_pending() const { return label_pending_; }
    int grabbed_handle() const { return grabbed_handle_; }
    const rect_s& target_rect() const { return target_rect_; }
    int32_t handle_picture() const { return handle_picture_; }
    // The handle squares last drawn, client coordinates.
    std::array<rect_s, kHandleCount> handle_client_rects() const;

private:
    bool locked() const;
    void refresh_image();
    void draw_resize_handles(const rect_s& frame);
    void draw_selection_rect();
    // The picture with the handles takes `target_rect`; false when it does not (a rectangle
    // that is empty, or one beyond the design's picture bound: the target is then its own).
    bool resize_picture();
    void label_hit();
    void select_tool_down(QPoint p);
    void grab_picture(QPoint p);
    void grab_handle(QPoint p);
    void release_drag(panel_response_s& r);
    void release_picture();
    bool commit_label(int32_t label);
    void render_label(int32_t label);
    panel_response_s edit_label_at_cursor();
    void set_caption(const char* text);

    panel_kind kind_;
    PanelSession& session_;
    const LabelTextMeasure& measure_;
    PanelModel model_;
    QSize window_size_;
    QString caption_;
    panel_popup popup_ = panel_popup::window_menu;
    panel_cursor cursor_ = panel_cursor::arrow;
    bool text_focus_ = false;
    bool attached_ = true;

    QPoint insert_point_, cursor_point_, grip_point_, move_delta_, band_start_, band_end_;
    QPoint picture_grab_offset_;  // picture top left minus the press point, panel coordinates
    QPoint picture_grab_start_;   // the grabbed picture's top left when it was grabbed (panel)
    int grabbed_handle_ = 0;
    rect_s target_rect_;          // panel coordinates
    int32_t handle_picture_ = 0;  // the picture with the handles (`handle_bitmap`)
    rect_s handle_frame_;         // the rectangle the handles were last drawn around (panel)
    bool handles_drawn_ = false;  // the handles are on the image
    bool dotted_drawn_ = false;   // the dotted target rectangle is on the image
    bool dragging_ = false;
    bool banding_ = false;
    bool has_selection_ = false;
    bool picture_dragging_ = false;
    bool on_selected_label_ = false;
    bool resizing_ = false;
    bool handles_shown_ = false;
    bool label_pending_ = false;
};
