/*
 * Draws static input/output level curves for a compressor, and optionally a limiter, and turns
 * point drags into row edits. curve_func reads a curve's rows into terms_ through dynamics_terms,
 * and point_func and pos_fn evaluate only these cached terms. Without the limiter, both curves
 * come from curve 0's rows: curve 0 shows the active knee shape, curve 1 the other shape, and
 * curve 0 is brought to the front. update_fn reads the threshold afresh from the rows rather than
 * from the cache.
 */
#include "controls/graph/dynamics_curves.h"

namespace {

constexpr float kHuge = 100000000.0f;   // slope or knee coefficient of a zero divisor
constexpr float kAboveThreshold = 0.00001f;
constexpr int32_t kRatioInset = 3;      // the ratio point sits this far inside the right end
constexpr uint32_t kThresholdColour = rgb(238, 238, 238);
constexpr uint32_t kRatioColour = rgb(255, 255, 0);
constexpr uint32_t kRangeColour = rgb(254, 179, 129);

// Holds v within the row's limits: below the minimum -> minimum, else above the maximum ->
// maximum.
float limit_min_first(float v, float min, float max)
{
    // Example with min 0 and max 20: -3 becomes 0, 25 becomes 20, and 7 stays 7. A NaN fails both
    // tests and is returned as it is.
    if (v < min)
        return min;
    if (v > max)
        return max;
    return v;
}

} // namespace

dynamics_terms_s dynamics_terms(float T, float R, float K, float W, float B)
{
    dynamics_terms_s t;
    t.T = T;
    t.R = R;
    t.K = K;
    t.W = W;
    t.B = B;
    t.lower = T - W;
    t.upper = T + W;
    // Example: R = 4 gives a slope of 0.25. R = 0 gives kHuge, a nearly vertical line above the
    // threshold.
    t.a = R == 0.0f ? kHuge : 1.0f / R;
    // T - lower equals W, so the divisor is 4W. Example: T = -20, W = 5, a = 0.25 give s = -0.75 /
    // 20 = -0.0375.
    const float divisor = 4.0f * (T - t.lower);
    t.s = divisor == 0.0f ? kHuge : (t.a - 1.0f) / divisor;
    return t;
}

float dynamics_hard(const dynamics_terms_s& t, float x)
{
    // Both branches give T at x = T, so the hard curve is continuous at the threshold.
    return x > t.T ? t.T + (x - t.T) * t.a : x;
}

float dynamics_soft(const dynamics_terms_s& t, float x)
{
    // The knee meets both neighbours. At x = lower, d is 0 and the result is x. At x = upper, d is
    // 2W and the result is T + aW, the same as the slope line. Example: T = -20, W = 5, s =
    // -0.0375, x = -15 gives -15 - 3.75 = -18.75 = -20 + 5 * 0.25.
    if (x > t.upper)
        return t.T + (x - t.T) * t.a;
    if (x > t.lower) {
        const float d = x - t.lower;
        return x + t.s * d * d;
    }
    return x;
}

float dynamics_transfer(const dynamics_terms_s& t, float x)
{
    // Any non-zero bypass value makes the output equal the input.
    if (t.B != 0.0f)
        return x;
    return t.K > 0.5f ? dynamics_soft(t, x) : dynamics_hard(t, x);
}

DynamicsGraph::DynamicsGraph(bool with_limiter)
    : GraphModel(kLinearAxis, QStringLiteral("dB"), QStringLiteral("dB")),
      with_limiter_(with_limiter)
{
    // Curve 1 has no slots of its own because it is drawn from curve 0's terms. All four points
    // belong to curve 0.
    if (!with_limiter_) {
        add_curve(kDynSlotCount);
        add_curve(0);
        add_ctl_point(0, kDynThresholdPoint, kThresholdColour, QStringLiteral("Threshold"));
        add_ctl_point(0, kDynRatioPoint, kRatioColour, QStringLiteral("Ratio"));
        add_ctl_point(0, kDynRangeLowPoint, kRangeColour, QStringLiteral("Threshold range"));
        add_ctl_point(0, kDynRangeHighPoint, kRangeColour, QStringLiteral("Threshold range"));
    } else {
        const QString names[2] = {QStringLiteral("Compressor"), QStringLiteral("Limiter")};
        for (int c = 0; c < 2; ++c) {
            add_curve(kDynSlotCount);
            add_ctl_point(c, kDynThresholdPoint, kThresholdColour, names[c] + " threshold");
            add_ctl_point(c, kDynRatioPoint, kRatioColour, names[c] + " ratio");
            add_ctl_point(c, kDynRangeLowPoint, kRangeColour, names[c] + " threshold range");
            add_ctl_point(c, kDynRangeHighPoint, kRangeColour, names[c] + " threshold range");
        }
    }
    link_ctl_points();
}

dynamics_terms_s DynamicsGraph::read_terms(const GraphRows& rows, int curve) const
{
    return dynamics_terms(slot_value(rows, curve, kDynThresholdSlot),
                          slot_value(rows, curve, kDynRatioSlot),
                          slot_value(rows, curve, kDynKneeSlot),
                          slot_value(rows, curve, kDynRangeSlot),
                          slot_value(rows, curve, kDynBypassSlot));
}

double DynamicsGraph::point_func(int curve, double x) const
{
    const float xf = static_cast<float>(x);
    // A limiter curve, or curve 0 of type 0, uses the active shape.
    if (with_limiter_ || curve == 0)
        return dynamics_transfer(terms(curve), xf);
    // Type 0, curve 1: the knee shape that is not active.
    const dynamics_terms_s& t = terms_[0];
    if (t.B != 0.0f)
        return xf;
    // The test is reversed from dynamics_transfer: with K above 0.5 this curve shows the hard
    // knee, otherwise the soft one.
    return t.K > 0.5f ? dynamics_hard(t, xf) : dynamics_soft(t, xf);
}

void DynamicsGraph::curve_func(int curve, const GraphRows& rows)
{
    if (with_limiter_) {
        terms_[curve] = read_terms(rows, curve);
        fill_pixels(curve, [&](float x) { return point_func(curve, x); });
        return;
    }
    // Only curve 0's turn computes anything in type 0, so curve 1's call is a no-op.
    if (curve != 0)
        return;   // curve 1's pixels are written with curve 0's
    // Both entries are filled so that terms(1) returns curve 0's values too.
    terms_[0] = terms_[1] = read_terms(rows, 0);
    fill_pixels(0, [&](float x) { return point_func(0, x); });
    fill_pixels(1, [&](float x) { return point_func(1, x); });
    bring_curve_to_front(0);
}

void DynamicsGraph::pos_fn(ctl_point_s& point)
{
    const int c = point.curve;
    const dynamics_terms_s& t = terms(c);
    auto on_curve = [&](float x) {
        return point_box(axes_.value_to_x(x), axes_.value_to_y(static_cast<float>(point_func(c, x))));
    };
    switch (point.role) {
    case kDynThresholdPoint:
        // The threshold point sits on the diagonal at (T, T) rather than being evaluated on the
        // curve.
        point.box = point_box(axes_.value_to_x(t.T), axes_.value_to_y(t.T));
        break;
    case kDynRatioPoint: {
        const float xmax = axes_.x_max();
        // The ratio point sits kRatioInset pixels left of the axis end, at the curve's output for
        // the axis maximum.
        point.box = point_box(axes_.value_to_x(xmax) - kRatioInset,
                              axes_.value_to_y(static_cast<float>(point_func(c, xmax))));
        break;
    }
    case kDynRangeLowPoint:
        // The knee edge points are placed on the curve at T - W and T + W.
        point.box = on_curve(t.lower);
        break;
    case kDynRangeHighPoint:
        point.box = on_curve(t.upper);
        break;
    default:
        break;
    }
}

void DynamicsGraph::update_fn(const ctl_point_s& point, const GraphRows& rows,
                               std::vector<row_edit_s>& edits)
{
    const int c = point.curve;
    // The threshold is read from the rows, so a threshold edit made in the same pass is not seen
    // here.
    const float T = slot_value(rows, c, kDynThresholdSlot);
    switch (point.role) {
    case kDynThresholdPoint:
        if (const auto row = free_slot(rows, c, kDynThresholdSlot); row && column_in_plot(mouse_x()))
            commit_value(edits, c, kDynThresholdSlot, *row, axes_.x_to_value(mouse_x()));
        break;
    case kDynRatioPoint:
        if (const auto row = free_slot(rows, c, kDynRatioSlot); row && row_in_plot(mouse_y())) {
            float y = axes_.y_to_value(mouse_y());
            // xr is the input value at the ratio point's column, which is the same column pos_fn
            // uses.
            const float xr = axes_.x_to_value(axes_.value_to_x(axes_.x_max()) - kRatioInset);
            // An output at or below the threshold, or a NaN, is moved just above T so that the
            // ratio has a positive divisor.
            if (!(y > T))
                y = T + kAboveThreshold;
            const float d = y - T;
            float R = 0.0f;
            if (d > 0.0f)
                R = (xr - T) / d;
            else   // T + 0.00001 rounded back to T: the ratio of a level at the threshold
                R = xr > T ? row->max : row->min;
            // The result is limited to the row's range; a NaN fails R >= min and becomes the
            // minimum.
            if (R > row->max)
                R = row->max;
            else if (!(R >= row->min))
                R = row->min;
            commit_value(edits, c, kDynRatioSlot, *row, R);
        }
        break;
    case kDynRangeLowPoint:
    case kDynRangeHighPoint:
        if (const auto row = free_slot(rows, c, kDynRangeSlot); row && column_in_plot(mouse_x())) {
            const float x = axes_.x_to_value(mouse_x());
            // The low edge gives W = T - x and the high edge gives W = x - T. Example: T = -20
            // with the low edge dragged to -26 gives W = 6.
            const float v = point.role == kDynRangeLowPoint ? T - x : x - T;
            commit_value(edits, c, kDynRangeSlot, *row, limit_min_first(v, row->min, row->max));
        }
        break;
    default:
        break;
    }
}
