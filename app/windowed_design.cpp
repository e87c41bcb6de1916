#include "app/windowed_design.h"

#include "app/design_windows.h"
#include "app/main_form.h"
#include "app/shell.h"
#include "comm/ui/fm_amx_form.h"
#include "dsp/dsp_section.h"
#include "designer/image_form.h"
#include "designer/mode_form.h"
#include "designer/picture_files.h"
#include "dsp/ui/dspd_form.h"
#include "dsp/ui/md_form.h"

class WindowedDesign::PanelsShownAgain {
public:
    explicit PanelsShownAgain(WindowedDesign& design) : design_(design) { ++design_.remaking_; }
    ~PanelsShownAgain()
    {
        if (--design_.remaking_ == 0)
            design_.show_panels_again();
    }
    PanelsShownAgain(const PanelsShownAgain&) = delete;
    PanelsShownAgain& operator=(const PanelsShownAgain&) = delete;

private:
    WindowedDesign& design_;
};

WindowedDesign::WindowedDesign(ProgramShell& shell) : shell_(shell) {}

void WindowedDesign::show_panels_again()
{
    const shown_panels_s shown = shown_when_closed_;
    shown_when_closed_ = shown_panels_s{};
    TImageForm* m = monitor_window();
    TMainForm* main = shell_.windows.MainForm;
    if (!m || !shown.monitor)
        return;
    // Shown after the new panel is in place, so its meters and lamps enter the display list.
    m->show();
    if (main)
        main->add_window_menu(m);
    if (QWidget* palette = shell_.windows.ModeForm; palette && shown.palette) {
        palette->show();
        if (main)
            main->add_window_menu(palette);
    }
}

TImageForm* WindowedDesign::monitor_window() const
{
    return shell_.windows.MainForm ? shell_.windows.MainForm->monitor_window() : nullptr;
}

void WindowedDesign::close_design()
{
    // The panel goes with the design: the Monitor window closes (its meters leave the display
    // list) and is emptied; the command that makes the slot's windows again shows it again.
    if (TImageForm* m = monitor_window()) {
        if (remaking_ > 0 && m->isVisible() && !shown_when_closed_.monitor) {
            shown_when_closed_.monitor = true;
            shown_when_closed_.palette = shell_.windows.ModeForm && shell_.windows.ModeForm->isVisible();
        }
        m->close_panel();
        m->clear_monitor_items();
    }
    close_dsp_window(shell_); // its modules take their parameter rows and control windows with them
    shell_.context.reset_rows();
}

void WindowedDesign::new_design()
{
    const PanelsShownAgain shown_again(*this);
    close_design();
    new_dsp_window(shell_, true);
    reset_for_new_design();
}

design_document_s WindowedDesign::new_document()
{
    close_design();
    reset_for_new_design();
    const DspDesign empty(shell_.design_env());
    const TImageForm* m = monitor_window();
    const TFm_amx* table = shell_.windows.Fm_amx;
    return capture_document(shell_.context, &empty, table ? table->save_to_stream() : third_party,
                            m ? m->save_section() : monitor);
}

void WindowedDesign::reset_for_new_design()
{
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

bool WindowedDesign::new_brix_system()
{
    const PanelsShownAgain shown_again(*this);
    close_design();
    new_md_window(shell_);
    monitor = monitor_section_s{};
    third_party.selected.clear();
    third_party.address_count = 0;
    shell_.context.set_design_compiled(0);
    shell_.context.set_design_modified(0);
    if (TFm_amx* table = shell_.windows.Fm_amx)
        table->fill_table(nullptr);
    return true;
}

brix_document_s WindowedDesign::capture_brix() const
{
    std::vector<brix_unit_view_s> units;
    if (const TMDForm* md = md_window(shell_))
        for (int n = 0; n < md->tile_count(); ++n) {
            const QPoint at = md->layout().tile_position(n);
            const TDSPDForm* w = md->unit_window(n);
            units.push_back({at.x(), at.y(), w ? &w->design() : nullptr});
        }
    const TImageForm* m = monitor_window();
    return capture_brix_document(shell_.context, units, m ? m->save_section() : monitor);
}

bool WindowedDesign::install_brix(brix_document_s&& doc, QString* reason)
{
    if (const QString pictures = picture_files_refusal(doc.monitor, doc.source_path); !pictures.isEmpty()) {
        if (reason)
            *reason = pictures;
        return false;
    }
    const PanelsShownAgain shown_again(*this);
    // Every unit is built before the open design is closed, so a refusal keeps it.
    std::vector<std::unique_ptr<DspDesign>> built;
    for (size_t k = 0; k < doc.units.size(); ++k) {
        QString why;
        built.push_back(build_dsp_design(shell_.design_env(), doc.units[k].dsp, &why));
        if (!built.back()) {
            if (reason)
                *reason = QStringLiteral("unit %1: %2").arg(k).arg(why);
            return false;
        }
    }
    const QString source = doc.source_path;
    new_brix_system();
    TMDForm* md = md_window(shell_);
    if (!md) {
        if (reason)
            *reason = QStringLiteral("No working edit window.");
        return false;
    }
    std::vector<DspDesign*> units;
    for (size_t k = 0; k < built.size(); ++k) {
        TBRXDSP* tile = md->add_dsp_box(kBrixUnitEntry, doc.units[k].left, doc.units[k].top, tile_place::as_stored);
        TDSPDForm* w = tile ? md->unit_window(tile->number) : nullptr;
        if (!w) {
            if (reason)
                *reason = QStringLiteral("unit %1 cannot be placed").arg(k);
            return false;
        }
        built[k]->brix_unit = static_cast<uint32_t>(k);
        // A unit comes back in the order it was saved in, so it saves again the same.
        built[k]->restore_saved_order();
        built[k]->set_row_partner_key(md);
        w->replace_design(std::move(built[k]));
        // The window's caption follows its edit mode, as after a change of mode.
        if (w->design().mode() == edit_mode::wire)
            w->Wire1Click();
        else
            w->Edit1Click();
        units.push_back(&w->design());
    }
    apply_brix_globals(shell_.context, doc, units);
    monitor = std::move(doc.monitor);
    for (DspDesign* d : units)
        d->create_component_forms();
    if (TImageForm* m = monitor_window()) {
        m->load_section(monitor, source);
        monitor = monitor_section_s{};
    }
    shell_.controls.reset_meters();
    for (int n = 0; n < md->tile_count(); ++n)
        if (TDSPDForm* w = md->unit_window(n)) {
            w->update_resource_status();
            w->redraw_background();
        }
    return true;
}

design_document_s WindowedDesign::capture() const
{
    TDSPDForm* form = shell_.design_windows.current();
    const TImageForm* m = monitor_window();
    const TFm_amx* table = shell_.windows.Fm_amx;
    return capture_document(shell_.context, form ? &form->design() : nullptr,
                            table ? table->save_to_stream() : third_party, m ? m->save_section() : monitor);
}

bool WindowedDesign::install(design_document_s&& doc, QString* reason)
{
    // The picture files it shows are measured before the open design is closed, so a refusal
    // keeps it.
    if (const QString pictures = picture_files_refusal(doc.monitor, doc.source_path); !pictures.isEmpty()) {
        if (reason)
            *reason = pictures;
        return false;
    }
    // Built completely before the open design is closed, so a refusal keeps it.
    std::unique_ptr<DspDesign> built = build_dsp_design(shell_.design_env(), doc.dsp, reason);
    if (!built)
        return false;
    const QString source = doc.source_path;
    // A Monitor window that shows the panel of the design being replaced (a preset chosen in
    // its own combo box) shows the new one.
    const PanelsShownAgain shown_again(*this);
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
    }
    shell_.controls.reset_meters();
    form->update_resource_status();
    form->redraw_background();
    return true;
}
