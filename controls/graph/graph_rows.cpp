/*
 * Presents parameter rows to the graph models as graph_row_s values, either from the program's
 * parameter table or from rows kept in memory that also take edits, and provides the commit clamp
 * and an overflow-free pixel truncation.
 */
#include "controls/graph/graph_rows.h"

#include "core/globe.h"

#include <cmath>

namespace {
constexpr double kPixelLimit = 1000000.0;
constexpr uint8_t kBoundFlag = 0x02;
} // namespace

std::optional<graph_row_s> ParameterTableRows::row(int32_t index) const
{
    // Negative or past-the-end indexes, kUnboundRow included, give nothing rather than reading
    // outside the table.
    if (index < 0 || static_cast<size_t>(index) >= table_.size())
        return std::nullopt;
    const parameterlist& p = table_[static_cast<size_t>(index)];
    graph_row_s r;
    r.value = p.value;
    r.min = p.min_value;
    r.max = p.max_value;
    // A row is free only when the bound bit is clear in both flag bytes.
    r.free = (p.ttl_in_flags & kBoundFlag) == 0 && (p.analog_flags & kBoundFlag) == 0;
    return r;
}

std::optional<graph_row_s> GraphRowTable::row(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= rows.size())
        return std::nullopt;
    return rows[static_cast<size_t>(index)];
}

int32_t GraphRowTable::add(float value, float min, float max, bool free)
{
    rows.push_back(graph_row_s{value, min, max, free});
    return static_cast<int32_t>(rows.size() - 1);
}

void GraphRowTable::apply(const std::vector<row_edit_s>& edits)
{
    // Edits run in order, so a later edit of the same row wins; edits naming no row are skipped.
    for (const row_edit_s& e : edits)
        if (e.row >= 0 && static_cast<size_t>(e.row) < rows.size())
            rows[static_cast<size_t>(e.row)].value = e.value;
}

float commit_clamp(float value, const graph_row_s& row)
{
    if (value > row.max)
        return row.max;
    // Written as not-at-least so that NaN also lands on the minimum: with min 0 and max 10, 12
    // gives 10, -3 gives 0 and NaN gives 0.
    if (!(value >= row.min))
        return row.min;
    return value;
}

int32_t trunc_px(double value)
{
    if (std::isnan(value))
        return 0;
    // The limits are checked before the cast because casting an out-of-range double to int32_t is
    // undefined; 2.7 gives 2, -2.7 gives -2 and 1e9 gives 1000000.
    if (value > kPixelLimit)
        return static_cast<int32_t>(kPixelLimit);
    if (value < -kPixelLimit)
        return static_cast<int32_t>(-kPixelLimit);
    return static_cast<int32_t>(std::trunc(value));
}
