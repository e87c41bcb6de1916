#pragma once
// Parameter rows of a placed module: built from the module type's element table (kind 2,
// read through TOrv) and appended to the context's parameter table, with the module's element
// groups.
#include "core/globe.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <cstdint>
#include <utility>
#include <vector>

class DesignContext;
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

// Rows of each multi-row element of a module, by element name.
struct element_span_s {
    int32_t first = 0;
    int32_t count = 0;
};
using element_spans = std::vector<std::pair<QByteArray, element_span_s>>;

// Appends the module's rows (element table of its type) after the table's last row and fills
// its element groups; every row gets `unit` as its DSP index. A missing table gives no rows;
// the table reader's first error of each load goes into `errors` for the caller to show.
void build_block_parameters(DesignContext& context, dsp_node_s& module, int32_t module_id, int32_t unit,
                            QStringList* errors = nullptr);
// Fills the sub-rows of the module's level buttons from their "_2" element rows; `built` gives
// the element spans of a module just built (empty: taken from its element groups).
void build_levelbutton_rows(DesignContext& context, dsp_node_s& module, const element_spans& built = {},
                            QStringList* errors = nullptr);
// Fills reference_row of the rows from `first_row` on ("%name" -> first "!name" row).
void resolve_percent_references(DesignContext& context, int32_t first_row);
// Fills the control fields of a row from the reader's current element row.
void decode_control_binding(parameterlist& row, TOrv& table);
