#pragma once
// Command set of the link: one builder per command code that the PC sends (each queues
// its frames on the given engine and returns true) and one receive handler per code
// that the processor sends. Facts about the codes live in the two const tables.
#include "comm/frame_engine.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

// ---------------------------------------------------------------- builders

bool rs232_queue_a0_request(FrameEngine& e, uint8_t a, uint8_t b);
bool rs232_queue_identify(FrameEngine& e);
bool rs232_queue_ack(FrameEngine& e, uint8_t sequence, uint8_t error);
// C4 [p0, value], or C4 [0x40, value, p1] when p0 is 0x40.
bool rs232_queue_control(FrameEngine& e, uint8_t p0, uint8_t value, uint8_t p1 = 0);
// D0 [n]; n = 2 (off line) also sets disconnect_after_ack.
bool rs232_queue_mode(FrameEngine& e, uint8_t n);
bool rs232_queue_table_mark(FrameEngine& e, uint8_t space, uint8_t sub);
// E2 frames of a byte block (words in memory order, sent high byte first).
bool rs232_queue_table_data(FrameEngine& e, const QByteArray& data);
bool rs232_queue_dsp_code_mark(FrameEngine& e, uint8_t a, uint8_t b);
bool rs232_queue_dsp_code_data(FrameEngine& e, const QByteArray& data);
// E8 frames from display_index on.
bool rs232_queue_display_add(FrameEngine& e, const uint16_t* addresses, int word_count);
// EA frames of (start, length) byte pairs.
bool rs232_queue_display_delete(FrameEngine& e, const uint8_t* pairs, int pair_count);
// F0 frames with read_space.
bool rs232_queue_read_addresses(FrameEngine& e, const uint16_t* addresses, int count);
// F2 [block]: space, then one or two (address, value) pairs high first.
bool rs232_queue_write_addresses(FrameEngine& e, const QByteArray& block);
// F4 [space, address, count].
bool rs232_queue_read_block(FrameEngine& e, uint8_t space, uint16_t address, uint16_t word_count);

// Globals of the builders.
extern int32_t display_index;
extern int32_t read_space;

// Facts about every command the PC sends.
struct TxCommandInfo {
    uint8_t code;
    const char* builder;
    int max_data;          // data bytes after the code
    bool may_wait_for_reply;
};
extern const std::array<TxCommandInfo, 14> tx_command_table;
const TxCommandInfo* tx_command_info(uint8_t code);

// ---------------------------------------------------------------- receive handlers

// A handler gets the received record: n, sequence, code, data, checksum.
using RxHandler = void (*)(const QByteArray& record);
struct RxHandlerInfo {
    uint8_t code;
    const char* name;
    RxHandler handler;
};
extern const std::array<RxHandlerInfo, 8> rx_handler_info;
// 256 entries indexed by the code; empty entries drop the frame.
const std::array<RxHandler, 256>& rx_handler_table();
// Calls the handler of the record's code, when there is one.
void rs232_dispatch(const QByteArray& record);

void rs232_rx_display_values(const QByteArray& record);
void rs232_rx_address_values(const QByteArray& record);
void rs232_rx_ignore_fc(const QByteArray& record);
void rs232_rx_ignore_b0(const QByteArray& record);
void rs232_rx_status(const QByteArray& record);
void rs232_rx_resend_display(const QByteArray& record);
void rs232_rx_table_header(const QByteArray& record);
void rs232_rx_table_data(const QByteArray& record);

// ---------------------------------------------------------------- writers on the link

// The engine of the communication window; null before it exists.
FrameEngine* link_engine();
void set_link_engine(FrameEngine* e);

// Parameter writes (F2 frames); nothing and 0 while off line.
int write_dsp_values(int dsp, const uint16_t* addresses, int count, const uint16_t* values);
int write_mcu_values(int unit, const uint16_t* addresses, int count, const uint16_t* values);
// Display list frames on the link.
void rs232_send_display_add(int start_index, int word_count, const uint16_t* addresses);
void rs232_send_display_delete(int pair_count, const uint8_t* pairs);
// F4 block read of the 24 version words from 0x1020.
void rs232_read_versions();

// ---------------------------------------------------------------- table upload state

struct TableUploadState {
    QByteArray uploaded_dsp_table;
    QByteArray uploaded_mcu_table;
    int32_t uploaded_dsp_table_length = 0;
    int32_t uploaded_mcu_table_length = 0;
    int32_t table_length = 0;
    int32_t table_received = 0;
    int32_t table_last_index = 0;
    bool dsp_upload_running = false;
    bool mcu_upload_running = false;
    bool dsp_table_expected = false;
    bool mcu_table_expected = false;
    bool dsp_table_match = false;
    bool mcu_table_match = false;
    bool retrieve_dsp_received = false;
    bool retrieve_mcu_received = false;
};
TableUploadState& table_upload();
void clear_table_upload();

// Name of the processor's system file, built from the system words.
extern QString system_file_name;

// Where results of the handlers go that belong to windows and sequences outside the
// command layer. Each is empty until its owner sets it.
struct LinkHandlerHooks {
    std::function<void(const uint16_t* a, const uint16_t* v, int n)> on_system_words;
    std::function<void(const uint16_t* a, const uint16_t* v, int n)> on_version_words;
    std::function<void(const uint16_t* a, const uint16_t* v, int n)> firmware_window_words;
    std::function<void(uint8_t status, uint8_t result)> table_store_status; // C2 0x20, 0x22, 0x40
    std::function<void(uint8_t result)> dsp_update_status;                  // C2 0x42
    std::function<void(int led, bool on)> upload_led;                       // 0 DSP, 1 MCU
    std::function<void(const QString& line)> connect_memo;                  // Connect_Memo
    std::function<void(const QString& line, int colour)> status_log;        // "System Status" log
    bool upload_table_show = false;   // "Upload table show"
    bool connection_messages = false; // CheckBox1
};
LinkHandlerHooks& link_handler_hooks();
