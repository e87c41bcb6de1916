#pragma once
// Going on line in sync: the processor's version words and their compare with the versions
// this build works with, and the state of one synchronisation (preset change, versions, the
// two table uploads and the system words, then the decision). The link object owns one
// sync_s and drives it from the frames it receives and from its Sync_Timer; the version
// table is plain data that the version check window reads too.
#include <QByteArray>
#include <array>
#include <cstdint>

// ---------------------------------------------------------------- version words

// One row of the version table: three MCU words (16-bit, even byte addresses), the values
// this program works with, the row's bit of the mismatch code and the text the version
// check window shows.
struct version_row_s {
    std::array<uint16_t, 3> addresses;
    std::array<uint16_t, 3> values;
    uint8_t bit;
    const char* caption;
};
constexpr int kVersionRows = 7;
constexpr int kVersionWords = kVersionRows * 3;
// The table; the build word of "Control Ver." is the standard hardware's (4) here and 6 for
// the advanced hardware (version_rows(true)).
const std::array<version_row_s, kVersionRows>& version_rows(bool advanced_hardware);
// True for the advanced hardware configuration of this build.
bool build_has_advanced_hardware();

constexpr uint16_t kVersionFirstAddress = 0x1020;
constexpr uint16_t kVersionLastAddress = 0x104C;
constexpr uint16_t kVersionReadCount = 24; // words from 0x1020: the whole version area
constexpr uint16_t kHardwareKindAddress = 0x101E;
constexpr uint32_t kAllVersionWords = (1u << kVersionWords) - 1; // one bit per table word
constexpr int kVersionReasks = 3; // reads that ask again for words a damaged frame lost

// The processor's version words, one per address of the table, in table order.
using device_versions_t = std::array<uint16_t, kVersionWords>;
// Index of an address in device_versions_t, -1 for an address outside the table.
int version_index(uint16_t address);
// The mismatch code: the bit of every row of which any word differs (0 when all agree).
uint8_t version_mismatch(const device_versions_t& versions, bool advanced_hardware);

// ---------------------------------------------------------------- system words

constexpr uint16_t kSystemFirstAddress = 0x0002;
constexpr uint16_t kSystemRateAddress = 0x0020;  // bit 0: the processor runs at 96 kHz
constexpr uint16_t kSystemReadCount = 0x0012;    // 18 words, 0x0002 .. 0x0024

// ---------------------------------------------------------------- one synchronisation

enum class SyncPhase : uint8_t {
    Idle,          // none running (or it ended: in sync, offered to the user, refused)
    PresetChange,  // C4 22 sent, waiting for the processor's preset report
    Versions,      // version words asked for
    Tables,        // DSP and MCU tables and the system words asked for
};

// How long a synchronisation waits for each answer: the ticks of Sync_Timer (500 ms) without
// any progress, as long as a retrieve waits for one table (7.5 s).
constexpr int kSyncTimerMs = 500;
constexpr int kSyncStepTicks = 15;

struct sync_s {
    SyncPhase phase = SyncPhase::Idle;
    int ticks = 0;              // Sync_Timer ticks since the last progress
    bool dsp_table_in = false;  // the DSP table upload ended (matching or not)
    bool mcu_table_in = false;
    bool system_words_in = false; // the word 0x0020 arrived
    bool answer_damaged = false;  // a frame that came while waiting failed its checksum
};
