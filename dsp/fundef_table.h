#pragma once
// Function-definition tables: the row model, the strict reader and the load-time check.
//
// A function-definition table (Data folder, table kind 3) says which DSP functions a placed
// module needs and how each function's parameter block is laid out field by field. Every
// row has five columns: keyword, qualifier, integer, width in bits, label.
//
// The size scan, the expansion and the rebuild from the processor's tables all walk a table
// through one walker (dsp/fundef_walker.h). The check below refuses, when a table is loaded,
// every construct on which those three would lay out a block differently, so an accepted
// table has one layout for every wiring of its module. The rules:
//   - every row holds an integer in column 3 and a width of 0..16 in column 4; keywords are
//     those of the language (spelled exactly so, "Variable_Iindirect" included);
//   - functions: "Fn_Begin" ("Real_Time" or "NonReal_Time", number 1..65535) ... "Fn_End";
//     no row but "Var_No" stands outside a function; at most one "Var_No" (0..64);
//   - structure rows ("Fn_Begin", "Fn_End", "Var_No", the cycle rows) take no bits;
//   - a "Cycle_Begin" group is closed by "Cycle_End" inside its function; groups do not nest
//     except one level inside a "Cycle1" body; a "Cycle1" body is closed by "Cycle1_End";
//   - top-level cycles: qualifier exactly "I", "O" or "B"; pins first..last within 0..15;
//     "I"/"O" cycles only in tables without "Var_No", "B" cycles only with it; a word cycle's
//     rows take a whole number of words; a bit cycle holds one 1-bit row, spans at least two
//     pins (a "B" bit cycle at least var_no) and lies inside one word;
//   - "Cycle1" bodies repeat per connected input ("I") or output ("O"); their inner groups
//     run over the other side, as word groups or as a reserve of bits holding 1-bit rows;
//     a body takes a whole number of words;
//   - "@I"/"@O" pin conditions (a decimal mask) stand only on top-level rows and "Fn_Begin";
//   - "Input_No", "Output_No", "Input_Mask", "Output_Mask" stand only at top level;
//   - "In_Line"/"Out_Line" without "Specific" stand only where a pin of their side is given;
//   - "Variable" is "Dsp" or "Mcu" and names its parameter; "Variable_Iindirect" with a
//     qualifier takes no bits (its width is the width of the binding): "Line" stands in a
//     cycle over pins; a named one targets an "Out_Addr" label and, at top level, has width 0;
//   - "Address"/"Value" are 16 bits wide and target a label of the table;
//   - for every combination of the pins the conditions test, no field crosses a word and
//     every function takes a whole number of words;
//   - a bound field ("Variable", "Variable_Iindirect") of 2 to 15 bits has a word of its own:
//     it begins the word and the rest of the word is zero fill ("Fixed" 0). Such a row is
//     bound as a whole word, so it is written and read back as one.
// Plain code (QtCore).
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class TOrv;

enum class fn_keyword : uint8_t {
    fn_begin,
    fn_end,
    var_no,
    cycle_begin,
    cycle_end,
    cycle1_begin,
    cycle1_end,
    input_no,
    output_no,
    input_mask,
    output_mask,
    in_line,
    out_line,
    fixed,
    exterior,
    variable,
    variable_indirect,
    address,
    value,
    out_addr,
    line_addr,
    unknown,
};

// Keyword of a column-1 text ("unknown" for any other text).
fn_keyword fn_keyword_of(const QByteArray& text);
// The column-1 spelling of a keyword.
const char* fn_keyword_text(fn_keyword k);

// A pin condition "@I<mask>" / "@O<mask>" in a qualifier.
struct fn_condition_s {
    enum kind_t : uint8_t { none, input, output, never } kind = none;
    uint32_t mask = 0;

    // Whether a row with this condition applies to a module with these used-pin masks.
    bool holds(uint16_t used_inputs, uint16_t used_outputs) const
    {
        switch (kind) {
        case none: return true;
        case input: return (used_inputs & mask) != 0;
        case output: return (used_outputs & mask) != 0;
        default: return false;
        }
    }
};

// Parses the condition of a qualifier: none without "@"; "@I" / "@O" followed by a decimal
// number up to the next "/" or the end; anything else after "@" never applies (`valid` is
// then false, and also for a number that is not one).
fn_condition_s parse_fn_condition(const QByteArray& qualifier, bool* valid = nullptr);

// Cycle qualifiers.
enum class fn_cycle_side : uint8_t { input, output, element, other };

// One row of a function-definition table.
struct fundef_row_s {
    fn_keyword keyword = fn_keyword::unknown;
    QByteArray keyword_text;   // column 1
    QByteArray qualifier;      // column 2 (whole)
    QByteArray qualifier_word; // column 2 up to its first "/"
    int32_t integer = 0;       // column 3
    int32_t width = 0;         // column 4
    QByteArray label;          // column 5
    fn_condition_s condition;
    int32_t line = 0;          // 1-based row number in the file
    // Begin rows: index of the matching end row; end rows: index of their begin row.
    int32_t match = -1;
    // Cycle rows: side of the whole qualifier ("I", "O", "B", other).
    fn_cycle_side side = fn_cycle_side::other;
    // Inside a "Cycle_Begin" group / a "Cycle1" body (set by the check).
    bool in_cycle = false;
    bool in_cycle1 = false;
    // An "Address", "Value" or named "Variable_Iindirect" row of the table points at this
    // row's label (set by the check); the expansion records only such labels.
    bool targeted = false;

    bool applies(uint16_t used_inputs, uint16_t used_outputs) const
    {
        return condition.holds(used_inputs, used_outputs);
    }
};

// Bits a row takes in a block: its width, except "Variable_Iindirect" with a qualifier (none).
inline uint32_t fundef_row_bits(const fundef_row_s& r)
{
    if (r.keyword == fn_keyword::variable_indirect && !r.qualifier_word.isEmpty())
        return 0;
    return static_cast<uint32_t>(r.width);
}

// One function of a table.
struct fundef_function_s {
    int32_t begin = 0; // row of "Fn_Begin"
    int32_t end = 0;   // row of "Fn_End"
    int32_t kind = 0;  // 0 real-time, 1 non-real-time
    int32_t number = 0;
};

// A read and checked function-definition table.
struct fundef_table_s {
    QByteArray name;
    std::vector<fundef_row_s> rows;
    std::vector<fundef_function_s> functions;
    int32_t var_no = 0;      // integer of the "Var_No" row, 0 when none
    bool has_var_no = false;
    bool has_out_addr = false;
};

// Result of reading or checking a table: empty text on success; otherwise the reason and
// the 1-based row it was found at (0 for the whole table).
struct fundef_error_s {
    QString text;
    int32_t line = 0;
    bool ok() const { return text.isEmpty(); }
    // "Function table \"<name>\", row <n>: <text>" (without the row part when line is 0).
    QString describe(const QByteArray& table) const;
};

// Reads every row of a kind-3 table positioned anywhere (column 3 must be an integer, column
// 4 a width); stops at the first malformed row.
fundef_error_s read_fundef_rows(TOrv& reader, std::vector<fundef_row_s>& rows);
// Matches begin and end rows, lists the functions and applies every rule above.
fundef_error_s check_fundef_table(fundef_table_s& table);
// Reads and checks a table from the text of a file (`name` names it).
std::unique_ptr<fundef_table_s> parse_fundef_table(const QByteArray& content, const QByteArray& name,
                                                 fundef_error_s* error);

// The checked function-definition tables the compiler reads, by name; the module library owns
// one beside its table cache.
class FundefTables {
public:
    FundefTables();
    ~FundefTables();
    FundefTables(const FundefTables&) = delete;
    FundefTables& operator=(const FundefTables&) = delete;

    // The checked table of that name from the Data folder, read on first use and kept; null
    // with `error` set when the table cannot be read or breaks a rule (the failure is kept too).
    const fundef_table_s* load(const QByteArray& name, fundef_error_s* error);
    // Puts a table from text in place under `name` (tests and tools); returns the check's result.
    fundef_error_s install(const QByteArray& name, const QByteArray& content);
    // Forgets every table.
    void clear();

private:
    struct entry_s;
    std::map<QByteArray, entry_s> tables_;
};
