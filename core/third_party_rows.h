#pragma once
// Which parameter rows the "3rd Party Control" table lists and lets the user select, and the
// selection state that the design document keeps for it.
#include "core/globe.h"

#include <cstdint>
#include <vector>

// Most addresses a stored table holds.
constexpr int32_t kMaxThirdPartyAddresses = 236;

// The selection state of the grid that the document section keeps.
struct third_party_state_s {
    uint8_t stored = 0;           // table_stored
    int32_t address_count = 0;
    uint16_t check_code = 0xFFFF;
    std::vector<uint8_t> selected; // one per selectable row, grid order
    bool operator==(const third_party_state_s&) const = default;
};

// A row with a DSP or an MCU address is listed in the grid.
bool third_party_listed(const parameterlist& row);
// A listed row is selectable when exactly one of its two addresses is set and it is sent to
// the DSP or the MCU.
bool third_party_selectable(const parameterlist& row);
