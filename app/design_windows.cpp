#include "app/design_windows.h"

#include "core/globe.h"
#include "app/main_form.h"
#include "core/ui/tree_form.h"
#include "dsp/design_services.h"
#include "dsp/ui/dspd_form.h"

TDSPDForm* current_dsp_window()
{
    return qobject_cast<TDSPDForm*>(design_windows[kSingleDesignSlot]);
}

void close_dsp_window()
{
    QWidget* w = design_windows[kSingleDesignSlot];
    if (!w)
        return;
    design_services().remove_window_menu(w);
    design_windows[kSingleDesignSlot] = nullptr;
    delete w;
}

TDSPDForm* new_dsp_window(bool show)
{
    close_dsp_window();
    editor_kind = 1;
    auto* form = new TDSPDForm(nullptr);
    if (TreeForm && MainForm)
        form->move(TreeForm->frameGeometry().right() + 1, MainForm->frameGeometry().bottom() + 1);
    form->setWindowTitle(QStringLiteral("DSP Design Window"));
    form->set_dsp_number(0);
    design_windows[kSingleDesignSlot] = form;
    if (TreeForm) {
        TreeForm->DSP_RTView->show();
        TreeForm->show();
        TreeForm->load_component_tree(TTreeForm::kSingleDesign);
    }
    if (show) {
        form->show();
        design_services().add_window_menu(form);
    }
    return form;
}
