#pragma once
// The values set since the last compile, put into a design's compiled tables: what a store
// sends is then what the windows show and what went out on line. Each variable field of
// DSP0's parameter area whose row the user sets (bound to the DSP, its main control neither a
// level meter nor a lamp, whose values the processor reports) is written as the compile
// writes it: the row's value through its conversion, as the scaled value word or the
// truncated whole value, cut to the field. In the MCU table each "!Extenal" row's truncated
// value goes to its word, as the MCU table builder writes it. Only bits that the usage masks
// leave uncompared change, so a compare with the processor's tables gives what it gave before.
// Plain code (QtCore).
#include "dsp/compiled_tables.h"

class DesignContext;

// Fields whose bits changed.
struct row_values_put_s {
    int dsp_fields = 0;
    int mcu_fields = 0;
};

// Puts the current row values of `ctx` into `tables` (the compiled tables of the open
// single-processor design). A row whose value the scaled value word cannot hold keeps the
// field as it is; the debug log names it. Entries naming no row are skipped.
row_values_put_s put_row_values(CompiledTables& tables, const DesignContext& ctx);
