/*
 * Holds the part of graph models that every graph type shares. It builds the frame from the layout
 * texts, tracks slot-to-row bindings and the draw order, and handles mouse input over control
 * points. `compute` calls the derived curve_func for each curve and then pos_fn for each point.
 * `mouse_move` calls update_fn for the dragged point and returns its edits for the window to
 * store. Points are searched in ring order, so when boxes overlap a press takes the first hit and
 * hover takes the last.
 */
#include "controls/graph/graph_model.h"

#include <algorithm>

namespace {
// Half the side of a point box: centre ± 3 gives the 7 x 7 box.
constexpr int32_t kPointHalf = 3;
// Gap between a point's right edge and its label when the label sits below the point and would
// cross the plot's left side.
constexpr int32_t kLabelBelowGap = 15;
// Margin kept between a hover label and the plot side it is pushed against.
constexpr int32_t kLabelEdgeGap = 2;
} // namespace

// Any axis kind other than kLogAxis is stored as linear.
GraphModel::GraphModel(int32_t x_axis_type, const QString& x_title, const QString& y_title)
    : x_axis_type_(x_axis_type == kLogAxis ? kLogAxis : kLinearAxis),
      x_title_(x_title),
      y_title_(y_title)
{
}

QString GraphModel::init_graph(const QByteArray& text1, const QByteArray& text2,
                                const QByteArray& text3, const QString& module)
{
    graph_layout_s layout;
    // The current curve count is passed in, so the derived constructor must add all its curves
    // before init_graph runs. The colour loop below indexes layout.colours by curve index.
    const QString error = parse_graph_layout(text1, text2, text3, curve_count(), x_axis_type_,
                                             module, &layout);
    if (!error.isEmpty())
        return error;
    client_width_ = layout.client_width;
    client_height_ = layout.client_height;
    axes_.init(layout, x_axis_type_);
    for (size_t c = 0; c < curves_.size(); ++c) {
        curves_[c].colour = layout.colours[c];
        // Each curve gets plot_width zeroed pixels, which is the length that fill_pixels and
        // curve_segments walk.
        curves_[c].pixels.assign(static_cast<size_t>(axes_.plot_width()), 0);
    }
    built_ = true;
    return QString();
}

void GraphModel::bring_curve_to_front(int curve)
{
    // An unknown index is ignored. Otherwise the curve moves to the end, which is drawn on top:
    // {0,1,2} with curve 0 becomes {1,2,0}.
    const auto it = std::find(draw_order_.begin(), draw_order_.end(), curve);
    if (it == draw_order_.end())
        return;
    draw_order_.erase(it);
    draw_order_.push_back(curve);
}

bool GraphModel::set_para_idx(int curve, int slot, int32_t row)
{
    if (curve < 0 || curve >= curve_count())
        return false;
    std::vector<int32_t>& slot_list = curves_[static_cast<size_t>(curve)].slot_rows;
    if (slot < 0 || static_cast<size_t>(slot) >= slot_list.size())
        return false;
    slot_list[static_cast<size_t>(slot)] = row < 0 ? kUnboundRow : row;
    return true;
}

bool GraphModel::binds_row(int32_t row) const
{
    if (row < 0)
        return false;
    for (const graph_curve_s& c : curves_)
        if (std::find(c.slot_rows.begin(), c.slot_rows.end(), row) != c.slot_rows.end())
            return true;
    return false;
}

void GraphModel::rebase_para_idx(int32_t offset)
{
    for (graph_curve_s& c : curves_)
        for (int32_t& r : c.slot_rows)
            if (r != kUnboundRow)
                r = static_cast<int64_t>(r) - offset < 0 ? kUnboundRow : r - offset;
}

void GraphModel::compute(const GraphRows& rows)
{
    // Every curve is filled before any point is placed, because pos_fn reads the values left by
    // curve_func.
    for (int c = 0; c < curve_count(); ++c)
        curve_func(c, rows);
    for (ctl_point_s& p : points_)
        pos_fn(p);
}

std::vector<segment_s> GraphModel::curve_segments(int curve) const
{
    std::vector<segment_s> segments;
    const std::vector<int32_t>& px = curves_[static_cast<size_t>(curve)].pixels;
    // An unbuilt model has empty pixels, and a one-column plot has no pair of neighbours to join.
    if (px.size() < 2)
        return segments;
    segments.reserve(px.size() - 1);
    const int32_t left = axes_.plot_left();
    for (size_t i = 0; i + 1 < px.size(); ++i) {
        segment_s s;
        // Column i joins column i + 1. With plot_left 40, i = 0 draws from (40, px[0]) to (41,
        // px[1]).
        if (axes_.curve_segment(left + int32_t(i), px[i], left + int32_t(i) + 1, px[i + 1], &s))
            segments.push_back(s);
    }
    return segments;
}

rect_s GraphModel::point_rect(int point) const
{
    // `point` must be a valid index into points().
    return axes_.clip_rect(points_[static_cast<size_t>(point)].box);
}

rect_s GraphModel::point_box(int32_t x, int32_t y)
{
    return rect_s{x - kPointHalf, y - kPointHalf, x + kPointHalf, y + kPointHalf};
}

int GraphModel::point_at(int32_t x, int32_t y) const
{
    for (size_t i = 0; i < points_.size(); ++i)
        if (pt_in_rect(points_[i].box, x, y))
            return static_cast<int>(i);
    return -1;
}

bool GraphModel::mouse_down(int32_t x, int32_t y)
{
    mouse_x_ = x;
    mouse_y_ = y;
    last_x_ = x;
    last_y_ = y;
    const int hit = point_at(x, y);
    if (hit < 0)
        return false;
    const ctl_point_s& p = points_[static_cast<size_t>(hit)];
    dragged_ = hit;
    hovered_ = -1;
    // The offset of the press from the box centre is kept so the point does not jump to the
    // cursor. A centre of 100 pressed at 102 gives grab_dx_ 2, and a later move to 150 gives
    // target_x_ 148.
    grab_dx_ = mouse_x_ - (p.box.left + p.box.right) / 2;
    grab_dy_ = mouse_y_ - (p.box.top + p.box.bottom) / 2;
    bring_curve_to_front(p.curve);
    return true;
}

graph_move_s GraphModel::mouse_move(int32_t x, int32_t y, const GraphRows& rows)
{
    graph_move_s out;
    mouse_x_ = x;
    mouse_y_ = y;
    target_x_ = mouse_x_ - grab_dx_;
    target_y_ = mouse_y_ - grab_dy_;
    if (dragged_ >= 0) {
        // The grab-corrected target is available to update_fn through target_x() and target_y().
        update_fn(points_[static_cast<size_t>(dragged_)], rows, out.edits);
        out.redraw = true;
    } else {
        const int before = hovered_;
        hovered_ = -1;
        // Later hits overwrite earlier ones, so the last box in ring order holding the mouse wins.
        // Repaint is requested on every hit.
        for (size_t i = 0; i < points_.size(); ++i) {
            if (pt_in_rect(points_[i].box, x, y)) {
                hovered_ = static_cast<int>(i);
                out.repaint = true;
            }
        }
        // Leaving all points after hovering one repaints so the label disappears.
        if (hovered_ < 0 && before >= 0)
            out.repaint = true;
    }
    last_x_ = x;
    last_y_ = y;
    return out;
}

void GraphModel::mouse_up(int32_t x, int32_t y)
{
    mouse_x_ = x;
    mouse_y_ = y;
    dragged_ = -1;
    last_x_ = x;
    last_y_ = y;
}

std::optional<placed_text_s> GraphModel::hover_label(const TextMeasure& m) const
{
    if (hovered_ < 0)
        return std::nullopt;
    const ctl_point_s& p = points_[static_cast<size_t>(hovered_)];
    const int32_t w = m.width(p.label);
    const int32_t h = m.height(p.label);
    const int32_t half = w / 2;
    int32_t y = p.box.top - h;
    int32_t x = 0;
    // The label goes above the box, but if that would cross the plot top it goes below the box and
    // to its left. If the left edge then falls before plot_left, it goes 15 pixels right of the
    // box instead.
    if (y < axes_.plot_top()) {
        y = p.box.bottom;
        x = p.box.left - w;
        if (x < axes_.plot_left())
            x = p.box.right + kLabelBelowGap;
    } else if (p.box.right + half > axes_.plot_right()) {
        x = axes_.plot_right() - w - kLabelEdgeGap;
    } else if (p.box.left - half < axes_.plot_left()) {
        x = axes_.plot_left() + kLabelEdgeGap;
    } else {
        x = p.box.right - half;
    }
    return placed_text_s{p.label, x, y};
}

int GraphModel::add_curve(int slot_count)
{
    graph_curve_s c;
    // A negative slot count gives a curve with no slots.
    c.slot_rows.assign(static_cast<size_t>(std::max(0, slot_count)), kUnboundRow);
    curves_.push_back(std::move(c));
    const int index = curve_count() - 1;
    draw_order_.push_back(index);
    return index;
}

void GraphModel::add_ctl_point(int curve, int32_t role, uint32_t colour, const QString& label)
{
    ctl_point_s p;
    p.curve = curve;
    p.role = role;
    p.colour = colour;
    p.label = label;
    points_.push_back(std::move(p));
}

void GraphModel::link_ctl_points()
{
    // A stable sort keeps each curve's points in the order they were added, which yields the ring
    // order.
    std::stable_sort(points_.begin(), points_.end(),
                     [](const ctl_point_s& a, const ctl_point_s& b) { return a.curve < b.curve; });
}

std::optional<graph_row_s> GraphModel::slot_row(const GraphRows& rows, int curve,
                                                 int slot) const
{
    if (curve < 0 || curve >= curve_count())
        return std::nullopt;
    const std::vector<int32_t>& slot_list = curves_[static_cast<size_t>(curve)].slot_rows;
    if (slot < 0 || static_cast<size_t>(slot) >= slot_list.size())
        return std::nullopt;
    const int32_t r = slot_list[static_cast<size_t>(slot)];
    if (r == kUnboundRow)
        return std::nullopt;
    // When the bound row does not exist in `rows`, this is empty as well.
    return rows.row(r);
}

float GraphModel::slot_value(const GraphRows& rows, int curve, int slot) const
{
    const std::optional<graph_row_s> r = slot_row(rows, curve, slot);
    return r ? r->value : 0.0f;
}

std::optional<graph_row_s> GraphModel::free_slot(const GraphRows& rows, int curve,
                                                  int slot) const
{
    std::optional<graph_row_s> r = slot_row(rows, curve, slot);
    // A bound, existing row that is not free cannot be dragged.
    if (r && !r->free)
        return std::nullopt;
    return r;
}

void GraphModel::commit_value(std::vector<row_edit_s>& edits, int curve, int slot,
                               const graph_row_s& row, float value) const
{
    // `curve` and `slot` must index a bound slot, as they do after free_slot succeeds.
    const int32_t r = curves_[static_cast<size_t>(curve)].slot_rows[static_cast<size_t>(slot)];
    edits.push_back(row_edit_s{r, commit_clamp(value, row)});
}

bool GraphModel::column_in_plot(int32_t x) const
{
    // The range is half-open, so plot_right itself counts as outside.
    return axes_.plot_left() <= x && x < axes_.plot_right();
}

bool GraphModel::row_in_plot(int32_t y) const
{
    return axes_.plot_top() <= y && y < axes_.plot_bottom();
}
