#pragma once
// The function expansion: writes one function of one placed module into a DSP parameter
// pool. The walker (dsp/fundef_walker.h) lays the function out; the expansion writes each
// field at its place, binds the module's parameter rows to the DSP words their values land
// on, records the constants in the DSP hash table, notes the audio channels' line addresses,
// and leaves labels and fixups that the compiler resolves after all functions are written.
// Plain code (QtCore).
#include "dsp/dsp_compiler.h"
#include "dsp/fundef_walker.h"

#include <optional>

// Writes `fn` of `table` for module `m` into DSP `dsp`'s parameter pool at word
// `block_word`. False with c.error set when a row finds no parameter row, a pool is
// exhausted or the function cannot be laid out.
bool expand_function(CompileContext& c, dsp_node_s* m, const fundef_table_s& table,
                     const fundef_function_s& fn, int dsp, uint32_t block_word);

// Marks `width` bits at a DSP bit address as fixed bits of value 0 (word by word).
void mark_used_bits(table_segment_s& seg, uint32_t bit_address, uint32_t width);

// The value a "Variable" "Dsp" row writes for a parameter row: its value (through its
// to-device conversion), as the scaled value word when it has digits, else truncated. None
// when the scaled value word cannot hold the value (the compile then fails).
std::optional<uint16_t> parameter_field_value(const parameterlist& row);

// Lines of the cycle groups of a "Cycle1" body as the expansion writes them to the debug log.
QStringList cycle1_dump(const fundef_table_s& table, int32_t begin, int32_t end);
