#pragma once
// Helpers of the graph model tests: text measured without fonts, and where a point sits.
#include "controls/graph/graph_model.h"
#include "controls/graph/graph_rows.h"

#include <QPoint>
#include <QString>

// Every character 6 pixels wide, every text 13 high.
class FixedMetrics final : public TextMeasure {
public:
    int width(const QString& t) const override { return 6 * int(t.size()); }
    int height(const QString&) const override { return 13; }
};

// The middle of point p's box.
inline QPoint centre(const GraphModel& g, int p)
{
    const rect_s& b = g.points()[size_t(p)].box;
    return QPoint((b.left + b.right) / 2, (b.top + b.bottom) / 2);
}
