#pragma once
// The one walker of function-definition tables. The size scan, the expansion and the rebuild
// from the processor's tables all lay a function out through walk_function, so they agree on
// the size of every block and on the bit offset of every field.
//
// Layout of a function for a module (offsets in bits from the start of its block):
//   - a top-level row that applies takes its width; one whose pin condition fails takes none;
//   - a word cycle repeats its rows once per connected pin of its side ("I", "O": all
//     connected pins when first = last, else the connected pins first..last, ascending) or
//     once per element ("B", var_no times);
//   - a bit cycle reserves one bit per pin of its range (first..last) and packs its one-bit
//     row, once per repetition, from the start of that reserve;
//   - a "Cycle1" body repeats once per connected pin of its side; inside it, rows take their
//     width with that pin, word groups repeat per connected pin of the other side, and a
//     reserve group takes exactly its reserve, its one-bit rows packed from its start.
// Plain code (QtCore).
#include "dsp/fundef_table.h"

#include <QString>

#include <cstdint>
#include <vector>

// What the walker needs to know of a module.
struct fundef_pins_s {
    uint16_t used_inputs = 0;  // used-input mask (bit n = input n on an active path)
    uint16_t used_outputs = 0;
    int32_t input_count = 16;  // pins of the module; connected pins are counted below these
    int32_t output_count = 16;
    bool output_module = false; // Output or External Output module: "Out_Addr" rows write
};

// Number of connected pins of a side (bits of the mask below the pin count).
int32_t connected_pins(uint16_t used_mask, int32_t pin_count);
// Bit mask of the connected pins of a side.
uint16_t connected_mask(uint16_t used_mask, int32_t pin_count);

// One field handed to a sink.
struct fundef_field_s {
    const fundef_row_s* row = nullptr;
    int32_t row_index = 0;
    uint32_t bit = 0;       // offset from the start of the block
    int32_t input = -1;     // pin given by the cycle, -1 none
    int32_t output = -1;
    int32_t element = -1;
    bool top_level = true;
    // "Input_No", "Output_No", "Input_Mask", "Output_Mask" at top level: the value to write.
    uint32_t count_value = 0;
};

// Receives the layout of a function.
class FundefSink {
public:
    virtual ~FundefSink() = default;
    // A row that applies, at its offset (the walker then moves on by the row's width).
    // Returning false stops the walk; the sink keeps its own reason.
    virtual bool field(const fundef_field_s& f) { (void)f; return true; }
    // A bit cycle's or reserve group's bits, before their rows are written.
    virtual bool reserve(uint32_t bit, uint32_t width) { (void)bit; (void)width; return true; }
    // A "Cycle1" body about to be laid out (rows begin..end of the table).
    virtual void cycle1_body(const fundef_table_s& table, int32_t begin, int32_t end)
    {
        (void)table; (void)begin; (void)end;
    }
};

struct fundef_walk_s {
    uint32_t bits = 0;
    QString error; // empty when the function was laid out
    bool stopped = false; // the sink stopped it
    bool ok() const { return error.isEmpty() && !stopped; }
};

// Lays out `fn` of `table` for a module (var_no from the table). `check` lays every cycle
// body out once with one pin (the load-time check) and does not test reserves against the
// pins. Errors: a field that crosses a word, a function that does not end on a word, a
// reserve too small for its pins, "Out_Addr" on a module that is not an output module.
fundef_walk_s walk_function(const fundef_table_s& table, const fundef_function_s& fn,
                          const fundef_pins_s& pins, FundefSink* sink, bool check = false);

// The size scan of one function search (the compiler's function_size).
struct fundef_scan_s {
    int32_t kind = -1;     // 0 real-time, 1 non-real-time, -1 none (condition failed)
    int32_t number = 0;
    int32_t found_row = 0; // row of the "Fn_Begin" found
    int32_t stop = 0;      // 2 when no further function exists ("ERR_NO_FN_NO" logged)
    uint32_t size = 0;     // words
    int32_t function = -1; // index into table.functions
    QString error;         // layout error (see walk_function)
};
// Finds the first function whose "Fn_Begin" is at or after `start_row` and sizes it.
fundef_scan_s function_size(const fundef_table_s& table, const fundef_pins_s& pins, int32_t start_row);
// The row of the next "Fn_End" at or after `row` (the row count when there is none).
int32_t skip_function(const fundef_table_s& table, int32_t row);

// A line word of a module's real-time blocks (the rebuild reads the processor's lines here).
struct fundef_line_word_s {
    uint32_t bit = 0;       // offset from the start of the module's first real-time block
    uint32_t width = 16;    // bits of the field
    bool input_side = true; // "In_Line" (true) or "Out_Line"
    int32_t pin = 0;        // the pin whose line the word holds
    bool specific = false;  // written by a "Specific" row (0 when that pin is not connected)
};
// Every "In_Line"/"Out_Line" word of the module's real-time functions, in block order, with
// the functions laid out one after the other as the compiler allocates them (none for a
// module without a connected pin: the compiler gives it no function). False with `error` set
// when a function cannot be laid out.
bool realtime_line_words(const fundef_table_s& table, const fundef_pins_s& pins,
                         std::vector<fundef_line_word_s>& words, QString* error);
