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
