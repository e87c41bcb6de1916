#include "app/design_windows.h"

#include "app/main_form.h"
#include "app/msg_form.h"
#include "app/shell.h"
#include "core/ui/tree_form.h"
#include "dsp/ui/dspd_form.h"

namespace {

// The design window's size between the main, status and palette windows when they show.
QSize design_window_fit()
{
    if (!MainForm || !MSGForm || !TreeForm || !MSGForm->isVisible())
        return QSize();
    const int h = MSGForm->frameGeometry().top() - MainForm->frameGeometry().height();
    const int w = MainForm->frameGeometry().width() - TreeForm->frameGeometry().width();
    return QSize(w, h);
}

} // namespace

void close_dsp_window(ProgramShell& shell)
{
    QWidget* w = shell.design_windows.slot(kSingleDesignSlot);
    if (!w)
        return;
    if (MainForm)
        MainForm->remove_window_menu(w);
    shell.design_windows.set_slot(kSingleDesignSlot, nullptr);
    delete w;
}

TDSPDForm* new_dsp_window(ProgramShell& shell, bool show)
{
    close_dsp_window(shell);
    shell.context.editor_kind = document_kind::single_design;
    auto* form = new TDSPDForm(shell.design_env(), nullptr, design_window_fit());
    if (TreeForm && MainForm)
        form->move(TreeForm->frameGeometry().right() + 1, MainForm->frameGeometry().bottom() + 1);
    form->setWindowTitle(QStringLiteral("DSP Design Window"));
    form->set_dsp_number(0);
    shell.design_windows.set_slot(kSingleDesignSlot, form);
    if (TreeForm) {
        TreeForm->DSP_RTView->show();
        TreeForm->show();
        TreeForm->load_component_tree(document_kind::single_design);
    }
    if (show) {
        form->show();
        if (MainForm)
            MainForm->add_window_menu(form);
    }
    return form;
}
