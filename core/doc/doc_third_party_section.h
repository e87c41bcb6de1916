#pragma once
// The "3rd Party Control" section of the design document: the compiled flag (0 ends the
// section), the stored flag, the address count, the check code, then one (selected, order)
// pair for every selectable row of the grid, top to bottom.
#include "core/document_reader.h"
#include "core/globe.h"
#include "core/third_party_rows.h"

#include <QByteArray>
#include <vector>

// Row numbers of the selectable rows in grid order; none when the design is not compiled
// (the grid then holds only its title row).
std::vector<int32_t> third_party_selectable_rows(const std::vector<parameterlist>& rows, bool compiled);

// Appends the section: compiled, then (when compiled) the state and a pair per selectable row,
// the selected flag from state.selected (0 beyond its end) and the order from the row.
void write_third_party_section(QByteArray& out, bool compiled, const third_party_state_s& state,
                               const std::vector<parameterlist>& rows);

// Reads the section into state and rows. The grid is the one a refill from rows gives when the
// design is compiled (grid_compiled): every selectable row gets its grid row (title row 0) in
// `third_party_row` and its order from the file in `third_party_order`. Checks the flags, the
// address count (0 to 236) and each order (-1 to 235).
bool read_third_party_section(DocReader& in, bool grid_compiled, third_party_state_s& state,
                              std::vector<parameterlist>& rows);
