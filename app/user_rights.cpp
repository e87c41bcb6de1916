#include "app/user_rights.h"

#include "admin/ath_state.h"
#include "admin/rights.h"
#include "admin/ui/aut_login_form.h"
#include "admin/ui/aut_main_form.h"
#include "admin/ui/aut_pw_chk_form.h"
#include "app/design_windows.h"
#include "app/lang_shell.h"
#include "app/main_form.h"
#include "app/msg_form.h"
#include "app/msgbx_form.h"
#include "app/shell.h"
#include "app/window_layout.h"
#include "comm/link_session.h"
#include "comm/ui/connect_form.h"
#include "core/ui/window_frames.h"
#include "core/ui/tree_form.h"
#include "core/ui/fm_preset_form.h"
#include "designer/image_form.h"
#include "designer/mode_form.h"
#include "dsp/ui/dspd_form.h"
#include "dsp/ui/md_form.h"
#include "platform/debug_log.h"
#include "platform/native_files.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QToolButton>

#include <limits>
#include <set>

namespace {
constexpr int kOperatorMonitorWidth = 1000;
constexpr int kOperatorMonitorHeight = 730;

// Keeps what the rights word forbids disabled: whoever enables such an item or button later
// (the compiled and modified flags, the end of an interface lock) finds it disabled again.
class RightsGuard : public QObject {
public:
    explicit RightsGuard(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("RightsGuard")); }

    void set_forbidden(QAction* a, bool forbidden)
    {
        if (!a)
            return;
        if (!guarded_.count(a)) {
            guarded_.insert(a);
            connect(a, &QAction::enabledChanged, this, [this, a](bool on) {
                if (on && forbidden_.count(a))
                    a->setEnabled(false);
            });
            connect(a, &QObject::destroyed, this, [this, a] { forget(a); });
        }
        mark(a, forbidden);
    }
    void set_forbidden(QWidget* w, bool forbidden)
    {
        if (!w)
            return;
        if (!guarded_.count(w)) {
            guarded_.insert(w);
            w->installEventFilter(this);
            connect(w, &QObject::destroyed, this, [this, w] { forget(w); });
        }
        mark(w, forbidden);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::EnabledChange && forbidden_.count(watched)) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isEnabled())
                w->setEnabled(false);
        }
        return QObject::eventFilter(watched, e);
    }

private:
    void mark(QObject* o, bool forbidden)
    {
        if (forbidden)
            forbidden_.insert(o);
        else
            forbidden_.erase(o);
    }
    void forget(QObject* o)
    {
        guarded_.erase(o);
        forbidden_.erase(o);
    }

    std::set<QObject*> guarded_;
    std::set<QObject*> forbidden_;
};

RightsGuard& rights_guard(TMainForm& main)
{
    if (auto* g = main.findChild<RightsGuard*>(QStringLiteral("RightsGuard"), Qt::FindDirectChildrenOnly))
        return *g;
    return *new RightsGuard(&main);
}

void set_visible(QWidget* w, bool visible)
{
    if (w)
        w->setVisible(visible);
}

// Step 2: the operator sees the Monitor window alone; every other word the main, preset and
// status windows, and the Monitor window without its tool bar.
void apply_layout(ProgramShell& shell, int32_t rights)
{
    startup_windows_s& w = shell.windows;
    TImageForm* monitor = w.MainForm ? w.MainForm->monitor_window() : nullptr;
    if (is_operator_layout(rights)) {
        // The main window goes first, so the Monitor window may take the top of the screen.
        set_visible(w.MainForm, false);
        set_visible(w.Fm_preset, false);
        set_visible(w.MSGForm, false);
        if (monitor) {
            monitor->CoolBar1->setVisible(true);
            // No border icons: the operator cannot close or minimise the only window.
            monitor->set_operator_frame(true);
            monitor->resize(kOperatorMonitorWidth, kOperatorMonitorHeight);
            move_window_frame(monitor, QPoint(0, 0));
            // A window that shows already is fitted to the screen here, one that shows now by
            // the placer.
            if (monitor->isVisible() && shell.window_placer)
                shell.window_placer->fit(monitor);
            monitor->show();
        }
        return;
    }
    if (monitor) {
        monitor->CoolBar1->setVisible(false);
        monitor->set_operator_frame(false);
    }
    set_visible(w.MainForm, true);
    set_visible(w.Fm_preset, true);
    set_visible(w.MSGForm, true);
}

// Step 3: the second-level items of the main menu by name, their tool buttons, and the windows
// whose item is disabled.
void apply_menu_pass(ProgramShell& shell, int32_t rights)
{
    TMainForm* main = shell.windows.MainForm;
    if (!main)
        return;
    const enabled_set_s set = rights_enabled_set(rights, shell.link.device_on_line());
    RightsGuard& guard = rights_guard(*main);
    auto rule_of = [&set](const QString& name) -> const rights_target_s* {
        for (const rights_target_s& t : set.menu_items)
            if (t.name == name)
                return &t;
        return nullptr;
    };
    auto apply = [&](QAction* a) {
        if (const rights_target_s* t = a->objectName().isEmpty() ? nullptr : rule_of(a->objectName())) {
            guard.set_forbidden(a, !t->allowed);
            a->setEnabled(t->enabled);
        }
    };
    for (QAction* top : main->MainFormMenu->actions()) {
        apply(top);
        if (QMenu* menu = top->menu())
            for (QAction* item : menu->actions())
                apply(item);
    }
    for (const rights_target_s& t : set.tool_buttons)
        if (auto* b = main->findChild<QToolButton*>(t.name)) {
            guard.set_forbidden(b, !t.allowed);
            b->setEnabled(t.enabled);
        }
    // Every showing window the word forbids closes, also the dialogs made per use (which free
    // themselves when closed, so the list is taken first).
    QList<QPointer<QWidget>> showing;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            showing.append(w);
    for (const QPointer<QWidget>& w : showing)
        if (w && w->isVisible()
            && std::find(set.windows_to_close.begin(), set.windows_to_close.end(), w->objectName())
                   != set.windows_to_close.end())
            w->close();
}

// Step 4: the design window and the palette show for a user who may modify designs; a BRIX
// system's Machine Deployment window likewise, and its unit windows go for any other user.
void apply_design_window(ProgramShell& shell, int32_t rights)
{
    TMainForm* main = shell.windows.MainForm;
    const bool modify = design_windows_allowed(rights);
    QWidget* design = shell.design_windows.slot(kSingleDesignSlot);
    if (design && main) {
        set_visible(design, modify);
        set_visible(shell.windows.TreeForm, modify);
        rights_guard(*main).set_forbidden(main->RzCB_sample_rate, !modify);
        main->RzCB_sample_rate->setEnabled(modify);
    }
    if (TMDForm* md = md_window(shell)) {
        set_visible(md, modify);
        set_visible(shell.windows.TreeForm, modify);
        if (!modify)
            for (int n = 0; n < md->tile_count(); ++n)
                set_visible(md->unit_window(n), false);
    }
    if (main) {
        main->enable_dsp_window_menu();
        main->enable_window_menu_by_rights();
    }
}

// Step 5: the Monitor window's mode, once it was opened. A user who may not edit the Monitor
// window leaves no panel in edit mode, no edit item and no tool window, opened or not (the
// operator layout, a document or the group tree may show panels without it).
void apply_monitor_mode(ProgramShell& shell, int32_t rights)
{
    if (!(rights & right_edit_monitor)) {
        set_visible(shell.windows.ModeForm, false);
        shell.panel_actions.set_panels_control_mode(1);
        shell.panel_actions.set_control_radio(true);
        if (shell.panels.palette().edit_mode())
            shell.panels.set_control_mode();
        return;
    }
    if (shell.context.monitor_window_shown && !shell.link.device_on_line())
        shell.panel_actions.set_panels_control_mode(0);
}

void open_linked_file(ProgramShell& shell)
{
    // The path is kept as the bytes it was stored as.
    const QString path = platform::path_from_bytes(shell.session.logged_user.linked_file);
    if (!path.isEmpty() && platform::check_regular_file(path, std::numeric_limits<qint64>::max(), nullptr)
        && shell.windows.MainForm)
        shell.windows.MainForm->run_pm_file(path);
}

// After a log-in in the dialog: the Monitor window for a user who may not modify designs, the
// rights, the user's preset manager file.
void after_login(ProgramShell& shell)
{
    DesignContext& ctx = shell.context;
    const bool design_open = ctx.editor_kind == document_kind::single_design || ctx.editor_kind == document_kind::brix_system;
    if (!design_windows_allowed(shell.session.logged_user.rights) && design_open) {
        ctx.monitor_window_shown = 1;
        if (TImageForm* monitor = shell.windows.MainForm ? shell.windows.MainForm->monitor_window() : nullptr)
            monitor->show();
    }
    apply_user_rights(shell, 0);
    open_linked_file(shell);
}
} // namespace

void apply_user_rights(ProgramShell& shell, int code)
{
    UserSession& session = shell.session;
    bool silent_login = false;
    if (code == kApplyRightsStartup) {
        int admin = -1;
        switch (session.accounts.startup_login(&admin)) {
        case startup_login_kind::dialog:
            session.logged_user.login_mode = 1;
            open_login_dialog(shell, true);
            return;
        case startup_login_kind::silent:
            session.log_in(admin, true);
            open_linked_file(shell);
            silent_login = true;
            break;
        case startup_login_kind::nobody:
            break;
        }
    }
    const int32_t rights = session.logged_user.rights;
    apply_layout(shell, rights);
    apply_menu_pass(shell, rights);
    apply_design_window(shell, rights);
    apply_monitor_mode(shell, rights);
    if (!(rights & right_adjust_elements))
        shell.panel_actions.close_component_forms();
    if (silent_login)
        platform::debug_log(QStringLiteral("start-up log-in: silent"));
}

void apply_menu_rights(ProgramShell& shell)
{
    apply_menu_pass(shell, shell.session.logged_user.rights);
}

void open_login_dialog(ProgramShell& shell, bool log_out_first)
{
    TMainForm* main = shell.windows.MainForm;
    if (!main)
        return;
    ProgramShell* s = &shell;
    if (log_out_first && !shell.link.device_on_line()) {
        // Nothing the last user could do stays live behind the dialog.
        shell.session.log_out();
        apply_user_rights(shell, 0);
    }
    auto* dialog = new TAut_LoginForm(shell.session, main);
    translate_new_window(shell, dialog);
    dialog->device_on_line = [s] { return s->link.device_on_line(); };
    QObject::connect(dialog, &TAut_LoginForm::on_line_refused, main, [s] {
        s->status_dialogs.rs232_status_dialog(QStringLiteral("Warning"),
                                              QStringLiteral("You must first disconnect from the device. Please try again."),
                                              kStatusCancelDisconnect);
    });
    QObject::connect(dialog, &TAut_LoginForm::logged_in, main, [s] { after_login(*s); });
    QObject::connect(dialog, &TAut_LoginForm::exit_requested, main, [main] { main->close(); });
    if (dialog->show_login())
        set_visible(shell.windows.ModeForm, false);
}

void wire_user_windows(ProgramShell& shell)
{
    startup_windows_s& w = shell.windows;
    ProgramShell* s = &shell;
    if (TAut_MainForm* users = w.Aut_MainForm) {
        users->set_login_ready([s] {
            const startup_windows_s& sw = s->windows;
            return sw.MainForm && sw.MSGForm && sw.MainForm->isVisible() && sw.MSGForm->isVisible();
        });
        QObject::connect(users, &TAut_MainForm::startup_login_due, users,
                         [s] { apply_user_rights(*s, kApplyRightsStartup); });
        QObject::connect(users, &TAut_MainForm::editor_made, users,
                         [s](QWidget* editor) { translate_new_window(*s, editor); });
    }
    if (TMainForm* main = w.MainForm)
        QObject::connect(main->Logour, &QAction::triggered, main, [s] { open_login_dialog(*s, true); });
    if (TConnect_Form* connect = w.Connect_Form)
        QObject::connect(connect, &TConnect_Form::password_check_requested, connect, [s, connect] {
            auto* check = new TAut_PW_CHKForm(s->session, connect);
            translate_new_window(*s, check);
            // The right password starts the synchronisation as "Data synchronize" does.
            QObject::connect(check, &TAut_PW_CHKForm::password_accepted, connect,
                             [connect] { connect->connect_and_change_preset(); });
            check->show();
        });
}
