/*
 * Connects the design lock's windows to each other and applies a lock change across the shell.
 * wire_design_lock, run once the lock windows exist, routes the freeze window's signals. A lock
 * change goes to apply_design_lock, each password request opens its window beside the freeze
 * window, and an accepted password clicks the freeze window's button. apply_design_lock passes
 * mode 1 when locked and 0 when released to the panel and parameter controls.
 */
#include "app/design_lock_shell.h"

#include "app/msg_form.h"
#include "app/shell.h"
#include "core/ui/window_frames.h"
#include "designer/decipher_form.h"
#include "designer/freeze_form.h"
#include "designer/mode_form.h"
#include "designer/password_form.h"

#include <QLabel>
#include <QPushButton>

namespace {
void show_and_raise(QWidget* w)
{
    // Windows that were never made are skipped.
    if (!w)
        return;
    w->show();
    w->raise();
}
} // namespace

void apply_design_lock(ProgramShell& shell, bool locked)
{
    startup_windows_s& w = shell.windows;
    const int mode = locked ? 1 : 0;
    shell.controls.set_widgets_enabled(locked ? 0 : 1);
    if (w.ModeForm)
        w.ModeForm->setEnabled(!locked);
    if (locked) {
        // No password is set under the lock: an open password window goes.
        if (w.password_form)
            w.password_form->close();
        // Locking forces control mode: the radio is set, and the palette leaves edit mode if it
        // was in it. Releasing does not switch back.
        shell.panel_actions.set_control_radio(true);
        if (shell.panels.palette().edit_mode())
            shell.panels.set_control_mode();
    }
    shell.panel_actions.set_panels_control_mode(mode);
    if (w.MSGForm)
        w.MSGForm->FreezePane1->setText(locked ? QStringLiteral("Lock") : QString());
    shell.controls.set_param_widgets_mode(mode);
}

void wire_design_lock(ProgramShell& shell)
{
    startup_windows_s& w = shell.windows;
    Tfreeze_form* freeze = w.freeze_form;
    // With no freeze window nothing is connected, not even the decipher window's acceptance.
    if (!freeze)
        return;
    ProgramShell* s = &shell;
    // The freeze window is the context object, so these connections end with it; the shell must
    // outlive it.
    QObject::connect(freeze, &Tfreeze_form::lock_changed, freeze, [s](bool locked) { apply_design_lock(*s, locked); });
    // The password windows open beside "Lock Design", not over it.
    QObject::connect(freeze, &Tfreeze_form::password_setup_requested, freeze, [s, freeze] {
        place_beside(s->windows.password_form, freeze);
        show_and_raise(s->windows.password_form);
    });
    QObject::connect(freeze, &Tfreeze_form::password_prompt_requested, freeze, [s, freeze] {
        place_beside(s->windows.DecipherForm, freeze);
        show_and_raise(s->windows.DecipherForm);
    });
    if (TDecipherForm* prompt = w.DecipherForm)
        QObject::connect(prompt, &TDecipherForm::password_accepted, freeze, [freeze] { freeze->RzBitBtn1->click(); });
}
