/*
 * Keeps, for every group button recorded in levels_, an entry with its button widget, its group
 * window, and, until that window is made, the pictures, labels and control records a loaded
 * document gave it (pending). Buttons and windows are made on demand: make_window first makes the
 * windows up the parent chain, then the button, then the window, and fill_window places the
 * pending contents and child buttons. ids_ maps both button and window widgets back to their
 * control id. After each change to levels_, publish copies the levels into the design context and
 * the control registry, except while loading_; the added, removed, renamed and cleared signals let
 * views such as the group tree follow.
 */
#include "designer/group_windows.h"

#include "controls/cont_button.h"
#include "controls/control_registry.h"
#include "controls/canvas_rules.h"
#include "core/design_context.h"
#include "core/online_state.h"
#include "designer/box_form.h"
#include "designer/mirror_builder.h"
#include "designer/module_window_display.h"
#include "designer/panel/panel_session.h"
#include "designer/panel_widgets.h"
#include "designer/picture_files.h"
#include "platform/debug_log.h"
#include "platform/msgbox.h"
#include "platform/native_files.h"
#include "platform/paths.h"
#include "platform/text8.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace {
// Where a window opens when no screen is known.
const QRect kFallbackScreen(0, 0, 1024, 768);

QString window_title(const group_record_s& r)
{
    // A window is titled by its record's level, group and member numbers.
    return QStringLiteral("Level %1 Group %2 Member %3").arg(r.level).arg(r.group).arg(r.member);
}
} // namespace

GroupWindows::GroupWindows(PanelSession& session, QWidget& monitor, PanelWidgets& monitor_widgets)
    : session_(session), monitor_(monitor), monitor_widgets_(monitor_widgets)
{
    // Default hooks, replaceable since they are plain members: the caption width, which create_row
    // passes to levels_.make_row to size new buttons, uses the canvas default font; the screen is
    // the Monitor window's, or kFallbackScreen when it has none.
    caption_width = [](const QByteArray& text) {
        return canvas::text_width(canvas::default_font(), platform::from_8bit(text));
    };
    screen_geometry = [this] {
        const QScreen* s = monitor_.screen();
        return s ? s->geometry() : kFallbackScreen;
    };
    // The Monitor window's widgets get the same delete hooks as each group window's.
    wire_window_widgets(monitor_widgets_);
    monitor_.installEventFilter(this);
    // The session's totals cover the Monitor window and every group; windows not yet made count
    // from their pending data.
    session_.design_picture_area = [this] { return picture_area(); };
    session_.design_picture_files = [this] { return picture_files(); };
    session_.design_labels = [this] { return label_count(); };
}

PanelSession::label_count_s GroupWindows::label_count() const
{
    PanelSession::label_count_s count;
    // Counts each label and adds the size of its text.
    const auto add = [&count](const auto& labels) {
        for (const auto& l : labels) {
            ++count.labels;
            count.text += l.text.size();
        }
    };
    add(monitor_widgets_.editor().model().labels());
    // A made window counts from its editor; an unmade one counts from what the document gave it,
    // so the totals do not depend on which windows have been opened.
    for (const auto& [id, e] : entries_) {
        if (e.window)
            add(e.window->editor().model().labels());
        else if (e.pending)
            add(e.pending->labels);
    }
    return count;
}

int64_t GroupWindows::picture_area() const
{
    int64_t area = monitor_widgets_.editor().model().picture_area();
    for (const auto& [id, e] : entries_) {
        if (e.window)
            area += e.window->editor().model().picture_area();
        else if (e.pending)
            for (const picture_record_s& p : e.pending->pictures)
                area += ::picture_area(p);
    }
    return area;
}

PictureFileLedger GroupWindows::picture_files() const
{
    PictureFileLedger files;
    monitor_widgets_.bitmaps().count_files(files);
    for (const auto& [id, e] : entries_) {
        if (e.window)
            e.window->widgets().bitmaps().count_files(files);
        else if (e.pending)
            for (const auto& [file, size] : e.pending->files)
                files.add(file, size);
    }
    return files;
}

GroupWindows::~GroupWindows()
{
    // Every hook and connection that captures this is cleared before the entries go, so nothing
    // calls back into this object while the windows are deleted.
    monitor_.removeEventFilter(this);
    session_.design_picture_area = nullptr;
    session_.design_picture_files = nullptr;
    session_.design_labels = nullptr;
    QObject::disconnect(rows_connection_);
    monitor_widgets_.delete_own = nullptr;
    monitor_widgets_.placed_gone = nullptr;
    std::vector<TBoxForm*> windows;
    for (auto& [id, e] : entries_) {
        if (e.button) {
            e.button->toggle_group_window = nullptr;
            e.button->on_line = nullptr;
            e.button->disconnect(this);
        }
        if (e.window) {
            e.window->disconnect(this);
            e.window->widgets().delete_own = nullptr;
            e.window->widgets().placed_gone = nullptr;
            windows.push_back(e.window);
        }
    }
    // The buttons go with the windows that hold them; the windows are the keeper's.
    entries_.clear();
    ids_.clear();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        delete *it;
    // With the levels empty, publish leaves every box level in the context empty (unless a load is
    // under way).
    levels_.clear();
    publish();
}

void GroupWindows::set_shell_objects(const shell_objects_s& objects)
{
    objects_ = objects;
    QObject::disconnect(rows_connection_);
    // When rows move, the control records still waiting in pending data are renumbered by
    // follow_rows.
    if (objects_.context)
        rows_connection_ = connect(objects_.context, &DesignContext::rows_moved, this,
                                   [this](const RowMap& map, dsp_node_s*) { follow_rows(map); });
    // Windows already made get the new objects; windows made later get them in new_window.
    for (auto& [id, e] : entries_)
        if (e.window)
            e.window->set_shell_objects(objects);
}

// ---- buttons and windows ------------------------------------------------------------------------

const GroupWindows::entry_s* GroupWindows::entry(panel_control_id id) const
{
    const auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : &it->second;
}

GroupWindows::entry_s* GroupWindows::entry(panel_control_id id)
{
    const auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : &it->second;
}

TCont_Button* GroupWindows::button(panel_control_id id) const
{
    const entry_s* e = entry(id);
    return e ? e->button : nullptr;
}

TBoxForm* GroupWindows::window(panel_control_id id) const
{
    const entry_s* e = entry(id);
    return e ? e->window : nullptr;
}

panel_control_id GroupWindows::id_of(const TCont_Button* button) const
{
    const auto it = ids_.find(button);
    return it == ids_.end() ? kNoControl : it->second;
}

panel_control_id GroupWindows::id_of(const TBoxForm* window) const
{
    const auto it = ids_.find(window);
    return it == ids_.end() ? kNoControl : it->second;
}

std::vector<TBoxForm*> GroupWindows::windows() const
{
    std::vector<TBoxForm*> out;
    for (const auto& [id, e] : entries_)
        if (e.window)
            out.push_back(e.window);
    return out;
}

PanelWidgets* GroupWindows::holder(panel_control_id id) const
{
    // A button is held by the Monitor window when its record has no parent, and otherwise by its
    // parent's window; null while that window is unmade, so a button cannot be placed before its
    // holder exists.
    const group_record_s* r = levels_.find(id);
    if (!r)
        return nullptr;
    if (r->parent == kNoControl)
        return &monitor_widgets_;
    TBoxForm* w = window(r->parent);
    return w ? &w->widgets() : nullptr;
}

// Control mode is the palette not being in edit mode.
bool GroupWindows::control_mode() const { return !session_.palette().edit_mode(); }

void GroupWindows::wire_window_widgets(PanelWidgets& widgets)
{
    // A group button deleted from a panel takes its group with it.
    widgets.delete_own = [this](QWidget* placed) {
        // Only group buttons known to ids_ are handled: their whole group is deleted and true
        // returned; anything else returns false.
        auto* b = qobject_cast<TCont_Button*>(placed);
        if (!b || !id_of(b))
            return false;
        delete_group(b);
        return true;
    };
    widgets.placed_gone = [this](panel_control_id id) {
        // Publishes only when remove_member found the id as some group's member.
        if (levels_.remove_member(id) != kNoControl)
            publish();
    };
}

TCont_Button* GroupWindows::make_button(entry_s& e, const group_record_s& r)
{
    // No holder yet means no button; make_window makes the holder first.
    PanelWidgets* h = holder(r.button);
    if (!h)
        return nullptr;
    const rect_s& rect = e.rect;
    auto* b = new TCont_Button(h->surface());
    // Placed at the rect kept in the entry, which comes from the document or from make_row.
    b->setGeometry(rect.left, rect.top, rect_width(rect), rect_height(rect));
    b->SetCaptionText(platform::from_8bit(r.caption));
    b->SetColor(r.colour);
    b->level = r.level;
    b->group_id = r.group;
    b->member_number = r.member;
    b->init_back_bmps();
    // The grip is hidden in panel menus mode 1, as apply_panel_menus_mode does for buttons made
    // earlier.
    b->set_show_grip(panel_menus_mode_ != 1);
    // Both hooks capture this; free_entry clears toggle_group_window and the destructor clears
    // both.
    b->on_line = [this] { return objects_.online && objects_.online->device_on_line(); };
    b->toggle_group_window = [this](TCont_Button* x) { toggle_window(x); };
    connect(b, &TCont_Button::clicked, this, [this, b] { group_button_click(b); });
    // The name dialog only for a user who may edit the panels.
    connect(b->Change_name, &QAction::triggered, this, [this, b] {
        if (session_.may_edit())
            emit name_dialog_requested(b, true);
    });
    connect(b->Replace_color, &QAction::triggered, this, [this, b] {
        if (session_.may_edit())
            emit name_dialog_requested(b, false);
    });
    connect(b->Delete, &QAction::triggered, h, [h] { h->delete_click(); });
    // Operable in control mode (the design lock keeps it inert).
    if (objects_.controls)
        objects_.controls->set_mirror_drag(b, control_mode() ? 1 : 0);
    else
        b->set_drag(control_mode());
    if (r.down)
        b->SetDown(true);
    // Registers the button in its holder's panel under its control id.
    h->place(b, panel_control_role::group_button, r.button);
    e.button = b;
    ids_[b] = e.id;
    // A window made before its button is linked both ways here; make_window links the opposite
    // case.
    if (e.window) {
        e.window->group_button = b;
        b->group_window = e.window;
    }
    return b;
}

TBoxForm* GroupWindows::new_window(const group_record_s& r)
{
    auto* w = new TBoxForm(session_, monitor_widgets_.label_texts());
    w->set_shell_objects(objects_);
    w->serial = r.serial;
    w->setWindowTitle(window_title(r));
    // Windows at kTopGroupLevel or deeper hold no rows of their own.
    if (r.level >= kTopGroupLevel)
        w->set_holds_no_rows();
    w->set_window_geometry(r.window);
    wire_window_widgets(w->widgets());
    // Made active, it raises the groups open below it.
    w->installEventFilter(this);
    connect(w, &TBoxForm::close_requested, this, [this, w](bool all) { close_window(w, all); });
    connect(w, &TBoxForm::group_dialog_requested, this, [this, w] { emit group_dialog_requested(w); });
    connect(w, &TBoxForm::label_properties_requested, this,
            [this, w](int32_t label) { emit label_properties_requested(w, label); });
    // An edge resize gives the same geometry to the other windows of the row that set_row_geometry
    // returns, so a row's windows stay alike.
    connect(w, &TBoxForm::resized_by_edge, this, [this, w] {
        const panel_control_id id = id_of(w);
        const window_geometry_s g = w->window_geometry();
        for (panel_control_id other : levels_.set_row_geometry(id, g))
            if (TBoxForm* o = window(other))
                o->set_window_geometry(g);
        publish();
    });
    // A grip move moves the row's other windows to the same place.
    connect(w, &TBoxForm::moved_by_grip, this, [this, w] {
        const panel_control_id id = id_of(w);
        for (panel_control_id other : levels_.set_row_place(id, w->pos()))
            if (TBoxForm* o = window(other))
                o->move(w->pos());
        publish();
    });
    // Pasted controls become members of this window's group, so save and publish include them.
    connect(w, &TBoxForm::controls_pasted, this, [this, w](const std::vector<panel_control_id>& ids) {
        const panel_control_id owner = id_of(w);
        for (panel_control_id id : ids)
            levels_.add_member(owner, id);
        publish();
    });
    return w;
}

// Makes the window of a recorded button, with everything it needs. A button on a level-2 window
// needs that window's own level-1 button, which sits in a level-0 window: the recursion goes up
// the parent chain and each step makes its holder first. Returns the existing window when there is
// one, or null when an id or a holder is missing.
TBoxForm* GroupWindows::make_window(panel_control_id id)
{
    entry_s* e = entry(id);
    const group_record_s* r = levels_.find(id);
    if (!e || !r)
        return nullptr;
    if (e->window)
        return e->window;
    // The button first, with the windows that hold it.
    if (!e->button && r->parent != kNoControl && !make_window(r->parent))
        return nullptr;
    e = entry(id);
    // The parent's window now exists, so the button has a holder.
    if (!e->button && !make_button(*e, *levels_.find(id)))
        return nullptr;
    TBoxForm* w = new_window(*levels_.find(id));
    e->window = w;
    ids_[w] = id;
    w->group_button = e->button;
    e->button->group_window = w;
    // Contents and child buttons are placed while the publish that follows is held back by
    // loading_; then the new window is published once.
    fill_window(*e);
    publish();
    return w;
}

void GroupWindows::show_refused(const QStringList& reasons)
{
    platform::message_box(QStringLiteral("Error"), refused_pictures_message(reasons), platform::MsgIcon::Stop,
                          platform::MsgButtons::OK, &monitor_);
}

void GroupWindows::fill_window(entry_s& e)
{
    TBoxForm* w = e.window;
    const bool was_loading = loading_;
    // loading_ holds back publish during filling; the old value is put back afterwards, so a fill
    // that runs inside load keeps the load's state.
    loading_ = true;
    // What the document gave it, then the buttons of the rows made inside it (as a document
    // read at once places them).
    if (const std::unique_ptr<pending_s> pending = std::move(e.pending)) {
        QStringList refused;
        w->widgets().load_items(pending->pictures, pending->labels, document_path_, &refused, loading_files_);
        for (const control_record_s& c : pending->members) {
            // A record that gives no control is logged and skipped; the rest are still placed.
            const mirror_s mirror = read_mirror(w->widgets().mirror_env(), c);
            if (!mirror) {
                platform::debug_log(QStringLiteral("group window %1: control record of kind %2 (row %3) makes no control")
                                        .arg(w->serial)
                                        .arg(c.kind)
                                        .arg(c.row));
                continue;
            }
            // Each placed control's new id is added as a member of this group.
            levels_.add_member(e.id, w->widgets().add_placed(mirror));
        }
        // Missing files were named when the document was read; a picture refused is told now,
        // or with the document's other pictures while it is read.
        if (was_loading)
            refused_ += refused;
        else if (!refused.isEmpty())
            show_refused(refused);
    }
    // A group's members are both plain controls and nested buttons; only the nested ones have
    // entries, and each gets its button here if it lacks one.
    const std::vector<panel_control_id> members = levels_.find(e.id)->members;
    for (panel_control_id m : members)
        if (entry_s* child = entry(m); child && !child->button)
            make_button(*child, *levels_.find(m));
    w->widgets().sync();
    // Mode 0 needs no change to the new window, so only other modes are applied.
    if (panel_menus_mode_ != 0)
        apply_panel_menus_mode(e);
    loading_ = was_loading;
}

// ---- rows ----------------------------------------------------------------------------------------

row_result GroupWindows::create_row(TBoxForm* target, int count, const QByteArray& name, uint32_t colour)
{
    // Only a session that may edit makes rows; a refusal comes back as no_target, which the dialog
    // shows no message for.
    if (!session_.may_edit())
        return row_result::no_target;
    row_request_s r;
    r.parent = target ? id_of(target) : kNoControl;
    // A target window that is not one of the group windows is refused.
    if (target && r.parent == kNoControl)
        return row_result::no_target;
    r.count = count;
    r.name = name;
    r.colour = colour;
    // New buttons go at the insert point of the target's editor, or of the Monitor window's.
    r.insert = target ? target->editor().insert_point() : monitor_widgets_.editor().insert_point();
    r.target_place = target ? target->pos() : monitor_.pos();
    std::vector<new_button_s> made;
    const row_result result =
        levels_.make_row(r, caption_width, [this] { return session_.new_control_id(); }, made);
    // At the level limit the target is marked to hold no rows and its AddinnerArea1 item is
    // disabled.
    if (result == row_result::level_limit && target) {
        target->set_holds_no_rows();
        target->AddinnerArea1->setEnabled(false);
    }
    if (result == row_result::numbers_used_up)
        platform::message_box(QStringLiteral("Error"),
                              QStringLiteral("A design numbers at most %1 rows of group buttons and %1 group windows.")
                                  .arg(kMaxGroupNumber),
                              platform::MsgIcon::Stop, platform::MsgButtons::OK, &monitor_);
    if (result != row_result::made)
        return result;
    // A row made by the user gets its windows at once (hidden).
    for (const new_button_s& nb : made) {
        // Each new button gets an entry, its button, and its window, which make_window leaves
        // hidden.
        entry_s& e = entries_[nb.id];
        e.id = nb.id;
        e.rect = nb.rect;
        make_button(e, *levels_.find(nb.id));
        make_window(nb.id);
        emit button_added(nb.id, r.parent);
    }
    publish();
    return result;
}

// ---- opening and closing -------------------------------------------------------------------------

void GroupWindows::open_at_place(panel_control_id id)
{
    // The adjusted place is written back into the record, so the window opens there and save
    // writes it.
    TBoxForm* w = make_window(id);
    group_record_s* r = levels_.find(id);
    if (!r || !w)
        return;
    // A window stored off the screen opens 50 pixels in on that axis.
    const QPoint place = group_window_open_place(r->window, screen_geometry());
    r->window.left = place.x();
    r->window.top = place.y();
    w->set_window_geometry(r->window);
    show_window(w);
}

void GroupWindows::show_window(TBoxForm* w)
{
    // Group windows show only with the Monitor window, above it; one opened while it is closed
    // shows when it opens.
    if (!monitor_.isVisible())
        return;
    // winId makes the native window, so windowHandle is not null and the window can be tied to the
    // Monitor window to stay above it.
    w->winId();
    if (QWindow* handle = w->windowHandle())
        handle->setTransientParent(monitor_.windowHandle());
    // A minimised window is restored before it shows.
    if (w->isMinimized())
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->show();
    w->raise();
}

// Finds the made windows whose parent chain reaches `holder` (every made window for kNoControl),
// sorted by level with a stable sort. Raising in this order leaves the deepest on top: below a
// level-0 button, its level-1 window is raised before the level-2 windows inside it.
std::vector<TBoxForm*> GroupWindows::windows_below(panel_control_id holder) const
{
    std::vector<std::pair<int32_t, TBoxForm*>> found;
    for (const auto& [id, e] : entries_) {
        const group_record_s* r = levels_.find(id);
        if (!e.window || !r)
            continue;
        bool below = holder == kNoControl;
        for (panel_control_id p = r->parent; !below && p != kNoControl;) {
            below = p == holder;
            const group_record_s* up = levels_.find(p);
            p = up ? up->parent : kNoControl;
        }
        if (below)
            found.push_back({r->level, e.window});
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<TBoxForm*> out;
    for (const auto& [level, w] : found)
        out.push_back(w);
    return out;
}

void GroupWindows::raise_open_below(panel_control_id holder)
{
    for (TBoxForm* w : windows_below(holder))
        if (w->isVisible() && !w->isMinimized())
            w->raise();
}

void GroupWindows::show_open_groups()
{
    for (TBoxForm* w : windows_below(kNoControl)) {
        const group_record_s* r = levels_.find(id_of(w));
        if (r && r->down)
            show_window(w);
    }
}

// Activation is handled for the Monitor window and every group window; hide and show only for the
// Monitor window, and only when sent from within the program (not spontaneous).
bool GroupWindows::eventFilter(QObject* watched, QEvent* event)
{
    // A click that makes the Monitor window or a group window active brings the groups open
    // below it back in front of it (the window system reports activation spontaneously).
    if (event->type() == QEvent::WindowActivate) {
        if (watched == &monitor_)
            raise_open_below(kNoControl);
        else if (const auto it = ids_.find(watched); it != ids_.end() && qobject_cast<TBoxForm*>(watched))
            raise_open_below(it->second);
        return QObject::eventFilter(watched, event);
    }
    if (watched != &monitor_ || event->spontaneous())
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::Hide) {
        // The open groups stay open (their buttons down) and show again with the Monitor window.
        for (auto& [id, e] : entries_)
            if (e.window && e.window->isVisible())
                e.window->hide();
    } else if (event->type() == QEvent::ShowToParent) {
        // Sent once the Monitor window is on the screen (its show event comes before): the
        // groups shown now come in front of it.
        show_open_groups();
    }
    return QObject::eventFilter(watched, event);
}

void GroupWindows::toggle_window(TCont_Button* b)
{
    const panel_control_id id = id_of(b);
    // The window is made on demand if the button's window does not exist yet.
    TBoxForm* w = make_window(id);
    if (!w)
        return;
    // A window that shows closes; one that does not (not opened yet, or hidden or minimised
    // by the window system while its button stayed down) opens in front.
    if (w->isVisible() && !w->isMinimized()) {
        w->close();
        return;
    }
    open_at_place(id);
    if (w->isVisible())
        w->activateWindow();
}

// For each id the levels released, the button goes up and its window closes.
void GroupWindows::close_released(const std::vector<panel_control_id>& released)
{
    for (panel_control_id x : released) {
        if (TCont_Button* b = button(x))
            b->SetDown(false);
        if (TBoxForm* w = window(x))
            w->close();
    }
}

void GroupWindows::group_button_click(TCont_Button* b)
{
    const panel_control_id id = id_of(b);
    if (!id)
        return;
    // A button that is down opens its group in the levels, and the ids those released are closed.
    if (b->Down()) {
        close_released(levels_.open(id));
        return;
    }
    // A button that went up marks its record up, closes the groups below it that close_group
    // releases, then its own window.
    levels_.set_down(id, false);
    close_released(levels_.close_group(id));
    if (TBoxForm* w = window(id); w && w->isVisible())
        w->close();
}

void GroupWindows::close_window(TBoxForm* w, bool with_groups_below)
{
    TCont_Button* b = w->group_button;
    const panel_control_id id = id_of(w);
    if (b) {
        b->SetDown(false);
        levels_.set_down(id, false);
    }
    w->close();
    // With groups below, the button that was just raised runs the click path, which now finds it
    // up and closes the groups below too.
    if (with_groups_below && b)
        group_button_click(b);
}

void GroupWindows::open_from_tree(panel_control_id id)
{
    TBoxForm* w = make_window(id);
    if (!w)
        return;
    TCont_Button* b = button(id);
    // The button is pressed down and the click path is run as for a user press, so the levels open
    // the group and release what it displaces.
    b->SetDrag(true);
    b->SetDown(true);
    group_button_click(b);
    // A group shows only with the Monitor window: it opens first.
    if (!monitor_.isVisible())
        emit monitor_needed();
    open_at_place(id);
    if (w->isVisible())
        w->activateWindow();
}

// ---- deleting ------------------------------------------------------------------------------------

void GroupWindows::free_entry(panel_control_id id, bool later)
{
    const auto it = entries_.find(id);
    if (it == entries_.end())
        return;
    TCont_Button* b = it->second.button;
    TBoxForm* w = it->second.window;
    // The entry and both ids_ entries go, and the hooks and connections that reach this are cut,
    // before the widgets are deleted.
    entries_.erase(it);
    if (b) {
        ids_.erase(b);
        b->toggle_group_window = nullptr;
        b->disconnect(this);
    }
    if (w) {
        ids_.erase(w);
        w->disconnect(this);
        w->widgets().delete_own = nullptr;
        w->widgets().placed_gone = nullptr;
    }
    // A button deleted from its own popup item goes once its menu has returned.
    if (later) {
        if (b) {
            b->hide();
            b->deleteLater();
        }
        if (w) {
            w->retire();
            w->deleteLater();
        }
    } else {
        delete b;
        delete w;
    }
}

// Frees the groups in `order`, each paired with its holder; the holders are worked out before the
// records leave levels_, because holder() reads them.
void GroupWindows::free_groups(const std::vector<std::pair<panel_control_id, PanelWidgets*>>& order, bool one_group)
{
    // The buttons leave the windows that hold them first, each window's at once.
    std::map<PanelWidgets*, std::vector<QWidget*>> taken;
    // The buttons are grouped per holder; each holder's batch is taken out with one call when the
    // first of its ids comes up.
    for (const auto& [x, h] : order)
        if (const entry_s* e = entry(x); e && h && e->button)
            taken[h].push_back(e->button);
    // The deepest first: a window is emptied once the groups inside it are gone.
    for (const auto& [x, h] : order) {
        const entry_s* e = entry(x);
        if (!e)
            continue;
        // Only the plain controls of a closing window are deleted here; its nested buttons are
        // entries of their own, freed when their turn comes.
        if (TBoxForm* w = e->window) {
            w->close();
            for (QWidget* placed : w->widgets().placed_controls())
                if (!qobject_cast<TCont_Button*>(placed))
                    w->widgets().delete_widget(placed);
        }
        // Deleting one group tells of each button removed; clear tells once with cleared.
        if (one_group)
            emit button_removed(x);
        if (const auto t = taken.find(h); t != taken.end()) {
            h->take(t->second);
            taken.erase(t);
        }
        free_entry(x, one_group);
    }
}

void GroupWindows::delete_group(TCont_Button* b)
{
    const panel_control_id id = id_of(b);
    if (!id)
        return;
    std::vector<std::pair<panel_control_id, PanelWidgets*>> order;
    // removal_of lists the buttons of the group deepest first, as free_groups needs; the holders
    // are read before remove_group drops the records.
    for (panel_control_id x : levels_.removal_of(id).buttons)
        order.push_back({x, holder(x)});
    levels_.remove_group(id);
    free_groups(order, true);
    publish();
}

void GroupWindows::clear()
{
    // The last made first: each goes from the end of its holder's lists.
    std::vector<std::pair<panel_control_id, PanelWidgets*>> order;
    // Top-level groups are taken last-made first, and each group's buttons reversed; the stable
    // sort then puts deeper levels first.
    const std::vector<group_record_s>& top = levels_.level(0);
    for (auto r = top.rbegin(); r != top.rend(); ++r) {
        const std::vector<panel_control_id> buttons = levels_.removal_of(r->button).buttons;
        for (auto x = buttons.rbegin(); x != buttons.rend(); ++x)
            order.push_back({*x, holder(*x)});
    }
    // Deepest first within each group, as removal_of gives them.
    std::stable_sort(order.begin(), order.end(), [this](const auto& a, const auto& b) {
        // The sort reads levels_, so it must run before levels_.clear().
        return levels_.find(a.first)->level > levels_.find(b.first)->level;
    });
    levels_.clear();
    free_groups(order, false);
    entries_.clear();
    ids_.clear();
    document_path_.clear();
    // What was copied belongs to the design that goes.
    if (objects_.context)
        objects_.context->control_clipboard.clear();
    emit cleared();
    publish();
}

// ---- the name dialog -----------------------------------------------------------------------------

void GroupWindows::rename(TCont_Button* b, const QByteArray& caption, int width)
{
    const panel_control_id id = id_of(b);
    if (!id || !session_.may_edit())
        return;
    // A caption wider than a button may be is clipped; a button widened past the panel's end
    // is pulled back to end there (by the panel's model).
    b->resize(std::clamp(width, kGroupButtonTextMargin, kMaxGroupButtonWidth), b->height());
    b->SetCaptionText(platform::from_8bit(caption));
    b->init_back_bmps();
    b->update();
    levels_.rename(id, caption);
    emit button_renamed(id);
    if (PanelWidgets* h = holder(id)) {
        PanelModel& model = h->editor().model();
        const QRect g = b->geometry();
        // The panel model keeps right and bottom one past the last cell: a button at left 10 of
        // width 80 ends at 90.
        model.set_object_client_rect(id, {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()});
        h->sync();
    }
    publish();
}

void GroupWindows::recolour(TCont_Button* b, uint32_t colour)
{
    const panel_control_id id = id_of(b);
    if (!id || !session_.may_edit())
        return;
    b->SetColor(colour);
    b->init_back_bmps();
    b->update();
    // Colour is not among the box-level fields publish writes, so no publish follows.
    levels_.set_colour(id, colour);
}

// ---- the document --------------------------------------------------------------------------------

std::vector<std::vector<group_button_record_s>> GroupWindows::save() const
{
    // One list per used level, in the levels' own order.
    std::vector<std::vector<group_button_record_s>> out(static_cast<size_t>(levels_.used_levels()));
    for (size_t l = 0; l < out.size(); ++l)
        for (const group_record_s& rec : levels_.level(static_cast<int>(l))) {
            const entry_s* e = entry(rec.button);
            if (!e)
                continue;
            group_button_record_s b;
            // The rect is the panel model's when the button is placed there, else the widget's
            // geometry, else the rect kept for a button that was never made.
            rect_s r = e->rect;
            if (e->button) {
                PanelWidgets* h = holder(rec.button);
                const panel_object_s* o = h ? h->editor().model().object(rec.button) : nullptr;
                const QRect g = e->button->geometry();
                r = o ? o->rect : rect_s{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
            }
            b.top = r.top;
            b.left = r.left;
            b.width = rect_width(r);
            b.height = rect_height(r);
            b.caption = rec.caption;
            b.level = rec.level;
            b.group_number = rec.group;
            b.member_number = rec.member;
            b.window_number = rec.serial;
            // The parent fields are filled only for a button with a parent; a Monitor-window
            // button keeps the record's defaults.
            if (const group_record_s* p = levels_.find(rec.parent)) {
                b.parent_level = p->level;
                b.parent_group_number = p->group;
                b.parent_member_number = p->member;
                b.parent_window_number = p->serial;
            }
            b.colour = static_cast<int32_t>(rec.colour);
            b.window_left = rec.window.left;
            b.window_top = rec.window.top;
            b.window_width = rec.window.width;
            b.window_height = rec.window.height;
            // A made button's state wins over the record.
            b.down = (e->button ? e->button->Down() : rec.down) ? 1 : 0;
            if (!e->window) {
                // Never made: what the document gave it.
                if (e->pending) {
                    b.pictures = e->pending->pictures;
                    b.labels = e->pending->labels;
                    for (const control_record_s& c : e->pending->members)
                        b.members.push_back({rec.level, rec.group, rec.member, rec.serial, c});
                }
                out[l].push_back(std::move(b));
                continue;
            }
            PanelWidgets& contents = e->window->widgets();
            contents.save_items(b.pictures, b.labels);
            // Members that are group buttons are skipped (they have records of their own); a
            // control that gives no mirror record is left out.
            for (panel_control_id m : rec.members) {
                if (levels_.find(m))
                    continue; // a nested button: its own record
                const panel_object_s* mo = contents.editor().model().object(m);
                QWidget* placed = contents.placed_control(m);
                control_record_s c;
                if (mo && placed && mirror_record(placed, {mo->rect.left, mo->rect.top}, c))
                    b.members.push_back({rec.level, rec.group, rec.member, rec.serial, std::move(c)});
            }
            out[l].push_back(std::move(b));
        }
    return out;
}

QStringList GroupWindows::load(const std::vector<std::vector<group_button_record_s>>& levels,
                               const QString& document_path, QStringList* refused)
{
    // The old design goes first; loading_ holds back each publish until the single one at the end.
    clear();
    loading_ = true;
    document_path_ = document_path;
    QStringList missing;
    PictureFileFinder finder(document_path);
    // Levels beyond kBoxLevels are ignored.
    for (size_t c = 0; c < levels.size() && c < size_t(kBoxLevels); ++c) {
        for (const group_button_record_s& b : levels[c]) {
            group_record_s rec;
            rec.button = session_.new_control_id();
            if (c > 0) {
                // A parent is found by its window number one level up; a record whose parent was
                // skipped finds none, so the skipping carries down the tree.
                const group_record_s* p = levels_.find_window(static_cast<int>(c) - 1, b.parent_window_number);
                if (!p) {
                    platform::debug_log(QStringLiteral("group windows: \"%1\" names parent window %2, which does not exist")
                                            .arg(platform::from_8bit(b.caption))
                                            .arg(b.parent_window_number));
                    continue;
                }
                rec.parent = p->button;
            }
            rec.level = static_cast<int32_t>(c);
            rec.group = b.group_number;
            rec.member = b.member_number;
            rec.serial = b.window_number;
            rec.caption = b.caption;
            rec.colour = static_cast<uint32_t>(b.colour);
            rec.window = {b.window_left, b.window_top, b.window_width, b.window_height};
            rec.down = b.down != 0;
            // A record the levels refuse gets no entry and no signal.
            if (!levels_.add_loaded(rec))
                continue;
            entry_s& e = entries_[rec.button];
            e.id = rec.button;
            e.rect = {b.left, b.top, b.left + b.width, b.top + b.height};
            e.pending = std::make_unique<pending_s>();
            e.pending->pictures = b.pictures;
            e.pending->labels = b.labels;
            // A picture file that cannot be found is named in the returned list; one found keeps
            // its size in the pending data, so picture_files counts it before the window is made.
            for (const picture_record_s& p : b.pictures) {
                const QString file = finder.file(p.path);
                if (file.isEmpty())
                    missing << platform::file_name_part(platform::path_from_bytes(p.path));
                else if (const QSize size = finder.size(file); size.isValid())
                    e.pending->files.emplace_back(file, size);
            }
            // The Monitor window's buttons now; the others with the window that holds them.
            if (c == 0)
                make_button(e, *levels_.find(rec.button));
            emit button_added(rec.button, rec.parent);
        }
        // Control records are handed out after the whole level is read, each to the pending window
        // its level and window number name; records for windows that are unknown or already made
        // are dropped.
        for (const group_button_record_s& b : levels[c])
            for (const member_record_s& m : b.members) {
                const group_record_s* owner = levels_.find_window(m.level, m.window_number);
                entry_s* e = owner ? entry(owner->button) : nullptr;
                if (!e || !e->pending)
                    continue;
                e->pending->members.push_back(m.control);
            }
    }
    // The windows saved open open again (made with the windows above them); their pictures'
    // files are counted with those of the windows waiting.
    PictureFileLedger files = picture_files();
    loading_files_ = &files;
    for (const panel_control_id id : levels_.all_buttons())
        if (levels_.find(id)->down && make_window(id)) {
            button(id)->SetDown(true);
            open_at_place(id);
        }
    loading_files_ = nullptr;
    loading_ = false;
    // Pictures refused during the load go to the caller when it asks for them, and are otherwise
    // shown in one message.
    if (refused)
        *refused += refused_;
    else if (!refused_.isEmpty())
        show_refused(refused_);
    refused_.clear();
    publish();
    return missing;
}

// ---- panel actions -------------------------------------------------------------------------------

void GroupWindows::apply_panel_menus_mode(entry_s& e)
{
    const int mode = panel_menus_mode_;
    // Mode 1 hides the button grips and the window's popup items; DeleteModel stays hidden in
    // every mode.
    const bool show = mode != 1;
    if (e.button)
        e.button->set_show_grip(show);
    TBoxForm* w = e.window;
    if (!w)
        return;
    for (QMenu* menu : {w->PopupMenu1, w->PopupMenu2})
        for (QAction* a : menu->actions())
            a->setVisible(show && a != w->DeleteModel);
    if (objects_.controls)
        for (QWidget* control : w->widgets().bound_controls())
            objects_.controls->set_widget_menus_mode(control, 2, mode);
}

void GroupWindows::set_panel_menus_mode(int mode)
{
    panel_menus_mode_ = mode;
    for (auto& [id, e] : entries_)
        apply_panel_menus_mode(e);
}

void GroupWindows::add_display_items()
{
    // Only group windows on the screen register their meters.
    for (const auto& [id, e] : entries_)
        if (e.window && e.window->isVisible())
            register_window_meters(objects_, e.window);
}

void GroupWindows::follow_rows(const RowMap& map)
{
    for (auto& [id, e] : entries_)
        if (e.pending)
            std::erase_if(e.pending->members, [&map](control_record_s& c) {
                const int to = map(c.row);
                if (to < 0)
                    return true;
                c.row = to;
                return false;
            });
}

// ---- the shared design data ----------------------------------------------------------------------

void GroupWindows::publish()
{
    // Held back while loading and without a design; load and fill_window publish once when they
    // end.
    if (loading_ || !objects_.context)
        return;
    DesignContext& ctx = *objects_.context;
    // Every level is rebuilt from scratch; the registry's widget list is kept parallel to the
    // records, one entry per record at the same index.
    for (int l = 0; l < kBoxLevels; ++l) {
        auto& records = ctx.box_levels[static_cast<size_t>(l)];
        records.clear();
        std::vector<ControlRegistry::box_widgets_s>* widgets =
            objects_.controls ? &objects_.controls->box_widgets(l) : nullptr;
        if (widgets)
            widgets->clear();
        for (const group_record_s& r : levels_.level(l)) {
            records.push_back(Box::Boxobj{r.group, r.caption, r.window.left, r.window.top, r.window.width,
                                          r.window.height});
            if (!widgets)
                continue;
            ControlRegistry::box_widgets_s bw;
            bw.button = button(r.button);
            // Members are listed only for windows already made; an unmade window's entry has the
            // button alone, or none.
            if (TBoxForm* w = window(r.button))
                for (panel_control_id m : r.members)
                    if (QWidget* placed = w->widgets().placed_control(m))
                        bw.members.push_back(placed);
            widgets->push_back(std::move(bw));
        }
    }
    ctx.group_count = levels_.group_count();
    ctx.box_window_count = levels_.window_count();
}
