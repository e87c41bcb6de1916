#pragma once
// Hooks through which the serial link reaches the open design: values, images and
// requests go to the design window of a single-processor design and are dropped (or
// answered with "No working edit window.") for the other document kinds.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

class QWidget;
class SerialLink;
namespace platform {
class VclTimer;
}

// --- value hooks (result 0, -1 for a reply of another unit)
int forward_mcu_values(int unit, const uint16_t* addresses, const uint16_t* values, int count);
int forward_display_values(int count, int first_position, const QByteArray& values);
int forward_dsp_values(int unit, const uint16_t* addresses, const uint16_t* values, int count);

// --- image and table hooks
bool forward_build_dsp_table(int ignored, QByteArray* out);
bool forward_build_mcu_table(QByteArray* out);
bool forward_build_display_table(QByteArray* out);
bool forward_compare_dsp_table(int dsp, const QByteArray& table, int length);
bool forward_compare_mcu_table(const QByteArray& table, int length);
bool reverse_dsp_table(const QByteArray& table, int length);
bool reverse_mcu_table(const QByteArray& table, int length);

// --- design-window requests
void forward_display_resend(const QString& system_file_name = {}, int ignored = 0);
void forward_clear_display_list();
void forward_read_variables();
bool forward_param_pins_connected(int row);
void forward_close_elements();
void* find_module(int dsp_index, int32_t module_id);
bool forward_dsp_constant_bits(uint16_t address, uint16_t* value_bits, uint16_t* mask_bits);

// --- address-access hooks (any document kind)
void on_address_access_failed();
void on_address_write_done(uint16_t mcu_address);

// Asks for the hardware-kind word 0x101E on behalf of a firmware-update window and
// enables its timer, which then waits for the reply. On failure the window is told
// through CommHookReceivers::update_refused after the message box.
void request_update_version(SerialLink& link, platform::VclTimer* update_timer);

// The 30-byte file-name field: the name after the last backslash, zero padded.
void copy_file_name_padded(const QByteArray& path, uint8_t field[30]);
QByteArray copy_file_name_padded(const QByteArray& path);

// Receivers in other windows that are not built yet: each defaults to nothing and is
// set by the window that takes the values (test window, options window, design window).
struct CommHookReceivers {
    std::function<void(uint16_t address, uint16_t value)> test_mcu_in;       // "mcu_in:" logger
    std::function<void()> test_access_failed;                                  // "access fail" logger
    std::function<void(uint16_t address)> test_write_logged;                   // "write:" logger
    std::function<void(uint16_t address, uint16_t value)> option_reply_value;
    std::function<void()> option_reply_failed;
    std::function<void(uint16_t address)> option_reply_written;
    std::function<void(uint16_t address, uint16_t value)> design_mcu_in;
    std::function<void(int count, int first, const QByteArray& values)> design_display_values;
    std::function<void(const uint16_t* a, const uint16_t* v, int n)> design_set_variable;
    std::function<void(uint16_t address, uint16_t value)> design_display_value; // DSP test
    std::function<void(uint16_t address, uint16_t value)> dsp_test_check_read;
    std::function<bool(int dsp, const QByteArray&, int)> design_compare_dsp;
    std::function<bool(const QByteArray&, int)> design_compare_mcu;
    std::function<bool(QByteArray*)> design_dsp_image;
    std::function<bool(QByteArray*)> design_mcu_image;
    std::function<bool(QByteArray*)> design_display_image;
    std::function<bool(const QByteArray&, int)> design_rebuild_dsp;
    std::function<bool(const QByteArray&, int)> design_rebuild_mcu;
    std::function<void()> design_resend_display_add;
    std::function<void()> design_clear_display_list;
    std::function<void()> design_read_variable;
    // The firmware-update window of the build's hardware: update_refused := 1, reset_update.
    std::function<void()> update_refused;
};
CommHookReceivers& comm_hook_receivers();

// Set while the developer test window waits for an address access it started.
extern uint8_t test_access_pending;
