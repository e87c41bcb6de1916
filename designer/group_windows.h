#pragma once
// The group buttons and group windows of the open design, kept for the Monitor window: it
// makes the rows the group dialog asks for (buttons on the Monitor window or in a group window),
// opens and closes groups as the buttons, the title strips and the group tree ask, deletes a
// group with everything below it, keeps the windows of a row on one place and size, renames
// and recolours buttons, and turns the whole set into the document's group-window records and
// back. The bookkeeping (levels, rows, members, counters) is the plain `GroupLevels`; this class
// holds the widgets and does what the records say.
//
// A group window is made when it is first opened (or first asked for), with what a document
// gave it: until then its pictures, labels and mirrors wait as the document's records (their
// rows follow the parameter table), and the buttons of the rows inside it are made with it.
// So a document of thousands of groups opens with only its Monitor window's buttons made.
//
// Group windows show only while the Monitor window shows, kept above it: they are tool windows
// transient for it (which the window system keeps above it), they hide when it closes and the
// groups left open show again after it when it opens. The Monitor window or a group window
// made active (clicked) raises the open groups below it again, shallow ones first, so a group
// never stays behind the window that holds its button.
//
// The shared design data sees the result: the context's `box_levels`, `group_count` and
// `box_window_count`, and the control registry's group-button widgets (which the mode switches
// and the design lock make operable or inert), are brought up to date after every change.
#include "core/doc/doc_panel_sections.h"
#include "core/ui/shell_objects.h"
#include "designer/panel/group_levels.h"
#include "designer/panel/panel_session.h"
#include "designer/panel/picture_file_ledger.h"

#include <QObject>
#include <QRect>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class PanelWidgets;
class RowMap;
class TBoxForm;
class TCont_Button;

class GroupWindows : public QObject {
    Q_OBJECT
public:
    // Level-0 buttons are placed on `monitor`, through its panel widgets.
    GroupWindows(PanelSession& session, QWidget& monitor, PanelWidgets& monitor_widgets);
    ~GroupWindows() override;

    void set_shell_objects(const shell_objects_s& objects);
    const GroupLevels& levels() const { return levels_; }

    // The group dialog's "OK": a row of `count` buttons named `name` (empty: the default
    // captions) in `colour`, on the Monitor window (target null) or in a group window, at the
    // target's insert point. A row refused for the level limit disables the target's
    // "Add Group" item. Nothing (no_target) for a user who may not edit the panels.
    row_result create_row(TBoxForm* target, int count, const QByteArray& name, uint32_t colour);
    // Width of a caption in the dialog's font (a new button is 15 wider).
    std::function<int(const QByteArray&)> caption_width;
    // The screen a window opens on (by default the Monitor window's screen).
    std::function<QRect()> screen_geometry;

    // ---- buttons and windows
    // The button and the window of a button's record as made so far (null: not made yet).
    TCont_Button* button(panel_control_id id) const;
    TBoxForm* window(panel_control_id id) const;
    // The window of a button's record, made now (with the windows above it) when it is not made
    // yet; null for an unknown id.
    TBoxForm* make_window(panel_control_id id);
    panel_control_id id_of(const TCont_Button* button) const;
    panel_control_id id_of(const TBoxForm* window) const;
    // The windows made so far.
    std::vector<TBoxForm*> windows() const;
    // The window that holds a button (the Monitor window's for level 0).
    PanelWidgets* holder(panel_control_id id) const;

    // ---- what the buttons, the title strips and the group tree do
    // A press of an operable button: its window closes when it shows, else (not made, hidden
    // or minimised) opens at its place (on the screen: a place off it opens 50 pixels in) and
    // comes to the front as the active window. The button's `Down` then follows the window.
    void toggle_window(TCont_Button* button);
    // The button's click: down, the other groups of its row close; up, the groups open below
    // it close.
    void group_button_click(TCont_Button* button);
    // A title-strip button: the window closes (with every group open below it when asked).
    void close_window(TBoxForm* window, bool with_groups_below);
    // A double click in the group tree: the button made operable and pressed, its window shown
    // in front. While the Monitor window is closed, monitor_needed() opens it first.
    void open_from_tree(panel_control_id id);
    void open_from_tree(TCont_Button* button) { open_from_tree(id_of(button)); }
    // Deletes a button with every group below it: their mirrors are unbound, their windows
    // closed and freed, their tree nodes removed.
    void delete_group(TCont_Button* button);
    // The name dialog: a new caption (and width), a new colour (nothing for a user who may not
    // edit the panels).
    void rename(TCont_Button* button, const QByteArray& caption, int width);
    void recolour(TCont_Button* button, uint32_t colour);

    // ---- the document
    // The group-window records, level by level.
    std::vector<std::vector<group_button_record_s>> save() const;
    // Rebuilds the groups from read records (the open ones are cleared first); windows saved
    // open are shown. Returns the file names of pictures not found (every window's, made or
    // not); the reasons of pictures found but refused go to `refused` (those of a window not
    // made yet are told when it is made).
    QStringList load(const std::vector<std::vector<group_button_record_s>>& levels, const QString& document_path,
                     QStringList* refused = nullptr);
    // Frees every group button and group window; the counters return to 0 and the control
    // clipboard is emptied (a new or loaded design).
    void clear();

    // ---- panel actions
    // Mode 1 (operate) hides every popup item of the group windows and the edit items of their
    // controls and hides the buttons' grips; any other mode shows them again.
    void set_panel_menus_mode(int mode);
    // The lamps and meters of every showing group window enter the display list.
    void add_display_items();

signals:
    // A button's record came (parent: the button whose window holds it, none on the Monitor
    // window), went, or took a new caption; the records are in levels().
    void button_added(panel_control_id id, panel_control_id parent);
    void button_removed(panel_control_id id);
    void button_renamed(panel_control_id id);
    void cleared();
    // "Add Group" of a group window.
    void group_dialog_requested(TBoxForm* target);
    // "Change_name" (name true) or "Replace_color" of a button's popup.
    void name_dialog_requested(TCont_Button* button, bool name);
    // "property" over a label of a group window.
    void label_properties_requested(TBoxForm* window, int32_t label);
    // A group is to open while the Monitor window is closed: the Monitor window is to open
    // (its groups left open show with it).
    void monitor_needed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What a window read from a document holds until it is made.
    struct pending_s {
        std::vector<picture_record_s> pictures;
        std::vector<label_record_s> labels;
        std::vector<control_record_s> members;
        // The files its pictures show and their sizes, as their headers declare them.
        std::vector<std::pair<QString, QSize>> files;
    };
    struct entry_s {
        panel_control_id id = kNoControl;
        TCont_Button* button = nullptr; // null while the window that holds it is not made
        TBoxForm* window = nullptr;     // null until it is first needed
        rect_s rect;                    // the button's place while it is not made
        std::unique_ptr<pending_s> pending;
    };

    const entry_s* entry(panel_control_id id) const;
    entry_s* entry(panel_control_id id);
    TCont_Button* make_button(entry_s& e, const group_record_s& record);
    TBoxForm* new_window(const group_record_s& record);
    // Fills a window just made: the buttons of the rows inside it, then what the document
    // gave it.
    void fill_window(entry_s& e);
    // Mode 1 (operate) hides the popup items of a window and the edit items of its controls
    // and hides its button's grip; any other mode shows them.
    void apply_panel_menus_mode(entry_s& e);
    void show_refused(const QStringList& reasons);
    void wire_window_widgets(PanelWidgets& widgets);
    void close_released(const std::vector<panel_control_id>& released);
    void open_at_place(panel_control_id id);
    void show_window(TBoxForm* w);
    // The made windows of the groups below `holder` (kNoControl: the Monitor window), shallow
    // ones first.
    std::vector<TBoxForm*> windows_below(panel_control_id holder) const;
    // The Monitor window (kNoControl) or a group window was made active: the open groups below
    // it are raised again, shallow ones first.
    void raise_open_below(panel_control_id holder);
    // The Monitor window has shown: the groups left open show after it, in front of it.
    void show_open_groups();
    void free_entry(panel_control_id id, bool later);
    // Closes and frees the buttons and windows in `order` (the deepest first, each with the
    // window that holds its button), unbinding the mirrors of their windows. One deleted group
    // (rather than all of them) tells the tree of each button and frees them once their menus
    // have returned.
    void free_groups(const std::vector<std::pair<panel_control_id, PanelWidgets*>>& order, bool one_group);
    // The rows moved: the mirrors waiting in windows not made follow (those of removed rows go).
    void follow_rows(const RowMap& map);
    bool control_mode() const;
    // Brings the shared design data up to date.
    void publish();
    // The pixels the pictures of the design cover: the Monitor window's, every made window's
    // and those waiting for the windows not made yet.
    int64_t picture_area() const;
    // The labels of the design, those of the windows not made yet included.
    PanelSession::label_count_s label_count() const;
    // The picture files the design shows: the Monitor window's, every made window's and those
    // of the windows not made yet.
    PictureFileLedger picture_files() const;

    PanelSession& session_;
    QWidget& monitor_;
    PanelWidgets& monitor_widgets_;
    shell_objects_s objects_;
    GroupLevels levels_;
    std::map<panel_control_id, entry_s> entries_; // by id: in the order they were made
    std::unordered_map<const QObject*, panel_control_id> ids_; // buttons and windows made
    QString document_path_;  // where the pictures of windows not made yet are looked for
    int panel_menus_mode_ = 0;
    QStringList refused_; // pictures refused while a document is read
    QMetaObject::Connection rows_connection_;
    bool loading_ = false;
    // While a document is read: the design's picture files, which the windows made join.
    PictureFileLedger* loading_files_ = nullptr;
};
