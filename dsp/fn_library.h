#pragma once
// The DSP module library: the program's fixed catalogue of 115 module-type records, of which
// 104 are registered in a fixed order (the registration index is part of every module id and
// of the processor's tables), their cost blocks and cost functions, their dependency rules,
// and the cache of function-definition tables loaded from the Data folder.
// Plain code; registration reads the module catalogue of its ModuleLibrary.
#include "core/orv.h"
#include "dsp/fundef_table.h"

#include <QByteArray>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

struct dsp_node_s;

// How a block's load is computed from its signal counts (see fn_block_s::cost).
enum class cost_kind : uint8_t {
    linear,  // c0 + ca * a + cb * b when a > 0 or b > 0, else 0
    delay_a, // fixed by b = 1..8
    delay_b,
    mixer_a,
    mixer_b,
};

struct cost_formula_s {
    cost_kind kind = cost_kind::linear;
    double c0 = 0.0, ca = 0.0, cb = 0.0;
};

// A cost block of a module type.
struct fn_block_s {
    int32_t index = 0;        // within its type, in order
    int32_t input_count = 0;  // nominal signal counts
    int32_t output_count = 0;
    cost_formula_s formula;

    // The block's load for (inputs from the same DSP, inputs from the other DSP, outputs used
    // on the same DSP, outputs used elsewhere); only the first and third count, and the
    // result is multiplied by sample_rate_code + 1 (0 48 kHz, 1 96 kHz).
    float cost(int32_t same_in, int32_t other_in, int32_t same_out, int32_t other_out,
               int sample_rate_code = 0) const;
};

// What the dependency function of a type puts into the inputs of a new module.
enum class dependency_rule : uint8_t {
    all_to_all,
    audio_only,
    none,
    threes_interleaved,
    threes_grouped,
    one_to_one,
};

// One row of a function-definition table (keyword, qualifier, integer, width, label).
using fn_row_s = fun_obj_row_s;

// A cached function-definition table.
struct fn_table_s {
    QByteArray name;
    std::vector<fn_row_s> rows;
};

inline constexpr uint16_t kNotRegistered = 0xFFFF;

// One catalogue record (static for the whole run).
struct fn_descriptor_s {
    int32_t catalogue_row = 0;                  // 0..114
    uint16_t registration_index = kNotRegistered;
    int32_t type_id = 0;                        // column 16 of its "Fun_Obj_table" row
    QByteArray name;
    QByteArray description;
    std::vector<fn_block_s> blocks;             // cost blocks in creation order
    fn_table_s* function_table = nullptr;       // null without a catalogue row or before load_function_tables
    QByteArray definition_table_name;           // column 5; empty when none
    QByteArray element_table_name;              // column 4
    QByteArray catalogue_name;                  // column 1
    bool has_catalogue_row = false;
    dependency_rule dependency = dependency_rule::all_to_all;
    bool creates_block = true;                  // the User rows have no create function

    bool registered() const { return registration_index != kNotRegistered; }
    // Fills the dependency lists of a module's inputs (called after its pins exist).
    void build_dependencies(dsp_node_s& module) const;
};

inline constexpr int kCatalogueRows = 115;
inline constexpr int kRegisteredTypes = 104;

// The static catalogue, in row order (as built, before any registration).
const std::vector<fn_descriptor_s>& fn_catalogue();
// The catalogue rows in registration order (the fixed order of the registry).
const std::vector<int>& registration_order();

// The module library of the running program: the module catalogue "Fun_Obj_table", the
// registered module types (its own copy of the 115 records), the function-definition tables
// loaded and the level settings of the meters. The shell owns one and passes it to the design
// model and the windows; tests build a fresh one.
class ModuleLibrary {
public:
    ModuleLibrary();
    ~ModuleLibrary();
    ModuleLibrary(const ModuleLibrary&) = delete;
    ModuleLibrary& operator=(const ModuleLibrary&) = delete;

    // The module catalogue (table kind 1), null until loaded.
    std::unique_ptr<TOrv> module_catalogue;
    // Loads "Fun_Obj_table" from the Data folder into the catalogue and sets kind 1. False with
    // the reader's error text when it cannot be read (the catalogue is then empty).
    bool load_catalogue(QString* error = nullptr);
    // A catalogue read from bytes (tests, tools); `name` names it in errors.
    void load_catalogue_bytes(const QByteArray& content, const QString& name);
    // Frees the catalogue.
    void free_catalogue() { module_catalogue.reset(); }

    // Registered types, in registration order (index = registration index).
    std::vector<fn_descriptor_s*> module_registry;
    int32_t registration_count = 0;
    // Every function-definition table loaded, one per distinct name, in load order.
    std::vector<std::unique_ptr<fn_table_s>> fn_table_cache;
    // Distinct function numbers of "Real_Time" / "NonReal_Time" definitions, in load order.
    std::vector<int32_t> rt_function_numbers;
    std::vector<int32_t> nrt_function_numbers;
    // The checked function-definition tables of the compiler.
    FundefTables fundef_tables;
    // The first error of each function-definition table that could not be read cleanly, in load
    // order, then every problem the table check found (each naming its table and line), for
    // the caller to show ("Error", stop icon); the caller empties it.
    QStringList load_errors;

    // Names of the end modules as catalogue column 1 spells them.
    const QByteArray input_module_name = "Input module";
    const QByteArray external_input_name = "External Input";
    const QByteArray output_module_name = "Output module";
    const QByteArray external_output_name = "External Output";

    float input_signal_floor = -60.0f, output_signal_floor = -60.0f;
    float input_overload_threshold = 0.0f, output_overload_threshold = 0.0f;

    // Empties the cache and the number lists, registers the 104 types, loads their
    // function-definition tables (load_function_tables) and, with `check_tables`, checks every
    // installed table (its problems go to load_errors).
    void init_dsp_function_lib(bool check_tables = true);
    // The same without the function-definition tables, which wait for load_function_tables:
    // every type is registered with its catalogue row and table names.
    void init_registry();
    // Loads the function-definition table of every registered type in registration order (the
    // cache and both number lists) once per registration, then dumps them while the debug log
    // is read. Whoever reads the cache, the number lists or a type's function_table calls it.
    void load_function_tables();
    bool function_tables_loaded() const { return tables_loaded_; }
    // Checks every installed table of the registered types; the problems go to load_errors.
    void check_installed_tables();
    // Empties the registry and registers the fixed order (the tables wait, see init_registry).
    void register_all_functions();
    // Registers one catalogue row (nothing once 65536 rows are registered); its table is loaded
    // at once when the registry's tables are.
    void register_function(int catalogue_row);
    // The registered type with this type id / registration index, or null.
    fn_descriptor_s* find_module_by_id(int32_t type_id) const;
    fn_descriptor_s* find_module_by_index(uint16_t registration_index) const;
    // The cached table of that name, loaded (through TOrv, kind 3) on first use.
    fn_table_s* load_fn_table(const QByteArray& name);
    // Writes the cache and both number lists to the debug log; returns the lines written.
    QStringList dump_fn_tables() const;
    // Frees the cache, the number lists and the registry.
    void free_dsp_function_lib();
    // Signal floors -60.0, overload thresholds 0.0.
    void init_level_globals();

private:
    std::vector<fn_descriptor_s> rows_; // the catalogue records, registered in place
    bool tables_loaded_ = false;
};
