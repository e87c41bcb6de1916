#include "app/link_design.h"

#include "app/design_windows.h"
#include "core/globe.h"
#include "dsp/ui/dspd_form.h"

int ShellLinkDesign::editor_kind() const { return ::editor_kind; }

bool ShellLinkDesign::design_window_open() const { return design_windows[kSingleDesignSlot] != nullptr; }

int ShellLinkDesign::current_preset_slot() const { return ::current_preset_slot; }

bool ShellLinkDesign::dsp_test_running() const { return ::dsp_test_running != 0; }

void ShellLinkDesign::clear_display_list()
{
    if (auto* form = qobject_cast<TDSPDForm*>(design_windows[kSingleDesignSlot]))
        form->design().display_list.clear();
}
