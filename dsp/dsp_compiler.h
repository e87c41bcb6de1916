#pragma once
// The DSP table compiler: turns a partitioned design into the contents of the DSP pools —
// line addresses on wires and pins, a six-word header per placed module, the real-time and
// non-real-time command lists, the parameter blocks (written by the expansion), resolved
// cross references and the parameter rows' DSP bindings.
//
// A compile never writes into the design while it runs: every pass works on a
// `compile_result_s` (fresh compiled tables, bindings of every parameter row, lines of every
// wire and pin, block entries). The compile driver swaps the result into the design only when
// every pass succeeded, so a failing compile leaves the previous tables as they were.
// Plain code (QtCore); the progress goes to a `CompileProgress` sink, which may be null.
#include "core/globe.h"
#include "dsp/dsp_design.h"
#include "dsp/fundef_table.h"
#include "dsp/fundef_walker.h"
#include "dsp/memory_pools.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

// Receives the steps of a compile (the Compile dialog shows them; tests record them).
// Percentages are single-precision; bars are whole percentages.
class CompileProgress {
public:
    virtual ~CompileProgress() = default;
    virtual void begin_display_address() {}
    virtual void show_display_address_progress(float task, float total) { (void)task; (void)total; }
    virtual void begin_store_table() {}
    virtual void show_store_table_progress(float task, float total, const QString& text) { (void)task; (void)total; (void)text; }
    virtual void begin_line_address() {}
    virtual void show_line_progress(float task, float total, const QString& text) { (void)task; (void)total; (void)text; }
    virtual void begin_node_functions() {}
    virtual void show_node_progress(float task, float total, const QString& text) { (void)task; (void)total; (void)text; }
    virtual void begin_hash_tables() {}
    virtual void show_hash_progress(float task, float total, const QString& text) { (void)task; (void)total; (void)text; }
    virtual void begin_element_address() {}
    virtual void show_element_progress(float task, float total, const QString& text) { (void)task; (void)total; (void)text; }
    virtual void begin_rt_functions() {}
    virtual void show_rt_progress(float task, float total, int rt_bar, int para_bar, const QString& text)
    {
        (void)task; (void)total; (void)rt_bar; (void)para_bar; (void)text;
    }
    virtual void begin_nrt_functions() {}
    virtual void show_nrt_progress(float task, float total, int nrt_bar, int para_bar, const QString& text)
    {
        (void)task; (void)total; (void)nrt_bar; (void)para_bar; (void)text;
    }
    virtual void begin_mcu_parameters() {}
    virtual void show_mcu_progress(float task, float total, const QString& text) { (void)task; (void)total; (void)text; }
    virtual void show_compile_error(const QString& text) { (void)text; }
    virtual void show_compile_success() {}
};

// The binding fields of one parameter row (`parameterlist`).
struct row_binding_s {
    int32_t mcu_address = 0;
    int32_t dsp_address = 0;
    int32_t dsp_bit = 0;
    int32_t mcu_bit = 0;
    int32_t output_target = -1; // -1 nowhere, 0 DSP, 1 MCU
};

// Lines and block entries of one module, as the compile leaves them.
struct module_result_s {
    std::array<uint16_t, kMaxPins> input_lines{};
    std::array<uint16_t, kMaxPins> output_lines{};
    std::vector<uint32_t> rt_entries;  // per block
    std::vector<uint32_t> nrt_entries;
    std::vector<uint32_t> header_words; // DSP word address of the header per block, 0xFFFF none
};

// A named field position that a field of its table points at, made by the expansion.
struct label_s {
    const dsp_node_s* module = nullptr;
    uint32_t word_address = 0;
    int32_t dsp = 0;       // the DSP whose parameter segment holds it
    uint32_t value = 0;    // an "Out_Addr" row stores its channel address here
    QByteArray name;
    int32_t input = -1, output = -1, element = -1;
};

// A field completed after all functions are written.
struct fixup_s {
    enum kind_t : int32_t { address = 0, indirect = 1, value = 2 };
    const dsp_node_s* module = nullptr;
    uint32_t bit_address = 0;
    int32_t dsp = 0;
    QByteArray own_label;
    QByteArray target;
    int32_t input = -1, output = -1, element = -1;
    kind_t kind = address;
    const fundef_table_s* table = nullptr;
    int32_t line = 0; // row of the table
};

// Everything one compile produces: the new compiled tables, and what goes into the design's
// modules, wires and parameter rows.
struct compile_result_s {
    compile_result_s() = default;
    // A result that builds into `into` (renewed first).
    explicit compile_result_s(CompiledTables&& into);

    CompiledTables tables;
    std::vector<row_binding_s> bindings;     // one per parameter row
    std::vector<uint32_t> wire_lines;      // per wire, in wire-ring order
    std::vector<module_result_s> modules;    // per module, in module-ring order
    // What the tables leave out although the design asks for it (bindings the MCU table has
    // no place for); the compile still succeeds, and the driver shows them.
    QStringList notes;
};

inline constexpr uint32_t kHeaderWords = 6;

// The state of one compile: the design it reads, the result it writes, the expansion's
// labels and fixups, and the first error met (the compile then stops).
class CompileContext {
public:
    CompileContext(DspDesign& design, CompileProgress* progress);

    DspDesign& design;
    CompileProgress* progress;
    compile_result_s result;
    std::vector<label_s> labels;
    std::vector<fixup_s> fixups;
    QString error;

    bool failed() const { return !error.isEmpty(); }
    // Records the first error: "<module>, function table \"<table>\": <text>".
    void fail_module(const dsp_node_s* m, const QByteArray& table, const QString& text);
    void fail(const QString& text);
    // Records a note (result.notes) and writes it to the debug log.
    void note(const QString& text);

    module_result_s& of(const dsp_node_s* m);
    int32_t wire_index(const dsp_wire_s* w) const;
    // The module whose id is `id`, or null.
    dsp_node_s* module_by_id(int32_t id) const;

    // The group (0, 1 or 2 unassigned) of a module's input / output block.
    static uint8_t input_group(const dsp_node_s* m);
    static uint8_t output_group(const dsp_node_s* m);
    static bool on_dsp(uint8_t group) { return group == 0 || group == 1; }

    // First row with the unit number, module id and display text, matched by element index
    // (eq_band), else any (no pins), else by pins (level_link, level_channel); -1 when none.
    int32_t find_parameter_row(const dsp_node_s* m, const QByteArray& text, int32_t input,
                               int32_t output, int32_t element) const;
    // Rows of one module (module id, unit number), in table order.
    std::span<const int32_t> module_rows(int32_t module_id) const;
    // Binds a row to a DSP field: hash entry, dsp_address, dsp_bit, output_target 0.
    void bind_dsp_parameter(uint32_t bit_address, uint32_t width, int32_t row);
    // Binds a row to an MCU byte address: hash entry, mcu_address, mcu_bit, output_target 1.
    void bind_mcu_parameter(uint32_t address, int32_t bit, int32_t row, float scale);

    // The module's table (checked at load); null with the error recorded.
    const fundef_table_s* table_of(const dsp_node_s* m);
    // Walker view of a module.
    fundef_pins_s pins_of(const dsp_node_s* m) const;
    // The parameter rows of the design's context.
    std::vector<parameterlist>& rows() const;

    // Display name of a module: its catalogue name, "<", instance + 1, ">".
    static QString module_text(const dsp_node_s* m);
    static QString module_name(const dsp_node_s* m);

private:
    // Lookups made once per compile, each a vector sorted by its key (binary search).
    std::vector<std::pair<const dsp_node_s*, size_t>> module_index_;
    std::vector<std::pair<const dsp_wire_s*, size_t>> wire_index_;
    std::vector<std::pair<int32_t, dsp_node_s*>> modules_by_id_; // the last module of an id counts
    // The rows of the modules: (module id, row) sorted by id, each module's rows in table order.
    std::vector<std::pair<int32_t, int32_t>> rows_by_module_;
    std::vector<int32_t> module_row_list_; // the rows of rows_by_module_, in its order
};

// The sorted module list: the design's modules in ascending id order (equal ids keep their
// ring order); writes "sorted node_list:" and one line per module to the debug log.
std::vector<dsp_node_s*> sort_node_list(const DspDesign& design);

// The passes, in the order the compile driver runs them.
void assign_lines(CompileContext& c, const std::vector<dsp_node_s*>& sorted);
void reset_block_entries(CompileContext& c);
void init_hash_tables(CompileContext& c, bool progress);
void reset_parameter_bindings(CompileContext& c);
// Headers, real-time and non-real-time passes, fixups and the command lists' end words.
// False when a pass failed (c.error says why).
bool build_dsp_table(CompileContext& c, const std::vector<dsp_node_s*>& sorted);
// One block of one module in one pass (0 real-time, 1 non-real-time) on DSP `dsp`.
bool build_block_functions(CompileContext& c, int pass, dsp_node_s* m, size_t block, int dsp);
bool resolve_fixups(CompileContext& c);

// Swaps the result's tables into the design whole and writes the lines, block entries and
// bindings into its modules, wires and parameter rows (the compile succeeded). The tables it
// replaces become the design's spare set; the result keeps no tables.
void commit_compile_result(DspDesign& design, compile_result_s& result);
// Gives a result's tables back to the design as its spare set (a compile that failed).
void keep_spare_tables(DspDesign& design, compile_result_s& result);
