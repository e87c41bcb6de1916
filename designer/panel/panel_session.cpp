#include "designer/panel/panel_session.h"

#include "designer/panel/panel_editing.h"

#include <algorithm>

void panel_session::attach(panel_editor* editor)
{
    if (!editor || std::find(editors_.begin(), editors_.end(), editor) != editors_.end())
        return;
    if (editor->kind() == panel_kind::monitor)
        editors_.insert(editors_.begin(), editor);
    else
        editors_.push_back(editor);
}

void panel_session::detach(panel_editor* editor)
{
    editors_.erase(std::remove(editors_.begin(), editors_.end(), editor), editors_.end());
}

panel_editor* panel_session::monitor() const
{
    return !editors_.empty() && editors_.front()->kind() == panel_kind::monitor ? editors_.front() : nullptr;
}

void panel_session::set_edit_mode()
{
    if (panel_editor* m = monitor())
        m->enter_edit_mode();
    palette_.enter_edit_mode();
    if (mode_changed)
        mode_changed(true);
    for (panel_editor* e : editors_)
        e->notify_changed();
    notify_palette();
}

void panel_session::set_control_mode()
{
    for (panel_editor* e : editors_)
        e->enter_control_mode();
    palette_.enter_control_mode();
    if (mode_changed)
        mode_changed(false);
    for (panel_editor* e : editors_)
        e->notify_changed();
    notify_palette();
}

void panel_session::click_tool(panel_tool tool)
{
    if (palette_.click_tool(tool)) {
        clear_all_selections();
        if (!palette_.edit_mode())
            set_edit_mode();
    }
    notify_palette();
}

void panel_session::delete_click()
{
    palette_.set_delete_down(true);
    delete_selections();
    palette_.set_delete_down(false);
    notify_palette();
}

void panel_session::clear_all_selections()
{
    for (panel_editor* e : editors_) {
        e->clear_selections();
        e->notify_changed();
    }
}

void panel_session::delete_selections()
{
    if (label_editing)
        return;
    // A deleted group takes the windows below it along: those are skipped.
    const std::vector<panel_editor*> editors = editors_;
    for (panel_editor* e : editors)
        if (std::find(editors_.begin(), editors_.end(), e) != editors_.end())
            e->delete_selections();
}

void panel_session::zoom(zoom_action action)
{
    palette_.set_action(action);
    for (panel_editor* e : editors_) {
        const bool go_on = e->zoom(palette_);
        e->notify_changed();
        if (!go_on)
            break;
    }
    notify_palette();
}

bool panel_session::choose_percent(const QString& item)
{
    const std::optional<float> f = zoom_factor_of(item);
    if (!f)
        return false;
    palette_.set_zoom_factor(*f);
    palette_.set_combo_text(item);
    zoom(zoom_action::percentage);
    return true;
}
