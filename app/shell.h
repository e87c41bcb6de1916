#pragma once
// The program's objects, made once by the entry (or a test) and handed by reference to the
// models and windows that use them: the shared design data, the module library, the control
// registry, the design-window and module-window tables, the logged-in user, the status dialog,
// the output queue with the send path, the link interfaces and the design services. The shell
// connects them: removed rows renumber the output queue, a module whose rows are gone loses its
// control window.
//
// Start-up creates the program's 40 long-lived windows in their fixed order into `windows`,
// hands each window that needs them the shell's objects and the windows it works with, and
// connects the windows' signals to one another.
#include "app/shell_design_answers.h"
#include "app/msgbx_form.h"
#include "app/shell_design_services.h"
#include "app/startup_windows.h"
#include "admin/ath_state.h"
#include "comm/link_session.h"
#include "controls/control_registry.h"
#include "core/design_context.h"
#include "core/design_lock.h"
#include "core/output_queue.h"
#include "core/unconfirmed_writes.h"
#include "core/ui/shell_objects.h"
#include "designer/channel_menus.h"
#include "designer/label_text.h"
#include "designer/module_window_services.h"
#include "designer/panel_actions.h"
#include "designer/panel/panel_session.h"
#include "dsp/dsp_design.h"
#include "dsp/dsp_output.h"
#include "dsp/fn_library.h"
#include "dsp/ui/design_window_table.h"

#include <QString>

#include <memory>
#include <vector>

class LinkWindowWiring;
class ProgramDocuments;
class RetrieveSteps;
class QWidget;
class WindowPlacer;

class ProgramShell {
public:
    ProgramShell();
    ~ProgramShell();
    ProgramShell(const ProgramShell&) = delete;
    ProgramShell& operator=(const ProgramShell&) = delete;

    // The windows start-up makes, by their names (null before start-up and after the end).
    startup_windows_s windows;
    DesignContext context;
    // The design lock and its password (memory only).
    DesignLock design_lock{context};
    ModuleLibrary library;
    ControlRegistry controls{context};
    DesignWindowTable design_windows;
    ModuleWindowTable module_windows;
    // What the panel windows share: the tool palette's state, edit or control mode, the
    // label-editing flag, the design lock as they see it.
    PanelSession panels;
    // The label texts of the panel windows measured and laid out, kept while there is room.
    LaidOutLabels label_texts;
    // The logged-in user (the account subsystem fills it).
    UserSession session;
    // The status dialog, through which the link asks its questions.
    StatusDialogOwner status_dialogs;
    // The link to the processor, for the whole run: the model's on-line state, parameter writer
    // and display-list sync. The windows that follow it are wired at start-up; at their end
    // it stops.
    LinkSession link;
    ParameterOutput output{context, link};
    // The send path the program uses (the shell's own unless a test puts its in place).
    ParameterOutput* output_in_use = &output;
    OutputQueue output_queue;
    // The rows the user set that the processor has not confirmed yet (queued, or written and
    // not reported back): reported words leave them alone.
    UnconfirmedWrites unconfirmed_writes{output_queue};
    ShellDesignServices services{context, link, &module_windows, &windows};
    // What the link asks of the open design and of the logged-in user.
    ShellDesignAnswers link_design{*this};
    // The actions on all panel windows (meters, edit and operate modes).
    PanelActions panel_actions;
    // Clicks on the channel submenus of the module windows' controls.
    ChannelMenus channel_menus;
    // The shell's wiring of the link to the windows (made once the windows it serves exist).
    std::unique_ptr<LinkWindowWiring> link_wiring;
    // Fits every window that shows into the screen, clear of the main window's bars (from the
    // start of start-up to the end).
    std::unique_ptr<WindowPlacer> window_placer;
    // Retrieving presets from the processor (on the link's retrieve timers).
    std::unique_ptr<RetrieveSteps> retrieve;
    // The document, preset-slot and preset-manager commands.
    std::unique_ptr<ProgramDocuments> documents;
    // A new design window waits to be shown (while the preset slots' designs are made, of
    // which only the last one stays).
    bool hold_design_window_show = false;

    // The objects as the windows take them (the Window menu is the main window's once it exists).
    shell_objects_s objects() const;
    // The design services the designs of the program use (the shell's own unless a test puts
    // its in place).
    DspDesignHost* design_services_in_use = &services;
    // What a design needs.
    design_env_s design_env() { return design_env_s{context, library, *design_services_in_use}; }
    // Hands the current objects to the windows that keep them (after the main window came).
    void refresh_objects();

    // ---- start-up -----------------------------------------------------------------------------
    // Creates the 40 windows in order (the preset window's creation shows the main and status
    // windows and runs the main window's first showing). False with *error on a failure;
    // windows created until then stay and are freed by destroy_startup_windows.
    bool create_startup_windows(QString* error);
    // The whole start-up of the entry: splash with bmps/startup.bmp and its progress bar, the
    // windows, bmps/about.bmp into the About window and bmps/Cpu_bmp.Ico as the application
    // icon. The splash stays until its timer's first tick in the message loop.
    bool run_startup(QString* error);
    // Makes the splash (windows.LogoForm); its tick shows the main and status windows, and the
    // shell lets the splash go; what the first screen does not need follows in the next turn of
    // the message loop (after_first_screen).
    TLogoForm* create_splash();
    // Work left for after the first screen: the check of every installed table (a broken one
    // is named in a box).
    void after_first_screen();
    // after_first_screen has run.
    bool first_screen_work_done() const { return first_screen_work_done_; }
    // Installs window_placer on the application (once).
    void start_window_placer();
    // Frees every window start-up made (reverse order), the Monitor window, the splash and the
    // status dialog. Used at the end of the run and by tests.
    void destroy_startup_windows();
    // The windows start-up made, in their order (null entries for none).
    const std::vector<QWidget*>& startup_windows_made() const { return created_; }

private:
    std::vector<QWidget*> created_;
    bool first_screen_work_done_ = false;
};
