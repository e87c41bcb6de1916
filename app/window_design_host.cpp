#include "app/window_design_host.h"

#include "app/design_windows.h"
#include "app/main_form.h"
#include "app/shell.h"
#include "comm/ui/fm_amx_form.h"
#include "dsp/dsp_section.h"
#include "designer/image_form.h"
#include "dsp/ui/dspd_form.h"

window_design_host::window_design_host(ProgramShell& shell) : shell_(shell) {}

TImageForm* window_design_host::monitor_window() const
{
    return shell_.windows.MainForm ? shell_.windows.MainForm->monitor_window() : nullptr;
}

void window_design_host::close_design()
{
    // The panel goes with the design: the Monitor window closes (its meters leave the display
    // list) and is emptied.
    if (TImageForm* m = monitor_window()) {
        m->close();
        m->clear_monitor_items();
    }
    close_dsp_window(shell_); // its modules take their parameter rows and control windows with them
    shell_.context.reset_rows();
}

void window_design_host::new_design()
{
    close_design();
    new_dsp_window(shell_, true);
    DesignContext& ctx = shell_.context;
    ctx.editor_kind = document_kind::single_design;
    monitor = monitor_section_s{};
    third_party.selected.clear();
    third_party.address_count = 0;
    ctx.set_design_compiled(0);
    if (TFm_amx* table = shell_.windows.Fm_amx)
        table->fill_table(nullptr);
    ctx.set_design_modified(0);
    ctx.clear_ttl_lists();
}

design_document_s window_design_host::capture() const
{
    TDSPDForm* form = shell_.design_windows.current();
    const TImageForm* m = monitor_window();
    const TFm_amx* table = shell_.windows.Fm_amx;
    return capture_document(shell_.context, form ? &form->design() : nullptr,
                            table ? table->save_to_stream() : third_party, m ? m->save_section() : monitor);
}

bool window_design_host::install(design_document_s&& doc, QString* reason)
{
    // Built completely before the open design is closed, so a refusal keeps it.
    std::unique_ptr<DspDesign> built = build_dsp_design(shell_.design_env(), doc.dsp, reason);
    if (!built)
        return false;
    const QString source = doc.source_path;
    // A Monitor window that shows the panel of the design being replaced (a preset chosen in
    // its own combo box) shows the new one.
    const bool monitor_showing = monitor_window() && monitor_window()->isVisible();
    new_design();
    TDSPDForm* form = shell_.design_windows.current();
    if (!form) {
        if (reason)
            *reason = QStringLiteral("No working edit window.");
        return false;
    }
    form->replace_design(std::move(built));
    apply_document_globals(shell_.context, doc, form->design());
    third_party = std::move(doc.third_party);
    // The grid is refilled from the loaded design, then takes the section's selection.
    if (TFm_amx* table = shell_.windows.Fm_amx) {
        table->load_from_stream(&form->design(), third_party);
        third_party = third_party_state_s{};
    }
    monitor = std::move(doc.monitor);
    form->create_component_forms();
    // The module windows' controls exist: the Monitor window's mirrors bind to them.
    if (TImageForm* m = monitor_window()) {
        m->load_section(monitor, source);
        monitor = monitor_section_s{};
        if (monitor_showing)
            m->show();
    }
    shell_.controls.reset_meters();
    form->update_resource_status();
    form->redraw_background();
    return true;
}
