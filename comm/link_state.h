#pragma once
// Program-wide flags of the serial link that several windows read or set. The frame
// engine, the request supervision and the connect paths change them; `device_on_line`
// itself lives with the shared design data (core/globe.h).
#include <cstdint>

// Sequence number of the last frame sent with wait_for_reply; 0xFFFF when none.
extern uint16_t wait_sequence;
// Status of the last accepted acknowledgement (0x00, 0x21 or 0x42).
extern int32_t last_ack_status;
// Accepted acknowledgements with status 0x21 not yet acted upon, and whether the
// "No preset" notice has been shown.
extern uint8_t no_preset_count;
extern uint8_t no_preset_notice_shown;
// A connection or its synchronisation is running.
extern uint8_t sync_in_progress;
// Set while the connect window opens the link: the probe timer then does nothing.
extern uint8_t probe_suspended;

// Marks of the longer sequences (version check, store, retrieve, DSP code update,
// 3rd Party Control store) that the acknowledgement handling reads.
extern uint8_t versions_for_window;
extern uint8_t versions_complete;
extern uint8_t store_active;
extern uint8_t background_operation;
extern uint8_t dsp_update_running;
extern uint8_t retrieve_mode;
extern uint8_t retrieve_failed;
extern uint8_t link_just_opened;
extern uint8_t third_party_was_on_line;
extern uint8_t hardware_kind_request;
extern uint8_t hardware_kind;

// Table store marks (read by the store window, set by the store answers).
extern uint8_t dsp_table_sending;
extern uint8_t mcu_table_sending;
extern uint8_t dsp_store_failed;
extern uint8_t mcu_store_failed;
extern int32_t table_resend_count;
