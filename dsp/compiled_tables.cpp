/*
 * Resets and dumps a CompiledTables set. renew returns every member to its starting state.
 * reset_dsp_pools and reset_mcu_pools rewind only their own side's pools, so one side can be
 * rebuilt without touching the other. The show_ methods format the pools and hash tables into the
 * debug log and skip the formatting entirely when their channel is not being read.
 */
#include "dsp/compiled_tables.h"

#include "platform/debug_log.h"

void CompiledTables::renew()
{
    pools.renew();
    hash.clear();
    compiling_function = 0;
    output_channel_counters = {kOutputChannelStart, kExternalOutputChannelStart};
    external_input_items = {};
    led_items = {};
    ttl_input_block_address = 0;
    channel_lines = {};
    display_item_count = 0;
    // The display list is replaced by a default-constructed one rather than emptied in place.
    display_list = DisplayList();
    eq_refresh = 0;
}

void CompiledTables::reset_dsp_pools()
{
    for (auto& d : pools.dsp) {
        reset_pool(d.line);
        reset_pool(d.cmd_rt);
        reset_pool(d.cmd_nrt);
        reset_pool(d.param);
    }
    reset_pool(pools.cline);
    reset_pool(pools.exterior);
    // The output channel counters and channel lines belong to the DSP side, so they are rewound
    // with its pools.
    output_channel_counters = {kOutputChannelStart, kExternalOutputChannelStart};
    channel_lines.fill(0);
}

void CompiledTables::reset_mcu_pools()
{
    reset_pool(pools.mcu_sysinfo);
    reset_pool(pools.mcu_cmd_list);
    reset_pool(pools.mcu_param);
    reset_pool(pools.mcu_display);
}

void CompiledTables::show_dsp_table() const
{
    if (!platform::debug_log_read(platform::DebugChannel::DebugView))
        return;
    for (const auto& l : dsp_table_dump(pools))
        platform::debug_log(l);
}

void CompiledTables::show_mcu_table() const
{
    if (!platform::debug_log_read(platform::DebugChannel::DebugView))
        return;
    for (const auto& l : mcu_table_dump(pools))
        platform::debug_log(l);
}

void CompiledTables::show_hash_table() const
{
    // The hash dump checks and writes the DebugView1 channel, apart from the DSP and MCU dumps on
    // DebugView.
    if (!platform::debug_log_read(platform::DebugChannel::DebugView1))
        return;
    for (const auto& l : hash_table_dump(hash))
        platform::debug_log(l, platform::DebugChannel::DebugView1);
}
