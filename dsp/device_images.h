#pragma once
// The byte images exchanged with the processor, built from a design's memory pools: the DSP
// image of one DSP (header, both command lists whole, the used part of the parameter area),
// the 2048-byte MCU table and the 512-byte display list. Also the compare of what the
// processor holds with the compiled pools, and the check of a DSP image or MCU table read
// back before a design is rebuilt from it. All images are little-endian.
//
// Plain code: everything comes in as arguments (pools, compiled flag, preset slot, sample-rate
// code, document path, function-number lists); nothing here shows a message. Every read of a
// received table is bounds-checked: a table is never read past `length`, and `length` past
// the bytes actually passed is refused.
#include "core/value_word.h"
#include "dsp/memory_pools.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>

// Function-set id in word 2 of a DSP image.
inline constexpr uint16_t dsp_function_set_id = 13;

namespace device_image {

// The file-name field of both headers is the processor's (copy_file_name_padded, core/value_word.h).
// DSP image: four header words, the file-name field, then the command lists from word 19.
inline constexpr qsizetype kDspHeaderBytes = 38;
inline constexpr int kDspListStartWord = 19;
inline constexpr qsizetype kDspFileNameOffset = 8;
// MCU image.
inline constexpr qsizetype kMcuImageBytes = 2048;
inline constexpr qsizetype kMcuFileNameOffset = 2;
inline constexpr qsizetype kMcuComparedFrom = 32; // bytes 0..31 (slot, file name) never compared
inline constexpr qsizetype kMcuEndWordSource = 34; // the last two bytes copy bytes 34 and 35
inline constexpr qsizetype kMcuCmdListOffset = 48;
inline constexpr qsizetype kMcuCmdListEnd = 96;    // first byte after the command-list area
inline constexpr qsizetype kMcuParamOffset = 96;
inline constexpr qsizetype kDisplayImageBytes = 512;

} // namespace device_image

// What the headers carry besides the pools.
struct image_header_s {
    uint16_t preset_slot = 0;      // 0..2
    uint16_t sample_rate_code = 0; // 0 48 kHz, 1 96 kHz (DSP image only)
    QByteArray file_name;          // the document's path; the field takes its name part
};

// Length in bytes of DSP n's image: 38 + 2 x (cmd_rt size + cmd_nrt size + used param words).
qsizetype dsp_image_length(const design_pools_s& pools, int dsp);

// DSP n's image (n is 0 or 1; any other value is taken as 0): preset slot, (length - 4) / 2,
// function-set id 13, sample-rate code, the file-name field, cmd_rt and cmd_nrt whole, the
// param pool from its base to its next-free address. Always succeeds.
QByteArray get_dsp_image(const design_pools_s& pools, int dsp, const image_header_s& header);
// The MCU image: the sysinfo, cmd_list and param pools whole (2048 bytes), bytes 2..31 the
// file-name field, word 0 the preset slot, the last two bytes a copy of bytes 34 and 35.
QByteArray get_mcu_image(const design_pools_s& pools, const image_header_s& header);
// The display image: the MCU display pool's data, whole (512 bytes).
QByteArray get_display_image(const design_pools_s& pools);

// The three images of a compiled design (DSP0 only reaches the processor).
struct device_images_s {
    QByteArray dsp;
    QByteArray mcu;
    QByteArray display;
};
device_images_s build_device_images(const design_pools_s& pools, const image_header_s& header);

// True when a[i] & mask[i] == b[i] & mask[i] for every i below count; false when any of the
// three is shorter than count.
bool masked_equal(std::span<const uint8_t> a, std::span<const uint8_t> b,
                  std::span<const uint8_t> mask, std::size_t count);

// Outcome of a compare. A DSP match carries the image's sample-rate code (word 3), which the
// caller applies (sample-rate selector); an MCU match carries none.
struct table_compare_result_s {
    bool match = false;
    std::optional<uint16_t> sample_rate_code;
};

// Compares the processor's DSP n image (its first `length` bytes) with the compiled pools:
// the design must be compiled, word 2 must be 13, the length must be the image length of the
// pools, and the command lists and the used param part must agree under the pools' usage
// masks. Words 0, 1 and the file name are not compared. A length outside the passed bytes
// never matches. Silent: the caller words a difference.
table_compare_result_s compare_dsp_table(const design_pools_s& pools, int dsp, bool compiled,
                                       QByteArrayView table, qsizetype length);
// The length of the MCU table a processor reads back for these pools: sysinfo, cmd_list and
// the used param part (the length compare_mcu_table takes).
qsizetype mcu_table_compared_length(const design_pools_s& pools);
// Compares the processor's MCU table (sysinfo, cmd_list and the used param part) with the
// compiled pools under their masks; bytes 0..31 are not compared.
table_compare_result_s compare_mcu_table(const design_pools_s& pools, bool compiled,
                                       QByteArrayView table, qsizetype length);

// Outcome of checking a DSP image read back. On a refusal `caption` is "Error" and `text` the
// message (the window shows it with the stop icon); on success both are empty and the word
// indexes and the image's sample-rate code are set.
struct dsp_check_result_s {
    bool ok = false;
    QString caption;
    QString text;
    int rt_start = 0;    // word index of the real-time list (19)
    int nrt_start = 0;   // of the non-real-time list
    int param_start = 0; // of the parameter area (the module headers)
    int rt_block = 0;    // block of the first real-time entry (param_start + entry - param base)
    int nrt_block = 0;   // block of the first non-real-time entry
    uint16_t sample_rate_code = 0; // word 3; the caller applies it
};

// Checks that DSP n's image read back can be rebuilt: function set, length against word 1
// and against the pools' total size, both command lists (end symbol within their area, known
// function numbers, entry addresses inside the parameter area up to the limit that word 1
// gives). An image shorter than its header says, or shorter than its two command lists, is
// refused with "Table total length not correct"; the walks never read past `length`.
dsp_check_result_s check_dsp_table(const design_pools_s& pools, int dsp,
                                 std::span<const int32_t> rt_function_numbers,
                                 std::span<const int32_t> nrt_function_numbers,
                                 QByteArrayView table, qsizetype length);

// Outcome of checking an MCU table read back: the byte addresses of the TTL input, TTL output
// and analogue input blocks on success; caption "Error" and the message on a refusal.
struct mcu_check_result_s {
    bool ok = false;
    QString caption;
    QString text;
    uint16_t ttl_input_block = 0;
    uint16_t ttl_output_block = 0;
    uint16_t analog_input_block = 0;
};

// Walks the command list from byte 48: functions 1 and 6 are accepted, 11, 12 and 13 give the
// three block addresses, any other is refused; an entry address below 96 or above `length`
// is refused; a list without its end (function 0) inside bytes 48..95 and the table, or
// without one of the three blocks, is refused with "Not sufficient function infomations".
mcu_check_result_s check_mcu_cmd_list(QByteArrayView table, qsizetype length);
