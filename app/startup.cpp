/*
 * Builds and tears down the program's windows from one ordered table. In each entry, one function
 * makes a window into its member of the shell's window set and another nulls that member again.
 * create_startup_windows runs the table in order, records each window in created_, and wires
 * particular windows as soon as they exist. Once COM_Form is made it creates the link wiring and
 * starts the link. Order matters because later entries and their wiring read windows made earlier.
 * destroy_startup_windows deletes them in reverse order. run_startup wraps the creation with the
 * splash, the About picture and the application icon.
 */
#include "app/startup.h"
#include "app/monitor_shell.h"

#include "app/design_lock_shell.h"
#include "app/design_windows.h"
#include "app/shell_design_answers.h"
#include "app/program_documents.h"
#include "app/retrieve_boxes.h"
#include "comm/ui/link_error_box.h"
#include "app/link_window_wiring.h"
#include "app/lang_shell.h"
#include "designer/image_form.h"
#include "app/shell.h"
#include "app/user_rights.h"
#include "app/window_layout.h"

#include "admin/rights.h"
#include "admin/ui/aut_edit_form.h"
#include "admin/ui/aut_main_form.h"
#include "admin/ui/font_form.h"
#include "admin/ui/language_main_form.h"
#include "admin/ui/progress_form.h"
#include "comm/retrieve_steps.h"
#include "comm/link_session.h"
#include "comm/store_steps.h"
#include "core/doc/document_commands.h"
#include "platform/msgbox.h"
#include "platform/debug_log.h"
#include "comm/ui/com_form.h"
#include "comm/ui/config_form.h"
#include "comm/ui/connect_form.h"
#include "comm/ui/fm_amx_form.h"
#include "comm/ui/getver_form.h"
#include "comm/ui/mcu_std_form.h"
#include "comm/ui/rs232_adj_form.h"
#include "comm/ui/rs232_update_form.h"
#include "comm/ui/update_form.h"
#include "core/ui/about_form.h"
#include "core/build_config.h"
#include "core/ui/debug_form.h"
#include "core/ui/fm_dsp_test_form.h"
#include "core/ui/fm_option_form.h"
#include "core/ui/fm_preset_form.h"
#include "core/ui/fm_test_form.h"
#include "app/logo_form.h"
#include "app/main_form.h"
#include "app/msg_form.h"
#include "app/msgbx_form.h"
#include "core/ui/tree_form.h"
#include "designer/attribute_form.h"
#include "designer/bus_form.h"
#include "designer/component_form.h"
#include "designer/decipher_form.h"
#include "designer/freeze_form.h"
#include "designer/graph/eqgrp_form.h"
#include "designer/graph/grp_form.h"
#include "designer/group_form.h"
#include "designer/group_tree_form.h"
#include "designer/mode_form.h"
#include "designer/name_form.h"
#include "designer/password_form.h"
#include "designer/property_form.h"
#include "designer/small_form.h"
#include "designer/view_form.h"
#include "dsp/ui/fm_compile_form.h"
#include "platform/paths.h"

#include <QApplication>
#include <QComboBox>
#include <QIcon>
#include <QImageReader>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <vector>

namespace {
// run_startup advances the splash by this amount twice, 8 percent in all.
constexpr int kSplashStepPercent = 4;

// One window of the start-up table: its place in the shell's window set and how it is made.
struct startup_window_s {
    // Also the entry's name in startup_window_names.
    const char* name;
    std::function<QWidget*(ProgramShell&)> create;
    std::function<void(ProgramShell&)> forget;
};

// A pointer to the startup_windows_s member that holds a window of type T.
template <class T>
using window_member = T* startup_windows_s::*;

// A window made by `make` from the shell (the windows made before it exist).
template <class T, class Make>
startup_window_s made_by(const char* name, window_member<T> member, Make make)
{
    return {name,
            [member, make](ProgramShell& shell) {
                // The window is stored in the shell before it is returned, so the wiring in
                // create_startup_windows can compare against the member.
                shell.windows.*member = make(shell);
                return static_cast<QWidget*>(shell.windows.*member);
            },
            [member](ProgramShell& shell) { shell.windows.*member = nullptr; }};
}

// A window made with its parent only.
template <class T>
startup_window_s entry(const char* name, window_member<T> member)
{
    // Made with no parent, so nothing else deletes it; destroy_startup_windows deletes it itself.
    return made_by(name, member, [](ProgramShell&) { return new T(nullptr); });
}

// A window that holds the link by reference.
template <class T>
startup_window_s link_entry(const char* name, window_member<T> member)
{
    return made_by(name, member, [](ProgramShell& shell) { return new T(shell.link, nullptr); });
}

// Stringizing makes each entry's name the same as its member's name.
#define WINDOW(name) entry(#name, &startup_windows_s::name)
#define LINK_WINDOW(name) link_entry(#name, &startup_windows_s::name)

const std::vector<startup_window_s>& startup_table()
{
    // Built once, and its order is the creation order. destroy_startup_windows matches created_ to
    // this table by index, which holds because windows are recorded in table order, even when
    // creation stops early.
    static const std::vector<startup_window_s> table = {
        made_by("MainForm", &startup_windows_s::MainForm, [](ProgramShell& shell) { return new TMainForm(shell); }),
        WINDOW(MSGForm),
        WINDOW(DebugForm),
        WINDOW(TreeForm),
        WINDOW(ComponentForm),
        WINDOW(Bus_Form),
        WINDOW(SmallForm),
        WINDOW(ViewForm),
        made_by("Attribute", &startup_windows_s::Attribute, [](ProgramShell& shell) {
            auto* w = new TAttribute(nullptr);
            w->set_registry(&shell.controls);
            return w;
        }),
        WINDOW(GroupForm),
        WINDOW(DebugForm1),
        LINK_WINDOW(Connect_Form),
        WINDOW(Name_Form),
        WINDOW(EQGrp_Form),
        made_by("Aut_MainForm", &startup_windows_s::Aut_MainForm,
                [](ProgramShell& shell) {
                    // The built-in passwords are read from the settings just before the accounts
                    // window is made.
                    shell.session.builtin_passwords = builtin_passwords_from_settings();
                    return new TAut_MainForm(shell.session);
                }),
        WINDOW(Aut_EditForm),
        WINDOW(Font_Form),
        WINDOW(Language_Main),
        made_by("Fm_test", &startup_windows_s::Fm_test, [](ProgramShell& shell) {
            fm_test_links_s links;
            links.context = &shell.context;
            links.design_windows = &shell.design_windows;
            links.library = &shell.library;
            links.output = &shell.output;
            links.link = &shell.link;
            // Read when called rather than at creation, because Fm_preset comes later in the
            // table; -1 while it does not exist.
            links.preset_request_slot = [&shell] { return shell.windows.Fm_preset ? shell.windows.Fm_preset->request_slot : -1; };
            links.close_elements = [&shell] { close_module_windows(shell); };
            links.show_debug_view = [&shell] {
                if (QWidget* debug = shell.windows.DebugForm)
                    debug->show();
            };
            return new TFm_test(links);
        }),
        WINDOW(Fm_compile),
        LINK_WINDOW(ConfigForm),
        made_by("ModeForm", &startup_windows_s::ModeForm,
                [](ProgramShell& shell) { return new TModeForm(shell.panels); }),
        WINDOW(AboutForm),
        made_by("Fm_dsp_test", &startup_windows_s::Fm_dsp_test, [](ProgramShell& shell) {
            return new TFm_dsp_test(
                fm_dsp_test_links_s{&shell.context, &shell.design_windows, &shell.output, &shell.link});
        }),
        WINDOW(PropertyForm),
        WINDOW(Grp_form),
        WINDOW(Progress_Form),
        made_by("Fm_amx", &startup_windows_s::Fm_amx,
                [](ProgramShell& shell) { return new TFm_amx(shell.context, shell.link, nullptr); }),
        made_by("freeze_form", &startup_windows_s::freeze_form,
                [](ProgramShell& shell) { return new Tfreeze_form(shell.design_lock); }),
        made_by("password_form", &startup_windows_s::password_form,
                [](ProgramShell& shell) { return new Tpassword_form(shell.design_lock); }),
        LINK_WINDOW(Update_form),
        made_by("DecipherForm", &startup_windows_s::DecipherForm,
                [](ProgramShell& shell) { return new TDecipherForm(shell.design_lock); }),
        LINK_WINDOW(GetVer_Form),
        LINK_WINDOW(RS232_Update_Form),
        made_by("Fm_preset", &startup_windows_s::Fm_preset,
                [](ProgramShell& shell) {
                    // MainForm, MSGForm and TreeForm are all earlier in the table, so they exist
                    // here.
                    const startup_windows_s& w = shell.windows;
                    return new TFm_preset(preset_window_links_s{&shell.context, &shell.link, shell.documents.get(),
                                                                w.MainForm, w.MSGForm, w.TreeForm});
                }),
        LINK_WINDOW(Fm_option),
        LINK_WINDOW(COM_Form),
        WINDOW(GroupTree),
        LINK_WINDOW(MCU_std_fm),
        made_by("RS232_adj_Fm", &startup_windows_s::RS232_adj_Fm,
                [](ProgramShell& shell) {
                    const TMainForm* main = shell.windows.MainForm;
                    // The main window's request slot is read once at creation, or -1 without a
                    // main window.
                    return new TRS232_adj_Fm(shell.link, main ? main->request_slot() : -1, nullptr);
                }),
    };
    return table;
}

#undef WINDOW
#undef LINK_WINDOW

// Paints a window at once when the window system shows it (an unexposed window is skipped).
void repaint_now(QWidget* w)
{
    // A window not yet exposed is left for its normal paint.
    if (w->windowHandle() && w->windowHandle()->isExposed())
        w->repaint();
}

QString cannot_open(const QString& path)
{
    return QStringLiteral("Cannot open file \"%1\".").arg(path);
}
} // namespace

// Two editions share one title and a third has its own. Any other edition gets no title, which
// leaves the choice to the caller.
std::optional<QString> application_title(int32_t edition)
{
    if (edition == build::kEditionORV || edition == build::kEditionQZ310)
        return QStringLiteral("Corvanix System");
    if (edition == build::kEditionKLT8)
        return QStringLiteral("Veltrane");
    return std::nullopt;
}

const QStringList& startup_window_names()
{
    // Computed once, in table order.
    static const QStringList names = [] {
        QStringList n;
        for (const auto& w : startup_table())
            n << QLatin1String(w.name);
        return n;
    }();
    return names;
}

namespace {
// The store model's requests that reach other windows: the status log, the sample-rate
// selector, the Compile dialog, the preset slot of "Store all presets" and control mode.
void connect_store_window(ProgramShell& shell)
{
    // Only called once ConfigForm has been made, so its steps exist.
    const startup_windows_s& w = shell.windows;
    StoreSteps* steps = &w.ConfigForm->steps();
    if (TMSGForm* status = w.MSGForm)
        QObject::connect(steps, &StoreSteps::status_line, status,
                         [status](const QString& text, int colour) { status->add_log_line(text, colour); });
    if (TMainForm* main = w.MainForm) {
        QObject::connect(steps, &StoreSteps::sample_rate_enabled, main->RzCB_sample_rate, &QWidget::setEnabled);
        QObject::connect(steps, &StoreSteps::preset_select_requested, main,
                         [main](int slot) { main->preset_commands().preset_manager_select(slot); });
    }
    if (QWidget* compile = w.Fm_compile)
        QObject::connect(steps, &StoreSteps::compile_dialog_requested, compile, [compile] {
            compile->show();
            compile->raise();
        });
    PanelActions* panels = &shell.panel_actions;
    QObject::connect(steps, &StoreSteps::operation_started, panels, &PanelActions::enter_on_line_operation);
}

// The retrieve model's requests: the status log, messages, the sample-rate selector, the
// save question and the preset slot of "Retrieve all presets", control mode.
void connect_retrieve(ProgramShell& shell)
{
    const startup_windows_s& w = shell.windows;
    RetrieveSteps* r = shell.retrieve.get();
    if (TMSGForm* status = w.MSGForm)
        QObject::connect(r, &RetrieveSteps::status_line, status,
                         [status](const QString& text, int colour) { status->add_log_line(text, colour); });
    // The retrieve's own failures (no processor, firmware that does not fit) are boxes about
    // its preset; the others (refusals) are shown as every link error is.
    const auto retrieve_failure = [](LinkError code) {
        // Only these two codes count as the retrieve's own failures.
        return code == LinkError::DeviceNotFound || code == LinkError::FirmwareMismatch;
    };
    // A direct connection: the retrieve's own failures are boxed through show_retrieve_box while
    // the step runs.
    QObject::connect(r, &RetrieveSteps::error, r, [r, retrieve_failure](LinkError code, const QString& detail) {
        if (!retrieve_failure(code))
            return;
        const link_error_text_s box = link_error_text(code, detail);
        show_retrieve_box(r, box.caption, box.text, box.icon);
    });
    // Queued, and filtered the opposite way, so every other error is shown once, after the step
    // returns.
    QObject::connect(
        r, &RetrieveSteps::error, r,
        [retrieve_failure](LinkError code, const QString& detail) {
            if (!retrieve_failure(code))
                show_link_error(code, detail);
        },
        Qt::QueuedConnection);
    // A port refusal is also shown only after the step has returned.
    QObject::connect(
        r, &RetrieveSteps::port_in_use, r, [](const port_refusal_s& refusal) { show_port_refusal(refusal); },
        Qt::QueuedConnection);
    if (TMainForm* main = w.MainForm) {
        QObject::connect(r, &RetrieveSteps::sample_rate_enabled, main->RzCB_sample_rate, &QWidget::setEnabled);
        // The questions of "Retrieve all presets" name the preset each is about.
        QObject::connect(r, &RetrieveSteps::save_question, main, [main, r] {
            DocumentCommands& documents = main->documents();
            documents.ask_save_yes_no(r->retrieve_all_running()
                                          ? documents.slot_subject(documents.context().current_preset_slot())
                                          : QString());
        });
        QObject::connect(r, &RetrieveSteps::preset_select_requested, main,
                         [main](int slot) { main->preset_commands().preset_manager_select(slot); });
    }
    PanelActions* panels = &shell.panel_actions;
    QObject::connect(r, &RetrieveSteps::operation_started, panels, &PanelActions::enter_on_line_operation);
}

// The channel view follows every binding made or removed and every replaced parameter table.
void connect_channel_view(ProgramShell& shell)
{
    // Called only once ViewForm exists, so the pointer is set.
    TViewForm* view = shell.windows.ViewForm;
    view->set_sources(&shell.context, &shell.controls);
    QObject::connect(&shell.controls, &ControlRegistry::channel_view_refresh, view, &TViewForm::refresh_channel_view);
    QObject::connect(&shell.channel_menus, &ChannelMenus::channel_view_refresh, view,
                     &TViewForm::refresh_channel_view);
    QObject::connect(&shell.context, &DesignContext::rows_reset, view, &TViewForm::refresh_all);
}
} // namespace

bool ProgramShell::create_startup_windows(QString* error)
{
    // The globals are reset before any window reads them.
    context.init_globals();
    start_window_placer();
    // Made before the table runs, because connect_retrieve and the link wiring use it.
    retrieve = std::make_unique<RetrieveSteps>(link);
    startup_windows_s& w = windows;
    for (const auto& entry : startup_table()) {
        QWidget* made = entry.create(*this);
        // Recorded before any wiring, so a failed FormCreate still leaves the window for
        // destroy_startup_windows to delete.
        created_.push_back(made);
        // Creation handlers that others rely on, and the shell's objects for the windows that
        // keep them.
        if (made == w.MainForm) {
            w.MainForm->set_link(link);
            // The shell objects are refreshed after MainForm is linked and before its FormCreate.
            refresh_objects();
            // A FormCreate failure ends start-up, with the error text filled in by FormCreate.
            if (!w.MainForm->FormCreate(error))
                return false;
        }
        if (made == w.MSGForm) {
            TMSGForm* status = w.MSGForm;
            status->set_design_context(&context);
            QObject::connect(&status_dialogs, &StatusDialogOwner::log_line, status,
                             [status](const QString& text) { status->add_log_line(text); });
            ProgramShell* self = this;
            QObject::connect(&status_dialogs, &StatusDialogOwner::dialog_made, status,
                             [self](QWidget* dialog) { translate_new_window(*self, dialog); });
        }
        if (made == w.TreeForm)
            w.TreeForm->set_library(&library);
        if (made == w.ViewForm)
            connect_channel_view(*this);
        if (made == w.Connect_Form)
            w.Connect_Form->set_logged_user(&session.logged_user);
        // The firmware windows ask the accounts' privilege test of design changes themselves.
        for (FirmwareUpdateWindow* fw : {static_cast<FirmwareUpdateWindow*>(w.Update_form),
                                         static_cast<FirmwareUpdateWindow*>(w.MCU_std_fm)})
            if (fw && made == fw) {
                // The privilege is tested on each call, against the session as it is then.
                const UserSession* user = &session;
                fw->update_permitted = [user] { return user->privilege(UserSession::kModifyDesignPrivilege); };
            }
        if (made == w.ModeForm) {
            w.ModeForm->set_window_menu(w.MainForm);
            ProgramShell* self = this;
            QObject::connect(w.ModeForm, &TModeForm::tree_view_requested, w.ModeForm, [self] {
                if (QWidget* tree = self->windows.GroupTree) {
                    tree->show();
                    tree->raise();
                }
            });
        }
        // Gets the shell objects as they are when the compile window is made.
        if (made == w.Fm_compile)
            w.Fm_compile->set_shell_objects(objects());
        if (made == w.ConfigForm) {
            connect_store_window(*this);
            connect_retrieve(*this);
        }
        if (made == w.Fm_preset) {
            TFm_preset* preset = w.Fm_preset;
            QObject::connect(&status_dialogs, &StatusDialogOwner::preset_selector_released, preset->RzCB_preset,
                             [preset] { preset->RzCB_preset->setEnabled(true); });
            preset->FormCreate();
        }
        // COM_Form comes after every window the link wiring names (MainForm, MSGForm, Fm_preset,
        // ConfigForm, ModeForm), so they exist here.
        if (made == w.COM_Form) {
            // The connect window's debug panel shows the link window.
            QObject::connect(w.Connect_Form, &TConnect_Form::link_window_requested, w.COM_Form, &QWidget::show);
            // Every window that follows the link exists now: wire it and start probing.
            panel_actions.set_tool_window(w.ModeForm);
            panel_actions.set_monitor_window(w.MainForm ? w.MainForm->monitor_window() : nullptr);
            // The Monitor window and the tool palette follow the mode switches of the link.
            QObject::connect(&panel_actions, &PanelActions::panels_mode_set, &panel_actions,
                             [this](int mode) { set_monitor_panel_mode(*this, mode); });
            QObject::connect(&panel_actions, &PanelActions::control_radio_changed, &panel_actions, [this](bool control) {
                if (control)
                    panels.set_control_mode();
                else
                    panels.set_edit_mode();
            });
            link_wiring = std::make_unique<LinkWindowWiring>(
                link, link_windows_s{w.MainForm, w.MSGForm, w.Fm_preset, w.COM_Form, &status_dialogs, &panel_actions,
                                      &controls, w.ConfigForm ? &w.ConfigForm->steps() : nullptr});
            // "Communication off" sends the rows the output queue still holds first.
            QObject::connect(&link, &LinkSession::closing_soon, link_wiring.get(), [this] {
                // One tick of the output queue sends its pending rows before the link closes.
                if (!output_queue.empty())
                    output_queue.tick();
            });
            // Probing starts only after the link wiring exists.
            link.start();
        }
        if (made == w.DecipherForm)
            wire_design_lock(*this);
        if (made == w.GroupTree)
            wire_group_tree(*this);
    }
    // Nobody is logged in yet: what the rights decide stays off until the start-up log-in.
    wire_user_windows(*this);
    apply_menu_rights(*this);
    // The language editor translates the windows once they all exist.
    start_languages(*this);
    return true;
}

void ProgramShell::start_window_placer()
{
    // Calling this again keeps the existing placer.
    if (window_placer)
        return;
    window_placer = std::make_unique<WindowPlacer>(windows);
    // An application-wide event filter, so it sees every window.
    QCoreApplication::instance()->installEventFilter(window_placer.get());
    // Message boxes are placed as the windows are (centred on their window, clear of the main
    // window's bars, as wide as their title).
    platform::set_message_box_placer([placer = QPointer<WindowPlacer>(window_placer.get())](QWidget* box, QWidget* owner) {
        // Once the placer has been destroyed it returns false, and the box is not placed by it.
        if (!placer)
            return false;
        placer->place_box(box, owner);
        return true;
    });
}

TLogoForm* ProgramShell::create_splash()
{
    auto* splash = new TLogoForm(nullptr);
    windows.LogoForm = splash;
    QObject::connect(splash, &TLogoForm::finished, splash, [this, splash] {
        // An operator logged in before the splash ended keeps the Monitor window alone.
        if (!is_operator_layout(session.logged_user.rights)) {
            // Any other user gets the main and status windows shown.
            if (windows.MainForm)
                windows.MainForm->setVisible(true);
            if (windows.MSGForm)
                windows.MSGForm->setVisible(true);
        }
        platform::debug_log(QStringLiteral("main window shown"));
        // Cleared only if this splash is still the recorded one.
        if (windows.LogoForm == splash)
            windows.LogoForm = nullptr; // the splash frees itself
        if (windows.MainForm)
            QTimer::singleShot(0, windows.MainForm, [this] { after_first_screen(); });
    });
    return splash;
}

void ProgramShell::after_first_screen()
{
    // Runs once per start-up; destroy_startup_windows resets the flag.
    if (first_screen_work_done_)
        return;
    first_screen_work_done_ = true;
    if (windows.MainForm)
        windows.MainForm->check_installed_tables();
}

bool ProgramShell::run_startup(QString* error)
{
    TLogoForm* logo = create_splash();
    const QString splash = platform::program_file(QStringLiteral("bmps/startup.bmp"));
    // A missing splash picture fails before any window is made.
    if (!logo->load_picture(splash)) {
        if (error)
            *error = cannot_open(splash);
        return false;
    }
    logo->show();
    // Let the window system map and paint the splash now (a tick of its timer delivered here
    // does nothing until start-up is done).
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    logo->advance(kSplashStepPercent);

    if (!create_startup_windows(error))
        return false;

    // The second of the two splash steps, painted at once if the splash is exposed.
    logo->advance(kSplashStepPercent);
    repaint_now(logo);

    const QString about = platform::program_file(QStringLiteral("bmps/about.bmp"));
    // AboutForm is made by the table, so it exists here.
    if (!windows.AboutForm->load_picture(about)) {
        if (error)
            *error = cannot_open(about);
        return false;
    }
    const QString icon_path = platform::program_file(QStringLiteral("bmps/Cpu_bmp.Ico"));
    QImageReader icon_reader(icon_path);
    const QImage icon = icon_reader.read();
    // An icon that cannot be read fails start-up with the same message as a missing file.
    if (icon.isNull()) {
        if (error)
            *error = cannot_open(icon_path);
        return false;
    }
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    // The splash's pause at its full progress runs in the message loop: it ends with the
    // splash's next tick, a whole interval from now, while the windows already paint.
    logo->set_startup_done();
    return true;
}

void ProgramShell::destroy_startup_windows()
{
    // The design window is closed first so its module control windows go while the controls they
    // use may still be freed.
    close_dsp_window(*this); // its module control windows go with it while controls may still be freed
    // The closing flag is set only for the teardown and cleared at its end.
    context.app_closing = 1;
    delete status_dialogs.status_dialog();
    delete windows.LogoForm;
    windows.LogoForm = nullptr;
    if (windows.MainForm)
        windows.MainForm->delete_monitor_window();
    const auto& table = startup_table();
    // Reverse order, so later windows, which may hold earlier ones, are deleted first. Each member
    // is nulled by the entry with the same index.
    for (size_t i = created_.size(); i-- > 0;) {
        delete created_[i];
        table[i].forget(*this);
    }
    created_.clear();
    first_screen_work_done_ = false;
    // The link wiring, the placer and the retrieve model go after the windows that use them, and
    // the link stops last.
    link_wiring.reset();
    platform::set_message_box_placer({});
    window_placer.reset();
    retrieve.reset();
    link.stop();
    // The objects are refreshed after every member is null, and the globals reset, so a later
    // create_startup_windows starts clean.
    refresh_objects();
    context.init_globals();
    context.app_closing = 0;
}

void raise_running_copy(ProgramShell& shell)
{
    TMainForm* main = shell.windows.MainForm;
    TImageForm* monitor = main ? main->monitor_window() : nullptr;
    // The operator has the Monitor window alone; every other user the main window.
    const bool monitor_in_front = monitor && is_operator_layout(shell.session.logged_user.rights);
    QWidget* front = monitor_in_front ? static_cast<QWidget*>(monitor) : main;
    if (!front)
        return;
    const QString name = monitor_in_front ? QStringLiteral("Monitor window") : QStringLiteral("main window");
    if (front->isMinimized()) {
        front->showNormal();
        platform::debug_log(name + QStringLiteral(" restored by a second start"));
    } else {
        const bool hidden = !front->isVisible();
        front->show();
        platform::debug_log(name + (hidden ? QStringLiteral(" shown by a second start")
                                           : QStringLiteral(" raised by a second start")));
    }
    front->raise();
    front->activateWindow();
    // A dialog that waits for the user (the log-in) stays in front of it.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}
