#include "core/globe.h"

std::vector<parameterlist> parameter_table;
std::array<QWidget*, kDesignWindowSlots> design_windows{};
QString current_file_name;
uint8_t app_closing = 0;
uint8_t design_compiled = 0;
uint8_t design_modified = 0;
uint8_t pm_file_modified = 0;
QString exe_dir;
uint8_t dsp_test_running = 0;
uint8_t editor_kind = 2;
uint8_t sample_rate_code = 0;
int32_t current_preset_slot = 0;
uint8_t device_on_line = 0;
uint8_t retrieve_in_progress = 0;
QStringList picture_list;
QWidget* monitor_window = nullptr;
uint8_t monitor_window_shown = 0;

std::vector<exter_ch_s> analog_channel_use;
std::vector<exter_ch_s> ttl_in_channel_use;
std::vector<CopyObject> control_clipboard;
std::vector<channel_table_s> channel_view_tables;
QStringList lock_password;
std::array<std::vector<Box::Boxobj>, kBoxLevels> box_levels;
int32_t group_count = 0;
int32_t box_window_count = 0;
intrusive_ring<ttl_binding_s> ttl_in_bindings;
intrusive_ring<ttl_binding_s> ttl_out_bindings;
intrusive_ring<ttl_binding_s> analog_bindings;
intrusive_ring<button_group_s> button_groups;
intrusive_ring<bus_channel_s> bus_channels;
uint8_t label_editing = 0;

void globe_init_globals()
{
    current_file_name.clear();
    exe_dir.clear();
    analog_channel_use.clear();
    ttl_in_channel_use.clear();
    parameter_table.clear();
    control_clipboard.clear();
    channel_view_tables.clear();
    picture_list.clear();
    lock_password.clear();
    for (auto& level : box_levels)
        level.clear();
}

void globe_free_globals()
{
    for (auto it = box_levels.rbegin(); it != box_levels.rend(); ++it)
        std::vector<Box::Boxobj>().swap(*it);
    lock_password.clear();
    picture_list.clear();
    std::vector<channel_table_s>().swap(channel_view_tables);
    std::vector<CopyObject>().swap(control_clipboard);
    for (auto& row : parameter_table)
        delete row.curve_binding;
    std::vector<parameterlist>().swap(parameter_table);
    std::vector<exter_ch_s>().swap(ttl_in_channel_use);
    std::vector<exter_ch_s>().swap(analog_channel_use);
    exe_dir.clear();
    current_file_name.clear();
}

void reset_document_globals()
{
    for (int i = 0; i < kDesignWindowSlots; ++i)
        if (i != kSingleDesignSlot)
            design_windows[i] = nullptr;
    app_closing = 0;
    editor_kind = 2;
    current_file_name.clear();
    for (auto& row : parameter_table)
        row.button_group = nullptr;
    button_groups.clear();
    dsp_test_running = 0;
}
