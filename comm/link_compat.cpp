/*
 * Keeps the one attached link in a namespace-scope record and forwards the free writers and
 * display-list calls to its interfaces. attach_compat_link replaces all three pointers together.
 * With a null writer the value writers return 0, with a null sync the display calls do nothing,
 * and with null flags every mark reads false.
 */
#include "comm/link_compat.h"

namespace {
struct compat_link_s {
    parameter_writer* writer = nullptr;
    display_list_sync* sync = nullptr;
    const link_flags_s* flags = nullptr;
};
// The attached link; the only mutable namespace-scope variable of the link's files, kept
// until the last callers of the wrappers take the interfaces.
compat_link_s g_compat;
} // namespace

const compat_link_mark sync_in_progress{&link_flags_s::sync_in_progress};
const compat_link_mark preset_change_pending{&link_flags_s::preset_change_pending};

// Reads the byte member this mark was built with from the attached flags; any nonzero value counts
// as set.
compat_link_mark::operator bool() const { return g_compat.flags && (g_compat.flags->*flag) != 0; }

void attach_compat_link(parameter_writer* writer, display_list_sync* sync, const link_flags_s* flags)
{
    g_compat = compat_link_s{writer, sync, flags};
}

int write_dsp_values(int dsp, const uint16_t* addresses, int count, const uint16_t* values)
{
    return g_compat.writer ? g_compat.writer->write_dsp_values(dsp, addresses, count, values) : 0;
}

int write_mcu_values(int unit, const uint16_t* addresses, int count, const uint16_t* values)
{
    return g_compat.writer ? g_compat.writer->write_mcu_values(unit, addresses, count, values) : 0;
}

void rs232_send_display_add(int start_index, int word_count, const uint16_t* addresses)
{
    if (g_compat.sync)
        g_compat.sync->send_display_add(start_index, word_count, addresses);
}

void rs232_send_display_delete(int pair_count, const uint8_t* pairs)
{
    if (g_compat.sync)
        g_compat.sync->send_display_delete(pair_count, pairs);
}
