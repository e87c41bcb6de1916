/*
 * Rebuilds an editable design from a received DSP table, then binds its channels from an MCU
 * table. reverse_dsp_table checks the image, builds a RebuiltDesign on a context of its own and
 * runs DspRebuild. DspRebuild creates modules from the headers, reads each pin's line from the
 * real-time blocks and wires each line's driver to its readers. It refuses loops and wires that do
 * not match the headers' pins, then compiles; when that compile gives an equal table, parameter
 * values are taken from the image. reverse_mcu_table needs that rebuild and runs McuRebind, which
 * binds parameter rows to TTL and analogue channels and compiles again; install finally hands
 * rows, bindings and design to the open context.
 */
#include "dsp/design_rebuild.h"

#include "core/design_context.h"
#include "dsp/block_parameters.h"
#include "dsp/compile_driver.h"
#include "dsp/dsp_design_host.h"
#include "dsp/device_images.h"
#include "dsp/dsp_compiler.h"
#include "dsp/fundef_walker.h"
#include "dsp/mcu_table.h"
#include "dsp/convert_functions.h"
#include "dsp/online_values.h"
#include "platform/binio.h"
#include "platform/debug_log.h"
#include "platform/text8.h"

#include <algorithm>
#include <bit>
#include <map>
#include <unordered_map>
#include <utility>

namespace {

using ring = IntrusiveRing<ttl_binding_s>;

// Low 16 bits as four upper-case hex digits, zero padded: 0x1a gives "001A" and 0x12345 gives
// "2345".
QString hex4(uint32_t v)
{
    return QStringLiteral("%1").arg(v & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper();
}

// Line numbers are shown in hex, for example 5 as "0x0005".
QString line_text(uint16_t line)
{
    return QStringLiteral("0x") + hex4(line);
}

// Takes nodes from the front of from and appends them to to until from is empty, so their order is
// kept.
void move_ring(ring& from, ring& to)
{
    while (ttl_binding_s* n = from.first()) {
        ring::unlink(n);
        to.push_back(n);
    }
}

// The refusal is always logged; a null failure gets nothing else, and an empty detail adds no
// bracket to the log.
void set_failure(rebuild_failure_s* failure, const QString& caption, const QString& text, const QString& detail)
{
    platform::debug_log(QStringLiteral("rebuild refused: ") + text + (detail.isEmpty() ? QString() : QStringLiteral(" (") + detail + QLatin1Char(')')));
    if (failure) {
        failure->caption = caption;
        failure->text = text;
        failure->detail = detail;
    }
}

// A received table: little-endian words and bytes inside its first `length` bytes.
struct table_view_s {
    const uint8_t* p = nullptr;
    qsizetype length = 0;
    // The u16 at byte `at`; the caller has checked at + 2 <= length.
    uint16_t u16(qsizetype at) const { return platform::get_u16le(p + at); }
    // Whether that many bytes from offset at lie inside the table; negative values never do. With
    // length 10, offset 8 holds 2 bytes but not 3.
    bool holds(qsizetype at, qsizetype bytes) const { return at >= 0 && bytes >= 0 && at + bytes <= length; }
};

QString pin_text(const char* side, int32_t pin, const dsp_node_s* m)
{
    // Pins are shown counted from 1, so pin 0 on the input side reads as "Input 1 of" the module.
    return QStringLiteral("%1 %2 of %3").arg(QLatin1String(side)).arg(pin + 1).arg(CompileContext::module_text(m));
}

} // namespace

// ---- RebuiltDesign --------------------------------------------------------------------------------

RebuiltDesign::RebuiltDesign(const design_env_s& env, uint8_t sample_rate_code)
    : open_context_(env.context), open_services_(env.services), own_services_(env.services, own_context_)
{
    // The design is made on own_context_ and own_services_, so creating its modules and rows
    // leaves the open context as it is until install.
    own_context_.setObjectName(QStringLiteral("rebuilt_design_context"));
    own_context_.editor_kind = document_kind::single_design;
    own_context_.set_sample_rate_code(sample_rate_code);
    design_ = std::make_unique<DspDesign>(design_env_s{own_context_, env.library, own_services_});
}

// Its modules go with its own rows: nothing of the open design is renumbered or announced.
RebuiltDesign::~RebuiltDesign() { design_.reset(); }

// Any kind other than the two TTL kinds gives the analogue bindings.
const IntrusiveRing<ttl_binding_s>& RebuiltDesign::bindings(int kind) const
{
    switch (kind) {
    case channel_ttl_in: return own_context_.ttl_in_bindings;
    case channel_ttl_out: return own_context_.ttl_out_bindings;
    default: return own_context_.analog_bindings;
    }
}

std::unique_ptr<DspDesign> RebuiltDesign::install()
{
    // design_ is moved out at the end, so a second call returns null.
    if (!design_)
        return nullptr;
    DesignContext& ctx = open_context_;
    // The rows go first, and the own table is emptied so it keeps no moved-from rows; the open TTL
    // lists are cleared before the three binding rings are moved in.
    ctx.reset_rows(std::move(own_context_.parameter_table));
    own_context_.parameter_table.clear();
    ctx.clear_ttl_lists();
    move_ring(own_context_.ttl_in_bindings, ctx.ttl_in_bindings);
    move_ring(own_context_.ttl_out_bindings, ctx.ttl_out_bindings);
    move_ring(own_context_.analog_bindings, ctx.analog_bindings);
    ctx.set_sample_rate_code(own_context_.sample_rate_code());
    ctx.editor_kind = document_kind::single_design;
    // Only after rows and bindings are in place is the design moved to the open context. The
    // compiled flag follows dsp_rebuilt, and the compiled design is announced only when the MCU
    // table was rebuilt too.
    design_->move_to(ctx, open_services_);
    open_services_.set_compiled(dsp_rebuilt ? 1 : 0);
    open_services_.set_modified(1);
    if (mcu_rebuilt)
        open_services_.design_compiled(*design_);
    return std::move(design_);
}

// ---- the DSP image --------------------------------------------------------------------------------

namespace {

// One pin of one module; two references are equal when both fields are.
struct line_ref_s {
    dsp_node_s* module = nullptr;
    int32_t pin = 0;
    bool operator==(const line_ref_s&) const = default;
};

// One line number with the inputs reading it and the outputs driving it; add_line_ref keeps at
// most one output, the first seen.
struct line_entry_s {
    uint16_t line = 0;
    std::vector<line_ref_s> inputs;
    std::vector<line_ref_s> outputs;
};

// A module made from one header, with the header's pin masks and its block offset counted from
// param_start.
struct placed_header_s {
    dsp_node_s* module = nullptr;
    uint16_t block_offset = 0; // word 5
    uint16_t inputs = 0;       // words 3 and 4
    uint16_t outputs = 0;
};

class DspRebuild {
public:
    // words_ counts whole 16-bit words, so an odd last byte is never read.
    DspRebuild(DspDesign& design, const table_view_s& image, const dsp_check_result_s& check)
        : d_(design), ctx_(design.context()), lib_(design.library()), image_(image), check_(check),
          words_(image.length / 2)
    {
    }

    bool run()
    {
        // The steps run in order and the first false stops the rest, with text and detail left by
        // refuse; rebuild_wires can also succeed while leaving only notices.
        return create_modules() && scan_lines() && rebuild_wires() && check_loops() && check_paths() && compile();
    }

    // The values the processor holds, once the rebuilt design has compiled to the image's
    // layout (its tables compare equal): every row bound to a variable field of DSP0's
    // parameter area takes the value that field was compiled from, within the row's limits, so
    // the rebuilt design shows what runs, a one-bit row composes its word from it, and the
    // compiles that follow write the same fields again.
    void take_values()
    {
        for (const auto& bucket : d_.tables.hash.dsp)
            for (const dsp_hash_entry_s& e : bucket) {
                // Constant entries and fields below DSP0's parameter area have no held value.
                if (!e.variable || e.address < pool_layout::dsp0_param)
                    continue;
                // The field's offset from dsp0_param is a word offset into the image's parameter
                // area: address dsp0_param + 3 with param_start 10 reads word 13.
                const qsizetype k = check_.param_start + qsizetype(e.address - pool_layout::dsp0_param);
                parameterlist* r = ctx_.row(e.row);
                if (k >= words_ || !r)
                    continue;
                // The field is cut from its word (mask 0x00F0 and shift 4 give 0x3 from 0x1234),
                // and row_value_held turns that into the row's value.
                r->value = row_value_held(*r, uint16_t((word(k) & e.mask) >> e.shift));
            }
    }

    QString text, detail;
    // Rebuilt with a message: a line without a driver or reader.
    std::vector<rebuild_failure_s> notices;

private:
    // Word k starts at byte 2k of the image.
    uint16_t word(qsizetype k) const { return image_.u16(2 * k); }

    // Always returns false, so each step can end with return refuse(...) and run() stops there.
    bool refuse(const QString& t, const QString& why = {})
    {
        text = t;
        detail = why;
        return false;
    }

    // The headers stand from the parameter area's start up to the first block: the first
    // real-time block, or the first non-real-time one when no real-time function was compiled,
    // or the end of the image when neither was.
    bool create_modules()
    {
        qsizetype end = words_;
        // A nonzero start word means that kind of function was compiled.
        if (word(check_.rt_start) != 0)
            end = check_.rt_block;
        else if (word(check_.nrt_start) != 0)
            end = check_.nrt_block;
        const qsizetype begin = check_.param_start;
        // The header area must hold a whole number of headers; the message gives its length in
        // words.
        if (end < begin || (end - begin) % qsizetype(kHeaderWords) != 0)
            return refuse(QStringLiteral("The module headers do not end where the first parameter block begins (word %1)")
                              .arg(end - begin));
        // Header words: 0 is the registration index, 1 and 2 are passed on to add_module, 3 is the
        // input mask, 4 is the output mask and 5 is the block offset.
        for (qsizetype h = begin; h < end; h += kHeaderWords) {
            const uint16_t index = word(h);
            const fn_descriptor_s* type = lib_.find_module_by_index(index);
            if (!type)
                return refuse(QStringLiteral("Invalid dsp id <%1>").arg(index));
            // Each end module slot takes one module; a second header of that type is refused.
            if (const dsp_node_s* there = end_module_taken(*type))
                return refuse(rebuild_text::cant_create,
                              QStringLiteral("a second %1 beside %2").arg(platform::from_8bit(type->catalogue_name),
                                                                          CompileContext::module_text(there)));
            dsp_node_s* m = d_.add_module(type->type_id, QByteArray(), false, 0, word(h + 1), word(h + 2));
            if (!m)
                return refuse(rebuild_text::cant_create,
                              QStringLiteral("module type %1 (registration index %2) has no catalogue row")
                                  .arg(type->type_id)
                                  .arg(index));
            placed_header_s p{m, word(h + 5), word(h + 3), word(h + 4)};
            // The masks stand for the used pins until the wires are made; for example, inputs
            // 0x0005 give two used inputs.
            m->used_input_mask = p.inputs;
            m->used_output_mask = p.outputs;
            m->used_input_count = static_cast<uint8_t>(std::popcount(static_cast<unsigned>(p.inputs)));
            m->used_output_count = static_cast<uint8_t>(std::popcount(static_cast<unsigned>(p.outputs)));
            QStringList errors;
            // Builds the module's parameter rows; the first error refuses the rebuild, with the
            // module as detail.
            build_block_parameters(ctx_, *m, static_cast<int32_t>(m->id), static_cast<int32_t>(d_.brix_unit), &errors);
            if (!errors.isEmpty())
                return refuse(errors.first(), CompileContext::module_text(m));
            headers_.push_back(p);
        }
        return true;
    }

    // The end module already placed in the slot this type would take, null when none.
    const dsp_node_s* end_module_taken(const fn_descriptor_s& type) const
    {
        const QByteArray& name = type.catalogue_name;
        if (name == lib_.input_module_name)
            return d_.end_module(end_input);
        if (name == lib_.external_input_name)
            return d_.end_module(end_external_input);
        if (name == lib_.output_module_name)
            return d_.end_module(end_output);
        if (name == lib_.external_output_name)
            return d_.end_module(end_external_output);
        return nullptr;
    }

    // Each module's line words, laid out by the compiler's walker for the pins its header
    // names, read from its real-time blocks.
    bool scan_lines()
    {
        // The compile context is used here only for each module's function table and pins, and for
        // its error text.
        CompileContext c(d_, nullptr);
        std::vector<fundef_line_word_s> lines;
        for (const placed_header_s& h : headers_) {
            dsp_node_s* m = h.module;
            const fundef_table_s* t = c.table_of(m);
            if (!t)
                return refuse(c.error);
            QString error;
            if (!realtime_line_words(*t, c.pins_of(m), lines, &error))
                return refuse(QStringLiteral("%1, function table \"%2\": %3")
                                  .arg(CompileContext::module_text(m), QString::fromLatin1(t->name), error));
            // The block's first word in the image.
            const qsizetype start = check_.param_start + h.block_offset;
            for (const fundef_line_word_s& w : lines) {
                // w.bit counts bits from the block's start, so bit 37 is bit 5 of the block's
                // third word.
                const qsizetype k = start + qsizetype(w.bit / 16);
                if (k >= words_)
                    return refuse(QStringLiteral("%1: its real-time block at word offset %2 runs beyond the table")
                                      .arg(CompileContext::module_text(m))
                                      .arg(h.block_offset));
                // all is the field's all-ones value (0xF for width 4) and marks a pin without a
                // line. A specific field is also unset at 0, and a negative pin has nothing to
                // wire.
                const uint32_t all = w.width >= 16 ? 0xFFFFu : (1u << w.width) - 1u;
                const uint16_t value = static_cast<uint16_t>((word(k) >> (w.bit % 16)) & all);
                if (value == all || (w.specific && value == 0) || w.pin < 0)
                    continue;
                if (!add_line_ref(w.input_side, line_ref_s{m, w.pin}, value))
                    return false;
            }
        }
        return true;
    }

    bool add_line_ref(bool input_side, const line_ref_s& ref, uint16_t line)
    {
        // index_ maps a line number to its entry in lines_, so lines keep the order in which they
        // were first seen.
        auto at = index_.find(line);
        if (at == index_.end()) {
            at = index_.emplace(line, lines_.size()).first;
            lines_.push_back(line_entry_s{line, {}, {}});
        }
        line_entry_s& e = lines_[at->second];
        // One line per pin: an input reads one line, an output drives one.
        auto& pin_lines = input_side ? input_lines_ : output_lines_;
        const auto key = std::make_pair(ref.module, ref.pin);
        // The same pin met again on its own line is accepted, and on another line it is refused; a
        // repeated reference is not added twice.
        const auto [known, fresh] = pin_lines.emplace(key, line);
        if (!fresh && known->second != line)
            return refuse(QStringLiteral("%1 is on two lines, %2 and %3")
                              .arg(pin_text(input_side ? "Input" : "Output", ref.pin, ref.module),
                                   line_text(known->second), line_text(line)));
        std::vector<line_ref_s>& side = input_side ? e.inputs : e.outputs;
        for (const line_ref_s& r : side)
            if (r == ref)
                return true;
        if (!input_side && !e.outputs.empty()) {
            // A line keeps its first driver; the others are not wired.
            platform::debug_log(QStringLiteral("Reverse DSP table: line %1 has more than one driver: %2 is kept, %3 is not wired")
                                    .arg(line_text(line), pin_text("output", e.outputs.front().pin, e.outputs.front().module),
                                         pin_text("output", ref.pin, ref.module)));
            // With partial_ set, check_paths does not compare pins with headers.
            partial_ = true;
            return true;
        }
        side.push_back(ref);
        return true;
    }

    // One wire from the line's driver to each input that reads it. A line without a driver or
    // without a reader ends the wiring with a notice; the design is rebuilt with the wires made
    // before it.
    bool rebuild_wires()
    {
        for (const line_entry_s& e : lines_) {
            // The first such line ends the loop with true, so lines after it in lines_ stay
            // unwired and only one notice is made.
            if (e.outputs.empty() || e.inputs.empty()) {
                notices.push_back(rebuild_failure_s{
                    QStringLiteral("Error"), rebuild_text::invalid_lines,
                    QStringLiteral("line %1 has no %2").arg(line_text(e.line), e.outputs.empty() ? QStringLiteral("driving output")
                                                                                                 : QStringLiteral("reading input"))});
                platform::debug_log(QStringLiteral("Reverse DSP table: ") + notices.back().text + QStringLiteral(" (")
                                    + notices.back().detail + QLatin1Char(')'));
                partial_ = true;
                return true;
            }
            const line_ref_s& s = e.outputs.front();
            // The kept driver is wired to every reader; a refused connection ends the rebuild.
            for (const line_ref_s& r : e.inputs)
                if (!d_.connect(s.module, s.pin, r.module, r.pin))
                    return refuse(QStringLiteral("Line %1: %2 cannot be wired to %3")
                                      .arg(line_text(e.line), pin_text("output", s.pin, s.module),
                                           pin_text("input", r.pin, r.module)));
        }
        return true;
    }

    // The wires must not close a loop (an input that feeds, through the outputs it drives, a
    // wire back to itself).
    bool check_loops()
    {
        const auto& mods = d_.modules();
        // Each input pin becomes a vertex numbered base[m] + i. An edge leads from an input to the
        // destination input of each wire leaving an output that input depends on, so an input
        // feeding its module's output that is wired back to it has an edge to itself.
        std::unordered_map<const dsp_node_s*, size_t> base;
        size_t n = 0;
        for (const dsp_node_s* m : mods) {
            base[m] = n;
            n += m->input_count;
        }
        std::vector<std::vector<size_t>> next(n);
        std::vector<const dsp_node_s*> owner(n);
        for (const dsp_node_s* m : mods)
            for (int i = 0; i < m->input_count; ++i) {
                const size_t v = base[m] + size_t(i);
                owner[v] = m;
                for (int32_t j : m->inputs[size_t(i)].dependencies) {
                    if (j < 0 || j >= m->output_count)
                        continue;
                    for (const dsp_wire_s* w : d_.output_wires(m, j))
                        next[v].push_back(base[w->destination] + w->destination_input);
                }
            }
        std::vector<uint8_t> state(n, 0); // 0 new, 1 on the path, 2 done
        std::vector<std::pair<size_t, size_t>> stack;
        // Depth-first search on an explicit stack of vertex and next edge index, so its depth is
        // not bounded by the call stack. Meeting a vertex in state 1 means a path back to itself,
        // and the module of that vertex is named.
        for (size_t root = 0; root < n; ++root) {
            if (state[root])
                continue;
            stack.emplace_back(root, 0);
            state[root] = 1;
            while (!stack.empty()) {
                auto& [v, k] = stack.back();
                if (k == next[v].size()) {
                    state[v] = 2;
                    stack.pop_back();
                    continue;
                }
                const size_t u = next[v][k++];
                if (state[u] == 1)
                    return refuse(design_text::loop, QStringLiteral("through %1").arg(CompileContext::module_text(owner[u])));
                if (state[u] == 0) {
                    state[u] = 1;
                    stack.emplace_back(u, 0);
                }
            }
        }
        return true;
    }

    // Active paths from the wires; every module's connected pins must be those its header
    // names (the scan read its lines for those pins), unless wires were left out on purpose.
    bool check_paths()
    {
        // This rewrites every module's used masks from the active wires, which are then compared
        // with the header masks.
        d_.mark_active_paths();
        for (const placed_header_s& h : headers_) {
            if (partial_)
                break;
            const dsp_node_s* m = h.module;
            const uint16_t in = connected_mask(m->used_input_mask, m->input_count);
            const uint16_t out = connected_mask(m->used_output_mask, m->output_count);
            const uint16_t want_in = connected_mask(h.inputs, m->input_count);
            const uint16_t want_out = connected_mask(h.outputs, m->output_count);
            if (in != want_in || out != want_out)
                return refuse(QStringLiteral("%1: its wires use inputs %2 and outputs %3, its header names inputs %4 and outputs %5")
                                  .arg(CompileContext::module_text(m), hex4(in), hex4(out), hex4(want_in), hex4(want_out)));
        }
        return true;
    }

    bool compile()
    {
        QString error;
        // Any result but kCompiled refuses, with the compiler's error in the text.
        if (compile_silent(d_, false, &error) != kCompiled)
            return refuse(QStringLiteral("The rebuilt design was not compiled: %1").arg(error));
        return true;
    }

    DspDesign& d_;
    DesignContext& ctx_;
    const ModuleLibrary& lib_;
    // image_ and check_ refer to the caller's data, which must outlive this object.
    table_view_s image_;
    const dsp_check_result_s& check_;
    qsizetype words_;
    std::vector<placed_header_s> headers_;
    std::vector<line_entry_s> lines_;
    std::unordered_map<uint16_t, size_t> index_;
    // The line each pin is on, per side, keyed by module and pin.
    std::map<std::pair<const dsp_node_s*, int32_t>, uint16_t> input_lines_, output_lines_;
    bool partial_ = false; // wires left out: a second driver, or a line without driver or reader
};

} // namespace

std::unique_ptr<RebuiltDesign> reverse_dsp_table(const design_env_s& env, QByteArrayView image, qsizetype length,
                                                 rebuild_failure_s* failure)
{
    const design_pools_s layout;
    // Function tables are loaded before the check, which needs the real-time and non-real-time
    // function numbers.
    env.library.load_function_tables();
    const dsp_check_result_s check = check_dsp_table(layout, 0, env.library.rt_function_numbers,
                                                     env.library.nrt_function_numbers, image, length);
    if (!check.ok) {
        // The check's caption and text are passed on without detail.
        set_failure(failure, check.caption, check.text, {});
        return nullptr;
    }
    // A code other than 48 kHz or 96 kHz is the selector's to report; the design keeps the rate
    // the selector shows.
    const bool known_rate = check.sample_rate_code == 0 || check.sample_rate_code == 1; // 48 kHz, 96 kHz
    // An unknown rate code leaves the open context's rate, while retrieved_sample_rate_code keeps
    // the image's code in either case.
    auto rebuilt = std::make_unique<RebuiltDesign>(
        env, known_rate ? static_cast<uint8_t>(check.sample_rate_code) : env.context.sample_rate_code());
    rebuilt->retrieved_sample_rate_code = check.sample_rate_code;
    bool ok = false;
    {
        // DspRebuild lives only in this block and reads the image's bytes in place; its notices
        // are moved out before it ends.
        DspRebuild r(*rebuilt->design(), table_view_s{reinterpret_cast<const uint8_t*>(image.data()), length}, check);
        ok = r.run();
        if (!ok)
            set_failure(failure, QStringLiteral("Error"), r.text, r.detail);
        else
            rebuilt->dsp_matches = compare_dsp_table(rebuilt->design()->tables.pools, 0, true, image, length).match;
        if (ok && rebuilt->dsp_matches)
            r.take_values();
        rebuilt->notices = std::move(r.notices);
    }
    if (!ok)
        return nullptr;
    // A design that compiles to a different table still counts as rebuilt; the difference is only
    // logged.
    rebuilt->dsp_rebuilt = true;
    if (!rebuilt->dsp_matches)
        platform::debug_log(QStringLiteral("Reverse DSP table: the rebuilt design compiles to another DSP table"));
    return rebuilt;
}

// ---- the MCU table --------------------------------------------------------------------------------

namespace {

// Binds parameter rows of a rebuilt design to MCU channels, TTL inputs, TTL outputs and analogue
// inputs in that order, then compiles.
class McuRebind {
public:
    McuRebind(DspDesign& design, const table_view_s& table) : d_(design), ctx_(design.context()), t_(table) {}

    bool run(const mcu_check_result_s& blocks)
    {
        return rebind_items(blocks.ttl_input_block, ttl_in) && rebind_ttl_out(blocks.ttl_output_block)
               && rebind_items(blocks.analog_input_block, analog_in) && compile();
    }

    QString text;

private:
    // What differs between the TTL input and analogue input blocks.
    struct item_block_s {
        const char* prefix;   // "TTL_in", "Analog_in"
        const char* noun;     // "ttl_in", "analog_in"
        qsizetype pairs;      // offset of the channel pairs {count, list address}
        qsizetype head;       // bytes before the first item list
        qsizetype item;       // bytes per item
        bool whole_word;      // items name whole words (no bit number)
        int kind;
    };
    // Offsets are in bytes from the block's start. TTL input items hold an address and a bit
    // number; analogue input items are 12 bytes whose first word is the address of a whole word.
    static constexpr item_block_s ttl_in{"TTL_in", "ttl_in", 2, 34, 4, false, channel_ttl_in};
    static constexpr item_block_s analog_in{"Analog_in", "analog_in", 16, 48, 12, true, channel_analog};

    bool refuse(const QString& t)
    {
        text = t;
        return false;
    }

    // The parameter row of a DSP field (bit number 0..15, or 0xFFFF for a whole word).
    int32_t row_of(const char* prefix, uint16_t address, uint16_t bit, int channel)
    {
        // Bit 3 gives mask 0x0008 and 0xFFFF gives the whole word; any other bit number is
        // refused. On -1 the text is already set, so callers just return false.
        uint16_t mask = 0xFFFF;
        if (bit < 16)
            mask = static_cast<uint16_t>(1u << bit);
        else if (bit != 0xFFFF) {
            refuse(QStringLiteral("%1: Invalid bit number=%2 at addr=%3 of channel %4")
                       .arg(QLatin1String(prefix))
                       .arg(bit)
                       .arg(hex4(address))
                       .arg(channel));
            return -1;
        }
        const int32_t row = find_parameter_by_bit(d_.tables.hash, address, mask);
        // A row found in the hash must also exist in the context.
        if (row < 0 || !ctx_.row(row)) {
            refuse(QStringLiteral("%1: No parameter at addr=%2 mask=%3 of channel %4")
                       .arg(QLatin1String(prefix), hex4(address), hex4(mask))
                       .arg(channel));
            return -1;
        }
        platform::debug_log(QStringLiteral("%1: addr=%2 element_index=%3").arg(QLatin1String(prefix), hex4(address)).arg(row));
        return row;
    }

    bool bind(int kind, int32_t row, int channel)
    {
        switch (kind) {
        case channel_ttl_in: return ctx_.set_ttl_in_channel(row, channel);
        case channel_ttl_out: return ctx_.set_ttl_out_channel(row, channel);
        default: return ctx_.set_ttl_analog_channel(row, channel);
        }
    }

    bool rebind_items(uint16_t a, const item_block_s& b)
    {
        const QString prefix = QLatin1String(b.prefix);
        if (!t_.holds(a, b.head))
            return refuse(QStringLiteral("%1: the block at %2 ends beyond the table").arg(prefix, hex4(a)));
        qsizetype expected = qsizetype(a) + b.head;
        // The lists must follow one another without gaps from the block's head, in channel order.
        // A TTL input block at 0x100 needs channel 0's list at 0x122 and, with two items there,
        // channel 1's list at 0x12A.
        for (int c = 0; c < mcu_block::channels; ++c) {
            const uint16_t count = t_.u16(a + b.pairs + 4 * c);
            const uint16_t list = t_.u16(a + b.pairs + 2 + 4 * c);
            if (count > 16)
                return refuse(QStringLiteral("%1: Invalid %2 no=%3 of channel %4").arg(prefix, QLatin1String(b.noun)).arg(count).arg(c));
            if (list != expected || !t_.holds(list, qsizetype(count) * b.item))
                return refuse(QStringLiteral("%1: Invalid entry address=%2 of channel %3").arg(prefix, hex4(list)).arg(c));
            for (qsizetype k = 0; k < count; ++k) {
                const qsizetype at = list + k * b.item;
                const uint16_t address = t_.u16(at);
                const int32_t row = row_of(b.prefix, address, b.whole_word ? 0xFFFF : t_.u16(at + 2), c);
                if (row < 0)
                    return false;
                // Bound channel numbers start at 1, while the invalid-entry messages give the
                // channel counted from 0.
                if (!bind(b.kind, row, c + 1))
                    return refuse(QStringLiteral("%1: row %2 cannot be bound to channel %3").arg(prefix).arg(row).arg(c + 1));
            }
            expected += qsizetype(count) * b.item;
        }
        return true;
    }

    bool rebind_ttl_out(uint16_t a)
    {
        // A fixed block with one pair per channel from byte 2, holding the field's address and
        // then its bit number; address 0 leaves the channel unbound.
        if (!t_.holds(a, mcu_block::ttl_output))
            return refuse(QStringLiteral("TTL_out: the block at %1 ends beyond the table").arg(hex4(a)));
        for (int c = 0; c < mcu_block::channels; ++c) {
            const uint16_t address = t_.u16(a + 2 + 4 * c);
            if (address == 0)
                continue;
            const int32_t row = row_of("TTL_out", address, t_.u16(a + 4 + 4 * c), c);
            if (row < 0)
                return false;
            if (!bind(channel_ttl_out, row, c + 1))
                return refuse(QStringLiteral("TTL_out: row %1 cannot be bound to channel %2").arg(row).arg(c + 1));
        }
        return true;
    }

    bool compile()
    {
        QString error;
        if (compile_silent(d_, true, &error) != kCompiled)
            return refuse(QStringLiteral("The rebuilt design was not compiled: %1").arg(error));
        return true;
    }

    DspDesign& d_;
    DesignContext& ctx_;
    table_view_s t_;
};

} // namespace

bool reverse_mcu_table(RebuiltDesign& rebuilt, QByteArrayView table, qsizetype length, rebuild_failure_s* failure)
{
    // The MCU table is read only into a design whose DSP table was rebuilt.
    if (!rebuilt.design() || !rebuilt.dsp_rebuilt) {
        set_failure(failure, QStringLiteral("Error"), QStringLiteral("No design rebuilt from a DSP table"), {});
        return false;
    }
    const mcu_check_result_s check = check_mcu_cmd_list(table, length);
    if (!check.ok) {
        set_failure(failure, check.caption, check.text, {});
        return false;
    }
    bool ok = false;
    {
        McuRebind r(*rebuilt.design(), table_view_s{reinterpret_cast<const uint8_t*>(table.data()), length});
        ok = r.run(check);
        if (!ok) {
            set_failure(failure, QStringLiteral("Error"), r.text, {});
        } else {
            // Only the bytes up to kMcuParamOffset plus the used part of the first MCU parameter
            // segment are compared, so 40 used bytes compare kMcuParamOffset + 40 bytes. With no
            // segment only the offset counts, and a table shorter than that gives no match.
            const table_segment_s* param = rebuilt.design()->tables.pools.mcu_param.first();
            const qsizetype used = param && param->next_free > param->base ? qsizetype(param->next_free - param->base) : 0;
            const qsizetype compared = device_image::kMcuParamOffset + used;
            rebuilt.mcu_matches = compared <= length
                                  && compare_mcu_table(rebuilt.design()->tables.pools, true, table, compared).match;
        }
    }
    if (!ok)
        return false;
    // As with the DSP table, a mismatch is logged but the table counts as rebuilt.
    rebuilt.mcu_rebuilt = true;
    if (!rebuilt.mcu_matches)
        platform::debug_log(QStringLiteral("Reverse MCU table: the rebuilt design compiles to another MCU table"));
    return true;
}
