#pragma once
// Command set of the link: one builder per command code that the PC sends, and the table of
// receive handlers of the codes that the processor sends. A builder queues its frames on the
// given engine and returns true; what a frame depends on besides its data (waiting for the
// reply, the display index, the read space) the caller passes. The handlers are members of
// the link object (LinkSession); facts about the codes live in the const tables below.
#include "comm/frame_engine.h"

#include <QByteArray>
#include <array>
#include <cstdint>

// ---------------------------------------------------------------- builders

// A0 [a, b]; with wait_for_reply its sequence becomes the engine's wait sequence.
bool rs232_queue_a0_request(FrameEngine& e, uint8_t a, uint8_t b, bool wait_for_reply = false);
bool rs232_queue_identify(FrameEngine& e);
bool rs232_queue_ack(FrameEngine& e, uint8_t sequence, uint8_t error);
// C4 [p0, value], or C4 [0x40, value, p1] when p0 is 0x40 (never waiting).
bool rs232_queue_control(FrameEngine& e, uint8_t p0, uint8_t value, uint8_t p1 = 0, bool wait_for_reply = false);
// D0 [n]; n = 2 (off line): the link closes on the acknowledgement of this frame, after
// the frames queued before it.
bool rs232_queue_mode(FrameEngine& e, uint8_t n);
bool rs232_queue_table_mark(FrameEngine& e, uint8_t space, uint8_t sub);
// E2 frames of a byte block (words in memory order, sent high byte first).
bool rs232_queue_table_data(FrameEngine& e, const QByteArray& data);
bool rs232_queue_dsp_code_mark(FrameEngine& e, uint8_t a, uint8_t b);
bool rs232_queue_dsp_code_data(FrameEngine& e, const QByteArray& data);
// E8 frames from start_index on; the index grows by 5 per full frame.
bool rs232_queue_display_add(FrameEngine& e, int start_index, const uint16_t* addresses, int word_count);
// EA frames of (start, length) byte pairs.
bool rs232_queue_display_delete(FrameEngine& e, const uint8_t* pairs, int pair_count);
// F0 frames with the space byte.
bool rs232_queue_read_addresses(FrameEngine& e, uint8_t space, const uint16_t* addresses, int count);
// F2 [block]: space, then one or two (address, value) pairs high first.
bool rs232_queue_write_addresses(FrameEngine& e, const QByteArray& block);
// F4 [space, address, count].
bool rs232_queue_read_block(FrameEngine& e, uint8_t space, uint16_t address, uint16_t word_count);

// F2 frames of address/value entries, from the last entry to the first. The space byte is
// `space`, plus 1 for an address with bit 15 set when `space_follows_bit15`. With
// `pair_by_bit15` an entry takes the one before it along when more than two entries remain
// and both agree in bit 15 (parameter writes); otherwise whenever one more remains (MCU
// address access).
void queue_address_writes(FrameEngine& e, const uint16_t* addresses, int count, const uint16_t* values,
                          uint8_t space, bool space_follows_bit15, bool pair_by_bit15);


// Facts about every command the PC sends.
struct tx_command_s {
    uint8_t code;
    const char* builder;
    int max_data;          // data bytes after the code
    bool may_wait_for_reply;
};
extern const std::array<tx_command_s, 14> tx_command_table;
const tx_command_s* tx_command_info(uint8_t code);

// ---------------------------------------------------------------- receive handlers

class LinkSession;

// A handler gets the received record: n, sequence, code, data, checksum.
using RxHandler = void (LinkSession::*)(const QByteArray& record);
struct rx_handler_s {
    uint8_t code;
    const char* name;
    RxHandler handler;
};
// The handlers by code are the link's (LinkSession::rx_handler_info, and rx_handler_table
// with 256 entries indexed by the code; empty entries drop the frame).
