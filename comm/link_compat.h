#pragma once
// Free functions and marks through which files that do not take the link's interfaces yet
// (dsp/dsp_output.cpp, dsp/display_list.cpp, designer/module_window_display.cpp) reach the
// one link object. The shell attaches the link right after making it and detaches it before
// freeing it; while none is attached the writers do nothing and the marks read false.
// This file goes once those files take parameter_writer and display_list_sync.
#include "comm/link_state.h"
#include "core/parameter_writer.h"

#include <cstdint>

// Attaches the link the wrappers reach (nulls detach it).
void attach_compat_link(parameter_writer* writer, display_list_sync* sync, const link_flags_s* flags);

int write_dsp_values(int dsp, const uint16_t* addresses, int count, const uint16_t* values);
int write_mcu_values(int unit, const uint16_t* addresses, int count, const uint16_t* values);
void rs232_send_display_add(int start_index, int word_count, const uint16_t* addresses);
void rs232_send_display_delete(int pair_count, const uint8_t* pairs);

// A link mark that dsp/display_list.cpp reads by its name.
struct compat_link_mark {
    uint8_t link_flags_s::*flag;
    operator bool() const;
};
extern const compat_link_mark sync_in_progress;
extern const compat_link_mark preset_change_pending;
