#include "app/link_design.h"

#include "core/design_context.h"
#include "dsp/ui/design_window_table.h"
#include "dsp/ui/dspd_form.h"

int ShellLinkDesign::editor_kind() const { return static_cast<int>(context_.editor_kind); }

bool ShellLinkDesign::design_window_open() const { return design_windows_.slot(kSingleDesignSlot) != nullptr; }

bool ShellLinkDesign::any_design_open() const
{
    return design_windows_.slot(kSingleDesignSlot) != nullptr || design_windows_.slot(kDeploymentSlot) != nullptr;
}

bool ShellLinkDesign::design_compiled() const { return context_.design_compiled != 0; }

int ShellLinkDesign::current_preset_slot() const { return context_.current_preset_slot; }

bool ShellLinkDesign::dsp_test_running() const { return context_.dsp_test_running != 0; }

void ShellLinkDesign::clear_display_list()
{
    if (TDSPDForm* form = design_windows_.current())
        form->design().tables.display_list.clear();
}
