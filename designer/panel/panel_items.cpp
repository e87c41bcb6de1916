// Labels, pictures, paste and zoom of a panel window's editor.
#include "designer/panel/panel_editing.h"

#include "core/document_reader.h"
#include "core/value_word.h"
#include "designer/panel/panel_session.h"
#include "platform/native_files.h"

#include <algorithm>

// ----- labels

panel_response_s PanelEditor::add_label_click()
{
    panel_response_s r;
    if (!session_.may_edit())
        return r;
    // One more label with no added text is asked of the session, so this refuses only on the label
    // count and never on text length.
    if (!session_.labels_fit(1, 0)) {
        r.refusal = QStringLiteral("No label can be added: a design holds at most %1 labels.").arg(kMaxDesignLabels);
        return r;
    }
    label_pending_ = true;
    set_caption("AddLabel_Mode");
    // The edit box stands at the insertion point moved into panel coordinates, so the scroll
    // position is taken into account.
    const rect_s edit = rect_at(model_.to_panel(insert_point_), {kLabelEditWidth, kLabelEditHeight});
    // The new label's id is what the window gives focus to, so typing goes straight into the new
    // box.
    r.focus_label = model_.add_label(edit);
    r.repaint = true;
    return r;
}

bool PanelEditor::label_text_changed(int32_t label, const QByteArray& text)
{
    // The text is stored without a length check; `label_text_fits` is the separate test of the
    // design's text bound.
    panel_label_s* l = model_.label(label);
    if (!l || !session_.may_edit())
        return false;
    l->text = text;
    return true;
}

bool PanelEditor::label_text_fits(int32_t label, const QByteArray& text) const
{
    const panel_label_s* l = model_.label(label);
    // Only the growth is asked of the session: a label holding 5 bytes given 8 asks for 3 more,
    // and shortening asks for a negative amount. An unknown label counts from 0.
    return session_.labels_fit(0, text.size() - (l ? l->text.size() : 0));
}

panel_response_s PanelEditor::label_enter(int32_t label)
{
    panel_response_s r;
    if (!session_.may_edit())
        return r;
    panel_label_s* l = model_.label(label);
    // An empty label keeps its box open: Enter does nothing until text is typed.
    if (!l || l->text.isEmpty())
        return r;
    // The box is narrowed to the text: right = left + bytes × kLabelEditCharWidth, formed in 64
    // bits before `sum_clamped` adds it. Its height is the font size plus 5.
    model_.set_label_edit(label, {l->edit.left, l->edit.top,
                                  sum_clamped(l->edit.left, int64_t(kLabelEditCharWidth) * l->text.size()),
                                  l->edit.top + kLabelEditFontSize + 5});
    render_label(label);
    label_pending_ = false;
    session_.label_editing = false;
    r.repaint = true;
    return r;
}

panel_response_s PanelEditor::label_escape(int32_t label)
{
    panel_response_s r;
    // Unlike Enter, Escape goes through `commit_label`, which removes a label whose text is empty.
    if (!model_.label(label) || !session_.may_edit())
        return r;
    commit_label(label);
    label_pending_ = false;
    session_.label_editing = false;
    r.repaint = true;
    return r;
}

bool PanelEditor::close_label_boxes()
{
    // Ids are gathered first because `commit_label` may remove a label, which would disturb a loop
    // running over `labels()` itself.
    std::vector<int32_t> open;
    for (const panel_label_s& l : model_.labels())
        if (l.edit_visible)
            open.push_back(l.id);
    for (int32_t id : open)
        commit_label(id);
    // Both editing flags are cleared even when no box was open.
    label_pending_ = false;
    session_.label_editing = false;
    return !open.empty();
}

// Renders a label from its text and look; a label without text is removed. False when it went.
bool PanelEditor::commit_label(int32_t label)
{
    const panel_label_s* l = model_.label(label);
    if (!l)
        return false;
    if (l->text.isEmpty()) {
        model_.remove_label(label);
        return false;
    }
    render_label(label);
    return true;
}

// The edit box is hidden and the bitmap takes the size of the text + 10, at the edit box's place.
void PanelEditor::render_label(int32_t label)
{
    panel_label_s* l = model_.label(label);
    if (!l)
        return;
    l->edit_visible = false;
    l->shown.clear();
    l->bitmap = label_bitmap_size(measure_, l->look, l->text);
    model_.set_label_rect(label, rect_at({l->edit.left, l->edit.top}, l->bitmap));
    refresh_image();
}

panel_response_s PanelEditor::edit_label_at_cursor()
{
    panel_response_s r;
    if (locked() || !session_.may_edit())
        return r;
    // Only the label under `cursor_point_` is re-edited; when no label is there, nothing changes.
    const int32_t id = model_.label_at(cursor_point_);
    panel_label_s* l = model_.label(id);
    if (!l)
        return r;
    // The edit box sits one pixel inside the label's rectangle: a label at (10,20,60,40) gets a
    // box at (11,21,59,39).
    model_.set_label_edit(id, {l->rect.left + 1, l->rect.top + 1, l->rect.right - 1, l->rect.bottom - 1});
    l->edit_visible = true;
    // Only the session flag is set here; `label_pending_` stays as it was, since only adding a
    // label sets it.
    session_.label_editing = true;
    r.focus_label = id;
    r.repaint = true;
    return r;
}

panel_response_s PanelEditor::double_click() { return edit_label_at_cursor(); }

panel_response_s PanelEditor::edit_label_click()
{
    // The popup flag only gates the call; the label edited is still the one under `cursor_point_`.
    for (const panel_label_s& l : model_.labels())
        if (l.popup_flag == 1)
            return edit_label_at_cursor();
    return {};
}

std::optional<int32_t> PanelEditor::property_label() const
{
    // The first label whose popup flag is 1 is the one returned.
    if (!session_.may_edit())
        return std::nullopt;
    for (const panel_label_s& l : model_.labels())
        if (l.popup_flag == 1)
            return l.id;
    return std::nullopt;
}

void PanelEditor::set_label_look(int32_t label, const label_look_s& look)
{
    panel_label_s* l = model_.label(label);
    if (!l)
        return;
    l->look = look;
    // The pen width is held to 0..kMaxLabelLineWidth. The bitmap is then sized from the shown text
    // and kept at the label's current top left, not at its edit box.
    l->look.pen_width = std::clamp(look.pen_width, 0, kMaxLabelLineWidth);
    l->bitmap = label_bitmap_size(measure_, l->look, label_shown_text(*l));
    model_.set_label_rect(label, rect_at({l->rect.left, l->rect.top}, l->bitmap));
    refresh_image();
}

bool PanelEditor::apply_label_properties(const label_choice_s& choice)
{
    // Going through `property_label` makes this return false for a user without the right to edit.
    const std::optional<int32_t> id = property_label();
    panel_label_s* l = id ? model_.label(*id) : nullptr;
    if (l) {
        // The rectangle that `apply_label_choice` leaves in the label is handed to the model
        // through `set_label_rect`, as the other look changes do.
        apply_label_choice(*l, choice, measure_);
        model_.set_label_rect(l->id, l->rect);
    }
    // The image is refreshed even when no label took the choice.
    refresh_image();
    return l != nullptr;
}

// ----- pictures

panel_response_s PanelEditor::load_picture_click()
{
    panel_response_s r;
    if (!session_.may_edit())
        return r;
    set_caption("LoadPicture");
    r.open_picture_dialog = true;
    return r;
}

bool PanelEditor::picture_fits(QSize loaded_size) const
{
    return session_.picture_fits(rect_at(model_.to_panel(cursor_point_), loaded_size));
}

bool PanelEditor::picture_chosen(const QByteArray& path, QSize loaded_size)
{
    if (!session_.may_edit())
        return false;
    // An empty loaded size is rejected before the fit test is tried.
    if (loaded_size.width() <= 0 || loaded_size.height() <= 0 || !picture_fits(loaded_size))
        return false;
    // A group window keeps its title (level, group and member).
    if (kind_ == panel_kind::monitor)
        caption_ = platform::path_from_bytes(strip_path(path));
    // The picture's top left is `cursor_point_` in panel coordinates, the same place
    // `picture_fits` tested.
    model_.add_picture(path, loaded_size, model_.to_panel(cursor_point_));
    refresh_image();
    return true;
}

void PanelEditor::grab_picture(QPoint p)
{
    // Both selections are cleared and the image refreshed before the hit test, so a miss leaves
    // nothing selected and no picture with handles.
    model_.clear_widget_selection();
    model_.clear_picture_selection();
    picture_dragging_ = false;
    refresh_image();
    const int32_t id = model_.picture_at(p, kPictureGrabMargin);
    if (!id) {
        handle_picture_ = 0;
        return;
    }
    const panel_picture_s* pic = model_.picture(id);
    model_.select_picture(id);
    picture_grab_start_ = QPoint(pic->rect.left, pic->rect.top);
    // The offset is top left minus press point: a picture at (40,30) pressed at panel (50,45)
    // gives (-10,-15), so any later point plus the offset is the new top left.
    picture_grab_offset_ = picture_grab_start_ - model_.to_panel(p);
    picture_dragging_ = true;
    draw_resize_handles(pic->rect);
    handles_shown_ = true;
    // The target starts as the picture's own rectangle, so a release without movement changes
    // nothing.
    target_rect_ = pic->rect;
    handle_picture_ = id;
}

void PanelEditor::grab_handle(QPoint p)
{
    const int n = handle_at(handle_frame_, model_.to_panel(p));
    grabbed_handle_ = n;
    // A result of 0 means the press moves the whole picture; any other result resizes it by that
    // handle.
    picture_dragging_ = n == 0;
    resizing_ = n != 0;
}

// The picture with the handles takes `target_rect` (its drawn bitmap is stretched from the
// loaded one by the window). A rectangle turned inside out or empty is not taken; nor is one
// that the design's pictures cannot take, whose target goes back to the picture.
bool PanelEditor::resize_picture()
{
    panel_picture_s* pic = model_.picture(handle_picture_);
    if (!pic || rect_width(target_rect_) <= 0 || rect_height(target_rect_) <= 0)
        return false;
    if (!session_.picture_fits(target_rect_, pic->rect)) {
        target_rect_ = pic->rect;
        return false;
    }
    model_.set_picture_rect(pic->id, target_rect_);
    // The target is read back from the picture, so it follows what the model stored.
    target_rect_ = pic->rect;
    return true;
}

bool PanelEditor::zoom(ToolPaletteState& palette)
{
    const panel_picture_s* pic = nullptr;
    // The zoom acts only while the picture with handles is also selected. Otherwise it returns
    // true and nothing changes.
    for (int32_t id : model_.selected_pictures())
        if (id == handle_picture_) {
            pic = model_.picture(id);
            break;
        }
    if (!pic)
        return true;
    const QPoint s = model_.scroll();
    // The visible area in panel coordinates is the scroll origin plus the client size: scroll
    // (100,50) in a 400×300 window gives (100,50,500,350).
    const rect_s visible{s.x(), s.y(), s.x() + window_size_.width(), s.y() + window_size_.height()};
    const zoom_step_s step = zoom_step(palette.action(), palette.zoom_factor(), pic->loaded_size, target_rect_, visible);
    palette.set_action(step.action);
    target_rect_ = step.target;
    // The palette's zoom size and combo text change only when the step supplies them.
    if (step.size.isValid())
        palette.set_zoom_size(step.size);
    if (step.combo)
        palette.set_combo_text(*step.combo);
    if (step.stretch) {
        resize_picture();
        refresh_image();
        // The handles are drawn around `target_rect_`, which `resize_picture` has just set back to
        // the picture's rectangle.
        draw_resize_handles(target_rect_);
    }
    return !step.ended;
}

// ----- paste and groups

std::vector<paste_placement_s> PanelEditor::paste(std::vector<panel_clip_entry_s>& clipboard, QSize meter_size)
{
    if (!session_.may_edit())
        return {};
    set_caption("Paste");
    // Only a group window passes its size to `plan_paste`; the Monitor passes an invalid size.
    const QSize window = kind_ == panel_kind::group ? window_size_ : QSize();
    std::vector<paste_placement_s> out = plan_paste(insert_point_, clipboard, window, meter_size);
    // The clipboard is emptied once the placements are planned, however many were made.
    clipboard.clear();
    return out;
}

panel_response_s PanelEditor::add_group_click()
{
    panel_response_s r;
    if (!session_.may_edit())
        return r;
    // The Monitor window's rows are laid out in edit mode: every panel goes there, as with the
    // palette's Edit radio.
    if (kind_ == panel_kind::monitor && !session_.palette().edit_mode() && !locked())
        session_.set_edit_mode();
    set_caption("Add_GroupButton_Mode");
    r.open_group_dialog = true;
    return r;
}
