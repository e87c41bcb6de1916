/*
 * Compiles a DSP design into command lists, parameter areas, line addresses and parameter
 * bindings. CompileContext collects everything in compile_result_s: copies of the modules' pin
 * lines and block entries, the wire lines and the row bindings, plus sorted indexes that map
 * module and wire pointers, module ids and module rows back to them. The design itself is written
 * only by commit_compile_result. assign_lines gives each driven output one line; build_dsp_table
 * writes module headers, then real-time and then non-real-time functions, resolves label fixups
 * and ends the lists. Committing swaps the table sets, so the design's previous set becomes the
 * spare that the next compile renews.
 */
#include "dsp/dsp_compiler.h"

#include "core/design_context.h"

#include "dsp/expansion.h"
#include "dsp/fn_library.h"
#include "dsp/fundef_walker.h"
#include "platform/debug_log.h"
#include "platform/text8.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace {

QString hex4(uint32_t v)
{
    return QStringLiteral("%1").arg(v & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper();
}


} // namespace

// ---- context ---------------------------------------------------------------------------------

std::vector<parameterlist>& CompileContext::rows() const
{
    return design.context().parameter_table;
}

namespace {

constexpr size_t kDspHashEntriesPerRow = 2;

// The design's spare set, renewed, or a new set when a compile holds it.
CompiledTables take_spare_tables(DspDesign& design)
{
    // Moving the spare out and resetting the optional leaves the design without a spare, so a
    // second context built before this result is kept gets a new set instead of the same one.
    if (!design.spare_tables)
        return CompiledTables();
    CompiledTables t = std::move(*design.spare_tables);
    design.spare_tables.reset();
    return t;
}

} // namespace

compile_result_s::compile_result_s(CompiledTables&& into) : tables(std::move(into))
{
    tables.renew();
}

// Every index is fixed here: modules, wires or rows added to the design later are unknown to of(),
// wire_index() and module_rows(). result starts as a copy of the design's current pin lines, block
// entries and row bindings, with every header word at kNoAddress.
CompileContext::CompileContext(DspDesign& d, CompileProgress* p)
    : design(d), progress(p), result(take_spare_tables(d))
{
    const std::vector<parameterlist>& parameter_table = rows();
    const auto& mods = design.modules();
    result.modules.resize(mods.size());
    module_index_.reserve(mods.size());
    modules_by_id_.reserve(mods.size());
    for (size_t i = 0; i < mods.size(); ++i) {
        const dsp_node_s* m = mods[i];
        module_index_.emplace_back(m, i);
        modules_by_id_.emplace_back(static_cast<int32_t>(m->id), mods[i]);
        module_result_s& r = result.modules[i];
        for (size_t k = 0; k < kMaxPins; ++k) {
            r.input_lines[k] = m->inputs[k].line_address;
            r.output_lines[k] = m->outputs[k].line_address;
        }
        r.rt_entries.assign(m->blocks.size(), kNoAddress);
        r.nrt_entries.assign(m->blocks.size(), kNoAddress);
        r.header_words.assign(m->blocks.size(), kNoAddress);
        for (size_t b = 0; b < m->blocks.size(); ++b) {
            r.rt_entries[b] = m->blocks[b]->rt_entry;
            r.nrt_entries[b] = m->blocks[b]->nrt_entry;
        }
    }
    // std::less gives a total order on pointers, which the built-in < does not guarantee for
    // unrelated objects; find_sorted searches with the same comparison.
    const auto by_key = [](const auto& a, const auto& b) { return std::less<>()(a.first, b.first); };
    std::sort(module_index_.begin(), module_index_.end(), by_key);
    // Stable, so modules that share an id keep their design order; module_by_id then returns the
    // last of them.
    std::stable_sort(modules_by_id_.begin(), modules_by_id_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    size_t k = 0;
    result.wire_lines.reserve(design.wires().size());
    wire_index_.reserve(design.wires().size());
    for (const dsp_wire_s* w : design.wires()) {
        wire_index_.emplace_back(w, k++);
        result.wire_lines.push_back(w->line_address);
    }
    std::sort(wire_index_.begin(), wire_index_.end(), by_key);
    const int32_t unit = static_cast<int32_t>(design.brix_unit);
    for (size_t r = 0; r < parameter_table.size(); ++r) {
        const parameterlist& row = parameter_table[r];
        // Only rows of this design's unit are indexed; rows with another dsp_index never reach
        // module_rows or find_parameter_row.
        if (row.dsp_index == unit)
            rows_by_module_.emplace_back(row.module_id, static_cast<int32_t>(r));
    }
    // By module id; the rows of one module stay in table order.
    std::sort(rows_by_module_.begin(), rows_by_module_.end());
    module_row_list_.reserve(rows_by_module_.size());
    for (const auto& [id, r] : rows_by_module_)
        module_row_list_.push_back(r);
    // Bindings start as the table's current values; reset_parameter_bindings clears every one
    // before the compile binds rows again.
    result.bindings.resize(parameter_table.size());
    for (size_t r = 0; r < parameter_table.size(); ++r) {
        const parameterlist& row = parameter_table[r];
        result.bindings[r] = row_binding_s{row.mcu_address, row.dsp_address, row.dsp_bit, row.mcu_bit, row.output_target};
    }
    // These fields are carried from the design's current tables into the new set and are not
    // rebuilt by the compile.
    result.tables.external_input_items = design.tables.external_input_items;
    result.tables.led_items = design.tables.led_items;
    result.tables.ttl_input_block_address = design.tables.ttl_input_block_address;
}

void CompileContext::fail_module(const dsp_node_s* m, const QByteArray& table, const QString& text)
{
    fail(QStringLiteral("%1, function table \"%2\": %3").arg(module_text(m), QString::fromLatin1(table), text));
}

void CompileContext::fail(const QString& text)
{
    // Only the first failure is kept and logged; later calls are ignored, so the message names the
    // step that failed first.
    if (error.isEmpty()) {
        error = text;
        platform::debug_log(QStringLiteral("compile error: ") + text);
    }
}

void CompileContext::note(const QString& text)
{
    result.notes.push_back(text);
    platform::debug_log(QStringLiteral("compile note: ") + text);
}

namespace {

// The entry of a key in a vector of (key, value) pairs sorted by key; null without one.
template <class Key, class Value>
const std::pair<Key, Value>* find_sorted(const std::vector<std::pair<Key, Value>>& v, const Key& key)
{
    // Needs v sorted by key under std::less, and with equal keys it returns the first. Example:
    // keys {3, 5, 5, 9} with key 5 give the first 5 entry, and key 4 gives null.
    const auto it = std::lower_bound(v.begin(), v.end(), key,
                                     [](const auto& e, const Key& k) { return std::less<>()(e.first, k); });
    return it != v.end() && it->first == key ? &*it : nullptr;
}

} // namespace

module_result_s& CompileContext::of(const dsp_node_s* m)
{
    const auto* e = find_sorted(module_index_, m);
    // A module that was not in design.modules() when the context was built has no result slot, so
    // it throws instead of returning one.
    if (!e)
        throw std::out_of_range("module of another design");
    return result.modules[e->second];
}

int32_t CompileContext::wire_index(const dsp_wire_s* w) const
{
    const auto* e = find_sorted(wire_index_, w);
    return e ? static_cast<int32_t>(e->second) : -1;
}

dsp_node_s* CompileContext::module_by_id(int32_t id) const
{
    // upper_bound followed by one step back lands on the last entry with this id: ids {2, 7, 7}
    // with id 7 give the second 7, and id 4 gives null.
    const auto it = std::upper_bound(modules_by_id_.begin(), modules_by_id_.end(), id,
                                     [](int32_t k, const auto& e) { return k < e.first; });
    return it != modules_by_id_.begin() && std::prev(it)->first == id ? std::prev(it)->second : nullptr;
}

uint8_t CompileContext::input_group(const dsp_node_s* m)
{
    // A module without an input block counts as group 2, the same value output_group gives without
    // an output block.
    return m->input_block ? m->input_block->group : 2;
}

uint8_t CompileContext::output_group(const dsp_node_s* m)
{
    return m->output_block ? m->output_block->group : 2;
}

std::span<const int32_t> CompileContext::module_rows(int32_t module_id) const
{
    // rows_by_module_ and module_row_list_ are parallel, so the run of matching pairs maps to the
    // same run of row numbers; an unknown id gives an empty span.
    const auto less = [](const std::pair<int32_t, int32_t>& e, int32_t id) { return e.first < id; };
    const auto first = std::lower_bound(rows_by_module_.begin(), rows_by_module_.end(), module_id, less);
    size_t n = 0;
    for (auto it = first; it != rows_by_module_.end() && it->first == module_id; ++it)
        ++n;
    return std::span<const int32_t>(module_row_list_).subspan(size_t(first - rows_by_module_.begin()), n);
}

// Searches the module's rows with this display text in table order. An element other than -1
// matches eq_band alone, and input and output both -1 take the first text match. Otherwise
// level_link and level_channel must equal input and output exactly, so input 2 with output -1
// needs a row with link 2 and channel -1. Returns -1 when nothing matches.
int32_t CompileContext::find_parameter_row(const dsp_node_s* m, const QByteArray& text, int32_t input,
                                            int32_t output, int32_t element) const
{
    const std::vector<parameterlist>& parameter_table = rows();
    for (int32_t r : module_rows(static_cast<int32_t>(m->id))) {
        const parameterlist& row = parameter_table[static_cast<size_t>(r)];
        if (row.display_text != text)
            continue;
        if (element != -1) {
            if (row.eq_band == element)
                return r;
        } else if (input == -1 && output == -1) {
            return r;
        } else if (row.level_link == input && row.level_channel == output) {
            return r;
        }
    }
    return -1;
}

// bit_address counts bits: the word is bit_address / 16, and only a one-bit width keeps the bit.
// Example: 291 with width 1 gives word 18 and bit 3, while width 16 gives bit -1. output_target 0
// is the value the display list takes as DSP-bound.
void CompileContext::bind_dsp_parameter(uint32_t bit_address, uint32_t width, int32_t row)
{
    result.tables.hash.add_dsp_entry(bit_address, width, row, 1, 0);
    row_binding_s& b = result.bindings[static_cast<size_t>(row)];
    b.dsp_address = static_cast<int32_t>(bit_address / 16);
    b.dsp_bit = width == 1 ? static_cast<int32_t>(bit_address % 16) : -1;
    b.output_target = 0;
}

// The MCU address is stored as given and output_target becomes 1, where a DSP binding sets 0; the
// binding's DSP address and bit stay as they were.
void CompileContext::bind_mcu_parameter(uint32_t address, int32_t bit, int32_t row, float scale)
{
    result.tables.hash.add_mcu_entry(address, row, scale);
    row_binding_s& b = result.bindings[static_cast<size_t>(row)];
    b.mcu_address = static_cast<int32_t>(address);
    b.mcu_bit = bit;
    b.output_target = 1;
}

const fundef_table_s* CompileContext::table_of(const dsp_node_s* m)
{
    // A module without a type loads an empty name. A failed load is reported against the module,
    // with the definition row when the loader gives one, and the null return tells the caller to
    // stop.
    const QByteArray name = m->type ? m->type->definition_table_name : QByteArray();
    fundef_error_s e;
    const fundef_table_s* t = design.library().fundef_tables.load(name, &e);
    if (!t)
        fail_module(m, name, e.line > 0 ? QStringLiteral("row %1: %2").arg(e.line).arg(e.text) : e.text);
    return t;
}

fundef_pins_s CompileContext::pins_of(const dsp_node_s* m) const
{
    fundef_pins_s p;
    p.used_inputs = m->used_input_mask;
    p.used_outputs = m->used_output_mask;
    p.input_count = m->input_count;
    p.output_count = m->output_count;
    const ModuleLibrary& lib = design.library();
    // A module counts as an output module when its catalogue name equals either of the library's
    // two output names.
    p.output_module = m->catalogue_name == lib.output_module_name || m->catalogue_name == lib.external_output_name;
    return p;
}

QString CompileContext::module_name(const dsp_node_s* m)
{
    // The catalogue name wins and the type name is the fallback; an untyped module without a
    // catalogue name gets an empty name.
    if (!m->catalogue_name.isEmpty())
        return platform::from_8bit(m->catalogue_name);
    return m->type ? platform::from_8bit(m->type->name) : QString();
}

QString CompileContext::module_text(const dsp_node_s* m)
{
    return module_name(m) + QStringLiteral("<%1>").arg(m->instance() + 1);
}

// ---- sorted list -----------------------------------------------------------------------------

std::vector<dsp_node_s*> sort_node_list(const DspDesign& design)
{
    std::vector<dsp_node_s*> sorted = design.modules();
    // Stable, so modules with equal ids keep their design order; this order decides how lines,
    // headers and functions are laid out.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const dsp_node_s* a, const dsp_node_s* b) { return a->id < b->id; });
    platform::debug_log(QStringLiteral("sorted node_list:"));
    for (const dsp_node_s* m : sorted)
        platform::debug_log(QStringLiteral("   %1 (%2) (%3)")
                                .arg(CompileContext::module_name(m))
                                .arg(m->registration_index())
                                .arg(m->instance()));
    return sorted;
}

// ---- lines -----------------------------------------------------------------------------------

void assign_lines(CompileContext& c, const std::vector<dsp_node_s*>& sorted)
{
    if (c.progress)
        c.progress->begin_line_address();
    DspDesign& d = c.design;
    for (dsp_node_s* m : sorted) {
        if (c.failed())
            return;
        module_result_s& mr = c.of(m);
        for (int s = 0; s < m->output_count; ++s) {
            const std::vector<dsp_wire_s*> wires = d.output_wires(m, s);
            if (wires.empty())
                continue;
            // Only outputs with at least one wire are touched; such an output first loses its old
            // line, so one whose wires are all undriven ends at kNoAddress.
            mr.output_lines[static_cast<size_t>(s)] = kNoAddress;
            const uint8_t src = CompileContext::output_group(m);
            bool any_driven = false, crossing = false;
            std::vector<bool> driven(wires.size(), false);
            for (size_t k = 0; k < wires.size(); ++k) {
                const uint8_t dst = CompileContext::input_group(wires[k]->destination);
                // A wire is driven only when both its source output group and its destination
                // input group are on a DSP. A single driven wire into another group moves the
                // whole output to the cross-line pool.
                driven[k] = CompileContext::on_dsp(src) && CompileContext::on_dsp(dst);
                if (driven[k]) {
                    any_driven = true;
                    if (dst != src)
                        crossing = true;
                }
            }
            uint16_t line = kNoAddress;
            // any_driven implies on_dsp(src), so src indexes the DSP pools only when it names a
            // DSP; every driven wire of this output shares the one line.
            if (any_driven) {
                memory_pool_s& pool = crossing ? c.result.tables.pools.cline : c.result.tables.pools.dsp[src].line;
                line = alloc_line(pool);
                // An exhausted pool ends the whole step at once, and the lines already allocated
                // stay in this result's pools.
                if (line == kNoAddress) {
                    c.fail(QStringLiteral("%1, output %2: the %3 pool is exhausted")
                               .arg(CompileContext::module_text(m))
                               .arg(s + 1)
                               .arg(crossing ? QStringLiteral("cross-line") : QStringLiteral("line pool of DSP%1").arg(src)));
                    return;
                }
            }
            for (size_t k = 0; k < wires.size(); ++k) {
                const int32_t at = c.wire_index(wires[k]);
                if (at >= 0)
                    c.result.wire_lines[static_cast<size_t>(at)] = driven[k] ? line : kNoAddress;
            }
        }
    }
    // The second pass runs in design wire order, where position k - 1 is the index wire_index_
    // gives. Each destination input takes its wire's line, undriven ones get kNoAddress, and a
    // source output is written only with a real line.
    const size_t n = d.wires().size();
    size_t k = 0;
    for (const dsp_wire_s* w : d.wires()) {
        ++k;
        const uint32_t line = c.result.wire_lines[k - 1];
        c.of(w->destination).input_lines[w->destination_input] = static_cast<uint16_t>(line);
        if (line != kNoAddress)
            c.of(w->source).output_lines[w->source_output] = static_cast<uint16_t>(line);
        if (c.progress) {
            // n is at least 1 inside the loop, and the overall figure reaches 25 at the last wire.
            const float task = static_cast<float>(k) * 100.0f / static_cast<float>(n);
            const QString text = CompileContext::module_text(w->source) + QStringLiteral("#%1  -->  ").arg(w->source_output + 1)
                               + CompileContext::module_text(w->destination) + QStringLiteral("#%1 = ").arg(w->destination_input + 1)
                               + (line == kNoAddress ? QStringLiteral("N/A") : QStringLiteral("0x") + hex4(line));
            c.progress->show_line_progress(task, task * 0.1f + 15.0f, text);
        }
    }
}

void reset_block_entries(CompileContext& c)
{
    if (c.progress)
        c.progress->begin_node_functions();
    const auto& mods = c.design.modules();
    const size_t count = mods.size();
    for (size_t k = 0; k < count; ++k) {
        module_result_s& mr = c.of(mods[k]);
        std::fill(mr.rt_entries.begin(), mr.rt_entries.end(), kNoAddress);
        std::fill(mr.nrt_entries.begin(), mr.nrt_entries.end(), kNoAddress);
        if (c.progress) {
            const float task = static_cast<float>(k + 1) * 100.0f / static_cast<float>(count);
            c.progress->show_node_progress(task, task * 0.05f + 25.0f, CompileContext::module_name(mods[k]));
        }
    }
}

void init_hash_tables(CompileContext& c, bool progress)
{
    c.result.tables.hash.clear();
    // Sized from the design: a parameter row binds at most one field of each table, and the
    // constant fields of the function tables are about as many again as the DSP rows.
    const size_t rows = c.rows().size();
    c.result.tables.hash.reserve(kDspHashEntriesPerRow * rows, rows);
    // The progress steps below only show the even numbers from 2 up to kHashBuckets and change
    // nothing in the tables.
    if (!progress || !c.progress)
        return;
    c.progress->begin_hash_tables();
    for (int b = 1; b < kHashBuckets; b += 2)
        c.progress->show_hash_progress(static_cast<float>(b + 1), static_cast<float>(b + 1) * 0.05f + 30.0f,
                                       QString::number(b + 1));
}

void reset_parameter_bindings(CompileContext& c)
{
    if (c.progress)
        c.progress->begin_element_address();
    // Every binding returns to its default, so a row the compile does not bind again is committed
    // with the default binding. The progress text splits the module id into its high and low 16
    // bits.
    const size_t rows = c.result.bindings.size();
    for (size_t k = 0; k < rows; ++k) {
        c.result.bindings[k] = row_binding_s{};
        if (c.progress) {
            const parameterlist& row = c.rows()[k];
            const float task = static_cast<float>(k + 1) * 100.0f / static_cast<float>(rows);
            c.progress->show_element_progress(task, task * 0.1f + 35.0f,
                                              QStringLiteral(" [%1, %2](%3, %4, %5)")
                                                  .arg(static_cast<uint32_t>(row.module_id) >> 16)
                                                  .arg(static_cast<uint32_t>(row.module_id) & 0xFFFF)
                                                  .arg(row.level_link)
                                                  .arg(row.level_channel)
                                                  .arg(row.eq_band));
        }
    }
}

// ---- DSP tables ------------------------------------------------------------------------------

namespace {

int bar(const memory_pool_s& pool)
{
    // Percentage of the first segment in use, rounded down, plus 1: base 0, next_free 50 and size
    // 200 give 26.
    const table_segment_s* s = pool.first();
    return static_cast<int>((s->next_free - s->base) * 100 / s->size + 1);
}

bool write_module_header(CompileContext& c, dsp_node_s* m, size_t block, int dsp)
{
    table_segment_s* seg = nullptr;
    // Headers come from the same pool as the function parameters. Words at..at + 4 hold the
    // registration index, x, y, the used input mask and the used output mask, and word at + 5 is
    // left for set_header_offset.
    const uint32_t at = alloc_table(c.result.tables.pools.dsp[static_cast<size_t>(dsp)].param, kHeaderWords, &seg);
    if (at == kNoAddress) {
        c.fail(QStringLiteral("%1: the parameter area of DSP%2 is exhausted").arg(CompileContext::module_text(m)).arg(dsp));
        return false;
    }
    c.of(m).header_words[block] = at;
    set_table(*seg, at * 16, 16, m->registration_index(), 1);
    set_table(*seg, (at + 1) * 16, 16, static_cast<uint32_t>(m->x), 0);
    set_table(*seg, (at + 2) * 16, 16, static_cast<uint32_t>(m->y), 0);
    set_table(*seg, (at + 3) * 16, 16, m->used_input_mask, 1);
    set_table(*seg, (at + 4) * 16, 16, m->used_output_mask, 1);
    return true;
}

void set_header_offset(CompileContext& c, dsp_node_s* m, size_t block, int dsp)
{
    // Header word 5 gets how far the first parameter segment is filled at this moment;
    // build_dsp_table calls this right before the block's real-time functions are allocated.
    table_segment_s& seg = *c.result.tables.pools.dsp[static_cast<size_t>(dsp)].param.first();
    set_table(seg, (c.of(m).header_words[block] + 5) * 16, 16, seg.next_free - seg.base, 1);
}

bool end_command_lists(CompileContext& c)
{
    // Appends one zero word to each of the four lists: real-time for DSP0 and DSP1, then
    // non-real-time. It runs after every entry, so the zero comes after the last one.
    for (int pass = 0; pass < 2; ++pass) {
        for (int d = 0; d < 2; ++d) {
            memory_pool_s& pool = pass == 0 ? c.result.tables.pools.dsp[static_cast<size_t>(d)].cmd_rt
                                          : c.result.tables.pools.dsp[static_cast<size_t>(d)].cmd_nrt;
            table_segment_s* seg = nullptr;
            const uint32_t at = alloc_table(pool, 1, &seg);
            if (at == kNoAddress) {
                c.fail(QStringLiteral("the %1 command list of DSP%2 is exhausted")
                           .arg(pass == 0 ? QStringLiteral("real-time") : QStringLiteral("non-real-time"))
                           .arg(d));
                return false;
            }
            set_table(*seg, at * 16, 16, 0, 1);
        }
    }
    return true;
}

} // namespace

bool build_block_functions(CompileContext& c, int pass, dsp_node_s* m, size_t block, int dsp)
{
    const fundef_table_s* t = c.table_of(m);
    if (!t)
        return false;
    const fundef_pins_s pins = c.pins_of(m);
    // A module with no connected input and no connected output adds no functions but keeps the
    // header already written for it.
    if (connected_pins(pins.used_inputs, pins.input_count) == 0
        && connected_pins(pins.used_outputs, pins.output_count) == 0)
        return true;
    auto& pools = c.result.tables.pools.dsp[static_cast<size_t>(dsp)];
    int32_t row = 0;
    // The scan walks the definition table from row 0. stop ends the block, an error fails it, kind
    // -1 skips the whole function body, and a function of the other pass is passed over so that
    // the other pass writes it.
    for (;;) {
        const fundef_scan_s s = function_size(*t, pins, row);
        if (s.stop)
            return true;
        if (!s.error.isEmpty()) {
            c.fail_module(m, t->name, s.error);
            return false;
        }
        row = s.found_row + 1;
        if (s.kind == -1) {
            row = skip_function(*t, row);
            continue;
        }
        if (s.kind != pass)
            continue;
        table_segment_s* seg = nullptr;
        // Each function takes a two-word entry, its number and then the address of its parameter
        // area; that area of s.size words is allocated right after.
        const uint32_t entry = alloc_table(pass == 0 ? pools.cmd_rt : pools.cmd_nrt, 2, &seg);
        if (entry == kNoAddress) {
            c.fail_module(m, t->name, QStringLiteral("the %1 command list of DSP%2 is exhausted")
                                          .arg(pass == 0 ? QStringLiteral("real-time") : QStringLiteral("non-real-time"))
                                          .arg(dsp));
            return false;
        }
        const uint32_t at = alloc_table(pools.param, s.size);
        if (at == kNoAddress) {
            c.fail_module(m, t->name, QStringLiteral("the parameter area of DSP%1 is exhausted").arg(dsp));
            return false;
        }
        set_table(*seg, entry * 16, 16, static_cast<uint32_t>(s.number), 1);
        set_table(*seg, (entry + 1) * 16, 16, at, 1);
        module_result_s& mr = c.of(m);
        (pass == 0 ? mr.rt_entries : mr.nrt_entries)[block] = at;
        // A failed expansion ends the block at once, and the entry and area stay allocated in this
        // result.
        if (!expand_function(c, m, *t, t->functions[static_cast<size_t>(s.function)], dsp, at))
            return false;
    }
}

bool resolve_fixups(CompileContext& c)
{
    // Runs after every function of both passes is expanded, so a label written by a later module
    // is still found. A label must match name, module, input, output and element exactly, and the
    // first match wins.
    for (const fixup_s& x : c.fixups) {
        const label_s* found = nullptr;
        for (const label_s& l : c.labels) {
            if (l.name == x.target && l.module == x.module && l.input == x.input && l.output == x.output
                && l.element == x.element) {
                found = &l;
                break;
            }
        }
        const QByteArray table = x.table ? x.table->name : QByteArray();
        if (!found) {
            c.fail_module(x.module, table, QStringLiteral("row %1: label \"%2\" is not written for input %3, output %4, element %5")
                                               .arg(x.line)
                                               .arg(platform::from_8bit(x.target))
                                               .arg(x.input)
                                               .arg(x.output)
                                               .arg(x.element));
            return false;
        }
        table_segment_s& seg = *c.result.tables.pools.dsp[static_cast<size_t>(x.dsp)].param.first();
        switch (x.kind) {
        // address writes the label's word address; value copies the 16-bit word stored at the
        // label, read from the label's own DSP; indirect binds the row named by own_label to word
        // found->value.
        case fixup_s::address:
            set_table(seg, x.bit_address, 16, found->word_address, 1);
            c.result.tables.hash.add_dsp_entry(x.bit_address, 16, 0, 0, found->word_address);
            break;
        case fixup_s::value: {
            const table_segment_s& from = *c.result.tables.pools.dsp[static_cast<size_t>(found->dsp)].param.first();
            const uint16_t v = get_table(from, found->word_address * 16, 16);
            set_table(seg, x.bit_address, 16, v, 1);
            c.result.tables.hash.add_dsp_entry(x.bit_address, 16, 0, 0, v);
            break;
        }
        case fixup_s::indirect: {
            const int32_t r = c.find_parameter_row(x.module, x.own_label, x.input, x.output, x.element);
            if (r < 0) {
                c.fail_module(x.module, table, QStringLiteral("row %1: no parameter row \"%2\" (input %3, output %4, element %5)")
                                                   .arg(x.line)
                                                   .arg(platform::from_8bit(x.own_label))
                                                   .arg(x.input)
                                                   .arg(x.output)
                                                   .arg(x.element));
                return false;
            }
            c.bind_dsp_parameter(found->value * 16, 16, r);
            break;
        }
        }
    }
    return true;
}

bool build_dsp_table(CompileContext& c, const std::vector<dsp_node_s*>& sorted)
{
    if (c.progress)
        c.progress->begin_rt_functions();
    // Every header is allocated before any function area, in sorted module order, for each DSP the
    // block belongs to.
    for (dsp_node_s* m : sorted)
        for (size_t b = 0; b < m->blocks.size(); ++b)
            if (CompileContext::on_dsp(m->blocks[b]->group) && !write_module_header(c, m, b, m->blocks[b]->group))
                return false;

    const size_t modules = sorted.size();
    // Pass 0 builds every real-time function of every module and pass 1 every non-real-time one.
    // The progress bars show DSP0's pools only, from 45 to 60 and then from 60 to 80.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1 && c.progress)
            c.progress->begin_nrt_functions();
        for (size_t k = 0; k < modules; ++k) {
            dsp_node_s* m = sorted[k];
            for (size_t b = 0; b < m->blocks.size(); ++b) {
                const uint8_t g = m->blocks[b]->group;
                if (!CompileContext::on_dsp(g))
                    continue;
                if (pass == 0)
                    set_header_offset(c, m, b, g);
                if (!build_block_functions(c, pass, m, b, g))
                    return false;
            }
            if (c.progress) {
                const float task = static_cast<float>(k + 1) * 100.0f / static_cast<float>(modules);
                const auto& p0 = c.result.tables.pools.dsp[0];
                if (pass == 0)
                    c.progress->show_rt_progress(task, task * 0.15f + 45.0f, bar(p0.cmd_rt), bar(p0.param),
                                                 CompileContext::module_name(m));
                else
                    c.progress->show_nrt_progress(task, task * 0.2f + 60.0f, bar(p0.cmd_nrt), bar(p0.param),
                                                  CompileContext::module_name(m));
            }
        }
    }
    if (!resolve_fixups(c))
        return false;
    return end_command_lists(c);
}

// ---- commit ----------------------------------------------------------------------------------

void keep_spare_tables(DspDesign& design, compile_result_s& result)
{
    design.spare_tables.emplace(std::move(result.tables));
}

void commit_compile_result(DspDesign& design, compile_result_s& r)
{
    // After the swap r.tables holds the design's previous set, which keep_spare_tables stores as
    // the spare.
    std::swap(design.tables, r.tables);
    keep_spare_tables(design, r);
    const auto& mods = design.modules();
    // Write-back goes by position, not by pointer, and stops at the shorter list, for modules,
    // wires and rows alike.
    for (size_t i = 0; i < mods.size() && i < r.modules.size(); ++i) {
        dsp_node_s* m = mods[i];
        const module_result_s& mr = r.modules[i];
        for (size_t k = 0; k < kMaxPins; ++k) {
            m->inputs[k].line_address = mr.input_lines[k];
            m->outputs[k].line_address = mr.output_lines[k];
        }
        for (size_t b = 0; b < m->blocks.size() && b < mr.rt_entries.size(); ++b) {
            m->blocks[b]->rt_entry = mr.rt_entries[b];
            m->blocks[b]->nrt_entry = mr.nrt_entries[b];
        }
    }
    size_t k = 0;
    for (dsp_wire_s* w : design.wires()) {
        if (k < r.wire_lines.size())
            w->line_address = r.wire_lines[k];
        ++k;
    }
    std::vector<parameterlist>& parameter_table = design.context().parameter_table;
    for (size_t i = 0; i < r.bindings.size() && i < parameter_table.size(); ++i) {
        parameterlist& row = parameter_table[i];
        const row_binding_s& b = r.bindings[i];
        row.mcu_address = b.mcu_address;
        row.dsp_address = b.dsp_address;
        row.dsp_bit = b.dsp_bit;
        row.mcu_bit = b.mcu_bit;
        row.output_target = b.output_target;
    }
}
