/*
 * Lays out one function of a checked table for a module's pins, bit by bit from the start of its
 * block, handing each applying row to an optional sink. A TableWalker holds the running bit
 * offset, the first error and whether the sink stopped it. run walks the top-level rows and hands
 * "Cycle_Begin" groups to top_cycle and "Cycle1" bodies to cycle1, which place their rows through
 * put_rows and put. put checks that a field stays inside its word, offers it to the sink and only
 * then advances. function_size and realtime_line_words each build a fresh walker per function, the
 * latter with a sink that collects line words.
 */
#include "dsp/fundef_walker.h"

#include "platform/debug_log.h"
#include "platform/text8.h"

#include <bit>

namespace {

// Pin masks are 16 bits, so pins at or beyond 16 are never considered.
constexpr int kMaskPins = 16;

// The connected pins of a side, ascending, optionally limited to first..last.
void pins_of(uint16_t mask, int32_t count, int32_t first, int32_t last, std::vector<int32_t>& out)
{
    // The output is cleared first so callers can reuse one vector; a negative first starts at pin
    // 0. Example: mask 0b1011, count 3, first 1, last 5 gives connected mask 0b011 and so the pins
    // {1}.
    out.clear();
    const uint16_t m = connected_mask(mask, count);
    for (int p = first < 0 ? 0 : first; p <= last && p < kMaskPins; ++p)
        if (m & (1u << p))
            out.push_back(p);
}

QString row_text(const fundef_row_s& r)
{
    return QStringLiteral("row %1 (%2)").arg(r.line).arg(platform::from_8bit(r.keyword_text));
}

class TableWalker {
public:
    TableWalker(const fundef_table_s& t, const fundef_pins_s& p, FundefSink* s, bool check)
        : t_(t), p_(p), s_(s), check_(check)
    {
    }

    fundef_walk_s run(const fundef_function_s& fn)
    {
        fundef_walk_s w;
        // Starts after "Fn_Begin" and stops before "Fn_End"; the loop ends at the first error or
        // sink stop.
        int32_t r = fn.begin + 1;
        while (r < fn.end && ok()) {
            const fundef_row_s& row = t_.rows[static_cast<size_t>(r)];
            if (row.keyword == fn_keyword::cycle_begin) {
                // top_cycle handles the whole group, so r jumps past its matching end row, whose
                // index the check stored in match.
                top_cycle(r, row.match);
                r = row.match + 1;
            } else if (row.keyword == fn_keyword::cycle1_begin) {
                cycle1(r, row.match);
                r = row.match + 1;
            } else {
                // A row whose pin condition fails is skipped and adds no bits.
                if (row.applies(p_.used_inputs, p_.used_outputs)) {
                    fundef_field_s f = make(r, -1, -1, -1, true);
                    f.count_value = count_value(row.keyword);
                    put(f);
                }
                ++r;
            }
        }
        // The whole-word test runs only when no earlier error stopped the walk; bit_ counts from 0
        // for each walker, so it is the function's size.
        if (ok() && bit_ % 16 != 0)
            error_ = QStringLiteral("the function of row %1 takes %2 bits, not whole words")
                         .arg(t_.rows[static_cast<size_t>(fn.begin)].line)
                         .arg(bit_);
        // Bits, error and stop flag are returned even after a failure; bits is then the offset
        // reached.
        w.bits = bit_;
        w.error = error_;
        w.stopped = stopped_;
        return w;
    }

private:
    bool ok() const { return error_.isEmpty() && !stopped_; }

    // bit is taken before put advances, so it is the field's starting offset.
    fundef_field_s make(int32_t r, int32_t in, int32_t out, int32_t el, bool top) const
    {
        fundef_field_s f;
        f.row = &t_.rows[static_cast<size_t>(r)];
        f.row_index = r;
        f.bit = bit_;
        f.input = in;
        f.output = out;
        f.element = el;
        f.top_level = top;
        return f;
    }

    // Counts only connected pins: used_inputs 0b10110 with input_count 3 gives mask 0b110 and
    // "Input_No" 2.
    uint32_t count_value(fn_keyword k) const
    {
        switch (k) {
        case fn_keyword::input_no: return static_cast<uint32_t>(connected_pins(p_.used_inputs, p_.input_count));
        case fn_keyword::output_no: return static_cast<uint32_t>(connected_pins(p_.used_outputs, p_.output_count));
        case fn_keyword::input_mask: return connected_mask(p_.used_inputs, p_.input_count);
        case fn_keyword::output_mask: return connected_mask(p_.used_outputs, p_.output_count);
        default: return 0;
        }
    }

    // Hands one applying row to the sink and moves past its bits.
    void put(const fundef_field_s& f)
    {
        const fundef_row_s& row = *f.row;
        const uint32_t width = fundef_row_bits(row);
        // In check mode "Out_Addr" is accepted on any module, so a table can be checked without
        // knowing the module kind.
        if (row.keyword == fn_keyword::out_addr && !p_.output_module && !check_) {
            error_ = row_text(row) + QStringLiteral(": \"Out_Addr\" belongs to an output module only");
            return;
        }
        // Zero-width rows never fail here; a 4-bit field at bit 14 gives 14 + 4 = 18 > 16 and is
        // refused.
        if (width > 0 && (bit_ % 16) + width > 16) {
            error_ = row_text(row) + QStringLiteral(": a field of %1 bits at bit %2 crosses a word")
                                        .arg(width)
                                        .arg(bit_ % 16);
            return;
        }
        // The sink sees the field before bit_ moves; a false return stops the walk without
        // advancing.
        if (s_ && !s_->field(f)) {
            stopped_ = true;
            return;
        }
        bit_ += width;
    }

    // Places a cycle body's rows once, each marked as not top-level and carrying the pins of that
    // repetition.
    void put_rows(int32_t first_row, int32_t end_row, int32_t in, int32_t out, int32_t el)
    {
        for (int32_t r = first_row; r < end_row && ok(); ++r) {
            const fundef_row_s& row = t_.rows[static_cast<size_t>(r)];
            if (row.applies(p_.used_inputs, p_.used_outputs))
                put(make(r, in, out, el, false));
        }
    }

    // Sums the widths of the applying rows without a sink or word test; top_cycle uses it to tell
    // bit cycles from word cycles.
    uint32_t body_bits(int32_t first_row, int32_t end_row) const
    {
        uint32_t sum = 0;
        for (int32_t r = first_row; r < end_row; ++r) {
            const fundef_row_s& row = t_.rows[static_cast<size_t>(r)];
            if (row.applies(p_.used_inputs, p_.used_outputs))
                sum += fundef_row_bits(row);
        }
        return sum;
    }

    // Without a sink every reserve is accepted.
    bool reserve(uint32_t width)
    {
        if (s_ && !s_->reserve(bit_, width)) {
            stopped_ = true;
            return false;
        }
        return true;
    }

    // A "Cycle_Begin" group at top level: rows b+1 .. e-1.
    void top_cycle(int32_t b, int32_t e)
    {
        const fundef_row_s& begin = t_.rows[static_cast<size_t>(b)];
        // Both pin bounds pass through int8_t, so integers above 127 turn negative; a negative
        // first is read as pin 0 by pins_of.
        const int32_t first = static_cast<int8_t>(begin.integer);
        const int32_t last = static_cast<int8_t>(t_.rows[static_cast<size_t>(e)].integer);
        const int32_t span = last - first + 1;
        const uint32_t sum = body_bits(b + 1, e);
        // A body of 1 to 15 bits is a bit cycle, for example one 1-bit row; 0 or 16 and more is a
        // word cycle.
        const bool bit_cycle = sum > 0 && sum < 16;

        // Repetitions: pins or elements.
        std::vector<int32_t> reps;
        // Check mode lays the body out once: element 0 for a "B" cycle, otherwise the first pin
        // (at least 0). Any other side leaves reps empty, so its body takes no bits.
        if (check_) {
            reps.push_back(begin.side == fn_cycle_side::element ? 0 : (first < 0 ? 0 : first));
        } else if (begin.side == fn_cycle_side::element) {
            for (int32_t k = 0; k < t_.var_no; ++k)
                reps.push_back(k);
        } else if (begin.side == fn_cycle_side::input || begin.side == fn_cycle_side::output) {
            const bool in = begin.side == fn_cycle_side::input;
            const uint16_t mask = in ? p_.used_inputs : p_.used_outputs;
            const int32_t count = in ? p_.input_count : p_.output_count;
            // A span of 1 (first equals last) means every connected pin of the side; otherwise
            // only the connected pins first..last.
            if (span == 1)
                pins_of(mask, count, 0, kMaskPins - 1, reps);
            else
                pins_of(mask, count, first, last, reps);
        }

        // Exactly one of in, out and el receives v; the other two stay -1.
        auto pins_for = [&](int32_t v, int32_t& in, int32_t& out, int32_t& el) {
            in = out = el = -1;
            if (begin.side == fn_cycle_side::input)
                in = v;
            else if (begin.side == fn_cycle_side::output)
                out = v;
            else
                el = v;
        };
        // The body once per repetition, with the pins each gives; false on an error.
        auto put_repetitions = [&] {
            for (int32_t v : reps) {
                int32_t in, out, el;
                pins_for(v, in, out, el);
                put_rows(b + 1, e, in, out, el);
                if (!ok())
                    return false;
            }
            return true;
        };

        if (bit_cycle) {
            // The reserve is span bits and must fit in the current word: pins 2..9 (span 8) at bit
            // 12 reach 20 and are refused.
            if (span < 1 || (bit_ % 16) + static_cast<uint32_t>(span) > 16) {
                error_ = row_text(begin) + QStringLiteral(": a bit cycle of %1 pins at bit %2 crosses a word")
                                              .arg(span)
                                              .arg(bit_ % 16);
                return;
            }
            // With span 8 and a 1-bit row, 5 connected pins fit and 9 would not.
            if (reps.size() * sum > static_cast<size_t>(span)) {
                error_ = row_text(begin) + QStringLiteral(": %1 repetitions do not fit the %2 bits of the cycle")
                                              .arg(reps.size())
                                              .arg(span);
                return;
            }
            const uint32_t start = bit_;
            if (!reserve(static_cast<uint32_t>(span)))
                return;
            if (!put_repetitions())
                return;
            // The cycle always takes its full span, however many repetitions were packed.
            bit_ = start + static_cast<uint32_t>(span);
            return;
        }
        // A word cycle takes its bits per repetition, with no reserve; put tests each field
        // against its word.
        put_repetitions();
    }

    // A "Cycle1" body: rows b+1 .. e-1.
    void cycle1(int32_t b, int32_t e)
    {
        const fundef_row_s& begin = t_.rows[static_cast<size_t>(b)];
        const bool outer_in = begin.side == fn_cycle_side::input;
        // For any side but "I" or "O" the function returns before any bits or sink calls.
        if (begin.side != fn_cycle_side::input && begin.side != fn_cycle_side::output)
            return; // a "B" body writes nothing (refused by the check)
        std::vector<int32_t> outer;
        if (check_)
            outer.push_back(0);
        else if (outer_in)
            pins_of(p_.used_inputs, p_.input_count, 0, kMaskPins - 1, outer);
        else
            pins_of(p_.used_outputs, p_.output_count, 0, kMaskPins - 1, outer);
        // The sink hears of the body only once, and only when at least one outer pin is connected.
        if (s_ && !outer.empty())
            s_->cycle1_body(t_, b, e);

        std::vector<int32_t> inner;
        for (int32_t j : outer) {
            // Each outer repetition records its start so check mode can test that the body ends on
            // a word.
            const uint32_t body_start = bit_;
            for (int32_t r = b + 1; r < e && ok();) {
                const fundef_row_s& row = t_.rows[static_cast<size_t>(r)];
                // Rows outside inner groups are placed with the outer pin on the outer side.
                if (row.keyword != fn_keyword::cycle_begin) {
                    if (row.applies(p_.used_inputs, p_.used_outputs))
                        put(make(r, outer_in ? j : -1, outer_in ? -1 : j, -1, false));
                    ++r;
                    continue;
                }
                const int32_t ge = row.match;
                const bool inner_in = row.side == fn_cycle_side::input;
                if (check_)
                    inner.assign(1, 0);
                else if (inner_in)
                    pins_of(p_.used_inputs, p_.input_count, 0, kMaskPins - 1, inner);
                else
                    pins_of(p_.used_outputs, p_.output_count, 0, kMaskPins - 1, inner);
                // The group's begin-row integer is its reserve in bits; 0 or less makes it a word
                // group whose bits grow per inner pin.
                const int32_t reserve_bits = row.integer;
                const uint32_t start = bit_;
                if (reserve_bits > 0) {
                    uint32_t rows_applying = 0;
                    for (int32_t k = r + 1; k < ge; ++k)
                        if (t_.rows[static_cast<size_t>(k)].applies(p_.used_inputs, p_.used_outputs))
                            rows_applying += fundef_row_bits(t_.rows[static_cast<size_t>(k)]);
                    // Skipped in check mode, where inner holds one pin. Example: one 1-bit row, 3
                    // connected inner pins and a reserve of 2 give 3 > 2, an error.
                    if (!check_ && rows_applying * inner.size() > static_cast<uint32_t>(reserve_bits)) {
                        error_ = row_text(row) + QStringLiteral(": %1 bits do not fit the reserve of %2 bits")
                                                    .arg(rows_applying * inner.size())
                                                    .arg(reserve_bits);
                        return;
                    }
                    if (!reserve(static_cast<uint32_t>(reserve_bits)))
                        return;
                }
                // The inner pin goes to its own side and the outer pin j to the other.
                for (int32_t i : inner) {
                    if (inner_in)
                        put_rows(r + 1, ge, i, j, -1);
                    else
                        put_rows(r + 1, ge, j, i, -1);
                    if (!ok())
                        return;
                }
                // A reserve group always takes exactly its reserve.
                if (reserve_bits > 0)
                    bit_ = start + static_cast<uint32_t>(reserve_bits);
                r = ge + 1;
            }
            if (!ok())
                return;
            // Only check mode tests the body alone; outside it the function-level whole-word test
            // in run still applies.
            if (check_ && (bit_ - body_start) % 16 != 0) {
                error_ = row_text(begin) + QStringLiteral(": the body takes %1 bits, not whole words")
                                              .arg(bit_ - body_start);
                return;
            }
        }
    }

    const fundef_table_s& t_;
    const fundef_pins_s& p_;
    FundefSink* s_;
    bool check_;
    uint32_t bit_ = 0;
    QString error_;
    bool stopped_ = false;
};

} // namespace

uint16_t connected_mask(uint16_t used_mask, int32_t pin_count)
{
    // A pin count of 0 or less connects nothing, 16 or more keeps the whole mask; used 0xFF with
    // count 4 gives 0x0F.
    if (pin_count <= 0)
        return 0;
    if (pin_count >= kMaskPins)
        return used_mask;
    return static_cast<uint16_t>(used_mask & ((1u << pin_count) - 1u));
}

int32_t connected_pins(uint16_t used_mask, int32_t pin_count)
{
    return std::popcount(static_cast<unsigned>(connected_mask(used_mask, pin_count)));
}

fundef_walk_s walk_function(const fundef_table_s& table, const fundef_function_s& fn,
                          const fundef_pins_s& pins, FundefSink* sink, bool check)
{
    TableWalker w(table, pins, sink, check);
    return w.run(fn);
}

fundef_scan_s function_size(const fundef_table_s& table, const fundef_pins_s& pins, int32_t start_row)
{
    fundef_scan_s s;
    for (size_t i = 0; i < table.functions.size(); ++i) {
        const fundef_function_s& fn = table.functions[i];
        // Takes the first function, in list order, whose "Fn_Begin" is at or after start_row.
        if (fn.begin < start_row)
            continue;
        s.function = static_cast<int32_t>(i);
        s.found_row = fn.begin;
        const fundef_row_s& begin = table.rows[static_cast<size_t>(fn.begin)];
        // A failing condition returns kind -1 and size 0, but function and found_row are set so
        // the caller can skip it.
        if (!begin.applies(pins.used_inputs, pins.used_outputs))
            return s; // kind -1: the caller skips the function
        s.kind = fn.kind;
        s.number = fn.number;
        // Walked without a sink and not in check mode; on an error the size is the truncated word
        // count of the bits reached.
        const fundef_walk_s w = walk_function(table, fn, pins, nullptr);
        s.error = w.error;
        s.size = w.bits / 16;
        return s;
    }
    // No function at or after start_row: stop becomes 2 and function stays -1.
    platform::debug_log(QStringLiteral("ERR_NO_FN_NO"));
    s.stop = 2;
    return s;
}

int32_t skip_function(const fundef_table_s& table, int32_t row)
{
    const int32_t n = static_cast<int32_t>(table.rows.size());
    // A negative row starts the search at 0.
    for (int32_t r = row < 0 ? 0 : row; r < n; ++r)
        if (table.rows[static_cast<size_t>(r)].keyword == fn_keyword::fn_end)
            return r;
    return n;
}

namespace {

// Records only "In_Line"/"Out_Line" fields; base shifts their offsets by the bits of the real-time
// functions laid out before.
class LineSink : public FundefSink {
public:
    explicit LineSink(std::vector<fundef_line_word_s>& out) : out_(out) {}
    uint32_t base = 0;
    bool field(const fundef_field_s& f) override
    {
        const fundef_row_s& r = *f.row;
        if (r.keyword != fn_keyword::in_line && r.keyword != fn_keyword::out_line)
            return true;
        fundef_line_word_s w;
        w.bit = base + f.bit;
        w.width = fundef_row_bits(r);
        w.input_side = r.keyword == fn_keyword::in_line;
        w.specific = r.qualifier_word == "Specific";
        // A "Specific" row names its pin in column 3; any other takes the pin its cycle gave for
        // its side, -1 when none did.
        w.pin = w.specific ? r.integer : (w.input_side ? f.input : f.output);
        out_.push_back(w);
        return true;
    }

private:
    std::vector<fundef_line_word_s>& out_;
};

} // namespace

bool realtime_line_words(const fundef_table_s& table, const fundef_pins_s& pins,
                         std::vector<fundef_line_word_s>& words, QString* error)
{
    words.clear();
    // A module with no connected pin on either side gets an empty list and success.
    if (connected_pins(pins.used_inputs, pins.input_count) == 0
        && connected_pins(pins.used_outputs, pins.output_count) == 0)
        return true;
    LineSink sink(words);
    for (const fundef_function_s& fn : table.functions) {
        // Skipped functions take no bits, so they do not move base.
        if (fn.kind != 0 || !table.rows[static_cast<size_t>(fn.begin)].applies(pins.used_inputs, pins.used_outputs))
            continue;
        const fundef_walk_s w = walk_function(table, fn, pins, &sink);
        // The first failure returns false; words collected from earlier functions stay in the
        // list.
        if (!w.ok()) {
            if (error)
                *error = w.error;
            return false;
        }
        // base advances by the function's whole size, so the next function's offsets follow it
        // directly.
        sink.base += w.bits;
    }
    return true;
}
