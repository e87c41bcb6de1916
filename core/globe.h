#pragma once
// Shared design data: the parameter table of `parameterlist` rows, the design-window
// table and the document flags. Every subsystem meets here.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

class QWidget;
struct dsp_node_s;
struct button_group_s;

// Graph curve slot bound to a row (owned by the row).
struct curve_binding_s {
    int32_t curve = 0;
    int32_t slot = 0;
    QWidget* graph_window = nullptr;
};

// One control parameter of a placed DSP module.
struct parameterlist {
    int32_t module_id = 0;
    int32_t dsp_index = 0;
    dsp_node_s* module = nullptr;      // not saved; found again through find_module
    QWidget* main_control = nullptr;   // control in the module control window
    uint8_t ttl_in_channel = 0;
    uint8_t ttl_in_flags = 0;          // bit 0 offers a menu, bit 1 bound
    uint8_t ttl_out_channel = 0;
    uint8_t ttl_out_flags = 0;
    uint8_t analog_channel = 0;
    uint8_t analog_flags = 0;
    uint16_t spare_word = 0;
    int32_t control_kind = 0;          // 0 none, 1 knob, 2 check button, 3 fader, 4 lamp
    float value = 0.0f;
    float max_value = 0.0f;
    float min_value = 0.0f;
    int32_t mcu_address = 0;
    int32_t dsp_address = 0;
    int32_t dsp_bit = 0;               // -1 whole word
    int32_t output_target = -1;        // -1 nowhere, 0 DSP, 1 MCU
    int32_t mcu_bit = 0;               // -1 whole word
    int32_t reserved_a = 0;
    int32_t digits = 0;
    int32_t scale_mode = 0;
    int32_t conversion_copy = 0;
    int32_t conversion = -1;
    QByteArray name;
    QByteArray spare_text;
    int32_t colour = 0;
    int32_t reserved_b = 0;
    QByteArray display_text;
    int32_t level_link = 0;
    int32_t level_channel = 0;
    int32_t eq_band = -1;
    QWidget* eq_window = nullptr;      // not saved
    int32_t reference_row = 0;
    button_group_s* button_group = nullptr; // not saved
    curve_binding_s* curve_binding = nullptr; // owned, not saved
    int32_t third_party_row = -1;
    int32_t third_party_order = -1;
    std::vector<QWidget*> mirrors;     // not saved
};

// The parameter table, indexed by row number everywhere.
extern std::vector<parameterlist> parameter_table;

// Design-window table: 0..3 BRIX edit windows, 4 single-processor design window,
// 5 Machine Deployment window.
constexpr int kDesignWindowSlots = 6;
constexpr int kSingleDesignSlot = 4;
constexpr int kDeploymentSlot = 5;
extern std::array<QWidget*, kDesignWindowSlots> design_windows;

extern QString current_file_name;
extern uint8_t app_closing;
extern uint8_t design_compiled;
extern uint8_t design_modified;
extern uint8_t pm_file_modified;
extern QString exe_dir;
extern uint8_t dsp_test_running;
// 0 BRIX system, 1 single-processor design, 2 no design.
extern uint8_t editor_kind;
// 0 48 kHz, 1 96 kHz.
extern uint8_t sample_rate_code;
// Current preset slot 0..2.
extern int32_t current_preset_slot;
// Set by the link when the processor acknowledges; 0 off line.
extern uint8_t device_on_line;
extern uint8_t retrieve_in_progress;

extern QStringList picture_list;
extern QWidget* monitor_window;
extern uint8_t monitor_window_shown;
