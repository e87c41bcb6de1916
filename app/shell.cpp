#include "app/shell.h"

#include "app/link_window_wiring.h"
#include "comm/retrieve_steps.h"
#include "comm/link_session.h"

#include "app/main_form.h"
#include "app/program_documents.h"
#include "app/window_layout.h"
#include "dsp/ui/design_online.h"
#include "dsp/ui/dspd_form.h"

ProgramShell::ProgramShell()
{
    services.set_design_windows(&design_windows);
    OpenDesignLink& design_link = link.open_design();
    design_link.set_design_port(link_design);
    design_link.set_user_port(&link_design);
    output_queue.set_sender([this](int row) { output_in_use->send_dsp_parameter(row); });
    // A row written waits for the processor to report its word back; a row not written waits
    // for nothing. A report may be older than a write the link still holds unacknowledged.
    output.set_dsp_written([this](int row, uint16_t address, std::optional<uint16_t> word) {
        if (word)
            unconfirmed_writes.written(row, address, *word);
        else
            unconfirmed_writes.forget(row);
    });
    unconfirmed_writes.set_write_waiting([this](uint16_t address) {
        const ParameterWriter& writer = link;
        return writer.dsp_write_waiting(0, address);
    });
    // Off line nothing waits for the processor any more; a design replaced has other rows.
    QObject::connect(&link, &LinkSession::on_line_changed, &controls, [this](bool on_line) {
        if (!on_line)
            unconfirmed_writes.clear();
    });
    QObject::connect(&context, &DesignContext::rows_reset, &controls, [this] { unconfirmed_writes.clear(); });
    // A one-bit row goes out as the whole word of its address: the compiled fields of the
    // current design window with every row's value.
    output.set_dsp_word_source([this](int32_t address) -> uint16_t {
        TDSPDForm* w = design_windows.current();
        return w ? w->online().dsp_word_value(uint16_t(address)) : 0;
    });
    // A value the user set goes to the processor: DSP rows through the 50 ms queue, a
    // selector's MCU row at once. Values the processor reported never go back to it.
    QObject::connect(&context, &DesignContext::row_value_changed, &controls,
                     [this](int row, value_origin origin, const QObject*) {
                         if (origin == value_origin::user)
                             output_queue.queue(row);
                         else if (origin == value_origin::user_selector)
                             output_in_use->send_mcu_parameter(row);
                     });
    documents = std::make_unique<ProgramDocuments>(*this);
    // Rows of a removed module leave the queue; later rows follow their new numbers.
    QObject::connect(&context, &DesignContext::rows_moved, &controls,
                     [this](const RowMap& map) {
                         output_queue.renumber(map);
                         unconfirmed_writes.renumber(map);
                     });
    // A module whose rows are gone loses its control window.
    QObject::connect(&context, &DesignContext::module_released, &module_windows,
                     [this](dsp_node_s* module, bool closing) { module_windows.release(module, closing); });
    // A control of a loaded module's window that is not made yet is made with its window.
    controls.set_main_control_builder([this](int row) { module_windows.build_for_row(row); });
    // The panel windows see the design lock; their mode switches reach every mirror.
    panels.design_locked = [this] { return context.locked != 0; };
    panels.mode_changed = [this](bool edit_mode) { controls.set_mirrors_drag(edit_mode ? 0 : 1); };
    // Only a user with the right to edit the Monitor window puts the panels into edit mode.
    panels.edit_permitted = [this] { return (session.logged_user.rights & right_edit_monitor) != 0; };
    // A channel submenu item of a module-window control binds or unbinds it.
    channel_menus.set_panels(&panels);
    QObject::connect(&module_windows, &ModuleWindowTable::channel_item_clicked, &channel_menus,
                     &ChannelMenus::item_clicked);
    refresh_objects();
}

ProgramShell::~ProgramShell() = default;

shell_objects_s ProgramShell::objects() const
{
    shell_objects_s o;
    auto* self = const_cast<ProgramShell*>(this);
    o.context = &self->context;
    o.library = &self->library;
    o.controls = &self->controls;
    o.design_windows = &self->design_windows;
    o.module_windows = &self->module_windows;
    o.output_queue = &self->output_queue;
    o.output = self->output_in_use;
    o.online = &self->link;
    o.writer = &self->link;
    o.display_sync = &self->link;
    o.menu = self->windows.MainForm;
    o.services = &self->services;
    return o;
}

void ProgramShell::refresh_objects()
{
    module_windows.set_shell_objects(objects());
    panel_actions.set_shell_objects(objects());
    channel_menus.set_shell_objects(objects());
}
