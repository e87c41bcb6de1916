/*
 * Holds what all panel windows share and routes mode and palette actions through every attached
 * editor. Editors are kept with the Monitor's first. The picture and label limits use the
 * design-wide callbacks when set, else sums over the attached editors' models. A mode switch runs
 * in a fixed order: editors change mode, then the palette, then `mode_changed`, then each editor's
 * `notify_changed`, then the palette notification.
 */
#include "designer/panel/panel_session.h"

#include "designer/panel/panel_editing.h"

#include "core/document_reader.h"

#include <algorithm>
#include <cstdlib>

void PanelSession::attach(PanelEditor* editor)
{
    // A null or already attached editor is ignored; a Monitor editor goes to the front so
    // `monitor()` finds it there.
    if (!editor || std::find(editors_.begin(), editors_.end(), editor) != editors_.end())
        return;
    if (editor->kind() == panel_kind::monitor)
        editors_.insert(editors_.begin(), editor);
    else
        editors_.push_back(editor);
}

void PanelSession::detach(PanelEditor* editor)
{
    editors_.erase(std::remove(editors_.begin(), editors_.end(), editor), editors_.end());
}

int64_t PanelSession::picture_area() const
{
    // When set, the design-wide count replaces the sum over the attached windows.
    if (design_picture_area)
        return design_picture_area();
    int64_t area = 0;
    for (const PanelEditor* e : editors_)
        area += e->model().picture_area();
    return area;
}

bool PanelSession::picture_fits(const rect_s& rect, const rect_s& replaced) const
{
    // Sides are measured in 64 bits so that corners at opposite integer extremes do not overflow;
    // `abs` counts an inside-out side by its length.
    if (std::abs(int64_t(rect.right) - rect.left) > kMaxPictureExtent
        || std::abs(int64_t(rect.bottom) - rect.top) > kMaxPictureExtent)
        return false;
    // The replaced picture's area is taken out first, so a resize counts only the change. For
    // example, 1000 covered, 100 replaced and 300 new gives 1200 against the limit.
    return picture_area() - rect_area(replaced) + rect_area(rect) <= kMaxDocumentPictureArea;
}

PanelSession::label_count_s PanelSession::label_count() const
{
    if (design_labels)
        return design_labels();
    label_count_s count;
    for (const PanelEditor* e : editors_)
        for (const panel_label_s& l : e->model().labels()) {
            ++count.labels;
            count.text += l.text.size();
        }
    return count;
}

bool PanelSession::labels_fit(int64_t added, int64_t text_added) const
{
    // Adding nothing always fits, even for a design already past a bound.
    if (added <= 0 && text_added <= 0)
        return true;
    const label_count_s now = label_count();
    return now.labels + added <= kMaxDesignLabels && now.text + text_added <= kMaxDesignLabelText;
}

PanelEditor* PanelSession::monitor() const
{
    // Null when no Monitor editor is attached, since only the front editor is checked.
    return !editors_.empty() && editors_.front()->kind() == panel_kind::monitor ? editors_.front() : nullptr;
}

void PanelSession::set_edit_mode()
{
    if (!may_edit()) {
        // The palette and the windows' items show control mode again.
        notify_palette();
        return;
    }
    // Only the Monitor's editor enters edit mode itself; the other windows hear of it through
    // `notify_changed`.
    if (PanelEditor* m = monitor())
        m->enter_edit_mode();
    palette_.enter_edit_mode();
    if (mode_changed)
        mode_changed(true);
    for (PanelEditor* e : editors_)
        e->notify_changed();
    notify_palette();
}

void PanelSession::close_label_boxes()
{
    for (PanelEditor* e : editors_)
        if (e->close_label_boxes()) {
            // The box's action is over: the Monitor's caption names the mode the panels are in.
            e->show_mode_caption(palette_.edit_mode());
            e->notify_changed();
        }
}

void PanelSession::set_control_mode()
{
    close_label_boxes();
    for (PanelEditor* e : editors_)
        e->enter_control_mode();
    palette_.enter_control_mode();
    if (mode_changed)
        mode_changed(false);
    for (PanelEditor* e : editors_)
        e->notify_changed();
    notify_palette();
}

void PanelSession::click_tool(panel_tool tool)
{
    // No tool goes down for a user who may not edit the panels.
    if (!may_edit()) {
        notify_palette();
        return;
    }
    // Selections are cleared and edit mode is started only when the tool went down; releasing a
    // tool changes nothing else.
    if (palette_.click_tool(tool)) {
        clear_all_selections();
        if (!palette_.edit_mode())
            set_edit_mode();
    }
    notify_palette();
}

void PanelSession::delete_click()
{
    // The Delete button shows as down while the selections are removed; the palette hears of it
    // only once the button is up again.
    palette_.set_delete_down(true);
    delete_selections();
    palette_.set_delete_down(false);
    notify_palette();
}

void PanelSession::clear_all_selections()
{
    for (PanelEditor* e : editors_) {
        e->clear_selections();
        e->notify_changed();
    }
}

void PanelSession::delete_selections()
{
    if (label_editing || !may_edit())
        return;
    // A deleted group takes the windows below it along: those are skipped.
    const std::vector<PanelEditor*> editors = editors_;
    for (PanelEditor* e : editors)
        if (std::find(editors_.begin(), editors_.end(), e) != editors_.end())
            e->delete_selections();
}

void PanelSession::zoom(zoom_action action)
{
    palette_.set_action(action);
    for (PanelEditor* e : editors_) {
        // Zooming stops at the first editor whose `zoom` returns false; that editor is still
        // notified.
        const bool go_on = e->zoom(palette_);
        e->notify_changed();
        if (!go_on)
            break;
    }
    notify_palette();
}

bool PanelSession::choose_percent(const QString& item)
{
    const std::optional<float> f = zoom_factor_of(item);
    // Text that is no percentage leaves the palette's factor and combo text untouched.
    if (!f)
        return false;
    palette_.set_zoom_factor(*f);
    palette_.set_combo_text(item);
    zoom(zoom_action::percentage);
    return true;
}
