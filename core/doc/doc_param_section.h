#pragma once
// The parameter-table section of the design document: a row count, then each row's saved
// fields in their fixed order (102 bytes plus the two texts).
#include "core/document_reader.h"
#include "core/globe.h"

#include <QByteArray>
#include <functional>
#include <vector>

// Bytes of a row without its two texts.
constexpr qsizetype kParamRowFixedBytes = 102;

// Appends the row count and every row.
void write_parameter_table(QByteArray& out, const std::vector<parameterlist>& rows);

// Units a row may name: a BRIX system has up to four, a single-processor design one.
constexpr int32_t kMaxRowUnits = 4;

// Reads the section into rows (replacing them). Fields the section does not hold stay as in a
// new row; pointers stay null. Every text length is checked against the file; a field outside
// its range (core/globe.h; `dsp_index` below unit_count, unchecked for a unit_count of 0, where
// the caller checks the units) is refused naming the row and the field, at the field's offset.
bool read_parameter_table(DocReader& in, std::vector<parameterlist>& rows, int32_t unit_count = kMaxRowUnits);

// Finds a placed module by (DSP index, module id); null when there is none.
using find_module_fn = std::function<dsp_node_s*(int32_t dsp_index, int32_t module_id)>;

// Sets each row's `module`: consecutive rows of one (dsp_index, module_id) pair share one
// lookup. A null finder leaves every `module` null.
void relink_parameter_rows(std::vector<parameterlist>& rows, const find_module_fn& find_module);
