/*
 * Defines the link's shared state as global variables: the wait sequence starts at 0xFFFF, the
 * last acknowledgement status at 0, and every flag and counter for presets, sync, versions,
 * stores, retrieves and table sends also starts at zero.
 */
#include "comm/link_state.h"

uint16_t wait_sequence = 0xFFFF;
int32_t last_ack_status = 0;
uint8_t no_preset_count = 0;
uint8_t no_preset_notice_shown = 0;
uint8_t sync_in_progress = 0;
uint8_t probe_suspended = 0;

uint8_t versions_for_window = 0;
uint8_t versions_complete = 0;
uint8_t store_active = 0;
uint8_t background_operation = 0;
uint8_t dsp_update_running = 0;
uint8_t retrieve_mode = 0;
uint8_t retrieve_failed = 0;
uint8_t link_just_opened = 0;
uint8_t third_party_was_on_line = 0;
uint8_t hardware_kind_request = 0;
uint8_t hardware_kind = 0;

uint8_t dsp_table_sending = 0;
uint8_t mcu_table_sending = 0;
uint8_t dsp_store_failed = 0;
uint8_t mcu_store_failed = 0;
int32_t table_resend_count = 0;
