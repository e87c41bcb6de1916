/*
 * Turns a graph module's layout texts into a graph_layout_s, then into a GraphAxes that maps
 * between plot pixels and axis values. parse_graph_type reads the graph type from text 1.
 * parse_graph_layout reads the window size from text 1, the plot rectangle and both axis grids
 * from text 2, and the curve colours from text 3. Both return an empty string on success and an
 * error text otherwise. GraphAxes::init must run before any other GraphAxes call: it builds the
 * per-pixel value tables and grid lists that the mapping, grid, label, title and clipping methods
 * all read.
 */
#include "controls/graph/graph_axes.h"

#include "core/value_text.h"
#include "platform/text8.h"

#include <algorithm>
#include <cmath>

namespace {

// The twelve grid values of the logarithmic X axis and the span it covers (x_min .. x_min *
// 5000 in pixels, x_min + 49990 as x_max).
constexpr int32_t kLogGrid[] = {10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000};
constexpr double kLogSpan = 5000.0;
constexpr float kLogXMaxOffset = 49990.0f;
// value_to_x uses this ratio in place of a zero, negative or NaN ratio so log2 stays finite;
// log2(0.000001) is about -19.9 octaves, which lands far left of the plot.
constexpr float kTinyRatio = 0.000001f;

QString layout_error(const QString& module, const QString& reason)
{
    // Every parse error goes through here, so a non-empty return always means failure, e.g. "Graph
    // layout of module M: graph type 9 is not known.".
    return QStringLiteral("Graph layout of module %1: %2.").arg(module, reason);
}

// A layout text as an error quotes it.
QString quoted(const QByteArray& text)
{
    return QLatin1Char('"') + platform::from_8bit(text) + QLatin1Char('"');
}

// The "/"-delimited group after the first `marker`, or nothing when the marker is missing.
bool marker_group(const QByteArray& text, char marker, QByteArray* group)
{
    // Only the first occurrence of the marker counts; a later repeat in the same text is never
    // looked at.
    const qsizetype at = text.indexOf(marker);
    if (at < 0)
        return false;
    *group = slash_field_text(text, static_cast<int>(at) + 2);
    return true;
}

bool marker_int(const QByteArray& text, char marker, int32_t* out)
{
    QByteArray group;
    if (!marker_group(text, marker, &group))
        return false;
    // A group that text_to_int32 rejects fails the same way as a missing marker, so callers report
    // both with one message.
    return text_to_int32(group, out);
}

bool marker_ints(const QByteArray& text, char marker, int n, int32_t* out)
{
    QByteArray group;
    if (!marker_group(text, marker, &group))
        return false;
    return split_colon_ints(group, n, out);
}

// Gives count + 1 values min, min + step, ...; e.g. min -20, count 4, step 10 gives -20, -10, 0,
// 10, 20. The running value is 64-bit and clamped, so a large step cannot wrap around int32.
std::vector<int32_t> linear_grid(int32_t min, int32_t count, int32_t step)
{
    std::vector<int32_t> g;
    g.reserve(static_cast<size_t>(count) + 1);
    int64_t v = min;
    for (int32_t k = 0; k <= count; ++k) {
        g.push_back(static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)));
        v += step;
    }
    return g;
}

} // namespace

QString parse_graph_type(const QByteArray& text1, const QString& module, int32_t* type)
{
    int32_t t = 0;
    // On any failure *type is left unchanged; only a type in 0 .. kGraphTypeCount - 1 is stored.
    if (!marker_int(text1, '@', &t))
        return layout_error(module, QStringLiteral("text 1 %1 has no graph type after \"@\"").arg(quoted(text1)));
    if (t < 0 || t >= kGraphTypeCount)
        return layout_error(module, QStringLiteral("graph type %1 is not known").arg(t));
    *type = t;
    return QString();
}

QString parse_graph_layout(const QByteArray& text1, const QByteArray& text2,
                           const QByteArray& text3, int curve_count, int32_t x_axis_type,
                           const QString& module, graph_layout_s* out)
{
    // The layout is built in a local and moved into *out only at the end, so a failed parse leaves
    // *out as it was.
    graph_layout_s l;
    if (!marker_int(text1, 'w', &l.client_width))
        return layout_error(module, QStringLiteral("text 1 %1 has no width after \"w\"").arg(quoted(text1)));
    if (!marker_int(text1, 'h', &l.client_height))
        return layout_error(module, QStringLiteral("text 1 %1 has no height after \"h\"").arg(quoted(text1)));
    if (l.client_width < 1 || l.client_width > kMaxGraphClientSize || l.client_height < 1 ||
        l.client_height > kMaxGraphClientSize)
        return layout_error(module, QStringLiteral("the window size %1 x %2 is outside 1..%3")
                                        .arg(l.client_width)
                                        .arg(l.client_height)
                                        .arg(kMaxGraphClientSize));

    int32_t plot[4] = {};
    if (!marker_ints(text2, '@', 4, plot))
        return layout_error(module, QStringLiteral("text 2 %1 needs four numbers after \"@\"").arg(quoted(text2)));
    l.plot_left = plot[0];
    l.plot_right = plot[1];
    l.plot_top = plot[2];
    l.plot_bottom = plot[3];
    // The plot needs positive width and height, a non-negative left and top, and a right and
    // bottom that do not pass the client width and height.
    if (l.plot_left < 0 || l.plot_top < 0 || l.plot_left >= l.plot_right ||
        l.plot_top >= l.plot_bottom || l.plot_right > l.client_width ||
        l.plot_bottom > l.client_height)
        return layout_error(module, QStringLiteral("the plot %1:%2:%3:%4 is not a rectangle "
                                                   "inside the %5 x %6 window")
                                        .arg(l.plot_left)
                                        .arg(l.plot_right)
                                        .arg(l.plot_top)
                                        .arg(l.plot_bottom)
                                        .arg(l.client_width)
                                        .arg(l.client_height));

    int32_t ax[6] = {};
    if (!marker_ints(text2, '#', 6, ax))
        return layout_error(module, QStringLiteral("text 2 %1 needs six numbers after \"#\"").arg(quoted(text2)));
    l.x_min = ax[0];
    l.x_count = ax[1];
    l.x_step = ax[2];
    l.y_min = ax[3];
    l.y_count = ax[4];
    l.y_step = ax[5];
    // For the logarithmic axis only x_min is checked. init ignores x_count and x_step there and
    // uses the fixed kLogGrid and kLogSpan instead.
    if (x_axis_type == kLogAxis) {
        if (l.x_min <= 0)
            return layout_error(module, QStringLiteral("the logarithmic X axis starts at %1, "
                                                       "not above 0")
                                            .arg(l.x_min));
    } else if (l.x_count < 1 || l.x_count > kMaxGridCount || l.x_step < 1) {
        return layout_error(module, QStringLiteral("the X axis has count %1 and step %2; both "
                                                   "must be above 0 and the count at most %3")
                                        .arg(l.x_count)
                                        .arg(l.x_step)
                                        .arg(kMaxGridCount));
    }
    if (l.y_count < 1 || l.y_count > kMaxGridCount || l.y_step < 1)
        return layout_error(module, QStringLiteral("the Y axis has count %1 and step %2; both "
                                                   "must be above 0 and the count at most %3")
                                        .arg(l.y_count)
                                        .arg(l.y_step)
                                        .arg(kMaxGridCount));

    // With curve_count 0 or below, text 3 is not read and colours stays empty. Each colour must
    // fit in 24 bits, 0 .. 0xFFFFFF.
    if (curve_count > 0) {
        std::vector<int32_t> colours(static_cast<size_t>(curve_count));
        if (!marker_ints(text3, '@', curve_count, colours.data()))
            return layout_error(module, QStringLiteral("text 3 %1 needs %2 colour numbers after "
                                                       "\"@\"")
                                            .arg(quoted(text3), QString::number(curve_count)));
        for (int32_t c : colours) {
            if (c < 0 || c > 0xFFFFFF)
                return layout_error(module,
                                    QStringLiteral("colour %1 is not a colour number").arg(c));
            l.colours.push_back(static_cast<uint32_t>(c));
        }
    }
    *out = std::move(l);
    return QString();
}

void GraphAxes::init(const graph_layout_s& l, int32_t x_axis_type)
{
    plot_left_ = l.plot_left;
    // Forces at least one pixel of width and height even for a layout that was never checked, so
    // the scales below never divide by zero and the tables are never empty. Any axis type other
    // than kLogAxis is treated as linear.
    plot_right_ = std::max(l.plot_right, l.plot_left + 1);
    plot_top_ = l.plot_top;
    plot_bottom_ = std::max(l.plot_bottom, l.plot_top + 1);
    x_axis_type_ = x_axis_type == kLogAxis ? kLogAxis : kLinearAxis;
    const int32_t w = plot_width();
    const int32_t h = plot_height();

    x_min_ = static_cast<float>(l.x_min);
    // One entry for each pixel column from plot_left to plot_right inclusive, so the table has w +
    // 1 entries.
    x_values_.assign(static_cast<size_t>(w) + 1, 0.0f);
    if (x_axis_type_ == kLogAxis) {
        // Column i holds x_min * 2^(i / px_per_octave), so column w holds x_min * 5000. For
        // example, with w 500 there are about 40.69 px per octave, and x_min 2 puts 10000 at the
        // last column. With x_min 10, x_max is also 50000.
        x_px_per_octave_ = static_cast<float>(w / std::log2(kLogSpan));
        for (int32_t i = 0; i <= w; ++i)
            x_values_[static_cast<size_t>(i)] =
                static_cast<float>(std::exp2(i / double(x_px_per_octave_)) * x_min_);
        x_grid_.assign(std::begin(kLogGrid), std::end(kLogGrid));
        x_max_ = x_min_ + kLogXMaxOffset;
    } else {
        // The range is count * step units across w pixels. For example, w 400, count 10 and step 5
        // give 50 units at 8 px each, so column 100 holds x_min + 12.5.
        const float range = static_cast<float>(std::max(1, l.x_count)) *
                            static_cast<float>(std::max(1, l.x_step));
        x_scale_ = static_cast<float>(w) / range;
        for (int32_t i = 0; i <= w; ++i)
            x_values_[static_cast<size_t>(i)] = static_cast<float>(i) / x_scale_ + x_min_;
        x_grid_ = linear_grid(l.x_min, std::max(1, l.x_count), l.x_step);
        x_max_ = x_min_ + range;
    }

    y_min_ = static_cast<float>(l.y_min);
    const float yrange =
        static_cast<float>(std::max(1, l.y_count)) * static_cast<float>(std::max(1, l.y_step));
    y_scale_ = static_cast<float>(h) / yrange;
    y_values_.assign(static_cast<size_t>(h) + 1, 0.0f);
    // The table runs from the top: i = 0 (row plot_top) holds y_min + yrange and i = h (row
    // plot_bottom) holds y_min.
    for (int32_t i = 0; i <= h; ++i)
        y_values_[static_cast<size_t>(i)] =
            static_cast<float>(plot_bottom_ - (plot_top_ + i)) / y_scale_ + y_min_;
    y_grid_ = linear_grid(l.y_min, std::max(1, l.y_count), l.y_step);
    y_max_ = y_min_ + yrange;
}

int32_t GraphAxes::value_to_x(float x) const
{
    if (x_axis_type_ == kLogAxis) {
        // A ratio that is not above 0 covers both an x_min not above 0 and an x not above 0, as
        // well as NaN.
        float r = x_min_ > 0.0f ? x / x_min_ : 0.0f;
        if (!(r > 0.0f))
            r = kTinyRatio;
        return trunc_px(std::log2(double(r)) * x_px_per_octave_ + plot_left_);
    }
    return trunc_px(static_cast<float>(plot_left_) + (x - x_min_) * x_scale_);
}

float GraphAxes::x_to_value(int32_t column) const
{
    // A column outside the plot clamps to the edge value, so the lookup never reads past the
    // table.
    const int32_t i = std::clamp(column - plot_left_, 0, plot_width());
    return x_values_[static_cast<size_t>(i)];
}

int32_t GraphAxes::value_to_y(float y) const
{
    return trunc_px(static_cast<float>(plot_bottom_) - (y - y_min_) * y_scale_);
}

float GraphAxes::y_to_value(int32_t row) const
{
    const int32_t i = std::clamp(row - plot_top_, 0, plot_height());
    return y_values_[static_cast<size_t>(i)];
}

std::vector<segment_s> GraphAxes::x_grid_lines() const
{
    std::vector<segment_s> lines;
    // The first and last grid values get no line; only the interior ones are drawn, from the y_min
    // row to the y_max row. With the twelve log values that makes ten lines, 20 through 20000.
    for (size_t k = 1; k + 1 < x_grid_.size(); ++k) {
        const int32_t x = value_to_x(static_cast<float>(x_grid_[k]));
        lines.push_back(segment_s{x, value_to_y(y_min_), x, value_to_y(y_max_)});
    }
    return lines;
}

std::vector<segment_s> GraphAxes::y_grid_lines() const
{
    std::vector<segment_s> lines;
    for (size_t k = 1; k + 1 < y_grid_.size(); ++k) {
        const int32_t y = value_to_y(static_cast<float>(y_grid_[k]));
        lines.push_back(segment_s{value_to_x(x_min_), y, value_to_x(x_max_), y});
    }
    return lines;
}

std::vector<placed_text_s> GraphAxes::x_grid_labels(const TextMeasure& m) const
{
    std::vector<placed_text_s> labels;
    // Every grid value gets a label 5 pixels below the y_min row. The last label ends at its
    // column so it stays at the right end; the others are centred on theirs.
    const int32_t top = value_to_y(y_min_) + 5;
    for (size_t k = 0; k < x_grid_.size(); ++k) {
        const QString text = freq_value_text(static_cast<float>(x_grid_[k]));
        const int32_t column = value_to_x(static_cast<float>(x_grid_[k]));
        const int32_t w = m.width(text);
        const int32_t left = k + 1 == x_grid_.size() ? column - w : column - w / 2;
        labels.push_back(placed_text_s{text, left, top});
    }
    return labels;
}

std::vector<placed_text_s> GraphAxes::y_grid_labels(const TextMeasure& m) const
{
    std::vector<placed_text_s> labels;
    // Each label's right edge is placed 5 pixels left of the x_min column, using the measured
    // width of the plain number.
    const int32_t x0 = value_to_x(x_min_);
    for (size_t k = 0; k < y_grid_.size(); ++k) {
        const int32_t v = y_grid_[k];
        const QString size_text = QString::number(v);
        const int32_t w = m.width(size_text);
        const int32_t h = m.height(size_text);
        const int32_t row = value_to_y(static_cast<float>(v));
        // The last grid value's label hangs down from its row; the others are centred on theirs by
        // half the measured height.
        const int32_t top = k + 1 == y_grid_.size() ? row : row - h / 2;
        labels.push_back(placed_text_s{freq_value_text(static_cast<float>(v)), x0 - w - 5, top});
    }
    return labels;
}

std::vector<placed_text_s> GraphAxes::axis_titles(const QString& x_title, const QString& y_title,
                                                   const TextMeasure& m) const
{
    std::vector<placed_text_s> titles;
    // The Y title sits at the top-left of the plot, 2 pixels right of the x_min column. The X
    // title ends 3 pixels left of the x_max column and sits above the y_min row by the measured
    // height plus 2.
    titles.push_back(placed_text_s{y_title, value_to_x(x_min_) + 2, value_to_y(y_max_)});
    titles.push_back(placed_text_s{x_title, value_to_x(x_max_) - m.width(x_title) - 3,
                                   value_to_y(y_min_) - m.height(y_title) - 2});
    return titles;
}

void GraphAxes::clip_to_plot(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) const
{
    // Each coordinate pair is first put in ascending order for clamping, then swapped back, so the
    // segment keeps its direction. A segment wholly beyond one edge collapses onto that edge.
    const bool swap_x = x2 < x1;
    if (swap_x)
        std::swap(x1, x2);
    const bool swap_y = y2 < y1;
    if (swap_y)
        std::swap(y1, y2);

    if (x2 < plot_left_)
        x1 = x2 = plot_left_;
    else if (x1 > plot_right_)
        x1 = x2 = plot_right_;
    else if (x1 < plot_left_)
        x1 = plot_left_;
    else if (x2 > plot_right_)
        x2 = plot_right_;

    if (y2 < plot_top_)
        y1 = y2 = plot_top_;
    else if (y1 > plot_bottom_)
        y1 = y2 = plot_bottom_;
    else if (y1 < plot_top_)
        y1 = plot_top_;
    else if (y2 > plot_bottom_)
        y2 = plot_bottom_;

    if (swap_x)
        std::swap(x1, x2);
    if (swap_y)
        std::swap(y1, y2);
}

bool GraphAxes::curve_segment(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                               segment_s* out) const
{
    // After clipping, a vertical segment at column 0 or less or at plot_right or beyond is
    // dropped, and so is a horizontal one at row 0 or less or at plot_bottom or beyond. In those
    // cases *out is left unchanged.
    clip_to_plot(x1, y1, x2, y2);
    if (x1 == x2 && (x1 <= 0 || x1 >= plot_right_))
        return false;
    if (y1 == y2 && (y1 <= 0 || y1 >= plot_bottom_))
        return false;
    *out = segment_s{x1, y1, x2, y2};
    return true;
}

rect_s GraphAxes::clip_rect(const rect_s& r) const
{
    rect_s c = r;
    // The rectangle's corners are clipped as a segment from (left, top) to (right, bottom), so the
    // same corner order comes back.
    clip_to_plot(c.left, c.top, c.right, c.bottom);
    return c;
}
