/*
 * Keeps the Qt widgets placed on a panel surface in step with the records of a PanelModel owned by
 * a PanelEditor. Each placed control gets an id from the session, a model record at its geometry
 * and this object's event filter. Mouse, key and menu events go to the editor, and apply() acts on
 * the panel_response_s it returns, then calls sync(), which moves widgets to the model's places,
 * manages the label edit boxes and sets the cursor and title. The editor's changed and
 * controls_deleted callbacks point here from construction until destruction. Pictures are checked
 * against the design's picture-file bound before they are decoded, and sync() does nothing until
 * surface_ is set.
 */
#include "designer/panel_widgets.h"

#include "controls/cont_button.h"
#include "controls/control_registry.h"
#include "controls/ledbar.h"
#include "controls/param_control.h"
#include "controls/shared_pictures.h"
#include "controls/simple_controls.h"
#include "core/design_context.h"
#include "core/document_reader.h"
#include "core/ui/text_entry.h"
#include "designer/mirror_builder.h"
#include "designer/module_window_display.h"
#include "designer/panel/panel_records.h"
#include "designer/panel/panel_session.h"
#include "designer/picture_files.h"
#include "dsp/display_list.h"
#include "platform/msgbox.h"
#include "platform/native_files.h"
#include "platform/paths.h"
#include "platform/picture_file.h"
#include "platform/text8.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include <cstring>
#include <unordered_set>

namespace {

// Point size of the label edit boxes' font, set in make_label_edit.
constexpr int kLabelEditFont = 8;

} // namespace

// Every size cursor has its own Qt shape; arrow, and any value outside the listed cases, falls
// through to the ordinary arrow.
Qt::CursorShape panel_cursor_shape(panel_cursor c)
{
    switch (c) {
    case panel_cursor::size_nwse: return Qt::SizeFDiagCursor;
    case panel_cursor::size_we: return Qt::SizeHorCursor;
    case panel_cursor::size_nesw: return Qt::SizeBDiagCursor;
    case panel_cursor::size_ns: return Qt::SizeVerCursor;
    case panel_cursor::arrow: break;
    }
    return Qt::ArrowCursor;
}

namespace {

// Any button that is not right or middle maps to left, including Qt::NoButton as reported on a
// mouse move.
panel_button button_of(Qt::MouseButton b)
{
    if (b == Qt::RightButton)
        return panel_button::right;
    if (b == Qt::MiddleButton)
        return panel_button::middle;
    return panel_button::left;
}

// A widget into which text is typed: the keys of the window leave it alone.
bool is_text_box(const QWidget* w)
{
    if (!w)
        return false;
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w))
        return true;
    const auto* combo = qobject_cast<const QComboBox*>(w);
    return combo && combo->isEditable();
}

// Only lamps and level meters count, matched by their meta-object class name; these are the
// controls whose rows go to or leave the display list.
bool is_meter(const QWidget* w)
{
    const char* cls = w->metaObject()->className();
    return std::strcmp(cls, ctl_class::lamp) == 0 || std::strcmp(cls, ctl_class::level_meter) == 0;
}

} // namespace

// The editor's change notice resyncs the widgets, and its deletion notice removes the matching
// placed controls.
PanelWidgets::PanelWidgets(QWidget& window, PanelEditor& editor, PanelSession& session, LaidOutLabels& texts)
    : window_(window), editor_(editor), session_(session), bitmaps_(texts)
{
    editor_.changed = [this] { sync(); };
    editor_.controls_deleted = [this](const std::vector<panel_control_id>& ids) { controls_deleted(ids); };
}

PanelWidgets::~PanelWidgets()
{
    // The callbacks are cleared so the editor cannot call into this object after it is gone.
    editor_.changed = nullptr;
    editor_.controls_deleted = nullptr;
    // The placed controls go with the window, after their records.
    for (const placed_s& p : placed_)
        QObject::disconnect(p.widget, &QObject::destroyed, this, nullptr);
    placed_.clear();
}

// ---- placed controls -----------------------------------------------------------------------------

panel_control_id PanelWidgets::add_placed(const mirror_s& m)
{
    // Each mirror gets a fresh id, even when an earlier control had the same widget class and row.
    const panel_control_id id = session_.new_control_id();
    placed_.push_back({id, m.placed, m.control, m.role});
    m.placed->installEventFilter(this);
    // A mirror whose inner control differs from its outer widget (a combo box on its panel) is
    // filtered twice, and eventFilter tells the two apart.
    if (m.control != m.placed)
        m.control->installEventFilter(this);
    // If the widget is freed elsewhere, forget() drops its record.
    connect(m.placed, &QObject::destroyed, this, [this](QObject* o) { forget(o); });
    place_at_record(m.placed, id, m.role);
    m.placed->show();
    return id;
}

// Unlike add_placed, the widget is its own control, and a caller-given id is kept; only kNoControl
// draws a new one from the session.
panel_control_id PanelWidgets::place(QWidget* widget, panel_control_role role, panel_control_id id)
{
    if (id == kNoControl)
        id = session_.new_control_id();
    placed_.push_back({id, widget, widget, role});
    widget->installEventFilter(this);
    connect(widget, &QObject::destroyed, this, [this](QObject* o) { forget(o); });
    place_at_record(widget, id, role);
    widget->show();
    return id;
}

// The control's record at its geometry, and the control where the model put it (on the panel).
void PanelWidgets::place_at_record(QWidget* widget, panel_control_id id, panel_control_role role)
{
    PanelModel& model = editor_.model();
    const QRect g = widget->geometry();
    // The model's rect has an exclusive right and bottom: a widget at (10, 20) sized 30 x 40 gives
    // {10, 20, 40, 60}.
    model.add_control_rect(id, role, {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()});
    // The model may store the control somewhere other than where it was asked, so the widget
    // follows its client rect; with no record the widget stays where it is.
    if (const panel_object_s* o = model.object(id)) {
        const rect_s r = model.object_client_rect(*o);
        if (widget->pos() != QPoint(r.left, r.top))
            widget->move(r.left, r.top);
    }
}

// Outer widgets, in placement order.
std::vector<QWidget*> PanelWidgets::placed_controls() const
{
    std::vector<QWidget*> out;
    for (const placed_s& p : placed_)
        out.push_back(p.widget);
    return out;
}

// Inner controls in placement order; for a widget without an inner control this is the widget
// itself.
std::vector<QWidget*> PanelWidgets::bound_controls() const
{
    std::vector<QWidget*> out;
    for (const placed_s& p : placed_)
        out.push_back(p.control);
    return out;
}

QWidget* PanelWidgets::placed_control(panel_control_id id) const
{
    for (const placed_s& p : placed_)
        if (p.id == id)
            return p.widget;
    return nullptr;
}

// Either the outer widget or its inner control resolves to the id, so a filtered combo box finds
// its panel's record; an unknown widget gives kNoControl.
panel_control_id PanelWidgets::control_id(const QWidget* placed) const
{
    for (const placed_s& p : placed_)
        if (p.widget == placed || p.control == placed)
            return p.id;
    return kNoControl;
}

// Stops tracking one widget without deleting it: its destroyed signal and filters are dropped, the
// model forgets its record, then placed_gone hears the id. An unplaced widget is ignored.
void PanelWidgets::take(QWidget* placed)
{
    for (auto it = placed_.begin(); it != placed_.end(); ++it)
        if (it->widget == placed) {
            const panel_control_id id = it->id;
            disconnect(placed, &QObject::destroyed, this, nullptr);
            placed->removeEventFilter(this);
            if (it->control != placed)
                it->control->removeEventFilter(this);
            editor_.model().remove_object(id);
            placed_.erase(it);
            if (placed_gone)
                placed_gone(id);
            return;
        }
}

void PanelWidgets::take(const std::vector<QWidget*>& widgets)
{
    // A set makes each membership test cheap; widgets that are not placed are ignored.
    const std::unordered_set<const QWidget*> taking(widgets.begin(), widgets.end());
    std::vector<panel_control_id> ids;
    std::erase_if(placed_, [&](const placed_s& p) {
        if (!taking.count(p.widget))
            return false;
        disconnect(p.widget, &QObject::destroyed, this, nullptr);
        p.widget->removeEventFilter(this);
        if (p.control != p.widget)
            p.control->removeEventFilter(this);
        ids.push_back(p.id);
        return true;
    });
    // One model call removes every taken record, and placed_gone is then told of each id in
    // placed_ order.
    editor_.model().remove_objects(ids);
    if (placed_gone)
        for (panel_control_id id : ids)
            placed_gone(id);
}

// A placed control freed elsewhere (its module's rows went): its record goes with it.
void PanelWidgets::forget(QObject* widget)
{
    for (auto it = placed_.begin(); it != placed_.end(); ++it)
        if (it->widget == widget) {
            const panel_control_id id = it->id;
            editor_.model().remove_object(id);
            placed_.erase(it);
            if (placed_gone)
                placed_gone(id);
            if (surface_)
                surface_->update();
            return;
        }
}

void PanelWidgets::delete_widget(QWidget* placed)
{
    // take() runs first so the destroyed signal no longer reaches forget() when delete_mirror
    // frees the widget.
    take(placed);
    delete_mirror(objects_, placed);
}

void PanelWidgets::controls_deleted(const std::vector<panel_control_id>& ids)
{
    // Widgets are found before anything is deleted, because delete_widget erases entries from
    // placed_.
    std::vector<QWidget*> gone;
    for (panel_control_id id : ids)
        if (QWidget* w = placed_control(id))
            gone.push_back(w);
    // Meter rows leave the display list only while the window shows and the context, online and
    // display-sync objects are all set.
    if (window_.isVisible() && objects_.context && objects_.online && objects_.display_sync)
        if (DisplayList* list = window_display_list(objects_, &window_))
            ::del_display_items(*list, *objects_.context, *objects_.online, *objects_.display_sync, meter_rows(gone));
    for (QWidget* w : gone) {
        // When delete_own returns true, the owner handles that widget and it is not deleted here.
        if (delete_own && delete_own(w))
            continue;
        delete_widget(w);
    }
    sync();
}

void PanelWidgets::clear()
{
    // A copy, because delete_widget erases from placed_ while this loop runs.
    const std::vector<placed_s> placed = placed_;
    for (const placed_s& p : placed) {
        if (delete_own && delete_own(p.widget))
            continue;
        delete_widget(p.widget);
    }
    // The boxes are moved out, and the member is cleared because a moved-from map is left
    // unspecified; deleteLater defers each box's deletion to the event loop.
    const auto edits = std::move(edits_);
    edits_.clear();
    for (const auto& [id, edit] : edits) {
        edit->hide();
        edit->deleteLater();
    }
    editor_.clear();
    bitmaps_.clear();
    sync();
}

// ---- events ----------------------------------------------------------------------------------------

void PanelWidgets::mouse(QEvent::Type type, Qt::MouseButton button, QPoint p)
{
    // Presses, moves and releases on the surface go to the editor; other types are ignored, and
    // double clicks arrive through double_click().
    if (type == QEvent::MouseButtonPress)
        apply(editor_.mouse_down(button_of(button), p));
    else if (type == QEvent::MouseMove)
        apply(editor_.mouse_move(p));
    else if (type == QEvent::MouseButtonRelease)
        apply(editor_.mouse_up(button_of(button), p));
}

void PanelWidgets::double_click() { apply(editor_.double_click()); }

bool PanelWidgets::control_mouse(const placed_s& p, QEvent::Type type, Qt::MouseButton button, QPoint local)
{
    // Only a TCont_Button placed in the group-button role counts as a group button.
    auto* group_button = p.role == panel_control_role::group_button ? qobject_cast<TCont_Button*>(p.widget) : nullptr;
    if (type == QEvent::MouseButtonPress) {
        // A group button hears only the left button.
        if (group_button && button != Qt::LeftButton)
            return false;
        // In edit mode, keyboard focus leaves the control for the surface.
        if (session_.palette().edit_mode() && surface_)
            surface_->setFocus(Qt::MouseFocusReason);
        std::optional<group_grip_s> grip;
        // The grip size is passed only when the button shows its grip, so the editor can tell a
        // grip drag from a move.
        if (group_button && group_button->show_grip())
            grip = group_grip_s{group_button->grip_size()};
        apply(editor_.control_mouse_down(p.id, local, grip, button_of(button)));
    } else if (type == QEvent::MouseMove) {
        apply(editor_.control_mouse_move(p.id, local));
    } else if (type == QEvent::MouseButtonRelease) {
        apply(editor_.control_mouse_up(p.id));
    }
    // Always false, so the control still gets its own event.
    return false;
}

void PanelWidgets::menu_opening() { apply(editor_.menu_opened()); }

bool PanelWidgets::eventFilter(QObject* watched, QEvent* e)
{
    const QEvent::Type t = e->type();
    // A placed control's or a label box's menu is about to open: it takes the release.
    if (t == QEvent::ContextMenu) {
        // Returns false, so the menu still opens.
        menu_opening();
        return false;
    }
    if (t == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        // Escape is consumed only in a label edit box; elsewhere it passes on.
        for (const auto& [label, edit] : edits_)
            if (watched == edit) {
                apply(editor_.label_escape(label));
                return true;
            }
        return false;
    }
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseMove && t != QEvent::MouseButtonRelease &&
        t != QEvent::MouseButtonDblClick)
        return false;
    auto* me = static_cast<QMouseEvent*>(e);
    // A double click on a control reaches the editor as another press.
    const QEvent::Type type = t == QEvent::MouseButtonDblClick ? QEvent::MouseButtonPress : t;
    for (const placed_s& entry : placed_) {
        const placed_s p = entry; // the handlers may change the list
        // The position is local to the widget, as the editor expects.
        if (watched == p.widget)
            return control_mouse(p, type, me->button(), me->position().toPoint());
        if (watched == p.control && p.control != p.widget) {
            // A combo box on its panel: in edit mode a press on it selects and drags the panel
            // (a disabled combo box passes its presses to the panel itself).
            auto* inner = static_cast<QWidget*>(watched);
            // Outside edit mode, or when the combo box is disabled, the event goes on unchanged.
            if (!session_.palette().edit_mode() || !inner->isEnabled())
                return false;
            // The press is mapped into the outer widget's coordinates; returning true keeps the
            // combo box from opening.
            control_mouse(p, type, me->button(), inner->mapTo(p.widget, me->position().toPoint()));
            return true;
        }
    }
    return false;
}

void PanelWidgets::key_press(QKeyEvent* e)
{
    // Only Delete, C and V mean anything to the editor; every other key is sent as other.
    panel_key key = panel_key::other;
    if (e->key() == Qt::Key_Delete)
        key = panel_key::delete_key;
    else if (e->key() == Qt::Key_C)
        key = panel_key::c;
    else if (e->key() == Qt::Key_V)
        key = panel_key::v;
    QWidget* focus = QApplication::focusWidget();
    // Tells the editor whether the focused widget is a text box inside this window before it
    // handles the key.
    editor_.set_text_focus(focus && window_.isAncestorOf(focus) && is_text_box(focus));
    apply(editor_.key_down(key));
}

void PanelWidgets::message(const QString& text) const
{
    platform::message_box(QStringLiteral("Error"), text, platform::MsgIcon::Stop, platform::MsgButtons::OK, &window_);
}

void PanelWidgets::apply(const panel_response_s& r)
{
    // The drag state goes only to a placed TCont_Button; any other widget with that id is left
    // alone.
    if (r.set_drag != kNoControl)
        if (auto* button = qobject_cast<TCont_Button*>(placed_control(r.set_drag)))
            button->SetDrag(r.drag_value);
    if (r.lock_message)
        message(QString::fromLatin1(editor_.kind() == panel_kind::monitor ? kMonitorLockText : kGroupLockText));
    if (!r.refusal.isEmpty())
        message(r.refusal);
    // Copied controls are appended to the shared clipboard as their parameter row and mirror
    // class; nothing is copied without a context and a control set.
    if (!r.copy.empty() && objects_.context && objects_.controls) {
        for (panel_control_id id : r.copy)
            if (QWidget* w = placed_control(id))
                objects_.context->control_clipboard.push_back(
                    CopyObject{objects_.controls->widget_param_index(w), mirror_class(w)});
    }
    // The sync comes before paste, dialogs and focus, so they act on widgets already placed where
    // the model says.
    sync();
    if (r.paste && paste)
        paste();
    if (r.open_group_dialog && group_dialog)
        group_dialog();
    if (r.open_picture_dialog)
        open_picture_dialog();
    // Focus goes to a label only if its edit box exists after that sync.
    if (r.focus_label)
        if (TBrixEdit* edit = label_edit(r.focus_label))
            edit->setFocus(Qt::OtherFocusReason);
}

void PanelWidgets::delete_click() { apply(editor_.control_delete_click()); }

void PanelWidgets::orientation_click(QWidget* control, const QByteArray& item_name)
{
    // Nothing happens when the session forbids editing or orient_mirror reports failure.
    if (!session_.may_edit() || !orient_mirror(control, item_name))
        return;
    const QRect g = control->geometry();
    // Orienting may change the control's size, so its record takes the new geometry, again with an
    // exclusive right and bottom.
    editor_.model().set_object_client_rect(control_id(control),
                                           {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()});
    sync();
}

// ---- mirrors ---------------------------------------------------------------------------------------

mirror_env_s PanelWidgets::mirror_env()
{
    mirror_env_s env;
    env.objects = objects_;
    env.parent = surface_;
    // Mirrors are built in control mode exactly when the palette is not in edit mode.
    env.control_mode = !session_.palette().edit_mode();
    // Any kind but monitor counts as a group window.
    env.group_window = editor_.kind() != panel_kind::monitor;
    env.delete_click = [this] { delete_click(); };
    env.orientation_click = [this](QWidget* control, const QByteArray& item_name) {
        orientation_click(control, item_name);
    };
    return env;
}

// Gives the parameter index of each lamp or level meter that is a parameter control; null widgets
// and other controls add nothing.
std::vector<int> PanelWidgets::meter_rows(const std::vector<QWidget*>& widgets) const
{
    std::vector<int> rows;
    for (QWidget* w : widgets)
        if (w && is_meter(w))
            if (const ParamControl* pc = as_param_control(w))
                rows.push_back(pc->para_idx());
    return rows;
}

std::vector<QWidget*> PanelWidgets::paste_clipboard()
{
    std::vector<QWidget*> made;
    // Returns nothing, and leaves the clipboard alone, without a context, a control set or leave
    // to edit.
    if (!objects_.context || !objects_.controls || !session_.may_edit())
        return made;
    std::vector<CopyObject>& clipboard = objects_.context->control_clipboard;
    std::vector<panel_clip_entry_s> clip;
    for (const CopyObject& c : clipboard)
        clip.push_back({c.row, c.class_name});
    // Pasted meters are placed as kMirrorShort wide by kMirrorLong tall.
    const QSize meter(TLedBar::kMirrorShort, TLedBar::kMirrorLong);
    const std::vector<paste_placement_s> placements = editor_.paste(clip, meter);
    // The clipboard is emptied once the editor has placed its entries, even if some mirrors then
    // fail to build.
    clipboard.clear();
    const mirror_env_s env = mirror_env();
    std::vector<mirror_s> mirrors;
    std::vector<pasted_control_s> pasted;
    for (const paste_placement_s& p : placements) {
        const mirror_s m = paste_mirror(env, p.class_name, p.row, p.at);
        // An entry whose mirror cannot be built is skipped, so mirrors and pasted stay in step,
        // index for index.
        if (!m)
            continue;
        mirrors.push_back(m);
        pasted.push_back({m.placed->pos(), m.placed->size(), p.stepped});
    }
    // A group window keeps what it pastes inside it; on the Monitor window (which scrolls) a
    // control stepped past the panel's end stops there, as the model places it.
    if (editor_.kind() == panel_kind::group) {
        // keep_paste_inside moves the positions in pasted; each mirror then goes to its entry's
        // new place.
        keep_paste_inside(pasted, editor_.insert_point(), editor_.window_size());
        for (size_t k = 0; k < mirrors.size(); ++k)
            mirrors[k].placed->move(pasted[k].at);
    }
    std::vector<QWidget*> meters;
    for (const mirror_s& m : mirrors) {
        // Records are made only now, at the final positions.
        add_placed(m);
        made.push_back(m.placed);
        meters.push_back(m.control);
    }
    // Meters and lamps pasted on a showing window are shown by the processor at once.
    if (window_.isVisible() && objects_.display_sync)
        if (DisplayList* list = window_display_list(objects_, &window_)) {
            const std::vector<int> rows = meter_rows(meters);
            if (!rows.empty())
                ::add_display_items(*list, *objects_.context, *objects_.display_sync, rows);
        }
    sync();
    return made;
}

// ---- pictures and labels ---------------------------------------------------------------------------

void PanelWidgets::open_picture_dialog()
{
    // The choose_picture_file hook, when set, replaces the native file dialog; an empty path means
    // nothing was chosen.
    const QString path = choose_picture_file
                             ? choose_picture_file()
                             : platform::choose_file(platform::FileChoice::open, &window_, QString(),
                                                     QStringLiteral("All (*.bmp);;Bitmaps (*.bmp)"));
    if (path.isEmpty())
        return;
    load_picture_file(path);
}

void PanelWidgets::load_picture_file(const QString& path)
{
    // The design's picture files stay within their bound: a file it does not show yet is
    // measured by its header before it is decoded.
    QString error;
    // The ledger is only consulted here; nothing in this method adds the file to it.
    const PictureFileLedger files = session_.picture_files();
    const auto refuse = [&](QSize size, const char* bound, qint64 most) {
        message(QStringLiteral("The picture \"%1\" (%2 x %3) does not fit: %4 at most %5 pixels.")
                    .arg(platform::file_name_part(path))
                    .arg(size.width())
                    .arg(size.height())
                    .arg(QLatin1String(bound))
                    .arg(most));
    };
    const auto refuse_file = [&](QSize size) {
        refuse(size, "the picture files of a design decode to", kMaxDesignPictureFilePixels);
    };
    // A file the ledger already holds skips the header check.
    if (!files.holds(path)) {
        QSize declared;
        if (!platform::read_picture_size(path, declared, &error)) {
            message(error);
            return;
        }
        if (!files.fits(path, declared)) {
            refuse_file(declared);
            return;
        }
    }
    const QImage image = shared_pictures::panel_picture(path, &error);
    if (image.isNull()) {
        message(error);
        return;
    }
    // The decoded size is checked again, because it can differ from what the header declared.
    if (!files.fits(path, image.size())) {
        refuse_file(image.size());
        return;
    }
    // Besides the per-file bound, all pictures of the design together have an area bound.
    if (!editor_.picture_fits(image.size())) {
        refuse(image.size(), "the pictures of a design cover", kMaxDocumentPictureArea);
        return;
    }
    // If the editor refuses the picture, nothing more is done.
    if (!editor_.picture_chosen(platform::path_bytes(path), image.size()))
        return;
    // The bitmap goes to the model's last picture, the one picture_chosen has just added.
    bitmaps_.set_picture(editor_.model().pictures().back().id, image, path);
    sync();
}

void PanelWidgets::save_items(std::vector<picture_record_s>& pictures, std::vector<label_record_s>& labels) const
{
    // Both vectors are overwritten from the model.
    pictures = picture_records(editor_.model());
    labels = label_records(editor_.model());
}

QStringList PanelWidgets::load_items(const std::vector<picture_record_s>& pictures,
                                     const std::vector<label_record_s>& labels, const QString& document_path,
                                     QStringList* refused, PictureFileLedger* files)
{
    // With no ledger given, a local one starts from the session's; a caller can pass its own so
    // that several loads count against one bound.
    PictureFileLedger own;
    if (!files) {
        own = session_.picture_files();
        files = &own;
    }
    PictureFileFinder finder(document_path);
    QStringList missing;
    for (const picture_record_s& record : pictures) {
        // An empty result means the file was not found; its name goes to the returned list.
        const QString file = finder.file(record.path);
        QImage image;
        QString error;
        if (file.isEmpty()) {
            missing << platform::file_name_part(platform::path_from_bytes(record.path));
        } else if (files->holds(file)) {
            image = shared_pictures::panel_picture(file, &error);
        } else {
            // A file the design does not show yet is measured before it is decoded, and counted
            // by what it decodes to.
            const QSize declared = finder.size(file, &error);
            // A header that fails to read or does not fit skips decoding altogether.
            if (declared.isValid() && files->fits(file, declared))
                image = shared_pictures::panel_picture(file, &error);
            // The decoded size counts when decoding worked, otherwise the declared one; if neither
            // is valid, nothing is counted and the earlier error stands.
            const QSize counted = image.isNull() ? declared : image.size();
            if (counted.isValid() && !files->fits(file, counted)) {
                error = QStringLiteral("The picture \"%1\" (%2 x %3) is not shown: the picture files of a design "
                                       "decode to at most %4 pixels.")
                            .arg(platform::file_name_part(file))
                            .arg(counted.width())
                            .arg(counted.height())
                            .arg(kMaxDesignPictureFilePixels);
                image = QImage();
            }
        }
        // A placeholder has the size of its rectangle.
        const QSize size = image.isNull()
                               ? QSize(record.right - record.left, record.bottom - record.top).expandedTo({1, 1})
                               : image.size();
        // The record is added even when no picture is shown, so its place in the design is kept.
        const int32_t id = add_picture_record(editor_.model(), record, size);
        if (image.isNull()) {
            // Only files that were found but not shown report an error, and only when the caller
            // asked for them.
            if (!file.isEmpty() && refused)
                *refused << error;
            bitmaps_.set_placeholder(id);
        } else {
            // Only a shown picture is counted in the ledger.
            files->add(file, image.size());
            bitmaps_.set_picture(id, image, file);
        }
    }
    for (const label_record_s& record : labels)
        add_label_record(editor_.model(), record);
    return missing;
}

TBrixEdit* PanelWidgets::label_edit(int32_t label) const
{
    const auto it = edits_.find(label);
    // Null when the label has no edit box.
    return it == edits_.end() ? nullptr : it->second;
}

QSize PanelWidgets::label_size(int32_t label)
{
    const panel_label_s* l = editor_.model().label(label);
    // An unknown label gives an invalid size.
    return l ? ::label_size(*l, bitmaps_.label_fonts()) : QSize();
}

TBrixEdit* PanelWidgets::make_label_edit(int32_t label)
{
    auto* edit = new TBrixEdit(surface_);
    edit->setFrame(false);
    QFont f = edit->font();
    f.setPointSize(kLabelEditFont);
    edit->setFont(f);
    connect(edit, &QLineEdit::textEdited, this,
            [this, label, edit](const QString& text) {
                // A character the document cannot hold, or one more than it holds, is refused as it
                // is typed: the label keeps its text.
                if (!accept_8bit_entry(surface_, QStringLiteral("Error"), QStringLiteral("A label"), text,
                                       kMaxPanelText)) {
                    const panel_label_s* l = editor_.model().label(label);
                    // Putting back the model's text undoes the keystroke, so the cursor steps back
                    // one place, never below 0.
                    const int at = std::max(0, edit->cursorPosition() - 1);
                    edit->setText(l ? platform::from_8bit(l->text) : QString());
                    edit->setCursorPosition(at);
                    return;
                }
                // Nor does a character more than the design's labels hold together.
                const QByteArray bytes = platform::to_8bit(text);
                if (!editor_.label_text_fits(label, bytes)) {
                    const panel_label_s* l = editor_.model().label(label);
                    const int at = std::max(0, edit->cursorPosition() - 1);
                    edit->setText(l ? platform::from_8bit(l->text) : QString());
                    edit->setCursorPosition(at);
                    message(QStringLiteral("The label text does not fit: the labels of a design hold at most %1 "
                                           "bytes of text.")
                                .arg(kMaxDesignLabelText));
                    return;
                }
                // A user who may not edit the panels types nothing into a label.
                if (!editor_.label_text_changed(label, bytes)) {
                    const panel_label_s* l = editor_.model().label(label);
                    edit->setText(l ? platform::from_8bit(l->text) : QString());
                }
            });
    // Return finishes the edit through the editor; Escape reaches eventFilter through the filter
    // below.
    connect(edit, &QLineEdit::returnPressed, this, [this, label] { apply(editor_.label_enter(label)); });
    edit->installEventFilter(this); // Escape
    edits_[label] = edit;
    return edit;
}

void PanelWidgets::sync_labels()
{
    const PanelModel& model = editor_.model();
    // Boxes whose labels have left the model are hidden and deleted later.
    for (auto it = edits_.begin(); it != edits_.end();) {
        if (!model.label(it->first)) {
            it->second->hide();
            it->second->deleteLater();
            it = edits_.erase(it);
        } else {
            ++it;
        }
    }
    for (const panel_label_s& l : model.labels()) {
        TBrixEdit* edit = label_edit(l.id);
        // A box is made only for a visible label; a hidden label keeps any box it has, but hidden.
        if (!edit && l.edit_visible)
            edit = make_label_edit(l.id);
        if (!edit)
            continue;
        if (!l.edit_visible) {
            edit->hide();
            continue;
        }
        const rect_s r = model.to_client(l.edit);
        // The box is at least 1 x 1 even when the label's edit rectangle is empty.
        edit->setGeometry(r.left, r.top, std::max(1, rect_width(r)), std::max(1, rect_height(r)));
        // The text is set only when it differs, so the cursor in a box being typed in is not
        // reset.
        if (edit->text() != platform::from_8bit(l.text))
            edit->setText(platform::from_8bit(l.text));
        edit->show();
    }
}

// ---- painting and syncing --------------------------------------------------------------------------

void PanelWidgets::paint(QPainter& p, const QRect& area, const QColor& face)
{
    // The editor's paint operations, the model and the bitmaps are all drawn by paint_panel.
    paint_panel(p, area, face, editor_.paint_ops(), editor_.model(), bitmaps_);
}

void PanelWidgets::sync()
{
    // Without a surface nothing is synced, and after_sync is not called.
    if (!surface_)
        return;
    const PanelModel& model = editor_.model();
    for (const placed_s& p : placed_) {
        const panel_object_s* o = model.object(p.id);
        // A placed control with no record is left where it is.
        if (!o)
            continue;
        const rect_s r = model.object_client_rect(*o);
        if (p.widget->pos() != QPoint(r.left, r.top))
            p.widget->move(r.left, r.top);
        // A combo box on its panel is enabled unless the model marks it disabled.
        if (o->role == panel_control_role::combo_panel && p.control)
            p.control->setEnabled(!model.combo_disabled(p.id));
    }
    sync_labels();
    // An empty caption leaves the window title as it is.
    if (!editor_.caption().isEmpty() && window_.windowTitle() != editor_.caption())
        window_.setWindowTitle(editor_.caption());
    surface_->setCursor(panel_cursor_shape(editor_.cursor()));
    // The bitmaps are pruned against the model's current records.
    bitmaps_.prune(model);
    // The after_sync hook runs before the surface repaints.
    if (after_sync)
        after_sync();
    surface_->update();
}
