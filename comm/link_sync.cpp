/*
 * Holds the version table in two variants that differ only in the build word of the Control row,
 * and picks one by the build's hardware. It maps a word address to its index and folds the
 * processor's words into a mismatch code with one bit per row. Both the index lookup and the
 * compare walk rows and their three words in the same order, which is what lines device_versions_t
 * up with the table.
 */
#include "comm/link_sync.h"

#include "core/build_config.h"

namespace {
constexpr int kAdvancedUpdateVariant = 2;

// Only the third value of the first row depends on control_build.
constexpr std::array<version_row_s, kVersionRows> make_rows(uint16_t control_build)
{
    return {{
        {{0x1020, 0x1022, 0x1024}, {1, 1, control_build}, 0x01, "Control Ver."},
        {{0x1028, 0x102A, 0x102C}, {1, 8, 0}, 0x02, "Audio Ver."},
        {{0x1030, 0x1032, 0x1034}, {1, 1, 0x4500}, 0x04, "DSP Board"},
        {{0x1042, 0x1044, 0x1046}, {1, 1, 0x4700}, 0x08, "Display Board"},
        {{0x1036, 0x1038, 0x103A}, {1, 1, 0x4400}, 0x10, "Up Audio Board"},
        {{0x103C, 0x103E, 0x1040}, {1, 1, 0x4400}, 0x20, "Down Audio Board"},
        {{0x1048, 0x104A, 0x104C}, {0x3435, 0x5700, 0}, 0x40, "Power Board"},
    }};
}

constexpr std::array<version_row_s, kVersionRows> kStandardRows = make_rows(4);
constexpr std::array<version_row_s, kVersionRows> kAdvancedRows = make_rows(6);
} // namespace

const std::array<version_row_s, kVersionRows>& version_rows(bool advanced_hardware)
{
    return advanced_hardware ? kAdvancedRows : kStandardRows;
}

// The build counts as advanced hardware when its MCU update variant is 2.
bool build_has_advanced_hardware() { return build::mcu_update_variant() == kAdvancedUpdateVariant; }

int version_index(uint16_t address)
{
    int i = 0;
    // The addresses are the same in both variants, so the standard rows serve for either; i counts
    // words across rows, so 0x102C, the third word of row two, gets index 5.
    for (const version_row_s& r : kStandardRows)
        for (uint16_t a : r.addresses) {
            if (a == address)
                return i;
            ++i;
        }
    return -1;
}

uint8_t version_mismatch(const device_versions_t& versions, bool advanced_hardware)
{
    uint8_t code = 0;
    int i = 0;
    for (const version_row_s& r : version_rows(advanced_hardware)) {
        // Every differing word ORs in its row's bit, so several differing words in one row still
        // set that bit once; for example, only the DSP Board row differing gives 0x04.
        for (uint16_t want : r.values)
            if (versions[size_t(i++)] != want)
                code |= r.bit;
    }
    return code;
}
