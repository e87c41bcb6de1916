#pragma once
// The main window: a bar across the top of the screen with the main menu and two tool bars.
// It owns the start-up and shut-down duties of the program (FormCreate, first showing,
// destruction), the Window menu in which every open editor window is listed, and the
// sample-rate and serial-port selectors. Its File, preset and preset-manager items run the
// shell's document commands (app/program_documents.h); its Save items, preset check and
// sample-rate selector follow the design context's signals.
#include "comm/link_state.h"
#include "comm/ui/link_lock.h"
#include "core/doc/preset_slots.h"
#include "core/output_queue.h"
#include "core/ui/window_menu.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <list>
#include <memory>

class DesignContext;
class DocumentCommands;
class OnlineState;
class PresetManager;
class ClientLink;
class LinkSession;
class PortScanner;
class RequestQueue;
class ProgramShell;
class TImageForm;
class WindowedDesign;
class ProgramDocuments;
struct comm_client_s;
class QAction;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QMenuBar;
class QToolBar;
class QToolButton;

namespace platform {
class ClockTimer;
}

class TMainForm : public QMainWindow, public WindowMenu {
    Q_OBJECT
public:
    // The main window of the shell's program: it works on the shell's objects.
    explicit TMainForm(ProgramShell& shell, QWidget* parent = nullptr);
    ~TMainForm() override;

    ProgramShell& shell() { return shell_; }
    // The shell's design data and the link's on-line state, for the windows that reach the
    // main window.
    DesignContext& design_context();
    OnlineState& online();

    // Creation handler: program folder, tables, control bitmaps, preset working files,
    // request queue, module catalogue. False with *error naming the file that failed.
    bool FormCreate(QString* error);

    // Window menu: list a window once (caption taken now, enabled as the logged-in user's rights
    // allow); remove every entry of a window.
    void add_window_menu(QWidget* window) override;
    void remove_window_menu(QWidget* window) override;
    void MI_Win_Click(QAction* item);
    // Enables the design window's entry when the user may modify designs (first entry only).
    void enable_dsp_window_menu();
    // Every entry enabled as the logged-in user's rights allow its window (the tool window, the
    // Monitor and group windows, the design windows).
    void enable_window_menu_by_rights();
    // The windows listed, in menu order (for tests and the language editor).
    QList<QWidget*> window_menu_windows() const;

    // Puts a parameter row into the 50 ms output queue (the shell's).
    void queue_dsp_output(int row);
    OutputQueue& dsp_output_queue();

    // The Monitor window (made hidden by the first showing; null before) and its end.
    TImageForm* monitor_window() const { return monitor_window_; }
    void delete_monitor_window();

    // Shows sample-rate code 0 ("48k") or 1 ("96k"); any other code is refused with a message.
    void set_sample_rate_combo(int code);
    void RzCB_sample_rateChange(int index);

    // Opens a preset manager file by name (the log-in code's linked file).
    void run_pm_file(const QString& path);

    // Document commands: they forward to the shell's document commands (documents()).
    void ORV_NewExecute();
    void Act_file_newExecute();
    void BRIX_NewExecute();
    void File_LoadExecute();
    void File_SaveExecute();
    void act_saveasExecute();
    // Save prompt: "File has been modified. Save changes?"; true when the caller may go on.
    bool ask_save();

    // Preset slots.
    void init_preset_slots();
    void delete_preset_temp_files();
    bool change_preset(int slot);
    void MI_preset_OnClick(QAction* item);
    // The menu item of a preset slot (MI_preset1..3), null outside 0..2.
    QAction* preset_menu_item(int slot) const;
    // Moves the check of the preset menu to a slot (the current slot, as the design context
    // announces it).
    void check_preset_menu(int slot);

    // Commands of the menus and tool bars.
    void act_show_img_controlExecute();
    void RzToolbarButton2Click(QObject* sender);
    void Storeall1Click(QObject* sender);
    void RzToolbarButton4Click();
    void auto_save_succeeded();
    void auto_save_failed();
    void UpdateMCU1Click();
    void Cleanmcudata1Click();
    void RzComboBox1Select(int index);
    void RzComboBox1Exit();

    // The shell's document, preset-slot and preset-manager commands the menus run.
    DocumentCommands& documents();
    PresetSlotCommands& preset_commands();
    PresetManager& preset_manager();
    WindowedDesign& design_host();
    // Slot of the main window's request-queue client.
    int request_slot() const { return request_slot_; }

    // The link, handed over by the shell right after construction: the request-queue client
    // registers with it. The shell connects the link's signals to the link_* methods, by
    // which the window sets its own controls.
    void set_link(LinkSession& link);
    // The interface lock of this window's part of the locked controls.
    void link_lock_changed(bool locked);
    // Items and shown port of the port combo box.
    void link_port_items(const QStringList& names);
    void link_port_chosen(const QString& port);
    // "Scan machine" and the port combo box.
    void link_port_controls_enabled(bool on);
    // The link's state: the port controls wait while the link holds its port.
    void link_state_changed(LinkState state);
    // A scan ("Detect" or "Scan machine") runs: the scan controls and the preset manager
    // wait; the preset manager waits while a port is probed.
    void link_scan_changed(bool active);
    void link_scan_probe_busy(bool busy);
    // An MCU firmware update holds the port: "Options", "Clear MCU Data", "VR Calibration" and
    // "Save machine parameters" wait too (the interface lock holds the rest).
    void link_port_held(bool held);

    // Whether the first-showing duties have run.
    bool first_show_done() const { return first_show_done_; }

    // The commands that follow the design context's flags: Compile stays available in both
    // states; Save follows design_modified, the preset manager's Save pm_file_modified.
    void compiled_shown(int flag);
    void modified_shown(int flag);
    void pm_modified_shown(int flag);

    // Menus and items.
    QMenuBar* MainFormMenu;
    QMenu* File1;
    QMenu* Presetmanager1;
    QMenu* MI_preset_change;
    QMenu* Edit1;
    QMenu* View1;
    QMenu* RTCSet;
    QMenu* User1;
    QMenu* Compile1;
    QMenu* Communication1;
    QMenu* Tools1;
    QMenu* MI_Window;
    QMenu* Help1;
    QAction *NewBRIXSystem1, *SaveBRIXSystem1, *SaveAsBRIXSystem1, *LoadBRIXSystem1, *Exit1;
    QAction *MI_pm_new, *MI_pm_save, *MI_pm_saveas, *MI_pm_load, *MI_preset1, *MI_preset2, *MI_preset3;
    QAction *Cut1, *Copy1, *Paste1, *Delete1;
    QAction *ItemWindow1, *MessageWindow1, *ShowImageControlWindow1, *ViewTable1, *Presetwindow1, *GroupTreeView1;
    QAction* RTCSet1;
    QAction *UserManage1, *Logour;
    QAction *Compile2, *Configure1, *Storeall1, *Reverse1, *Reverseall1;
    QAction* BRIXConnectonoff1;
    QAction *LanguageEdit1, *Open1, *MI_3rd_control, *Freeze1, *DSPUPDate1, *UpdateMCU1, *Cleanmcudata1, *VRadjust1;
    QAction *VerCheck1, *About1;

    // Actions.
    QAction *Act_file_new, *File_Save, *act_saveas, *File_Load, *File_Exit, *BRIX_New, *ORV_New;
    QAction *File_New, *File_Close, *Action1, *UID_AICW, *UID_SICW, *UID_DICW, *RTC_RSet, *Compile_RC;
    QAction *EditCut1, *EditCopy1, *EditPaste1, *EditDelete1, *act_show_img_control;

    // Tool bars.
    QToolBar* RzToolbar1;
    QToolButton *RzToolbarButton1, *RzTB_load, *RzTB_save, *RzTB_compile, *RzToolbarButton6, *RzToolbarButton2;
    QLabel* RzLabel1;
    QComboBox* RzCB_sample_rate;
    QToolBar* Net_RzToolbar;
    QComboBox* RzComboBox1;
    QToolButton *RzToolbarButton3, *RzToolbarButton5, *RzToolbarButton4;

    platform::ClockTimer* Tm_dsp_output; // the output queue's timer
    platform::ClockTimer* Timer1;        // inert
    QListWidget* ListBox1;             // hidden, no function
    QString open_dialog_filter;        // the edition's document type
    // The function-definition tables and the check of every installed table, which the first
    // showing leaves for after the first screen: each table that cannot be read and each
    // problem in a box ("Error", stop icon). Once, after the first showing.
    void check_installed_tables();

signals:
    // The main window has closed (the close query agreed): the message loop ends.
    void main_window_closed();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    struct window_menu_node_s {
        QAction* item;
        QPointer<QWidget> window;
    };

    void build_actions();
    void build_menus();
    void build_tool_bars();
    void first_show_duties();
    // The library's load errors in boxes ("Error", stop icon); the list is emptied.
    void show_library_errors();
    // Tool buttons show their captions when the bar is wide enough, else their glyphs only.
    void fit_tool_bars();
    QToolButton* tool_button(QToolBar* bar, const char* name, const QString& text, const QString& hint, int icon);

    ProgramShell& shell_;
    std::list<window_menu_node_s> window_menu_;
    TImageForm* monitor_window_ = nullptr;
    bool first_show_done_ = false;
    bool link_holds_port_ = false;
    int tool_bars_text_width_ = 0;   // width the two tool bars need with captions
    bool bitmaps_loaded_ = false;     // by FormCreate; freed by the destructor
    bool library_registered_ = false; // by the first showing; freed by the destructor
    bool tables_checked_ = false;
    std::unique_ptr<comm_client_s> request_client_;
    int request_slot_ = -1;
    // The parts of the link it uses, taken by set_link.
    const ClientLink* link_ = nullptr;
    PortScanner* ports_ = nullptr;
    RequestQueue* requests_ = nullptr;
    LinkLockedControls link_lock_;
    LinkLockedControls update_lock_; // the actions that wait for an MCU update besides link_lock_
};
