#pragma once
// Parameter rows of a placed module: built from the module type's element table (kind 2,
// read through TOrv) and appended to `parameter_table`, with the module's element groups.
#include "core/globe.h"

#include <QByteArray>
#include <QList>

#include <cstdint>

class TOrv;
struct dsp_node_s;

// Text splitter: cuts a text at each occurrence of a separator (at most 256 items).
class para_string_c {
public:
    static constexpr int kMaxItems = 256;
    para_string_c(const QByteArray& separator, const QByteArray& text);
    int count() const { return static_cast<int>(items_.size()); }
    const QByteArray& item(int i) const { return items_[i]; }
    const QList<QByteArray>& items() const { return items_; }

private:
    QList<QByteArray> items_;
};

// Parameter-table length just before the rows of the module being built.
extern int32_t module_first_row;

// Appends the module's rows (element table of its type) and fills its element groups; every
// row gets `unit` as its DSP index. A missing table gives no rows (the reader reports it).
void build_block_parameters(dsp_node_s& module, int32_t module_id, int32_t unit);
// Fills the sub-rows of the module's level buttons from their "_2" element rows.
void build_levelbutton_rows(dsp_node_s& module);
// Fills reference_row of the rows from module_first_row on ("%name" -> first "!name" row).
void resolve_percent_references();
// Fills the control fields of a row from the reader's current element row.
void decode_control_binding(parameterlist& row, TOrv& table);
