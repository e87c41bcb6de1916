/*
 * Interprets mouse and key input for one panel window, Monitor or group, against its own model_,
 * and returns a panel_response_s telling the caller what to repaint, open, focus, copy or paste.
 * The session supplies the palette tool, the edit right and the lock. Drawing state is a pair of
 * flags: refresh_image clears them, the draw_* calls set them, and paint_ops turns them into extra
 * paint operations after the model's own. Drags (selection, rubber band, picture, handle) start on
 * a press, advance on moves and end on a release or on menu_opened.
 */
#include "designer/panel/panel_editing.h"

#include "designer/panel/panel_session.h"

#include <algorithm>

namespace {
// A group window's rubber band starts only this far inside every edge; nearer, the press
// belongs to the window's edge resizing.
constexpr int kGroupBandMargin = 5;
// A group button's move grip stands this far left of the button's right side, 2 pixels down.
constexpr int kGripFromRight = 10;
constexpr int kGripTop = 2;
} // namespace

PanelEditor::PanelEditor(panel_kind kind, PanelSession& session, const LabelTextMeasure& measure)
    : kind_(kind), session_(session), measure_(measure)
{
    // Registers with the session at once; the destructor and leave_session detach only while
    // attached_ holds.
    session_.attach(this);
}

PanelEditor::~PanelEditor()
{
    if (attached_)
        session_.detach(this);
}

void PanelEditor::leave_session()
{
    if (attached_)
        session_.detach(this);
    // Cleared here so the destructor does not detach a second time.
    attached_ = false;
}

bool PanelEditor::locked() const { return session_.locked(); }

void PanelEditor::set_caption(const char* text)
{
    // Group windows keep their caption; only the Monitor window shows the mode.
    if (kind_ == panel_kind::monitor)
        caption_ = QString::fromLatin1(text);
}

// A repaint takes the handles and the dotted rectangle off the image.
void PanelEditor::refresh_image()
{
    handles_drawn_ = false;
    dotted_drawn_ = false;
}

void PanelEditor::draw_resize_handles(const rect_s& frame)
{
    handle_frame_ = frame;
    handles_drawn_ = true;
}

void PanelEditor::draw_selection_rect() { dotted_drawn_ = true; }

std::array<rect_s, kHandleCount> PanelEditor::handle_client_rects() const
{
    return handle_rects(model_.to_client(handle_frame_));
}

std::vector<paint_op_s> PanelEditor::paint_ops() const
{
    // Order is model first, then dotted rectangle, handles and band, so the band paints over
    // everything. The band is already in client coordinates, while the dotted rectangle and
    // handles are converted from panel coordinates.
    std::vector<paint_op_s> ops = model_.paint_ops();
    if (dotted_drawn_)
        ops.push_back({paint_kind::dotted_rect, 0, model_.to_client(target_rect_)});
    if (handles_drawn_)
        for (const rect_s& r : handle_client_rects())
            ops.push_back({paint_kind::handle, 0, r});
    if (banding_)
        ops.push_back({paint_kind::band, 0,
                       {band_start_.x(), band_start_.y(), band_end_.x(), band_end_.y()}});
    return ops;
}

void PanelEditor::clear_selections()
{
    model_.clear_widget_selection();
    model_.clear_label_selection();
    model_.clear_picture_selection();
    picture_dragging_ = false;
    refresh_image();
}

void PanelEditor::clear()
{
    model_.clear();
    picture_dragging_ = dragging_ = banding_ = has_selection_ = on_selected_label_ = false;
    resizing_ = handles_shown_ = label_pending_ = false;
    grabbed_handle_ = 0;
    handle_picture_ = 0;
    target_rect_ = handle_frame_ = {};
    popup_ = panel_popup::window_menu;
    cursor_ = panel_cursor::arrow;
    refresh_image();
}

void PanelEditor::delete_selections()
{
    dragging_ = false;
    const std::vector<panel_control_id> gone = model_.delete_selections();
    // If the picture carrying the handles was deleted, all handle and picture-drag state is
    // dropped with it.
    if (handle_picture_ && !model_.picture(handle_picture_)) {
        handle_picture_ = 0;
        handles_shown_ = false;
        resizing_ = false;
        picture_dragging_ = false;
        grabbed_handle_ = 0;
    }
    refresh_image();
    // The callback runs only when something was removed; notify_changed runs either way.
    if (!gone.empty() && controls_deleted)
        controls_deleted(gone);
    notify_changed();
}

void PanelEditor::enter_control_mode()
{
    dragging_ = false;
    // A group window only stops the selection drag.
    if (kind_ == panel_kind::monitor) {
        set_caption("ControlMode");
        model_.clear_widget_selection();
        refresh_image();
    }
}

void PanelEditor::enter_edit_mode() { set_caption("EditMode"); }

// The label under `cursor_point` chooses the popup menu and gets the popup flag; the labels
// before it lose theirs.
void PanelEditor::label_hit()
{
    const QPoint p = model_.to_panel(cursor_point_);
    popup_ = panel_popup::window_menu;
    for (const panel_label_s& l : model_.labels()) {
        panel_label_s* label = model_.label(l.id);
        if (pt_in_rect(l.rect, p.x(), p.y())) {
            label->popup_flag = 1;
            popup_ = panel_popup::label_menu;
            return;
        }
        label->popup_flag = 0;
    }
}

// ----- background

panel_response_s PanelEditor::mouse_down(panel_button button, QPoint p)
{
    panel_response_s r;
    insert_point_ = p;
    cursor_point_ = p;
    const bool group = kind_ == panel_kind::group;
    const ToolPaletteState& palette = session_.palette();
    if (!group) {
        // On the Monitor window a right press only picks the popup menu, and a middle press does
        // nothing.
        if (button == panel_button::right) {
            label_hit();
            return r;
        }
        if (button == panel_button::middle)
            return r;
        // Without the right to edit the panels no tool acts, whatever the palette shows.
        if (!palette.tool_active() || !session_.may_edit()) {
            model_.clear_widget_selection();
            model_.clear_picture_selection();
            picture_dragging_ = false;
            refresh_image();
            r.repaint = true;
            return r;
        }
    }
    // Without the edit right a group window still lets a right press pick the label menu.
    if (group && !session_.may_edit()) {
        if (button == panel_button::right)
            label_hit();
        model_.clear_picture_selection();
        picture_dragging_ = false;
        refresh_image();
        r.repaint = true;
        return r;
    }
    // The label under the press moves to the end of the list, the place the topmost-label search
    // in select_tool_down picks.
    if (const int32_t hit = model_.label_at(p))
        model_.bring_label_to_end(hit);

    // The object selection is cleared by the Monitor window's tools; a group window's keep it.
    auto clear_for_tool = [&] {
        if (!group)
            model_.clear_widget_selection();
        model_.clear_picture_selection();
        picture_dragging_ = false;
        refresh_image();
    };
    switch (palette.tool()) {
    case panel_tool::add_label:
        clear_for_tool();
        // A click while a new label is pending commits the first visible edit box instead of
        // adding another label.
        if (label_pending_) {
            for (const panel_label_s& l : model_.labels())
                if (l.edit_visible) {
                    commit_label(l.id);
                    break;
                }
            label_pending_ = false;
            session_.label_editing = false;
        } else {
            const panel_response_s a = add_label_click();
            r.focus_label = a.focus_label;
            r.refusal = a.refusal;
        }
        break;
    case panel_tool::add_group: {
        clear_for_tool();
        const panel_response_s a = add_group_click();
        r.open_group_dialog = a.open_group_dialog;
        // The group tool acts once: it is released and the palette is told.
        session_.palette().release_tool();
        session_.notify_palette();
        break;
    }
    case panel_tool::load_picture:
        clear_for_tool();
        r.open_picture_dialog = load_picture_click().open_picture_dialog;
        break;
    case panel_tool::select:
        if (button == panel_button::left)
            select_tool_down(p);
        break;
    case panel_tool::move_picture:
        // Only the left button grabs: the menu a right press opens takes its release.
        if (button == panel_button::left)
            grab_picture(p);
        break;
    case panel_tool::none:
        break;
    }
    // Handles are grabbed after the tool has acted, on a left press only.
    if (handles_shown_ && button == panel_button::left)
        grab_handle(p);
    // A group window picks the popup menu after the tool acts, where the Monitor window returned
    // early.
    if (group && button == panel_button::right)
        label_hit();
    r.repaint = true;
    return r;
}

void PanelEditor::select_tool_down(QPoint p)
{
    model_.clear_picture_selection();
    picture_dragging_ = false;
    refresh_image();
    if (model_.label_at(p)) {
        if (const int32_t sel = model_.selected_label_at(p)) {
            on_selected_label_ = true;
            // Pressing an already selected label drags it only when its edit box is hidden.
            dragging_ = !model_.label(sel)->edit_visible;
            return;
        }
        // The topmost label under the point becomes the only selected label.
        model_.clear_label_selection();
        const QPoint pp = model_.to_panel(p);
        int32_t top = 0;
        // The last label in the list that contains the point wins.
        for (const panel_label_s& l : model_.labels())
            if (pt_in_rect(l.rect, pp.x(), pp.y()))
                top = l.id;
        model_.clear_widget_selection();
        model_.select_label(top);
        has_selection_ = true;
        on_selected_label_ = true;
        dragging_ = true;
        return;
    }
    // Empty background: open edit boxes are committed and a rubber band starts.
    close_label_boxes();
    dragging_ = false;
    on_selected_label_ = false;
    if (has_selection_) {
        model_.clear_label_selection();
        model_.clear_widget_selection();
        has_selection_ = false;
    }
    // In a group window the band starts only more than 5 pixels inside each edge. In a 200-wide
    // window x = 195 leaves 5, so no band.
    if (kind_ == panel_kind::group &&
        !(p.x() > kGroupBandMargin && window_size_.width() - p.x() > kGroupBandMargin && p.y() > kGroupBandMargin &&
          window_size_.height() - p.y() > kGroupBandMargin))
        return;
    banding_ = true;
    band_start_ = band_end_ = p;
}

panel_response_s PanelEditor::mouse_move(QPoint p)
{
    panel_response_s r;
    // The delta is from the previous move, not from the press.
    move_delta_ = p - cursor_point_;
    cursor_point_ = p;
    const QPoint pp = model_.to_panel(p);
    if (banding_) {
        band_end_ = p;
        r.repaint = true;
    }
    if (picture_dragging_) {
        // A picture stops at the panel's left and top edges, as controls and labels do; one
        // that lay past an edge when grabbed goes no farther past it.
        const QPoint at = pp + picture_grab_offset_;
        // Grabbed at x 10, the picture stops at 0; grabbed at x -30, it stops at -30.
        const QPoint top_left(std::max(at.x(), std::min(picture_grab_start_.x(), 0)),
                              std::max(at.y(), std::min(picture_grab_start_.y(), 0)));
        for (int32_t id : model_.selected_pictures()) {
            const panel_picture_s* pic = model_.picture(id);
            model_.set_picture_rect(id, rect_at(top_left, {rect_width(pic->rect), rect_height(pic->rect)}));
            refresh_image();
            draw_resize_handles(pic->rect);
            target_rect_ = pic->rect;
            r.repaint = true;
        }
    }
    // A selection touching the panel edge stops moving until the release clamp.
    if (dragging_ && !model_.selection_at_edge()) {
        model_.move_selection(move_delta_);
        r.repaint = true;
        r.controls_moved = true;
    }
    if (handles_shown_) {
        // Over the handles the cursor follows the handle under the point; elsewhere it is the
        // arrow.
        cursor_ = handle_cursor(handle_at(handle_frame_, pp));
        if (resizing_) {
            target_rect_ = drag_handle(target_rect_, grabbed_handle_, pp);
            refresh_image();
            draw_selection_rect();
            r.repaint = true;
        }
    } else {
        cursor_ = panel_cursor::arrow;
    }
    return r;
}

panel_response_s PanelEditor::mouse_up(panel_button button, QPoint p)
{
    panel_response_s r;
    const bool group = kind_ == panel_kind::group;
    const ToolPaletteState& palette = session_.palette();
    // The Monitor window ends select drags only on a left release, while a group window accepts
    // any button.
    if (palette.tool_down(panel_tool::select) && (group || button == panel_button::left)) {
        if (dragging_)
            release_drag(r);
        if (banding_) {
            banding_ = false;
            // The band runs from its start to the release point, not to the last move.
            const std::vector<panel_control_id> objects = model_.objects_in_band(band_start_, p);
            const std::vector<int32_t> labels = model_.labels_in_band(band_start_, p);
            for (panel_control_id id : objects) {
                model_.select_object(id);
                const panel_object_s* o = model_.object(id);
                // Combo panels on the Monitor window are disabled as the band selects them.
                if (!group && o->role == panel_control_role::combo_panel)
                    model_.disable_combo(id);
            }
            for (int32_t id : labels)
                model_.select_label(id);
            if (!objects.empty() || !labels.empty())
                has_selection_ = true;
            r.repaint = true;
        }
    }
    if (palette.tool_down(panel_tool::move_picture) && picture_dragging_) {
        release_picture();
        r.repaint = true;
    }
    // The final rectangle comes from the release point, and resize_picture applies it before the
    // handles are redrawn.
    if (resizing_) {
        target_rect_ = release_handle(target_rect_, grabbed_handle_, model_.to_panel(p));
        resize_picture();
        refresh_image();
        draw_resize_handles(target_rect_);
        resizing_ = false;
        grabbed_handle_ = 0;
        r.repaint = true;
    }
    return r;
}

void PanelEditor::release_picture()
{
    picture_dragging_ = false;
    refresh_image();
    // Put at 1 where the drag stopped it at an edge, as the release clamp puts controls and
    // labels; a picture that lay past an edge when grabbed stays where the drag left it.
    if (model_.clamp_pictures(picture_grab_start_))
        for (int32_t id : model_.selected_pictures())
            target_rect_ = model_.picture(id)->rect;
    // With no picture selected the handles disappear; otherwise they follow target_rect_.
    if (model_.selected_pictures().empty())
        handles_shown_ = false;
    else
        draw_resize_handles(target_rect_);
}

// The release clamp, and the drag of the selection ends.
void PanelEditor::release_drag(panel_response_s& r)
{
    // controls_moved is set only when the clamp moved something.
    if (model_.clamp_objects())
        r.controls_moved = true;
    dragging_ = false;
    r.repaint = true;
}

panel_response_s PanelEditor::menu_opened()
{
    panel_response_s r;
    if (dragging_)
        release_drag(r);
    // An open menu ends the band without selecting anything.
    if (banding_) {
        banding_ = false;
        r.repaint = true;
    }
    if (picture_dragging_) {
        release_picture();
        r.repaint = true;
    }
    if (resizing_) {
        resizing_ = false;
        grabbed_handle_ = 0;
        // A handle drag is discarded: target_rect_ goes back to the picture's stored rectangle.
        if (const panel_picture_s* pic = model_.picture(handle_picture_))
            target_rect_ = pic->rect;
        refresh_image();
        draw_resize_handles(target_rect_);
        r.repaint = true;
    }
    return r;
}

// ----- placed controls

panel_response_s PanelEditor::control_mouse_down(panel_control_id id, QPoint local, std::optional<group_grip_s> grip,
                                                panel_button button)
{
    panel_response_s r;
    const bool group = kind_ == panel_kind::group;
    const panel_object_s* o = model_.object(id);
    // The Monitor window warns before the grip test; a group window warns only after it, so a
    // press off a group button's grip gives no warning there.
    if (!group && locked())
        r.lock_message = true;
    model_.clear_picture_selection();
    picture_dragging_ = false;
    refresh_image();
    r.repaint = true;
    if (o && o->role == panel_control_role::group_button && grip) {
        const int w = rect_width(o->rect);
        // For a button 80 wide and an 8 x 8 grip, the grip rectangle is {70, 2, 78, 10}.
        const rect_s grip_rect{w - kGripFromRight, kGripTop, w - kGripFromRight + grip->size.width(),
                               grip->size.height() + kGripTop};
        r.set_drag = id;
        // Off the grip the response carries set_drag with drag_value true and no selection drag
        // starts; on the grip drag_value is false.
        if (!pt_in_rect(grip_rect, local.x(), local.y())) {
            r.drag_value = true;
            dragging_ = false;
            return r;
        }
        r.drag_value = false;
        // The design lock keeps the panels in control mode: the grip moves nothing.
        if (!session_.palette().edit_mode() && !locked())
            session_.set_edit_mode();
    }
    if (group && locked())
        r.lock_message = true;
    const ToolPaletteState& palette = session_.palette();
    if (o && palette.edit_mode() && palette.tool_down(panel_tool::select)) {
        // Only the left button drags: the menu a right press opens takes its release.
        dragging_ = button == panel_button::left;
        // Pressing an unselected control makes it the only selection; pressing a selected one
        // keeps the multi-selection for the drag.
        if (!model_.object_selected(id)) {
            model_.clear_widget_selection();
            model_.clear_label_selection();
            model_.clear_picture_selection();
            model_.select_object(id);
            has_selection_ = true;
        }
    }
    // Later moves measure from this local grab point.
    grip_point_ = local;
    // Outside edit mode no selection survives; a group window also drops its widget selection.
    if (!palette.edit_mode()) {
        model_.clear_picture_selection();
        if (group)
            model_.clear_widget_selection();
        has_selection_ = false;
    }
    return r;
}

panel_response_s PanelEditor::control_mouse_move(panel_control_id, QPoint local)
{
    panel_response_s r;
    if (!dragging_)
        return r;
    // Reaching the edge ends the drag; the Monitor window stops at once.
    if (model_.selection_at_edge()) {
        dragging_ = false;
        // A group window moves its selection this once more; the release brings it back.
        if (kind_ != panel_kind::group)
            return r;
    }
    // The offset from the grab point inside the control is the move.
    model_.move_selection(local - grip_point_);
    r.controls_moved = true;
    r.repaint = true;
    return r;
}

panel_response_s PanelEditor::control_mouse_up(panel_control_id)
{
    panel_response_s r;
    // Every release goes through the clamp, whether or not a drag ran.
    release_drag(r);
    return r;
}

panel_response_s PanelEditor::control_delete_click()
{
    session_.delete_selections();
    dragging_ = false;
    panel_response_s r;
    r.repaint = true;
    return r;
}

// ----- keys

panel_response_s PanelEditor::key_down(panel_key key)
{
    panel_response_s r;
    // Keys are ignored while a text field has focus or without the edit right.
    if (text_focus_ || !session_.may_edit())
        return r;
    const bool edit = session_.palette().edit_mode();
    switch (key) {
    case panel_key::delete_key:
        session_.delete_selections();
        r.repaint = true;
        break;
    case panel_key::c:
        // Copy takes only non-group-button objects, and only in edit mode.
        if (edit)
            for (panel_control_id id : model_.selected_objects())
                if (model_.object(id)->role != panel_control_role::group_button)
                    r.copy.push_back(id);
        break;
    case panel_key::v:
        // Paste is requested only in edit mode.
        r.paste = edit;
        break;
    case panel_key::other:
        break;
    }
    return r;
}
