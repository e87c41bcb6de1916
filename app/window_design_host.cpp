#include "app/window_design_host.h"

#include "core/channel_binding.h"
#include "app/design_windows.h"
#include "core/param_table.h"
#include "dsp/dsp_section.h"
#include "dsp/ui/dspd_form.h"


void window_design_host::close_design()
{
    close_dsp_window(); // its modules take their parameter rows and control windows with them
    parameter_table.clear();
}

void window_design_host::new_design()
{
    close_design();
    new_dsp_window(true);
    editor_kind = 1;
    monitor = monitor_section_s{};
    third_party.selected.clear();
    third_party.address_count = 0;
    design_compiled = 0;
    design_modified = 0;
    clear_ttl_lists();
}

design_document_s window_design_host::capture() const
{
    TDSPDForm* form = current_dsp_window();
    return capture_document(form ? &form->design() : nullptr, third_party, monitor);
}

bool window_design_host::install(design_document_s&& doc, QString* reason)
{
    // Built completely before the open design is closed, so a refusal keeps it.
    std::unique_ptr<DspDesign> built = build_dsp_design(doc.dsp, reason);
    if (!built)
        return false;
    new_design();
    TDSPDForm* form = current_dsp_window();
    if (!form) {
        if (reason)
            *reason = QStringLiteral("No working edit window.");
        return false;
    }
    form->replace_design(std::move(built));
    apply_document_globals(doc, form->design());
    third_party = std::move(doc.third_party);
    monitor = std::move(doc.monitor);
    form->create_component_forms();
    reset_meters();
    form->update_resource_status();
    form->redraw_background();
    return true;
}
