/*
 * Writes one function of one placed module into a DSP parameter segment, driven by the function
 * walker. expand_function builds an Expansion sink and hands it to walk_function. The walker then
 * calls field for each laid-out field, reserve for each block of fixed bits, and cycle1_body for
 * each Cycle1 body. field writes constants into the segment and the DSP hash, binds parameter rows
 * to bit addresses, and takes addresses from the exterior and line pools. It also appends labels
 * and fixups to the CompileContext, which the compiler completes after every function is written.
 * Failures go through CompileContext::fail_module, and the result is read back from c.failed().
 */
#include "dsp/expansion.h"

#include "dsp/convert_functions.h"
#include "dsp/fn_library.h"
#include "platform/debug_log.h"
#include "platform/text8.h"

namespace {

// The word that address and value fields hold, as fixed bits, until their fixup is resolved.
constexpr uint16_t kPlaceholder = 0x9999;

// Formats the pin triple that appears in "no parameter row" messages.
QString pins_text(int32_t in, int32_t out, int32_t el)
{
    return QStringLiteral("input %1, output %2, element %3").arg(in).arg(out).arg(el);
}

// The sink that the walker drives: every callback writes into seg_ at base_bit_ plus the field's
// offset within the block.
class Expansion : public FundefSink {
public:
    // base_bit_ turns the block's word address into a bit address, so block_word 40 gives bit 640.
    // seg_ is the first parameter segment of DSP dsp's pool, and lines_ is the module's result
    // entry holding its pin line numbers.
    Expansion(CompileContext& c, dsp_node_s* m, const fundef_table_s& t, int dsp, uint32_t block_word)
        : c_(c), m_(m), t_(t), dsp_(dsp), base_bit_(block_word * 16),
          seg_(*c.result.tables.pools.dsp[static_cast<size_t>(dsp)].param.first()),
          lines_(c.of(m))
    {
    }

    // f.bit is relative to the block, so `bit` is absolute. Returning false stops the walk after a
    // failure has been reported.
    bool field(const fundef_field_s& f) override
    {
        const fundef_row_s& row = *f.row;
        const uint32_t bit = base_bit_ + f.bit;
        const uint32_t width = static_cast<uint32_t>(row.width);
        switch (row.keyword) {
        case fn_keyword::input_no:
        case fn_keyword::output_no:
        case fn_keyword::input_mask:
        case fn_keyword::output_mask:
            // Only top-level pin-count fields get the walker's count. Nested ones fall through,
            // leave a label if targeted, and then hit the default case, which writes nothing.
            if (f.top_level) {
                constant(bit, width, f.count_value, 1);
                return true;
            }
            break;
        default:
            break;
        }
        // The label is pushed before the value is chosen, and out_addr depends on it being
        // labels.back() when it fills in the counter value.
        if (row.targeted) {
            label_s l;
            l.module = m_;
            l.word_address = bit / 16;
            l.dsp = dsp_;
            l.name = row.label;
            l.input = f.input;
            l.output = f.output;
            l.element = f.element;
            c_.labels.push_back(std::move(l));
        }
        switch (row.keyword) {
        case fn_keyword::in_line:
        case fn_keyword::out_line: {
            const bool in = row.keyword == fn_keyword::in_line;
            uint32_t v;
            // "Specific" names a fixed pin in row.integer. That pin's line is used only if it is
            // in the range 0-15 and its bit is set in the connected mask, otherwise 0. Example:
            // pin 2 with mask 0b0101 takes input_lines[2], and pin 1 writes 0.
            if (row.qualifier_word == "Specific") {
                const int32_t pin = row.integer;
                const uint16_t mask = in ? connected_mask(m_->used_input_mask, m_->input_count)
                                         : connected_mask(m_->used_output_mask, m_->output_count);
                v = (pin >= 0 && pin < 16 && (mask & (1u << pin)))
                        ? (in ? lines_.input_lines : lines_.output_lines)[static_cast<size_t>(pin)]
                        : 0u;
            } else {
                // Otherwise the field uses the pin the walker is currently expanding, and a
                // negative pin writes 0.
                const int32_t pin = in ? f.input : f.output;
                v = pin >= 0 ? (in ? lines_.input_lines : lines_.output_lines)[static_cast<size_t>(pin)] : 0u;
            }
            constant(bit, width, v, 1);
            return true;
        }
        case fn_keyword::fixed:
            // A "Var" fixed value is written with usage 0, so its bits are not fixed; every other
            // qualifier fixes them.
            constant(bit, width, static_cast<uint32_t>(row.integer), row.qualifier_word == "Var" ? 0u : 1u);
            return true;
        case fn_keyword::exterior: {
            // Takes row.integer from the exterior pool, and the field holds the address it got.
            const uint32_t at = alloc_table(c_.result.tables.pools.exterior, static_cast<uint32_t>(row.integer));
            if (at == kNoAddress)
                return fail(row, QStringLiteral("the exterior pool is exhausted"));
            constant(bit, width, at, 1);
            return true;
        }
        case fn_keyword::variable:
            return variable(row, f, bit, width);
        case fn_keyword::variable_indirect:
            return indirect(row, f, bit);
        case fn_keyword::address:
        case fn_keyword::value: {
            // Reserves the field with the placeholder now; the fixup later replaces it with the
            // target label's address or value.
            set_table(seg_, bit, width, kPlaceholder, 1);
            add_fixup(row, f, bit, row.keyword == fn_keyword::address ? fixup_s::address : fixup_s::value);
            return true;
        }
        case fn_keyword::out_addr: {
            // External output modules use counter 1 and all other modules use counter 0. Each
            // counter runs on across every module of the compile: a counter at 5 writes 5, sets
            // the label value to 5, and moves on to 6.
            const int k = m_->catalogue_name == c_.design.library().external_output_name ? 1 : 0;
            uint16_t& counter = c_.result.tables.output_channel_counters[static_cast<size_t>(k)];
            constant(bit, width, counter, 1);
            if (row.targeted)
                c_.labels.back().value = counter;
            note_channel_line(counter, f.input, f.output);
            ++counter;
            return true;
        }
        case fn_keyword::line_addr: {
            // Group 1 draws from DSP1's line pool, and every other group draws from DSP0's.
            const uint8_t g = CompileContext::input_group(m_);
            const uint16_t line = alloc_line(c_.result.tables.pools.dsp[g == 1 ? 1 : 0].line);
            if (line == kNoAddress)
                return fail(row, QStringLiteral("the line pool of DSP%1 is exhausted").arg(g == 1 ? 1 : 0));
            constant(bit, width, line, 1);
            return true;
        }
        default:
            return true; // takes its bits, writes nothing
        }
    }

    // Offsets are block-relative, just as in field.
    bool reserve(uint32_t bit, uint32_t width) override
    {
        mark_used_bits(seg_, base_bit_ + bit, width);
        return true;
    }

    // Cycle1 bodies write nothing to the segment; they are only dumped to the debug log.
    void cycle1_body(const fundef_table_s& table, int32_t begin, int32_t end) override
    {
        for (const QString& l : cycle1_dump(table, begin, end))
            platform::debug_log(l);
    }

private:
    // Prefixes the message with the function-table row, and returns false so callers can write
    // `return fail(...)`.
    bool fail(const fundef_row_s& row, const QString& text)
    {
        c_.fail_module(m_, t_.name, QStringLiteral("row %1: %2").arg(row.line).arg(text));
        return false;
    }

    // Every constant goes to both the segment and the DSP hash table, so the two stay in step.
    void constant(uint32_t bit, uint32_t width, uint32_t value, uint32_t usage)
    {
        set_table(seg_, bit, width, value, usage);
        c_.result.tables.hash.add_dsp_entry(bit, width, 0, 0, value);
    }

    // Reports the failure itself, so callers only need to check for a negative result and return
    // false.
    int32_t row_for(const fundef_row_s& row, int32_t in, int32_t out, int32_t el)
    {
        const int32_t r = c_.find_parameter_row(m_, row.label, in, out, el);
        if (r < 0)
            fail(row, QStringLiteral("no parameter row \"%1\" (%2)")
                          .arg(platform::from_8bit(row.label), pins_text(in, out, el)));
        return r;
    }

    // row.integer goes in first as a non-fixed word. A "Dsp" row overwrites it with the
    // parameter's device value, while an "Mcu" row keeps it and only binds the row. Any other
    // qualifier leaves just row.integer. If row.integer is -1, the row is looked up with no input
    // or output pin.
    bool variable(const fundef_row_s& row, const fundef_field_s& f, uint32_t bit, uint32_t width)
    {
        int32_t in = f.input, out = f.output;
        if (row.integer == -1)
            in = out = -1;
        set_table(seg_, bit, width, static_cast<uint32_t>(row.integer), 0);
        if (row.qualifier_word == "Dsp") {
            const int32_t r = row_for(row, in, out, f.element);
            if (r < 0)
                return false;
            const parameterlist& p = c_.rows()[static_cast<size_t>(r)];
            const std::optional<uint16_t> value = parameter_field_value(p);
            if (!value)
                return fail(row, QStringLiteral("parameter row %1 \"%2\" holds %3, which a scaled value word "
                                                "with %4 digits cannot hold")
                                     .arg(QString::number(r), platform::from_8bit(p.name),
                                          QString::number(double(row_output_value(p)), 'g', 9),
                                          QString::number(p.digits)));
            c_.bind_dsp_parameter(bit, width, r);
            set_table(seg_, bit, width, *value, 0);
        } else if (row.qualifier_word == "Mcu") {
            const int32_t r = row_for(row, in, out, -1);
            if (r < 0)
                return false;
            c_.bind_dsp_parameter(bit, width, r);
        }
        return true;
    }

    bool indirect(const fundef_row_s& row, const fundef_field_s& f, uint32_t bit)
    {
        if (row.qualifier_word.isEmpty()) {
            const uint16_t line = alloc_line(c_.result.tables.pools.dsp[0].line);
            if (line == kNoAddress)
                return fail(row, QStringLiteral("the line pool of DSP0 is exhausted"));
            set_table(seg_, bit, static_cast<uint32_t>(row.width), line, 0);
            const int32_t r = row_for(row, f.input, f.output, f.element);
            if (r < 0)
                return false;
            c_.bind_dsp_parameter(static_cast<uint32_t>(line) * 16, static_cast<uint32_t>(row.width), r);
            return true;
        }
        if (row.qualifier_word == "Line") {
            uint32_t line = kNoAddress;
            if (f.input >= 0)
                line = lines_.input_lines[static_cast<size_t>(f.input)];
            else if (f.output >= 0)
                line = lines_.output_lines[static_cast<size_t>(f.output)];
            const int32_t r = row_for(row, f.input, f.output, f.element);
            if (r < 0)
                return false;
            c_.bind_dsp_parameter(line * 16, static_cast<uint32_t>(row.width), r);
            note_channel_line(static_cast<uint16_t>(line), f.input, f.output);
            return true;
        }
        add_fixup(row, f, bit, fixup_s::indirect);
        return true;
    }

    // A field of this module completed after all functions are written.
    void add_fixup(const fundef_row_s& row, const fundef_field_s& f, uint32_t bit, fixup_s::kind_t kind)
    {
        // x.table points at t_, so the function table must outlive the resolution of the fixups.
        fixup_s x;
        x.module = m_;
        x.bit_address = bit;
        x.dsp = dsp_;
        x.own_label = row.label;
        x.target = row.qualifier_word;
        x.input = f.input;
        x.output = f.output;
        x.element = f.element;
        x.kind = kind;
        x.table = &t_;
        x.line = row.line;
        c_.fixups.push_back(std::move(x));
    }

    // Input channels 0-7 from the Input module's outputs, output channels from the Output
    // module's inputs.
    void note_channel_line(uint16_t value, int32_t in, int32_t out)
    {
        // Input-module outputs fill slots 0-7, and output-module inputs fill slots 8-15, so input
        // 3 of the Output module lands in slot 11. Pins 8 and up are ignored.
        if (m_->catalogue_name == c_.design.library().input_module_name && out >= 0 && out < 8)
            c_.result.tables.channel_lines[static_cast<size_t>(out)] = value;
        else if (m_->catalogue_name == c_.design.library().output_module_name && in >= 0 && in < 8)
            c_.result.tables.channel_lines[static_cast<size_t>(8 + in)] = value;
    }

    // These references tie the Expansion to the context, the table and the segment, so it must not
    // outlive any of them.
    CompileContext& c_;
    dsp_node_s* m_;
    const fundef_table_s& t_;
    int dsp_;
    uint32_t base_bit_;
    table_segment_s& seg_;
    module_result_s& lines_;
};

// One debug-log line for a function-table row.
QString dump_row(const fundef_row_s& r)
{
    return QStringLiteral("    field=%1 depend=%2 value=%3 length=%4 name=%5")
        .arg(platform::from_8bit(r.keyword_text), platform::from_8bit(r.qualifier))
        .arg(r.integer)
        .arg(r.width)
        .arg(platform::from_8bit(r.label));
}

} // namespace

// Splits the range at 16-bit word boundaries so that each set_table call stays inside one word.
// Bit 14 with width 5 becomes 2 bits at 14 and then 3 bits at 16. A width of 0 writes nothing.
void mark_used_bits(table_segment_s& seg, uint32_t bit_address, uint32_t width)
{
    while (width > 0) {
        const uint32_t in_word = 16 - bit_address % 16;
        const uint32_t w = width < in_word ? width : in_word;
        set_table(seg, bit_address, w, 0, 1);
        bit_address += w;
        width -= w;
    }
}

// Only the scaled path can fail. A row with no digits always yields its whole-number word.
std::optional<uint16_t> parameter_field_value(const parameterlist& row)
{
    const float v = row_output_value(row);
    if (row.digits != 0)
        return scaled_row_word(row, v);
    return whole_row_word(v);
}

// Walks the rows strictly between begin and end. A cycle_begin row dumps its body up to its
// matching row as type 0 (input side), 1 (output side) or 2 (any other side), and the scan resumes
// after the match. Each row outside a group is dumped on its own as type 3.
QStringList cycle1_dump(const fundef_table_s& table, int32_t begin, int32_t end)
{
    QStringList out;
    for (int32_t r = begin + 1; r < end;) {
        const fundef_row_s& row = table.rows[static_cast<size_t>(r)];
        if (row.keyword == fn_keyword::cycle_begin) {
            const int kind = row.side == fn_cycle_side::input ? 0 : row.side == fn_cycle_side::output ? 1 : 2;
            out << QStringLiteral("cycle_type=%1").arg(kind);
            for (int32_t k = r + 1; k < row.match; ++k)
                out << dump_row(table.rows[static_cast<size_t>(k)]);
            r = row.match + 1;
        } else {
            out << QStringLiteral("cycle_type=3") << dump_row(row);
            ++r;
        }
    }
    return out;
}

// A field failure has already been reported by the time the walk ends. Only a walker error is
// reported here. The return value also turns false when an earlier module failed the compile.
bool expand_function(CompileContext& c, dsp_node_s* m, const fundef_table_s& table,
                     const fundef_function_s& fn, int dsp, uint32_t block_word)
{
    Expansion x(c, m, table, dsp, block_word);
    const fundef_walk_s w = walk_function(table, fn, c.pins_of(m), &x);
    if (!w.error.isEmpty())
        c.fail_module(m, table.name, w.error);
    return !c.failed();
}
