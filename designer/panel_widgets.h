#pragma once
// The widgets of a panel window (the Monitor window, a group window) over its editor: the
// controls placed on it (mirrors, the panels of mirror combo boxes, group buttons), each known
// by an id the panel session gives out, the label edit boxes, the bitmaps of pictures and
// labels, and what keeps them in line with the editor. Both panel windows hold one and forward
// to it the mouse events of their panel, their keys, the events of their placed controls (it
// filters them) and their popup items; the window keeps its own frame, menus and title.
#include "core/doc/doc_panel_sections.h"
#include "core/ui/shell_objects.h"
#include "designer/panel/panel_editing.h"
#include "designer/panel_painter.h"

#include <QEvent>
#include <QObject>
#include <QPoint>
#include <QStringList>

#include <functional>
#include <unordered_map>
#include <vector>

class QAction;
class QKeyEvent;
class QPainter;
class TBrixEdit;
class PanelSession;
struct mirror_env_s;
struct mirror_s;

// The pointer shape of a panel cursor.
Qt::CursorShape panel_cursor_shape(panel_cursor c);

class PanelWidgets : public QObject {
    Q_OBJECT
public:
    // Serves `window` (the panel window, parent of its dialogs and messages) and its editor. The
    // window holds it as a member. Its labels' texts are measured and laid out in `texts`, which
    // every panel window shares and which outlives them.
    PanelWidgets(QWidget& window, PanelEditor& editor, PanelSession& session, LaidOutLabels& texts);
    ~PanelWidgets() override;

    // The widget the controls and label edit boxes are placed on.
    void set_surface(QWidget* surface) { surface_ = surface; }
    QWidget* surface() const { return surface_; }
    void set_shell_objects(const shell_objects_s& objects) { objects_ = objects; }
    const shell_objects_s& objects() const { return objects_; }
    PanelEditor& editor() { return editor_; }
    const PanelBitmaps& bitmaps() const { return bitmaps_; }
    LaidOutLabels& label_texts() { return bitmaps_.label_fonts().texts(); }

    // ---- what the window supplies
    // After every sync: the window brings its menus, title and size in line.
    std::function<void()> after_sync;
    // A placed control is to be deleted; true when the window did it itself (a group button,
    // which takes its group with it).
    std::function<bool(QWidget* placed)> delete_own;
    // A placed control's record is gone (deleted, or freed elsewhere).
    std::function<void(panel_control_id id)> placed_gone;
    // The group dialog, this window as its target.
    std::function<void()> group_dialog;
    // Paste (the V key).
    std::function<void()> paste;

    // ---- placed controls
    // Places a mirror (shown, its events filtered); returns its new id.
    panel_control_id add_placed(const mirror_s& m);
    // Places another control (a group button) at its geometry under `id` (kNoControl: a new id).
    panel_control_id place(QWidget* widget, panel_control_role role, panel_control_id id = kNoControl);
    std::vector<QWidget*> placed_controls() const;
    // The same with a combo box's panel replaced by its combo box (the control bound to a row).
    std::vector<QWidget*> bound_controls() const;
    QWidget* placed_control(panel_control_id id) const;
    panel_control_id control_id(const QWidget* placed) const;
    // Takes a control off the panel without freeing it (its record goes).
    void take(QWidget* placed);
    // The same for several controls, in one pass however many.
    void take(const std::vector<QWidget*>& placed);
    // Unbinds and frees a placed mirror (a combo box's panel with its combo box).
    void delete_widget(QWidget* placed);
    // Deletes every placed control and label box and empties the editor (a new or loaded design).
    void clear();

    // ---- events
    void mouse(QEvent::Type type, Qt::MouseButton button, QPoint p);
    void double_click();
    // A menu opens over the window: it takes the release, so every drag, move, band and resize
    // of the panel ends here (PanelEditor::menu_opened). The placed controls' and label boxes'
    // menus are seen by the filter.
    void menu_opening();
    void key_press(QKeyEvent* e);
    // Applies what an editor event asked for, then syncs.
    void apply(const panel_response_s& r);
    // "Delete" of a placed control's popup.
    void delete_click();
    // "Vertical" / "Horizontal" of a fader or level meter on the panel (nothing for a user who
    // may not edit the panels).
    void orientation_click(QWidget* control, const QByteArray& item_name);

    // ---- mirrors
    mirror_env_s mirror_env();
    // Paste: the clipboard's entries as mirrors at the editor's insert point (a group window
    // keeps them inside itself, keep_paste_inside); the clipboard is emptied. A showing window
    // registers the new lamps and meters. Returns the mirrors made
    // (none, the clipboard kept, for a user who may not edit the panels).
    std::vector<QWidget*> paste_clipboard();
    // The rows of the lamps and meters among `widgets`.
    std::vector<int> meter_rows(const std::vector<QWidget*>& widgets) const;

    // ---- pictures and labels
    // Where "LoadPicture" gets its file; by default the picture dialog. Empty: cancelled.
    std::function<QString()> choose_picture_file;
    void open_picture_dialog();
    void load_picture_file(const QString& path);
    // The records of the panel's pictures and labels, in ring order.
    void save_items(std::vector<picture_record_s>& pictures, std::vector<label_record_s>& labels) const;
    // Adds pictures (looked up by their stored path, then by file name beside the document and
    // in the program folder) and labels. Returns the file names of the pictures not found;
    // those show a placeholder and keep their stored path, as do pictures found but refused
    // (unreadable, larger than a picture may be, or a file that takes the design's picture
    // files beyond their bound), whose reasons go to `refused`. `files`: the design's picture
    // files, which the new ones join (null: the session's, counted now).
    QStringList load_items(const std::vector<picture_record_s>& pictures, const std::vector<label_record_s>& labels,
                           const QString& document_path, QStringList* refused = nullptr,
                           PictureFileLedger* files = nullptr);
    // A label's edit box (null when it has none yet).
    TBrixEdit* label_edit(int32_t label) const;
    // The size a label is painted at (its text measured where it is painted); empty when unknown.
    QSize label_size(int32_t label);

    // ---- painting and syncing
    void paint(QPainter& p, const QRect& area, const QColor& face);
    // Brings the widgets (places, combo boxes, label boxes, cursor, title) in line with the
    // editor and repaints.
    void sync();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct placed_s {
        panel_control_id id = kNoControl;
        QWidget* widget = nullptr;  // what the window places (a combo box's panel)
        QWidget* control = nullptr; // bound to the row (the group button itself)
        panel_control_role role = panel_control_role::mirror;
    };

    bool control_mouse(const placed_s& p, QEvent::Type type, Qt::MouseButton button, QPoint local);
    void place_at_record(QWidget* widget, panel_control_id id, panel_control_role role);
    void forget(QObject* widget);
    void controls_deleted(const std::vector<panel_control_id>& ids);
    void sync_labels();
    TBrixEdit* make_label_edit(int32_t label);
    void message(const QString& text) const;

    QWidget& window_;
    PanelEditor& editor_;
    PanelSession& session_;
    QWidget* surface_ = nullptr;
    shell_objects_s objects_;
    PanelBitmaps bitmaps_;
    std::vector<placed_s> placed_;
    std::unordered_map<int32_t, TBrixEdit*> edits_;
};
