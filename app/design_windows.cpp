#include "app/design_windows.h"

#include "app/main_form.h"
#include "app/msg_form.h"
#include "app/shell.h"
#include "core/ui/tree_form.h"
#include "dsp/ui/dspd_form.h"

namespace {

// The design window's size between the main, status and palette windows when they show.
QSize design_window_fit(const startup_windows_s& w)
{
    if (!w.MainForm || !w.MSGForm || !w.TreeForm || !w.MSGForm->isVisible())
        return QSize();
    const int h = w.MSGForm->frameGeometry().top() - w.MainForm->frameGeometry().height();
    const int width = w.MainForm->frameGeometry().width() - w.TreeForm->frameGeometry().width();
    return QSize(width, h);
}

} // namespace

void close_dsp_window(ProgramShell& shell)
{
    QWidget* w = shell.design_windows.slot(kSingleDesignSlot);
    if (!w)
        return;
    if (TMainForm* main = shell.windows.MainForm)
        main->remove_window_menu(w);
    shell.design_windows.set_slot(kSingleDesignSlot, nullptr);
    delete w;
}

TDSPDForm* new_dsp_window(ProgramShell& shell, bool show)
{
    close_dsp_window(shell);
    const startup_windows_s& windows = shell.windows;
    shell.context.editor_kind = document_kind::single_design;
    auto* form = new TDSPDForm(shell.design_env(), nullptr, design_window_fit(windows));
    if (windows.TreeForm && windows.MainForm)
        form->move(windows.TreeForm->frameGeometry().right() + 1, windows.MainForm->frameGeometry().bottom() + 1);
    form->setWindowTitle(QStringLiteral("DSP Design Window"));
    form->set_dsp_number(0);
    shell.design_windows.set_slot(kSingleDesignSlot, form);
    if (TTreeForm* palette = windows.TreeForm) {
        QObject::connect(form, &TDSPDForm::design_window_activated, palette, &TTreeForm::show_module_tree);
        palette->DSP_RTView->show();
        palette->show();
        palette->load_component_tree(document_kind::single_design);
    }
    if (show) {
        form->show();
        if (TMainForm* main = windows.MainForm)
            main->add_window_menu(form);
    }
    return form;
}
