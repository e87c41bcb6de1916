/*
 * Reads function-definition tables row by row through TOrv and checks them before the compiler
 * uses them. read_fundef_rows turns columns 1 to 5 into fundef_row_s records. TableChecker then
 * runs four passes in a fixed order: structure pairs Fn_Begin/Fn_End and the cycle rows, fills in
 * each row's cycle flags, side, match and condition, and checks field rows; bodies checks the bit
 * totals of cycle bodies; targets resolves label references; layouts walks every function for each
 * combination of condition-tested pins. The first error stops the check and carries its row's
 * line, or 0 for whole-table errors, and FundefTables caches one entry per name holding either the
 * checked table or that error.
 */
#include "dsp/fundef_table.h"

#include "core/orv.h"
#include "dsp/fundef_walker.h"
#include "platform/debug_log.h"
#include "platform/text8.h"

#include <array>
#include <bit>
#include <map>
#include <set>

namespace {

// Pairs a keyword with its spelling in column 1; kKeywords is searched in both directions by
// fn_keyword_of and fn_keyword_text.
struct keyword_name_s {
    fn_keyword keyword;
    const char* text;
};

// Spellings are matched exactly and with case, so a column 1 that differs in any character becomes
// fn_keyword::unknown, which structure() rejects.
constexpr std::array<keyword_name_s, 21> kKeywords{{
    {fn_keyword::fn_begin, "Fn_Begin"},
    {fn_keyword::fn_end, "Fn_End"},
    {fn_keyword::var_no, "Var_No"},
    {fn_keyword::cycle_begin, "Cycle_Begin"},
    {fn_keyword::cycle_end, "Cycle_End"},
    {fn_keyword::cycle1_begin, "Cycle1_Begin"},
    {fn_keyword::cycle1_end, "Cycle1_End"},
    {fn_keyword::input_no, "Input_No"},
    {fn_keyword::output_no, "Output_No"},
    {fn_keyword::input_mask, "Input_Mask"},
    {fn_keyword::output_mask, "Output_Mask"},
    {fn_keyword::in_line, "In_Line"},
    {fn_keyword::out_line, "Out_Line"},
    {fn_keyword::fixed, "Fixed"},
    {fn_keyword::exterior, "Exterior"},
    {fn_keyword::variable, "Variable"},
    {fn_keyword::variable_indirect, "Variable_Iindirect"},
    {fn_keyword::address, "Address"},
    {fn_keyword::value, "Value"},
    {fn_keyword::out_addr, "Out_Addr"},
    {fn_keyword::line_addr, "Line_Addr"},
}};

// Upper bound of the Var_No count; structure() accepts 0 to 64.
constexpr int32_t kMaxVarNo = 64;
// Upper bound of an Exterior row's word count in column 3 (accepted range 1 to 4096).
constexpr int32_t kMaxExteriorWords = 4096;
// Upper bound of the reserve size in column 3 of a Cycle_Begin inside a Cycle1 body.
constexpr int32_t kMaxReserveBits = 4096;
// With 12 tested pins layouts() walks one function 2^12 = 4096 times; a function testing more pins
// is refused rather than walked.
constexpr int kMaxConditionBits = 12; // combinations of tested pins checked per function

// Accepts only a base-10 integer that fits int32_t; empty text, text toLongLong rejects, or a
// value outside the int32_t range returns false and leaves *out untouched. For example "70000"
// gives 70000, while "3000000000" fails the range test.
bool parse_decimal(const QByteArray& text, int32_t* out)
{
    if (text.isEmpty())
        return false;
    bool ok = false;
    const long long v = text.toLongLong(&ok, 10);
    if (!ok || v < INT32_MIN || v > INT32_MAX)
        return false;
    *out = static_cast<int32_t>(v);
    return true;
}

// Collects the fields of a laid-out function word by word, to find a bound field wider than
// one bit that shares its word: such a row is bound as a whole word (it has no bit number),
// so its value would be written over every other field of the word and read back with them.
class SharedWordSink : public FundefSink {
public:
    // Records each field under the word it starts in; a row that takes no bits is skipped and so
    // can never share a word. Returning true keeps the walk going.
    bool field(const fundef_field_s& f) override
    {
        const uint32_t width = fundef_row_bits(*f.row);
        if (width == 0)
            return true;
        // Word and offset come from the absolute bit: a field at bit 35 lands in word 2 at offset
        // 3.
        words_[f.bit / 16].push_back(placed_s{f.row, f.bit % 16, width});
        return true;
    }
    // A reserve marks every word it touches, so a bound field in any of those words counts as
    // sharing.
    bool reserve(uint32_t bit, uint32_t width) override
    {
        // For example a reserve at bit 30 of width 4 marks words 1 and 2.
        for (uint32_t b = bit; b < bit + width; ++b)
            reserved_.insert(b / 16);
        return true;
    }

    // The first bound field of 2..15 bits that does not have its word to itself (it begins
    // the word and every other field of the word is a zero fill), or null.
    const fundef_row_s* shared_bound_field() const
    {
        // Words are visited in ascending index (std::map order), so the field returned lies in the
        // lowest offending word.
        for (const auto& [word, fields] : words_) {
            for (const placed_s& p : fields) {
                // One-bit bound fields and full 16-bit ones are passed over; only 2 to 15 bits
                // need a word of their own.
                if (!is_bound(*p.row) || p.width < 2 || p.width > 15)
                    continue;
                // A field that does not start at bit 0 of its word, or whose word is touched by a
                // reserve, is shared at once.
                if (p.offset != 0 || reserved_.count(word))
                    return p.row;
                // Otherwise any other field in the same word that is not a Fixed row with integer
                // 0 makes it shared.
                for (const placed_s& other : fields)
                    if (&other != &p && !is_zero_fill(*other.row))
                        return p.row;
            }
        }
        return nullptr;
    }

private:
    // Position of one field: its row, the bit within its 16-bit word and the bits it takes.
    struct placed_s {
        const fundef_row_s* row;
        uint32_t offset; // bit within the word
        uint32_t width;
    };
    static bool is_bound(const fundef_row_s& r)
    {
        return r.keyword == fn_keyword::variable || r.keyword == fn_keyword::variable_indirect;
    }
    // Only a Fixed row with integer 0 counts as a zero fill; a Fixed with any other value is
    // content a whole-word binding would overwrite.
    static bool is_zero_fill(const fundef_row_s& r) { return r.keyword == fn_keyword::fixed && r.integer == 0; }

    // Fields keyed by word index (bit / 16).
    std::map<uint32_t, std::vector<placed_s>> words_;
    // Indices of the words touched by any reserve.
    std::set<uint32_t> reserved_;
};

// Compares the whole qualifier, not the word before '/', so "I" is the input side while "I/..." or
// "i" gives fn_cycle_side::other.
fn_cycle_side side_of(const QByteArray& qualifier)
{
    if (qualifier == "I")
        return fn_cycle_side::input;
    if (qualifier == "O")
        return fn_cycle_side::output;
    if (qualifier == "B")
        return fn_cycle_side::element;
    return fn_cycle_side::other;
}

// The seven keywords that only shape the table: they take no bits, are exempt from the
// inside-a-function rule, and of them only Fn_Begin may carry a pin condition.
bool is_structure(fn_keyword k)
{
    switch (k) {
    case fn_keyword::fn_begin:
    case fn_keyword::fn_end:
    case fn_keyword::var_no:
    case fn_keyword::cycle_begin:
    case fn_keyword::cycle_end:
    case fn_keyword::cycle1_begin:
    case fn_keyword::cycle1_end:
        return true;
    default:
        return false;
    }
}

QString quoted(const QByteArray& t)
{
    return QStringLiteral("\"") + platform::from_8bit(t) + QStringLiteral("\"");
}

// Errors carry the row's 1-based line in table order, which fundef_error_s::describe prints.
fundef_error_s fail(const fundef_row_s& row, const QString& text)
{
    return fundef_error_s{text, row.line};
}

// Pins that a cycle context gives to its rows.
struct cycle_pins_s {
    // Whether In_Line/Out_Line rows without "Specific" have an input pin and an output pin to
    // refer to.
    bool input = false;
    bool output = false;
};

// Checks one table in place: besides returning the first error it writes derived data into the
// rows (in_cycle, in_cycle1, condition, side, match, targeted) and into the table (functions,
// var_no, has_var_no, has_out_addr), which later passes and the walker read. The table must
// outlive the checker.
class TableChecker {
public:
    explicit TableChecker(fundef_table_s& t) : t_(t) {}

    // The order is required: bodies() relies on the match, side and in_cycle1 that structure()
    // set, and layouts() on the function list and the conditions; a later pass runs only when
    // every earlier one passed.
    fundef_error_s run()
    {
        fundef_error_s e = structure();
        if (!e.ok())
            return e;
        e = bodies();
        if (!e.ok())
            return e;
        e = targets();
        if (!e.ok())
            return e;
        return layouts();
    }

private:
    fundef_error_s structure()
    {
        // Index of the row opening the current function, Cycle or Cycle1 body, or -1 when none is
        // open. A cycle can only open inside a function and Fn_End refuses to close one still
        // open, so after the loop only an open function can remain.
        int32_t open_fn = -1, open_cycle = -1, open_cycle1 = -1;
        auto& rows = t_.rows;
        for (int32_t i = 0; i < static_cast<int32_t>(rows.size()); ++i) {
            fundef_row_s& r = rows[static_cast<size_t>(i)];
            // Flags record the bodies open before this row is handled, so Cycle_Begin and
            // Cycle1_Begin rows are not inside their own bodies, while the matching end rows are.
            r.in_cycle = open_cycle >= 0;
            r.in_cycle1 = open_cycle1 >= 0;
            if (r.keyword == fn_keyword::unknown)
                return fail(r, QStringLiteral("unknown keyword %1").arg(quoted(r.keyword_text)));
            // Widths 0 to 16 fit one 16-bit word; keyword-specific minimums come later in
            // field_row.
            if (r.width < 0 || r.width > 16)
                return fail(r, QStringLiteral("width %1 is not 0 to 16").arg(r.width));
            bool cond_valid = true;
            r.condition = parse_fn_condition(r.qualifier, &cond_valid);
            if (!cond_valid)
                return fail(r, QStringLiteral("bad pin condition in %1").arg(quoted(r.qualifier)));
            // A condition parsed from the qualifier ('@I' or '@O' with a pin mask) may sit only on
            // Fn_Begin or on field rows outside every cycle.
            if (r.condition.kind != fn_condition_s::none) {
                if (is_structure(r.keyword) && r.keyword != fn_keyword::fn_begin)
                    return fail(r, QStringLiteral("a pin condition on %1").arg(quoted(r.keyword_text)));
                if (r.in_cycle || r.in_cycle1)
                    return fail(r, QStringLiteral("a pin condition inside a cycle"));
            }
            if (is_structure(r.keyword) && r.width != 0)
                return fail(r, QStringLiteral("%1 takes no bits (width %2)").arg(quoted(r.keyword_text)).arg(r.width));
            // Every non-structure row must lie between a Fn_Begin and its Fn_End.
            if (!is_structure(r.keyword) && open_fn < 0)
                return fail(r, QStringLiteral("%1 outside a function").arg(quoted(r.keyword_text)));

            switch (r.keyword) {
            case fn_keyword::var_no:
                // Var_No belongs to the whole table, so it must stand outside every function.
                if (open_fn >= 0)
                    return fail(r, QStringLiteral("\"Var_No\" inside a function"));
                // Only one Var_No per table; a second is an error even with the same value.
                if (t_.has_var_no)
                    return fail(r, QStringLiteral("a second \"Var_No\""));
                if (r.integer < 0 || r.integer > kMaxVarNo)
                    return fail(r, QStringLiteral("\"Var_No\" %1 is not 0 to %2").arg(r.integer).arg(kMaxVarNo));
                t_.has_var_no = true;
                t_.var_no = r.integer;
                break;
            case fn_keyword::fn_begin:
                if (open_fn >= 0)
                    return fail(r, QStringLiteral("\"Fn_Begin\" before the \"Fn_End\" of row %1")
                                       .arg(rows[static_cast<size_t>(open_fn)].line));
                // The qualifier word (text before '/') chooses the function's kind, Real_Time
                // giving kind 0 and NonReal_Time kind 1, while column 3 is its number.
                if (r.qualifier_word != "Real_Time" && r.qualifier_word != "NonReal_Time")
                    return fail(r, QStringLiteral("\"Fn_Begin\" is neither \"Real_Time\" nor \"NonReal_Time\""));
                if (r.integer < 1 || r.integer > 0xFFFF)
                    return fail(r, QStringLiteral("function number %1 is not 1 to 65535").arg(r.integer));
                open_fn = i;
                break;
            case fn_keyword::fn_end: {
                if (open_fn < 0)
                    return fail(r, QStringLiteral("\"Fn_End\" without \"Fn_Begin\""));
                // Unclosed cycles are reported at their opening row rather than at the Fn_End.
                if (open_cycle >= 0)
                    return fail(rows[static_cast<size_t>(open_cycle)], QStringLiteral("\"Cycle_Begin\" without \"Cycle_End\""));
                if (open_cycle1 >= 0)
                    return fail(rows[static_cast<size_t>(open_cycle1)], QStringLiteral("\"Cycle1_Begin\" without \"Cycle1_End\""));
                // Links both rows by index so later passes jump from one end to the other; a
                // function is recorded only once closed, so t_.functions is in Fn_End order.
                fundef_row_s& b = rows[static_cast<size_t>(open_fn)];
                b.match = i;
                r.match = open_fn;
                fundef_function_s fn;
                fn.begin = open_fn;
                fn.end = i;
                fn.kind = b.qualifier_word == "Real_Time" ? 0 : 1;
                fn.number = b.integer;
                t_.functions.push_back(fn);
                open_fn = -1;
                break;
            }
            case fn_keyword::cycle_begin:
                if (open_fn < 0)
                    return fail(r, QStringLiteral("\"Cycle_Begin\" outside a function"));
                if (open_cycle >= 0)
                    return fail(r, QStringLiteral("\"Cycle_Begin\" inside the cycle of row %1")
                                       .arg(rows[static_cast<size_t>(open_cycle)].line));
                r.side = side_of(r.qualifier);
                // Inside a Cycle1 body the inner Cycle must run over the other kind of pin than
                // the body ('I' body takes an 'O' cycle and the reverse), and its column 3 is a
                // reserve size in bits rather than a first pin.
                if (open_cycle1 >= 0) {
                    const fn_cycle_side outer = rows[static_cast<size_t>(open_cycle1)].side;
                    const fn_cycle_side want = outer == fn_cycle_side::input ? fn_cycle_side::output : fn_cycle_side::input;
                    if (r.side != want)
                        return fail(r, QStringLiteral("a cycle inside a \"%1\" body must be \"%2\"")
                                           .arg(outer == fn_cycle_side::input ? "I" : "O")
                                           .arg(want == fn_cycle_side::input ? "I" : "O"));
                    if (r.integer < 0 || r.integer > kMaxReserveBits)
                        return fail(r, QStringLiteral("reserve %1 is not 0 to %2 bits").arg(r.integer).arg(kMaxReserveBits));
                } else {
                    if (r.side == fn_cycle_side::other)
                        return fail(r, QStringLiteral("cycle qualifier %1 is not \"I\", \"O\" or \"B\"").arg(quoted(r.qualifier)));
                    // Outside Cycle1, column 3 is the first pin, 0 to 15; the matching Cycle_End's
                    // column 3 gives the last.
                    if (r.integer < 0 || r.integer > 15)
                        return fail(r, QStringLiteral("first pin %1 is not 0 to 15").arg(r.integer));
                }
                open_cycle = i;
                break;
            case fn_keyword::cycle_end: {
                if (open_cycle < 0)
                    return fail(r, QStringLiteral("\"Cycle_End\" without \"Cycle_Begin\""));
                fundef_row_s& b = rows[static_cast<size_t>(open_cycle)];
                // Only cycles outside a Cycle1 body have a pin range to check: Cycle_Begin 2 with
                // Cycle_End 1 fails, with Cycle_End 2 the cycle spans one pin.
                if (!b.in_cycle1) {
                    if (r.integer < b.integer || r.integer > 15)
                        return fail(r, QStringLiteral("last pin %1 is not %2 to 15").arg(r.integer).arg(b.integer));
                }
                b.match = i;
                r.match = open_cycle;
                r.in_cycle = true;
                open_cycle = -1;
                break;
            }
            case fn_keyword::cycle1_begin:
                if (open_fn < 0)
                    return fail(r, QStringLiteral("\"Cycle1_Begin\" outside a function"));
                // Cycle1 bodies do not nest and cannot stand inside a Cycle.
                if (open_cycle >= 0 || open_cycle1 >= 0)
                    return fail(r, QStringLiteral("\"Cycle1_Begin\" inside a cycle"));
                r.side = side_of(r.qualifier);
                if (r.side != fn_cycle_side::input && r.side != fn_cycle_side::output)
                    return fail(r, QStringLiteral("\"Cycle1_Begin\" qualifier %1 is not \"I\" or \"O\"").arg(quoted(r.qualifier)));
                open_cycle1 = i;
                break;
            case fn_keyword::cycle1_end: {
                if (open_cycle1 < 0)
                    return fail(r, QStringLiteral("\"Cycle1_End\" without \"Cycle1_Begin\""));
                // A Cycle opened inside the Cycle1 body must be closed before the body is.
                if (open_cycle >= 0)
                    return fail(rows[static_cast<size_t>(open_cycle)], QStringLiteral("\"Cycle_Begin\" without \"Cycle_End\""));
                fundef_row_s& b = rows[static_cast<size_t>(open_cycle1)];
                b.match = i;
                r.match = open_cycle1;
                r.in_cycle1 = true;
                open_cycle1 = -1;
                break;
            }
            default: {
                // Every remaining keyword is a field row, checked against the pins the currently
                // open bodies provide.
                const fundef_error_s e = field_row(r, context_at(open_cycle, open_cycle1));
                if (!e.ok())
                    return e;
                break;
            }
            }
        }
        if (open_fn >= 0)
            return fail(rows[static_cast<size_t>(open_fn)], QStringLiteral("\"Fn_Begin\" without \"Fn_End\""));
        return {};
    }

    cycle_pins_s context_at(int32_t open_cycle, int32_t open_cycle1) const
    {
        cycle_pins_s c;
        // A Cycle inside a Cycle1 always runs over the opposite side (checked when it opened), so
        // together they give both kinds of pin; an element ("B") cycle alone gives neither.
        if (open_cycle >= 0 && open_cycle1 >= 0) {
            c.input = c.output = true; // an inner group: the outer pin and its own
        } else if (open_cycle >= 0) {
            const fn_cycle_side s = t_.rows[static_cast<size_t>(open_cycle)].side;
            c.input = s == fn_cycle_side::input;
            c.output = s == fn_cycle_side::output;
        } else if (open_cycle1 >= 0) {
            const fn_cycle_side s = t_.rows[static_cast<size_t>(open_cycle1)].side;
            c.input = s == fn_cycle_side::input;
            c.output = s == fn_cycle_side::output;
        }
        return c;
    }

    // Checks the keyword-specific rules of a field row; the row's in_cycle and in_cycle1 must
    // already be set.
    fundef_error_s field_row(fundef_row_s& r, const cycle_pins_s& c)
    {
        // Fields holding bits need at least one; the upper bound of 16 was checked in structure().
        auto need_width = [&]() -> fundef_error_s {
            if (r.width < 1)
                return fail(r, QStringLiteral("%1 needs a width of 1 to 16").arg(quoted(r.keyword_text)));
            return {};
        };
        switch (r.keyword) {
        case fn_keyword::input_no:
        case fn_keyword::output_no:
        case fn_keyword::input_mask:
        case fn_keyword::output_mask:
            // These rows describe the module as a whole, so no cycle may repeat them.
            if (r.in_cycle || r.in_cycle1)
                return fail(r, QStringLiteral("%1 stands only outside cycles").arg(quoted(r.keyword_text)));
            return need_width();
        case fn_keyword::in_line:
        case fn_keyword::out_line: {
            const bool in = r.keyword == fn_keyword::in_line;
            // "Specific" names a fixed pin in column 3; an empty qualifier word takes the pin of
            // an enclosing cycle, which must run over the same kind of pin (an In_Line needs an
            // input cycle).
            if (r.qualifier_word == "Specific") {
                if (r.integer < 0 || r.integer > 15)
                    return fail(r, QStringLiteral("pin %1 is not 0 to 15").arg(r.integer));
            } else if (!r.qualifier_word.isEmpty()) {
                return fail(r, QStringLiteral("qualifier %1 is neither \"Specific\" nor empty").arg(quoted(r.qualifier)));
            } else if (in ? !c.input : !c.output) {
                return fail(r, QStringLiteral("%1 without \"Specific\" needs a cycle over %2")
                                   .arg(quoted(r.keyword_text))
                                   .arg(in ? QStringLiteral("inputs") : QStringLiteral("outputs")));
            }
            return need_width();
        }
        case fn_keyword::fixed:
        case fn_keyword::out_addr:
        case fn_keyword::line_addr:
            // An Out_Addr row anywhere in the table sets has_out_addr.
            if (r.keyword == fn_keyword::out_addr)
                t_.has_out_addr = true;
            return need_width();
        case fn_keyword::exterior:
            // Exterior's column 3 is a word count of 1 to 4096.
            if (r.integer < 1 || r.integer > kMaxExteriorWords)
                return fail(r, QStringLiteral("%1 exterior words are not 1 to %2").arg(r.integer).arg(kMaxExteriorWords));
            return need_width();
        case fn_keyword::variable:
            // Variable binds the parameter named in column 5, and its qualifier word picks Dsp or
            // Mcu.
            if (r.qualifier_word != "Dsp" && r.qualifier_word != "Mcu")
                return fail(r, QStringLiteral("\"Variable\" qualifier %1 is neither \"Dsp\" nor \"Mcu\"").arg(quoted(r.qualifier)));
            if (r.label.isEmpty())
                return fail(r, QStringLiteral("\"Variable\" names no parameter"));
            return need_width();
        case fn_keyword::variable_indirect:
            if (r.label.isEmpty())
                return fail(r, QStringLiteral("\"Variable_Iindirect\" names no parameter"));
            // Variable_Iindirect has three forms by qualifier word: empty, "Line" (needing a cycle
            // over pins), or the label of an Out_Addr row, which targets() checks.
            if (r.qualifier_word.isEmpty())
                return need_width();
            if (r.qualifier_word == "Line") {
                if (!c.input && !c.output)
                    return fail(r, QStringLiteral("\"Variable_Iindirect\" \"Line\" needs a cycle over pins"));
                return need_width();
            }
            // The named form takes no bits outside cycles; inside a cycle any width 0 to 16 passes
            // here.
            if (!r.in_cycle && !r.in_cycle1 && r.width != 0)
                return fail(r, QStringLiteral("a named \"Variable_Iindirect\" outside cycles has width 0 (width %1)").arg(r.width));
            return {};
        // Address and Value point at the row labelled by their qualifier word and always take a
        // full 16-bit word.
        case fn_keyword::address:
        case fn_keyword::value:
            if (r.qualifier_word.isEmpty())
                return fail(r, QStringLiteral("%1 names no label").arg(quoted(r.keyword_text)));
            if (r.width != 16)
                return fail(r, QStringLiteral("%1 takes 16 bits (width %2)").arg(quoted(r.keyword_text)).arg(r.width));
            return {};
        default:
            return {};
        }
    }

    // Cycle bodies: word groups take whole words, bit groups one bit.
    fundef_error_s bodies()
    {
        // Each Cycle_Begin reached here has a valid match, since structure() passed.
        auto& rows = t_.rows;
        for (int32_t i = 0; i < static_cast<int32_t>(rows.size()); ++i) {
            const fundef_row_s& b = rows[static_cast<size_t>(i)];
            if (b.keyword != fn_keyword::cycle_begin)
                continue;
            int32_t sum = 0, one_bit_rows = 0, rows_with_bits = 0;
            // Sums the bits of the rows strictly between begin and end as fundef_row_bits counts
            // them, and counts the rows taking one bit and the rows taking any.
            for (int32_t k = i + 1; k < b.match; ++k) {
                const uint32_t bits = fundef_row_bits(rows[static_cast<size_t>(k)]);
                sum += static_cast<int32_t>(bits);
                if (bits > 0)
                    ++rows_with_bits;
                if (bits == 1)
                    ++one_bit_rows;
            }
            if (b.in_cycle1) {
                // With a reserve size above 0 the group may hold only one-bit rows (zero-bit rows
                // are allowed); without one the body must fill whole words, as 0, 16 or 32 bits.
                if (b.integer > 0) {
                    if (one_bit_rows != rows_with_bits)
                        return fail(b, QStringLiteral("a reserve group holds one-bit rows only"));
                } else if (sum % 16 != 0) {
                    return fail(b, QStringLiteral("the rows of the cycle take %1 bits, not whole words").arg(sum));
                }
                continue;
            }
            // Pins from first to last inclusive: pins 2..9 give a span of 8.
            const int32_t span = rows[static_cast<size_t>(b.match)].integer - b.integer + 1;
            // Element ("B") cycles need a Var_No of at least 1; input and output cycles are
            // refused in a table whose Var_No is not zero.
            if (b.side == fn_cycle_side::element) {
                if (t_.var_no < 1)
                    return fail(b, QStringLiteral("a \"B\" cycle in a table without \"Var_No\""));
            } else if (t_.has_var_no && t_.var_no != 0) {
                return fail(b, QStringLiteral("an \"%1\" cycle in a table with \"Var_No\"")
                                   .arg(b.side == fn_cycle_side::input ? "I" : "O"));
            }
            // A body of 1 to 15 bits is a bit cycle: exactly one bit, a span of at least two pins
            // and, for a B cycle, no fewer pins than Var_No elements, so pins 0..7 with Var_No 10
            // fail. A body of 0 bits passes as whole words.
            if (sum > 0 && sum < 16) {
                if (sum != 1)
                    return fail(b, QStringLiteral("the rows of the cycle take %1 bits: a cycle takes whole words, or one bit per pin").arg(sum));
                if (span < 2)
                    return fail(b, QStringLiteral("a bit cycle spans at least two pins"));
                if (b.side == fn_cycle_side::element && t_.var_no > span)
                    return fail(b, QStringLiteral("a bit cycle of %1 pins for %2 elements").arg(span).arg(t_.var_no));
            } else if (sum % 16 != 0) {
                return fail(b, QStringLiteral("the rows of the cycle take %1 bits, not whole words").arg(sum));
            }
        }
        return {};
    }

    // Labels that "Address", "Value" and named "Variable_Iindirect" rows point at.
    fundef_error_s targets()
    {
        // Every non-empty label is a possible target; Out_Addr labels are kept apart because named
        // Variable_Iindirect rows may point only at them.
        std::set<QByteArray> labels, out_addr_labels;
        for (const auto& r : t_.rows) {
            if (r.label.isEmpty())
                continue;
            labels.insert(r.label);
            if (r.keyword == fn_keyword::out_addr)
                out_addr_labels.insert(r.label);
        }
        std::set<QByteArray> targeted;
        for (const auto& r : t_.rows) {
            // Address and Value may point at any labelled row, matched exactly.
            if ((r.keyword == fn_keyword::address || r.keyword == fn_keyword::value) && !labels.count(r.qualifier_word))
                return fail(r, QStringLiteral("label %1 is not in the table").arg(quoted(r.qualifier_word)));
            if (r.keyword == fn_keyword::variable_indirect && !r.qualifier_word.isEmpty() && r.qualifier_word != "Line"
                && !out_addr_labels.count(r.qualifier_word))
                return fail(r, QStringLiteral("label %1 is not the label of an \"Out_Addr\" row").arg(quoted(r.qualifier_word)));
            // Collects the labels actually referenced.
            if (r.keyword == fn_keyword::address || r.keyword == fn_keyword::value
                || (r.keyword == fn_keyword::variable_indirect && !r.qualifier_word.isEmpty() && r.qualifier_word != "Line"))
                targeted.insert(r.qualifier_word);
        }
        // Marks every row whose label is referenced, each of several rows sharing a label
        // included, and clears the mark on all others, so a rerun keeps no stale marks.
        for (auto& r : t_.rows)
            r.targeted = !r.label.isEmpty() && targeted.count(r.label) != 0;
        return {};
    }

    // Every combination of the pins tested by the conditions of a function lays it out on words.
    fundef_error_s layouts()
    {
        for (const fundef_function_s& fn : t_.functions) {
            uint16_t in_bits = 0, out_bits = 0;
            // Only rows strictly inside the function contribute; the Fn_Begin row's own condition
            // is not gathered here.
            for (int32_t k = fn.begin + 1; k < fn.end; ++k) {
                const fn_condition_s& c = t_.rows[static_cast<size_t>(k)].condition;
                if (c.kind == fn_condition_s::input)
                    in_bits |= static_cast<uint16_t>(c.mask);
                else if (c.kind == fn_condition_s::output)
                    out_bits |= static_cast<uint16_t>(c.mask);
            }
            // Tested pins are listed by pin number, input before output at each number: conditions
            // @I5 and @O2 give in_bits 0b101, out_bits 0b10 and bits {0, 17, 2}.
            std::vector<int> bits; // pin bits tested: 0..15 inputs, 16..31 outputs
            for (int b = 0; b < 16; ++b) {
                if (in_bits & (1u << b))
                    bits.push_back(b);
                if (out_bits & (1u << b))
                    bits.push_back(16 + b);
            }
            const fundef_row_s& begin = t_.rows[static_cast<size_t>(fn.begin)];
            if (static_cast<int>(bits.size()) > kMaxConditionBits)
                return fail(begin, QStringLiteral("the conditions of the function test %1 pins (at most %2)")
                                       .arg(bits.size())
                                       .arg(kMaxConditionBits));
            // Combo bit b switches on pin bits[b]: with bits {0, 17, 2}, combo 0b011 gives
            // used_inputs 0x0001 and used_outputs 0x0002, and all 8 combos are walked. With no
            // conditions only combo 0 runs.
            for (uint32_t combo = 0; combo < (1u << bits.size()); ++combo) {
                fundef_pins_s pins;
                for (size_t b = 0; b < bits.size(); ++b) {
                    if (!(combo & (1u << b)))
                        continue;
                    if (bits[b] < 16)
                        pins.used_inputs |= static_cast<uint16_t>(1u << bits[b]);
                    else
                        pins.used_outputs |= static_cast<uint16_t>(1u << (bits[b] - 16));
                }
                SharedWordSink words;
                // Lays the function out for this pin set while the sink records where each field
                // falls.
                const fundef_walk_s w = walk_function(t_, fn, pins, &words, true);
                // The shared-word test runs only on a clean walk, and its error names the field's
                // row.
                if (w.error.isEmpty()) {
                    if (const fundef_row_s* r = words.shared_bound_field())
                        return fail(*r, QStringLiteral("the field %1 of %2 bits shares its word: a field of 2 to 15 "
                                                       "bits is bound as a whole word and needs a word of its own")
                                            .arg(quoted(r->label))
                                            .arg(r->width));
                }
                if (!w.error.isEmpty()) {
                    QString text = w.error;
                    if (!bits.empty())
                        text += QStringLiteral(" (used inputs 0x%1, used outputs 0x%2)")
                                    .arg(pins.used_inputs, 4, 16, QLatin1Char('0'))
                                    .arg(pins.used_outputs, 4, 16, QLatin1Char('0'));
                    return fundef_error_s{text, 0};
                }
            }
        }
        return {};
    }

    // The table being checked, changed in place by each pass.
    fundef_table_s& t_;
};

} // namespace

// One cache slot: the checked table, or null with the error that stopped it.
struct FundefTables::entry_s {
    std::unique_ptr<fundef_table_s> table;
    fundef_error_s error;
};

FundefTables::FundefTables() = default;
FundefTables::~FundefTables() = default;

// Linear, exact and case-sensitive over kKeywords; any other text gives unknown.
fn_keyword fn_keyword_of(const QByteArray& text)
{
    for (const auto& k : kKeywords)
        if (text == k.text)
            return k.keyword;
    return fn_keyword::unknown;
}

// Inverse lookup; a keyword with no spelling in kKeywords gives an empty string.
const char* fn_keyword_text(fn_keyword k)
{
    for (const auto& e : kKeywords)
        if (e.keyword == k)
            return e.text;
    return "";
}

// Finds a pin condition anywhere in the qualifier: '@', then 'I' or 'O', then a decimal mask up to
// the next '/' or the end. "Dsp/@I5" gives an input condition with mask 5 (pins 0 and 2); without
// '@' the condition keeps its default kind and is valid.
fn_condition_s parse_fn_condition(const QByteArray& qualifier, bool* valid)
{
    fn_condition_s c;
    bool ok = true;
    const int at = qualifier.indexOf('@');
    if (at >= 0) {
        // A '@' whose rest does not parse leaves kind never and reports invalid.
        c.kind = fn_condition_s::never;
        ok = false;
        if (at + 1 < qualifier.size() && (qualifier[at + 1] == 'I' || qualifier[at + 1] == 'O')) {
            int end = qualifier.indexOf('/', at + 2);
            if (end < 0)
                end = qualifier.size();
            int32_t n = 0;
            if (parse_decimal(qualifier.mid(at + 2, end - at - 2), &n)) {
                c.kind = qualifier[at + 1] == 'I' ? fn_condition_s::input : fn_condition_s::output;
                c.mask = static_cast<uint32_t>(n);
                // Kind and mask are kept even when the mask is out of range, but the condition is
                // valid only for 1 to 65535, a 16-bit pin mask; "@I0" is invalid.
                ok = n >= 1 && n <= 0xFFFF;
            }
        }
    }
    // valid may be null when the caller wants only the condition.
    if (valid)
        *valid = ok;
    return c;
}

QString fundef_error_s::describe(const QByteArray& table) const
{
    if (line > 0)
        return QStringLiteral("Function table \"%1\", row %2: %3").arg(QString::fromLatin1(table)).arg(line).arg(text);
    return QStringLiteral("Function table \"%1\": %2").arg(QString::fromLatin1(table), text);
}

// Turns each reader record into a row with its 1-based line; it stops at the first record whose
// column 3 or 4 is not an integer, leaving the rows read so far in `rows`.
fundef_error_s read_fundef_rows(TOrv& reader, std::vector<fundef_row_s>& rows)
{
    rows.clear();
    // Errors are returned as values rather than reported by the reader.
    reader.set_report_errors(false);
    if (reader.has_error())
        return fundef_error_s{reader.error_text(), 0};
    reader.kind = TOrv::kFunctionTable;
    for (int32_t i = 0; i < reader.row_count(); ++i) {
        reader.SetRecord(i);
        fundef_row_s r;
        r.line = i + 1;
        r.keyword_text = reader.get_str(TOrv::kFunctionTable, 1);
        r.keyword = fn_keyword_of(r.keyword_text);
        r.qualifier = reader.get_str(TOrv::kFunctionTable, 2);
        // qualifier_word is the text before the first '/', used for words such as Real_Time or a
        // label; the full qualifier stays for cycle sides and for a condition after '/'.
        const int slash = r.qualifier.indexOf('/');
        r.qualifier_word = slash < 0 ? r.qualifier : r.qualifier.left(slash);
        // Column 3 must be a decimal int32_t even where the keyword ignores it; an empty cell
        // fails.
        if (!parse_decimal(reader.get_str(TOrv::kFunctionTable, 3), &r.integer))
            return fundef_error_s{QStringLiteral("column 3 %1 is not an integer")
                                    .arg(quoted(reader.get_str(TOrv::kFunctionTable, 3))),
                                r.line};
        // Column 4 goes through the reader's own conversion, whose failure shows in has_error().
        r.width = reader.get_int(TOrv::kFunctionTable, 4);
        if (reader.has_error())
            return fundef_error_s{QStringLiteral("column 4 is not an integer"), r.line};
        r.label = reader.get_str(TOrv::kFunctionTable, 5);
        rows.push_back(std::move(r));
    }
    return {};
}

// Resets the table-level results first so a table can be checked again; the passes rewrite the
// rows' derived fields themselves.
fundef_error_s check_fundef_table(fundef_table_s& table)
{
    table.functions.clear();
    table.var_no = 0;
    table.has_var_no = false;
    table.has_out_addr = false;
    TableChecker c(table);
    return c.run();
}

// Reads and checks a table from bytes without touching any cache; null on any error, and the
// error, ok or not, goes to *error when given.
std::unique_ptr<fundef_table_s> parse_fundef_table(const QByteArray& content, const QByteArray& name,
                                                 fundef_error_s* error)
{
    TOrv reader;
    reader.set_report_errors(false);
    reader.load_bytes(content, QString::fromLatin1(name));
    auto table = std::make_unique<fundef_table_s>();
    table->name = name;
    fundef_error_s e = read_fundef_rows(reader, table->rows);
    if (e.ok())
        e = check_fundef_table(*table);
    if (error)
        *error = e;
    if (!e.ok())
        return nullptr;
    return table;
}

// Returns the cached table for name, reading and checking it only on the first request. A failed
// name is cached with its error and never read again: every call returns null and copies that
// error to *error.
const fundef_table_s* FundefTables::load(const QByteArray& name, fundef_error_s* error)
{
    auto& c = tables_;
    auto it = c.find(name);
    if (it == c.end()) {
        entry_s entry;
        TOrv reader;
        reader.set_report_errors(false);
        // An empty name and a table the reader cannot open give the same error.
        if (name.isEmpty() || !reader.init_date(QString::fromLatin1(name))) {
            entry.error = fundef_error_s{QStringLiteral("the table cannot be read"), 0};
        } else {
            auto table = std::make_unique<fundef_table_s>();
            table->name = name;
            entry.error = read_fundef_rows(reader, table->rows);
            if (entry.error.ok())
                entry.error = check_fundef_table(*table);
            if (entry.error.ok())
                entry.table = std::move(table);
        }
        // Logged once, when the entry is created, with the table name in the message.
        if (!entry.error.ok())
            platform::debug_log(entry.error.describe(name));
        // The entry owns the table, so the pointer returned stays valid until install() replaces
        // the entry or clear() drops it.
        it = c.emplace(name, std::move(entry)).first;
    }
    if (error)
        *error = it->second.error;
    return it->second.table.get();
}

// Parses content and replaces any entry of that name even when parsing fails; a failed install
// leaves a null table, which load() then returns with this error without reading the named table.
fundef_error_s FundefTables::install(const QByteArray& name, const QByteArray& content)
{
    entry_s entry;
    entry.table = parse_fundef_table(content, name, &entry.error);
    const fundef_error_s e = entry.error;
    // Replacing the entry destroys the table an earlier load() returned for this name.
    tables_[name] = std::move(entry);
    return e;
}

// Drops every entry and its table; the next load() of each name reads it again.
void FundefTables::clear()
{
    tables_.clear();
}
