#pragma once
// Single operations on the processor whose end the caller must know: MCU address reads
// and writes, client requests, DSP read-back, with the supervision that ends each of
// them by success or time-out; link acquisition and release; the lock of the user
// interface while communicating; the preset change request.
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>

struct pending_address_s {
    uint16_t address = 0;
    uint16_t value = 0;
};

constexpr int kOnLineWaitTicks = 30;   // cmdwait ticks (100 ms) for the processor to answer
constexpr int kReplyWaitTicks = 70;    // cmdwait ticks for the acknowledgement or reply
constexpr int kDspReadTicks = 2999;    // AdrTimer ticks (10 ms) for a DSP read-back
constexpr int kAccessStartDelayMs = 200;

// Access state.
extern uint8_t access_busy;
extern uint8_t access_read_pending;
extern uint8_t access_write_pending;
extern uint8_t request_waits;
extern uint16_t access_address;
extern uint8_t access_mode;           // 1 address access, 2 client request, 0 none
extern uint8_t await_on_line;
extern uint8_t await_reply;
extern uint8_t access_finished;
extern int32_t online_wait_ticks;
extern int32_t reply_wait_ticks;
extern std::deque<pending_address_s> access_pending;
// Link acquisition.
extern uint8_t link_was_on_line;
extern uint8_t link_opened_for_operation;
// DSP read-back.
extern std::deque<pending_address_s> dsp_read_pending;
extern std::deque<pending_address_s> dsp_read_done;
extern int32_t adr_ticks;
// Preset change.
extern uint8_t preset_change_pending;
extern uint8_t forward_preset_report;

// Read (write 0) or write (write 1) MCU words under supervision. 0 started; 2 write is
// neither 0 nor 1; 3 count <= 0; 4 another operation runs.
uint8_t rs232_address_access(const uint16_t* addresses, const uint16_t* values, int count, int write);
// The frames of an MCU access, without supervision.
void rs232_queue_mcu_access(const uint16_t* addresses, const uint16_t* values, int count, int write);
// A0 or C4 client request of two bytes whose acknowledgement ends it. 0 sent; 2 bad code
// or length not 2; 3 length <= 0; 4 another operation runs.
uint8_t rs232_send_request(uint8_t code, const uint8_t* payload, int length);
// Reads DSP words back; AdrTimer collects the replies.
void rs232_read_dsp_values(int dsp, const uint16_t* addresses, int count);
// 0 opened, 1 could not open (or a failed operation still holds its marks), 2 already on
// line, 3 a stale acquisition was dropped.
uint8_t rs232_acquire_link();
void rs232_release_link();
// 0 locks (first lock saves the controls' states), 1 restores (only while locked).
void rs232_lock_ui(int restore);
void rs232_init_ui_lock();
bool rs232_ui_locked();
void rs232_request_preset_change();
void rs232_on_preset_change_result(uint8_t status, uint8_t result, uint8_t preset);
// C2 0x62 report from the status handler.
void rs232_on_preset_report(uint8_t result, uint8_t preset);

// Completion by acknowledgement (from the acknowledgement handling).
void rs232_access_on_ack(uint8_t echo);
// Completion by reply for an MCU read; true when a pending address matched.
bool rs232_access_on_reply(const uint16_t* addresses, int count);
bool rs232_access_reads(uint16_t address);
// DSP reply pairs: move the matching nodes to the done list.
void rs232_dsp_reply(const uint16_t* addresses, const uint16_t* values, int count);

// Timer steps: cmdwait (100 ms) and AdrTimer (10 ms).
void rs232_supervision_tick();
void rs232_adr_tick();

// Clears the access and read-back state (return to off line and tests).
void rs232_clear_access_state();

class DesignContext;

// What the access layer needs from the windows; set by the communication window.
struct LinkControl {
    std::function<void(bool on)> cmdwait;
    std::function<void(bool on)> adr_timer;
    std::function<bool()> go_on_line;        // on the remembered port
    std::function<void()> go_off_line;
    std::function<bool()> access_trace_on;   // "Access check"
    std::function<void(const QString&)> trace;
    std::function<void(const QString&)> status_log;
    std::function<void(bool)> preset_selector_enabled;
    std::function<void(uint8_t, uint8_t, uint8_t)> preset_window_report; // 0x62, result, preset
    std::function<bool()> store_all_or_retrieve_all_running;
    std::function<void()> read_versions_hook; // replaces rs232_read_versions when set
    int start_delay_ms = kAccessStartDelayMs;
    const DesignContext* design = nullptr;    // the open design's data (its preset slot); set by the shell
};
LinkControl& link_control();

// Controls that the user-interface lock disables: (window objectName, control objectName).
struct UiLockEntry {
    const char* window;
    const char* control;
};
extern const UiLockEntry ui_lock_list[];
extern const int ui_lock_count;
