#pragma once
// The Monitor window (`TImageForm`): the user-made control panel of the open design. One
// instance, made hidden by the main window's first showing. Under its tool bar (port combo,
// "Scan machine", "Communication", "Save machine parameters", "Version Check",
// "Freeze / unFreeze", the preset combo, the file-name label and "Exit") lies the panel: a
// scrollable area on which mirror controls are placed and pictures and labels are painted.
//
// The window is thin: the panel's state and editing live in a `PanelEditor` attached to the
// program's `PanelSession` (tool palette, mode, design lock), and its widgets (placed controls,
// label edit boxes, bitmaps) in `PanelWidgets` (designer/panel_widgets.h), to which the window
// forwards the panel's mouse events and its keys. The group buttons placed on it and every group
// window below them are kept by its `GroupWindows`. Its buttons that reach other windows or the
// link are signals the shell connects.
#include "core/doc/doc_panel_sections.h"
#include "core/ui/shell_objects.h"
#include "designer/panel/panel_editing.h"
#include "designer/panel_painter.h"
#include "designer/panel_widgets.h"

#include <memory>

#include <QEvent>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QScrollArea;
class QToolBar;
class QToolButton;
class GroupWindows;
class TBrixEdit;
class TImageForm;
class PanelSession;
struct Ath_State;

// The panel area of a panel window: paints the panel and hands its mouse events to the window.
class PanelCanvas : public QWidget {
    Q_OBJECT
public:
    explicit PanelCanvas(TImageForm* form, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    TImageForm* form_;
};

class TImageForm : public QWidget {
    Q_OBJECT
public:
    // The window works in the program's panel session (its editor is the session's Monitor).
    // Its labels' texts, and those of its group windows, are measured and laid out in `texts`,
    // which outlives them.
    TImageForm(PanelSession& session, LaidOutLabels& texts, QWidget* parent = nullptr);
    ~TImageForm() override;

    // The shell's objects the mirrors bind to and send through, and the Window menu.
    void set_shell_objects(const shell_objects_s& objects);
    // The logged-in user ("Exit" acts for the operator only).
    void set_logged_user(const Ath_State* user) { user_ = user; }

    // ---- the frame ---------------------------------------------------------------------------
    // The operator's frame (the Monitor window is the operator's only window): the window asks
    // the window manager for a title bar without minimise, maximise and close buttons, refuses a
    // close and undoes a minimise; only the program closes it (close_panel). False: an ordinary
    // frame. A window that shows stays shown.
    void set_operator_frame(bool on);
    bool operator_frame() const { return operator_frame_; }
    // The program's own closing of the window (a new or loaded design empties the panel).
    void close_panel();

    // ---- the tool bar ------------------------------------------------------------------------
    // File label: "New" for an empty path, otherwise the path's file name.
    void show_file_name(const QString& path);
    // The preset combo shows a slot (no change is made).
    void select_preset(int slot);
    // The preset combo chose a slot: nothing for the current one, else preset_chosen (the combo
    // and the file label follow the current slot of the design context).
    void RzCobx_presetChange(int index);
    // "Exit": for the operator (rights word 138) "Exit now?", and exit_confirmed on Yes.
    void RzToolbarButton5Click();
    // Port combo: the detected ports, the port chosen by the link, enabled or not.
    void link_port_items(const QStringList& names);
    void link_port_chosen(const QString& port);

    // ---- popup items and editing ---------------------------------------------------------------
    void ControlModeClick();
    void EditModel1Click();
    void Paste1Click();
    void AddLabelClick();
    void LoadPicture2Click();
    void Add_AreaBoxClick();
    void Edit1Click();
    void property1Click();
    // "Delete" of a placed control's popup: the selections of every panel window go.
    void widget_delete_click();
    // "Vertical" / "Horizontal" of a fader or level meter on the window.
    void fader_orientation_click(QWidget* control, const QByteArray& item_name);
    void ledbar_orientation_click(QWidget* control, const QByteArray& item_name)
    {
        fader_orientation_click(control, item_name);
    }
    // Unbinds and frees one placed control (a combo box's panel with its combo box).
    void delete_widget(QWidget* placed);
    // Paints the panel again.
    void refresh_image();
    // Where "LoadPicture" gets its file; by default the picture dialog. Empty: cancelled.
    std::function<QString()>& choose_picture_file;

    // ---- the document ----------------------------------------------------------------------------
    // The Monitor window's section as it stands: the placed mirrors in the order they were
    // placed, the pictures and labels in ring order, and the group buttons and windows.
    monitor_section_s save_section() const;
    // Rebuilds the panel from a read section (the open panel is emptied first). A picture whose
    // file is missing is looked up by its file name in the folder of `document_path`, then in
    // the program folder; one still missing is shown as a placeholder of its size and named in
    // a message; its stored path is kept.
    void load_section(const monitor_section_s& section, const QString& document_path = {});
    // Empties the panel (controls, pictures, labels, selections) and frees every group button
    // and group window.
    void clear_monitor_items();

    // ---- panel actions ---------------------------------------------------------------------------
    // Popup items of the window and of its controls: mode 1 (operate) hides them, any other
    // value shows them.
    void set_panel_menus_mode(int mode);
    // The lamps and meters of the window enter (leave) the display list of the current design.
    void add_display_items();
    void del_display_items();

    // ---- what tests and the shell look at ------------------------------------------------------
    PanelEditor& editor() { return editor_; }
    const PanelEditor& editor() const { return editor_; }
    PanelCanvas* canvas() const { return canvas_; }
    QScrollArea* scroll_area() const { return scroll_; }
    // The placed controls in the order they were placed (a combo box by its panel).
    std::vector<QWidget*> placed_controls() const;
    QWidget* placed_control(panel_control_id id) const;
    panel_control_id control_id(const QWidget* placed) const;
    // A label's edit box (null when it has none yet).
    TBrixEdit* label_edit(int32_t label) const;
    const PanelBitmaps& bitmaps() const { return widgets_.bitmaps(); }
    PanelWidgets& widgets() { return widgets_; }
    // The group buttons and group windows of the design (level 0 on this window).
    GroupWindows& groups() { return *groups_; }

    // Published parts.
    QWidget* CoolBar1; // two bands: the link's controls, then the preset, file name and "Exit"
    QComboBox* RzComboBox1;
    QToolButton *RzToolbarButton1, *RzToolbarButton2, *RzToolbarButton3, *RzToolbarButton6, *RzToolbarButton4;
    QLabel* RzLabel1;
    QComboBox* RzCobx_preset;
    QLabel* RzLabel2;
    QGroupBox* RzGroupBox1;
    QLabel* M_lab_file_name;
    QToolButton* RzToolbarButton5;
    QMenu* PopupMenu1;
    QAction *Paste1, *LoadPicture2, *EditModel1, *ControlMode, *AddLabel1, *Add_AreaBox;
    QMenu* PopupMenu2;
    QAction *Delete1, *Edit1, *property1;

signals:
    void scan_machine_clicked();
    void communication_clicked();
    void save_machine_parameters_clicked();
    void version_check_clicked();
    void freeze_clicked();
    // The port combo chose a port; it was left with a typed text.
    void port_chosen(const QString& port);
    void port_combo_left();
    // The preset combo chose another slot than the current one.
    void preset_chosen(int slot);
    // The operator confirmed "Exit now?".
    void exit_confirmed();
    // The window was hidden or closed (not minimised): the tool palette goes with it.
    void monitor_hidden();
    // "Add Group": the group-button dialog, this window as its target (a group window's
    // "Add Group" comes from the group windows).
    void group_dialog_requested();
    // "property" over a label: the label properties window, filled from this label.
    void label_properties_requested(int32_t label);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    friend class PanelCanvas;

    void build_tool_bar();
    void build_popups();
    void PopupMenu1Popup();
    void canvas_context_menu(const QPoint& global);
    // Brings the menus and the panel's size in line with the editor (after every sync).
    void sync_window();
    void sync_canvas_size();
    void sync() { widgets_.sync(); }

    PanelSession& session_;
    FontLabelMeasure measure_;
    PanelEditor editor_;
    PanelWidgets widgets_;
    std::unique_ptr<GroupWindows> groups_;
    shell_objects_s objects_;
    const Ath_State* user_ = nullptr;
    bool operator_frame_ = false;
    bool closing_panel_ = false; // close_panel runs
    QScrollArea* scroll_ = nullptr;
    PanelCanvas* canvas_ = nullptr;
    QMetaObject::Connection slot_shown_;      // the current slot in the preset combo
    QMetaObject::Connection slot_file_shown_; // its file in the file label
};
