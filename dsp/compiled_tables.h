#pragma once
// The compiled tables of a DSP design: the memory pools, the address hash tables, the
// compiler's counters and gathered items, the channel lines, and the display list of the
// meters whose values the processor reports at these tables' addresses. A compile builds a
// fresh set apart from the design and swaps it in whole when every pass succeeded, so a
// failing compile leaves the previous set as it was. Plain code (QtCore).
#include "dsp/display_list.h"
#include "dsp/memory_pools.h"

#include <array>
#include <cstdint>

// Output-channel counters after a reset.
inline constexpr uint16_t kOutputChannelStart = 0xC64E;
inline constexpr uint16_t kExternalOutputChannelStart = 0x464E;

class CompiledTables {
public:
    // A new set: every pool rewound (as design_pools_s builds them), empty hash tables and
    // display list, the counters at their start.
    design_pools_s pools;
    address_hash_tables_s hash;
    uint32_t compiling_function = 0;
    std::array<uint16_t, 2> output_channel_counters{kOutputChannelStart, kExternalOutputChannelStart}; // Output, External Output
    std::array<uint32_t, 8> external_input_items{};
    std::array<uint32_t, 8> led_items{};
    uint16_t ttl_input_block_address = 0;
    std::array<uint16_t, 16> channel_lines{}; // eight input, eight output channels
    int32_t display_item_count = 0;
    // Addresses of the meters shown in open panel windows, as the processor knows them.
    DisplayList display_list;
    uint8_t eq_refresh = 0;

    // Makes this set again what a new set is, keeping the storage of its pools.
    void renew();
    // Rewinds the DSP pools (line, command lists, parameters, cline, exterior), the output
    // channel counters and the channel lines.
    void reset_dsp_pools();
    // Rewinds the four MCU pools.
    void reset_mcu_pools();
    // The dumps of the pools and hash tables into the debug logs; made only while their log
    // is read (platform::debug_log_read).
    void show_dsp_table() const;
    void show_mcu_table() const;
    void show_hash_table() const;
};
