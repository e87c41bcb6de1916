/*
 * Implements DesignContext's table access, the start-up and document resets, and the flag and
 * preset-slot setters. Each setter stores its value before emitting, so receivers read the new
 * state. Row lookups return null outside 0..row_count()-1. The constructor runs init_globals,
 * whose reset_rows emits rows_reset while the object is still being constructed.
 */
#include "core/design_context.h"

DesignContext::DesignContext(QObject* parent) : QObject(parent)
{
    init_globals();
}

DesignContext::~DesignContext() = default;

parameterlist* DesignContext::row(int r)
{
    if (r < 0 || r >= row_count())
        return nullptr;
    // Points into the vector; reset_rows or any resize of the table invalidates it.
    return &parameter_table[static_cast<std::size_t>(r)];
}

const parameterlist* DesignContext::row(int r) const
{
    if (r < 0 || r >= row_count())
        return nullptr;
    return &parameter_table[static_cast<std::size_t>(r)];
}

void DesignContext::reset_rows(std::vector<parameterlist> rows)
{
    parameter_table = std::move(rows);
    emit rows_reset();
}

QByteArray DesignContext::main_control_class(int row) const
{
    // With no RowControls source set, every row reads as having no main control.
    return controls_ ? controls_->main_control_class(row) : QByteArray();
}

void DesignContext::init_globals()
{
    current_file_name.clear();
    exe_dir.clear();
    analog_channel_use.assign(kChannelCounters, exter_ch_s{});
    ttl_in_channel_use.assign(kChannelCounters, exter_ch_s{});
    // Empties the table and emits rows_reset.
    reset_rows();
    control_clipboard.clear();
    channel_view_tables.clear();
    picture_list.clear();
    lock_password.clear();
    for (auto& level : box_levels)
        level.clear();
}

void DesignContext::reset_document_globals()
{
    app_closing = 0;
    editor_kind = document_kind::no_design;
    current_file_name.clear();
    // Rows drop their group pointers before the group ring is emptied, so no row keeps a pointer
    // to a freed group.
    for (auto& r : parameter_table)
        r.button_group = nullptr;
    button_groups.clear();
    dsp_test_running = 0;
}

void DesignContext::set_design_compiled(int flag)
{
    // The int is cut to a byte, so 256 would store and emit 0.
    design_compiled_ = static_cast<uint8_t>(flag);
    emit design_compiled_changed(design_compiled_);
}

void DesignContext::set_design_modified(int flag)
{
    design_modified_ = static_cast<uint8_t>(flag);
    emit design_modified_changed(design_modified_);
}

void DesignContext::set_pm_file_modified(int flag)
{
    pm_file_modified_ = static_cast<uint8_t>(flag);
    emit pm_file_modified_changed(pm_file_modified_);
}

void DesignContext::set_sample_rate_code(uint8_t code)
{
    sample_rate_code_ = code;
    emit sample_rate_changed(code);
}

void DesignContext::set_current_preset_slot(int32_t slot)
{
    current_preset_slot_ = slot;
    emit current_preset_slot_changed(slot);
}

void DesignContext::set_preset_slot_file(int slot, const QString& file_name, uint8_t state)
{
    // A slot outside 0..kPresetSlots-1 changes nothing and emits nothing.
    if (slot < 0 || slot >= kPresetSlots)
        return;
    preset_slot_s& s = preset_slots[static_cast<std::size_t>(slot)];
    s.file_name = file_name;
    s.state = state;
    emit preset_slot_changed(slot);
}

QString DesignContext::preset_slot_file(int slot) const
{
    return slot >= 0 && slot < kPresetSlots ? preset_slots[static_cast<std::size_t>(slot)].file_name : QString();
}
