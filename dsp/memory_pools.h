#pragma once
// Memory pools of a DSP design: the regions of DSP and MCU memory the compiler hands out
// addresses from, the bit-field writers and reader, and the two address hash tables that
// record which parameter row (or constant) each filled DSP word and MCU byte holds.
// Plain code: no window is needed. Failures are reported by return value and a debug line.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "dsp/hash_buckets.h"

#include <array>
#include <cstdint>
#include <vector>

// 0xFFFF stands for "no address" (exhausted pool, pin without line).
inline constexpr uint16_t kNoAddress = 0xFFFF;

enum class pool_unit { word, byte };

// One contiguous region of a pool. The data and usage-mask arrays are kept as raw bytes
// (little-endian words for word pools); both are empty for pools that only hand out addresses.
struct table_segment_s {
    uint32_t base = 0;
    uint32_t size = 0;       // units: 16-bit words or bytes
    uint32_t next_free = 0;  // absolute address of the first unit not yet handed out
    pool_unit unit = pool_unit::word;
    std::vector<uint8_t> mask; // size units; every byte 0x01 after a reset
    std::vector<uint8_t> data; // size units; 0 after a reset

    bool has_arrays() const { return !data.empty(); }
    uint32_t unit_bytes() const { return unit == pool_unit::word ? 2u : 1u; }
    // Word pools: the data / mask word at an index inside the segment (no range check).
    uint16_t data_word(uint32_t index) const;
    uint16_t mask_word(uint32_t index) const;
    void set_data_word(uint32_t index, uint16_t v);
    void set_mask_word(uint32_t index, uint16_t v);
};

// A pool: a ring of segments; every pool is created with one and allocation uses the first.
struct memory_pool_s {
    QByteArray name; // as printed by the dumps, e.g. "<dsp0>cmd_rt", "<mcu> param", "cline"
    pool_unit unit = pool_unit::word;
    std::vector<table_segment_s> segments;

    table_segment_s* first() { return segments.empty() ? nullptr : &segments.front(); }
    const table_segment_s* first() const { return segments.empty() ? nullptr : &segments.front(); }
};

// Creates a pool of one segment; `with_arrays` gives it data and mask arrays.
memory_pool_s make_pool(const QByteArray& name, pool_unit unit, uint32_t base, uint32_t size,
                      bool with_arrays);

// Rewinds every segment: next free := base, data := 0, every mask byte := 0x01.
void reset_pool(memory_pool_s& pool);

// Hands out one unit of the first segment; 0xFFFF (no debug line) when exhausted or empty.
uint16_t alloc_line(memory_pool_s& pool);
// Hands out n consecutive words of a DSP pool; 0xFFFF and "dsp table address run out " when
// they do not fit. `segment` (optional) receives the first segment.
uint32_t alloc_table(memory_pool_s& pool, uint32_t n, table_segment_s** segment = nullptr);
// The same for n bytes of an MCU pool; the debug line is "dsp table address run out !".
uint32_t alloc_mcu_table(memory_pool_s& pool, uint32_t n, table_segment_s** segment = nullptr);

// Mask of a field of `width` bits (1..16) at bit `shift`, cut at bit 15.
uint16_t field_mask16(uint32_t width, uint32_t shift);

// Writes a field of 1..16 bits at a DSP bit address (word * 16 + bit) with its usage bit;
// outside the segment nothing is written and "set_table address exceed " is logged.
void set_table(table_segment_s& seg, uint32_t bit_address, uint32_t width, uint32_t value,
               uint32_t usage_bit);
// Reads such a field; 0 and the same debug line outside the segment.
uint16_t get_table(const table_segment_s& seg, uint32_t bit_address, uint32_t width);
// Byte twin of set_table (width 1..8, bit address = byte * 8 + bit); "set_table address exceed !".
void set_mcu_table(table_segment_s& seg, uint32_t bit_address, uint32_t width, uint32_t value,
                   uint32_t usage_bit);
// Writes a 16-bit value as two bytes, low byte first, each through set_mcu_table.
void set_mcu_word(table_segment_s& seg, uint32_t bit_address, uint32_t value, uint32_t usage_bit);

// One field placed in a DSP word.
struct dsp_hash_entry_s {
    uint32_t address = 0;  // DSP word address
    int32_t row = 0;       // parameter row; meaningful when variable
    uint32_t spare = 0;
    uint16_t value_bits = 0; // value shifted to its place and cut to the mask (0 for variables)
    uint16_t mask = 0;
    uint8_t display_queued = 0;
    uint8_t variable = 0;
    uint8_t shift = 0;
};

// One parameter row bound to an MCU byte address.
struct mcu_hash_entry_s {
    uint32_t address = 0;
    int32_t row = 0;
    float scale = -1.0f; // -1 raw value; analog input: (max - min) / 230
    uint8_t spare = 0;
};

inline constexpr int kHashBuckets = 100;

// dsp_hash_table: bucket = address mod 100, entries in ascending address order, equal
// addresses in creation order. mcu_hash_table: bucket = address mod 100, appended. Each
// table keeps its entries in one store that emptying keeps for the next compile.
struct address_hash_tables_s {
    HashBuckets<dsp_hash_entry_s, kHashBuckets> dsp;
    HashBuckets<mcu_hash_entry_s, kHashBuckets> mcu;

    // Adds the entry of a field at a DSP bit address; returns it.
    dsp_hash_entry_s& add_dsp_entry(uint32_t bit_address, uint32_t width, int32_t row,
                                    uint8_t variable, uint32_t value);
    mcu_hash_entry_s& add_mcu_entry(uint32_t address, int32_t row, float scale);
    void clear();
    // Room for the entries a compile of a design with these counts makes, at least.
    void reserve(size_t dsp_entries, size_t mcu_entries);
    int dsp_entry_count() const;
    int mcu_entry_count() const;
};

// The fourteen pools of one design.
struct design_pools_s {
    struct dsp_set_s {
        memory_pool_s line, cmd_rt, cmd_nrt, param;
    };
    std::array<dsp_set_s, 2> dsp;
    memory_pool_s cline, exterior;
    memory_pool_s mcu_sysinfo, mcu_cmd_list, mcu_param, mcu_display;

    // Builds every pool with its fixed base and size, arrays reset.
    design_pools_s();
    // Makes every pool again as a new set has it (one segment, fixed base and size, arrays
    // reset), keeping the storage it already holds.
    void renew();
};

// Base addresses and sizes of the pools.
namespace pool_layout {
inline constexpr uint32_t dsp0_line = 0xC500, dsp1_line = 0x4500, line_size = 512;
inline constexpr uint32_t dsp0_cmd_rt = 0x1D00, dsp1_cmd_rt = 0x9D00, cmd_rt_size = 512;
inline constexpr uint32_t dsp0_cmd_nrt = 0x1F00, dsp1_cmd_nrt = 0x9F00, cmd_nrt_size = 256;
inline constexpr uint32_t dsp0_param = 0x0012, dsp1_param = 0x8012, param_size = 8192;
inline constexpr uint32_t cline = 0x0100, cline_size = 512;
inline constexpr uint32_t exterior = 0x0000, exterior_size = 4096;
inline constexpr uint32_t mcu_sysinfo = 0, mcu_sysinfo_size = 48;
inline constexpr uint32_t mcu_cmd_list = 48, mcu_cmd_list_size = 48;
inline constexpr uint32_t mcu_param = 96, mcu_param_size = 1952;
inline constexpr uint32_t mcu_display = 2048, mcu_display_size = 512;
} // namespace pool_layout

// Dump lines of pools ("======= show dsp table =========" ...), as the debug log receives them.
QStringList dsp_table_dump(const design_pools_s& pools);
QStringList mcu_table_dump(const design_pools_s& pools);
QStringList pool_dump(const memory_pool_s& pool);
QStringList hash_table_dump(const address_hash_tables_s& tables);
