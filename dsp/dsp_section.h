#pragma once
// The DSP section of the design document: placed modules with their element groups, wires,
// the compiled tables (DSP usage, address hash tables, compiler items, memory pools) and the
// edit mode. The codec works on plain records; the design window converts its rings to and
// from them (modules in ring order back to front, wires likewise).
#include "core/document_reader.h"

#include <QByteArray>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class DspDesign;
struct design_env_s;

// Limits a document must respect.
constexpr qsizetype kMaxModuleNameBytes = 128;
constexpr qsizetype kMaxElementNameBytes = 256;
constexpr int kDocHashBuckets = 100;
constexpr uint32_t kHashEndMark = 0xFFFFFFFFu;
constexpr uint32_t kModulePins = 64;
constexpr int kCompilerItems = 8;
constexpr int kWireRecordBytes = 56;
constexpr int kDspHashEntryBytes = 17;
constexpr int kMcuHashEntryBytes = 11;

// Edit modes of the design window.
constexpr uint32_t kEditModeEdit = 1;
constexpr uint32_t kEditModeWire = 2;

// Base and size (in units) of each memory pool that the section stores.
struct dsp_pool_layout_s {
    uint32_t base;
    uint32_t size;
};
// DSP pools by DSP (0, 1): line, cmd_rt, cmd_nrt, param (16-bit words).
constexpr dsp_pool_layout_s kDspLinePool[2] = {{0xC500, 512}, {0x4500, 512}};
constexpr dsp_pool_layout_s kDspTablePools[2][3] = {
    {{0x1D00, 512}, {0x1F00, 256}, {0x0012, 8192}},
    {{0x9D00, 512}, {0x9F00, 256}, {0x8012, 8192}},
};
// MCU pools: sysinfo, cmd_list, param, display (bytes).
constexpr dsp_pool_layout_s kMcuPools[4] = {{0, 48}, {48, 48}, {96, 1952}, {2048, 512}};

// One element group of a module: its first parameter-table row and its name.
struct dsp_element_record_s {
    uint32_t first_row = 0;
    QByteArray name;
    bool operator==(const dsp_element_record_s&) const = default;
};

struct dsp_module_record_s {
    uint32_t id = 0;        // registration index << 16 + instance
    QByteArray name;        // catalogue name of the type (not used to find the type)
    uint32_t type_id = 0;   // catalogue column 16
    int32_t x = 0;
    int32_t y = 0;
    std::vector<dsp_element_record_s> elements; // ring order front to back
    bool operator==(const dsp_module_record_s&) const = default;
};

struct dsp_wire_record_s {
    uint32_t destination_id = 0;
    uint32_t destination_input = 0;
    uint32_t source_id = 0;
    uint32_t source_output = 0;
    int32_t start_x = 0, start_y = 0;
    int32_t end_x = 0, end_y = 0;
    double slope = 0.0;
    double inverse_slope = 0.0;
    uint8_t state = 0;       // selected flag; read back as 0
    uint8_t pin_type = 0;
    uint8_t in_loop = 0;
    uint8_t active = 0;
    uint32_t line_address = 0xFFFF;
    bool operator==(const dsp_wire_record_s&) const = default;
};

struct dsp_usage_record_s {
    float load = 0.0f;
    uint32_t lines = 0;
    bool operator==(const dsp_usage_record_s&) const = default;
};

struct dsp_hash_record_s {
    uint16_t address = 0;
    int32_t row = 0;          // parameter-table row; 0 for a constant
    uint32_t spare = 0;
    uint16_t value_bits = 0;
    uint16_t mask = 0;
    uint8_t display_queued = 0; // read back as 0
    uint8_t variable = 0;
    uint8_t shift = 0;
    bool operator==(const dsp_hash_record_s&) const = default;
};

struct mcu_hash_record_s {
    uint16_t address = 0;
    int32_t row = 0;
    uint8_t spare = 0;        // read back as 0
    float scale = -1.0f;
    bool operator==(const mcu_hash_record_s&) const = default;
};

// One pool segment as stored: next-free address and the handed-out units of data and usage
// mask. The writer stores next_free - base + 1 units, padding missing ones with zeros.
struct dsp_pool_record_s {
    uint32_t next_free = 0;
    std::vector<uint16_t> data;
    std::vector<uint16_t> mask;
    bool operator==(const dsp_pool_record_s&) const = default;
};
struct mcu_pool_record_s {
    uint32_t next_free = 0;
    std::vector<uint8_t> data;
    std::vector<uint8_t> mask;
    bool operator==(const mcu_pool_record_s&) const = default;
};

// The compiled-tables block (present when the design is compiled).
struct dsp_tables_record_s {
    std::array<dsp_usage_record_s, 2> usage{};
    std::array<std::vector<dsp_hash_record_s>, kDocHashBuckets> dsp_hash{};
    std::array<std::vector<mcu_hash_record_s>, kDocHashBuckets> mcu_hash{};
    std::array<uint32_t, kCompilerItems> external_input_items{};
    std::array<uint32_t, kCompilerItems> led_items{};
    uint16_t ttl_input_block = 0;
    std::array<uint32_t, 2> line_next_free{kDspLinePool[0].base, kDspLinePool[1].base};
    std::array<std::array<dsp_pool_record_s, 3>, 2> dsp_pools{}; // [dsp][cmd_rt, cmd_nrt, param]
    std::array<mcu_pool_record_s, 4> mcu_pools{};                // sysinfo, cmd_list, param, display
    bool operator==(const dsp_tables_record_s&) const = default;

    // Empty pools: every next-free at its base (one unit stored per pool).
    static dsp_tables_record_s empty();
};

struct dsp_section_s {
    std::vector<dsp_module_record_s> modules; // file order: module ring back to front
    std::vector<dsp_wire_record_s> wires;     // file order: wire ring back to front
    uint8_t compiled = 0;
    dsp_tables_record_s tables = dsp_tables_record_s::empty(); // meaningful when compiled
    uint32_t edit_mode = kEditModeEdit;
    bool operator==(const dsp_section_s&) const = default;
};

// Checks applied while reading, beyond the file's own bounds.
struct dsp_section_read_options_s {
    // True when the module catalogue knows the type id; empty: no catalogue check.
    std::function<bool(uint32_t type_id)> known_module_type;
};

// Appends the section to out.
void write_dsp_section(QByteArray& out, const dsp_section_s& section);

// Reads the section; on failure returns false with the reason in the reader. Checks: counts
// and lengths against the file, name limits, module ids unique, wire ends naming read modules
// and pins below 64, hash bucket numbers, pool next-free values within their pools, type ids
// against the catalogue when a check is given. Row numbers are checked by check_dsp_section_rows
// once the parameter table has been read.
bool read_dsp_section(DocReader& in, dsp_section_s& section, const dsp_section_read_options_s& options = {});

// Checks the parameter-table rows that the section names (element groups, variable DSP hash
// entries, MCU hash entries) against the row count; false with a reason text otherwise.
bool check_dsp_section_rows(const dsp_section_s& section, int32_t row_count, QString* reason);

// The design's section: modules and wires back to front (ring order reversed), its compiled
// tables (pools, hash tables, items) and estimate when `compiled`, its edit mode. Each pool stores what the section
// needs (next-free - base + 1 units); the unit past a full pool is written as 0.
dsp_section_s capture_dsp_section(const DspDesign& design, bool compiled);

// Builds the section into an empty design: modules through add_module with their stored ids,
// element groups, wires relinked to their pins (each inserted before its output's first
// wire), a new set of compiled tables swapped in, the edit mode, then the design checks without resetting the
// compiled flag. False with a reason when the design is not empty, a module cannot be placed
// (no catalogue or library row, a second end module) or a wire does not fit its pins; the
// design is then incomplete and the caller drops it.
bool apply_dsp_section(DspDesign& design, const dsp_section_s& section, QString* reason);

// A new design built from a section, or null with a reason. The open design stays as it was:
// its parameter rows are set aside while the new design is built (and freed again when it
// cannot be built), and its compiled and modified flags are restored. The caller closes the
// open design before it puts the document's parameter rows in place, so that closing removes
// the old rows only.
std::unique_ptr<DspDesign> build_dsp_design(const design_env_s& env, const dsp_section_s& section, QString* reason);
