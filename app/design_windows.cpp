#include "app/design_windows.h"

#include "admin/rights.h"
#include "app/lang_shell.h"
#include "app/main_form.h"
#include "app/msg_form.h"
#include "app/shell.h"
#include "core/ui/fm_test_form.h"
#include "core/ui/tree_form.h"
#include "core/ui/window_frames.h"
#include "designer/component_form.h"
#include "designer/module_window_changes.h"
#include "designer/module_window_services.h"
#include "dsp/ui/design_online.h"
#include "dsp/ui/dspd_form.h"
#include "dsp/ui/md_form.h"

namespace {

// The frame room of the design window: right of the palette, below the main window, down to
// the status window, when the three show.
QRect design_window_room(const startup_windows_s& w)
{
    if (!w.MainForm || !w.MSGForm || !w.TreeForm || !w.MSGForm->isVisible())
        return QRect();
    const QRect main = window_frame(w.MainForm);
    const int left = window_frame(w.TreeForm).right() + 1;
    const int top = main.bottom() + 1;
    return QRect(QPoint(left, top), QPoint(main.right(), window_frame(w.MSGForm).top() - 1));
}

// The design windows and the palette show only for a user who may modify designs: whoever
// makes them (New, Open, a preset switch, a retrieve, a BRIX system) shows them by the rights
// of the logged-in user, the operator's Monitor window stays alone.
bool may_modify_designs(const ProgramShell& shell)
{
    return design_windows_allowed(shell.session.logged_user.rights);
}

} // namespace

TMDForm* md_window(const ProgramShell& shell)
{
    return qobject_cast<TMDForm*>(shell.design_windows.slot(kDeploymentSlot));
}

void close_dsp_window(ProgramShell& shell)
{
    TMainForm* main = shell.windows.MainForm;
    if (TMDForm* md = md_window(shell)) {
        md->close_unit_windows(); // their modules take their parameter rows with them
        if (main)
            main->remove_window_menu(md);
        shell.design_windows.set_slot(kDeploymentSlot, nullptr);
        delete md;
    }
    QWidget* w = shell.design_windows.slot(kSingleDesignSlot);
    if (!w)
        return;
    if (main)
        main->remove_window_menu(w);
    shell.design_windows.set_slot(kSingleDesignSlot, nullptr);
    delete w;
}

TMDForm* new_md_window(ProgramShell& shell)
{
    close_dsp_window(shell);
    const startup_windows_s& windows = shell.windows;
    shell.context.editor_kind = document_kind::brix_system;
    ProgramShell* program = &shell;
    // Tiles and unit windows only for a user who may modify designs.
    auto* form = new TMDForm(deployment_env_s{shell.design_env(), &shell.design_windows, windows.MainForm,
                                              windows.TreeForm, windows.MainForm,
                                              [program] { return may_modify_designs(*program); }});
    if (windows.TreeForm && windows.MainForm) {
        const QRect palette = window_frame(windows.TreeForm);
        const QRect main = window_frame(windows.MainForm);
        set_window_frame(form, QRect(palette.right() + 1, palette.top(), main.width() - palette.width(), palette.height()));
    }
    shell.design_windows.set_slot(kDeploymentSlot, form);
    QObject::connect(form, &TMDForm::unit_window_made, form,
                     [program](TDSPDForm* unit) { translate_new_window(*program, unit); });
    translate_new_window(shell, form);
    if (TTreeForm* palette = windows.TreeForm) {
        palette->M_RTView->show();
        palette->init_system_tree();
        palette->load_component_tree(document_kind::brix_system);
        if (may_modify_designs(shell))
            palette->show();
    }
    if (may_modify_designs(shell))
        form->show();
    // Listed in any case; the entry follows the rights.
    if (TMainForm* main = windows.MainForm)
        main->add_window_menu(form);
    return form;
}

TDSPDForm* new_dsp_window(ProgramShell& shell, bool show)
{
    close_dsp_window(shell);
    const startup_windows_s& windows = shell.windows;
    shell.context.editor_kind = document_kind::single_design;
    // The window fills the room between the main, palette and status windows with its own frame.
    const QRect room = design_window_room(windows);
    auto* form = new TDSPDForm(shell.design_env(), nullptr, room);
    if (!room.isValid() && windows.TreeForm && windows.MainForm)
        move_window_frame(form, QPoint(window_frame(windows.TreeForm).right() + 1, window_frame(windows.MainForm).bottom() + 1));
    form->setWindowTitle(QStringLiteral("DSP Design Window"));
    form->set_dsp_number(0);
    shell.design_windows.set_slot(kSingleDesignSlot, form);
    // Values read back from the processor end their display tick with every equaliser window
    // redrawn (the rows' windows follow each value themselves).
    ProgramShell* program = &shell;
    DesignOnline& online = form->online();
    // The developer test window's check boxes switch the debug lines of its value paths.
    if (const TFm_test* test = windows.Fm_test)
        online.debug = test->value_debug();
    // A reported word leaves the rows alone that the user set and the processor has not
    // confirmed yet.
    online.set_unconfirmed_writes(&shell.unconfirmed_writes);
    QObject::connect(&online, &DesignOnline::eq_recalc_all, form,
                     [program] { recalc_eq_windows(program->objects()); });
    if (TTreeForm* palette = windows.TreeForm) {
        QObject::connect(form, &TDSPDForm::design_window_activated, palette, &TTreeForm::show_module_tree);
        palette->DSP_RTView->show();
        if (may_modify_designs(shell))
            palette->show();
        palette->load_component_tree(document_kind::single_design);
    }
    translate_new_window(shell, form);
    translate_new_window(shell, windows.TreeForm);
    if (show && !shell.hold_design_window_show) {
        if (may_modify_designs(shell))
            form->show();
        if (TMainForm* main = windows.MainForm)
            main->add_window_menu(form);
    }
    return form;
}

void close_module_windows(ProgramShell& shell)
{
    TDSPDForm* form = shell.design_windows.current();
    if (!form || !shell.context.single_design())
        return;
    for (const dsp_node_s* m : form->design().modules())
        if (TComponentForm* w = shell.module_windows.made_window_of(m))
            w->close();
}
