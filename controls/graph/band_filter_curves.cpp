/*
 * Computes band-pass, band-stop and notch magnitude curves and drives their three draggable
 * points. curve_func reads the curve's rows into block_ through band_block and fills the pixels
 * from band_response. pos_fn places the points from block_, and update_fn turns a dragged point
 * back into new width, frequency or level values. Both read the block_ that curve_func built last,
 * so the points follow the curve filled last.
 */
#include "controls/graph/band_filter_curves.h"

#include "controls/graph/pass_curves.h"

#include <cmath>

namespace {

constexpr uint32_t kBandwidthColour = rgb(127, 127, 255);
constexpr uint32_t kFrequencyColour = rgb(238, 238, 238);
constexpr float kStopZero = 1e-11f;          // v at the centre of a band-stop or notch
constexpr double kLeastMagnitude = 0.000001; // band-pass magnitude that is not above 0

double positive_or_tiny(double v)
{
    // Keeps the divisions in band_response finite: zero, negative or NaN frequencies take
    // kPassTiny.
    return v > 0.0 ? v : kPassTiny;
}

} // namespace

band_block_s band_block(float bypass, float mute, float L, float f0, float N, float stage,
                        float n_min, float n_max)
{
    band_block_s b;
    b.bypass = bypass;
    b.mute = mute;
    b.L = L;
    b.f0 = f0;
    b.N = N;
    b.stage = stage;
    // The bandwidth points sit N octaves either side of the centre: f0 1000 and N 1 give 500 and
    // 2000. With width limits 0.5 and 2, a low-point drag is bounded to 250..707 and a high-point
    // drag to 1414..4000.
    b.f_lo = static_cast<float>(f0 / std::exp2(double(N)));
    b.f_hi = static_cast<float>(f0 * std::exp2(double(N)));
    b.lo_min = static_cast<float>(f0 / std::exp2(double(n_max)));
    b.lo_max = static_cast<float>(f0 / std::exp2(double(n_min)));
    b.hi_min = static_cast<float>(f0 * std::exp2(double(n_min)));
    b.hi_max = static_cast<float>(f0 * std::exp2(double(n_max)));
    // N 1 gives 1/(1.414 - 0.707), about 1.414; N 0 makes the difference zero, and a zero,
    // infinite or too large Q is replaced by kZeroBandwidthQ.
    const double denom = std::exp2(N / 2.0) - std::exp2(-N / 2.0);
    const double q = denom != 0.0 ? 1.0 / denom : 0.0;
    b.Q = denom != 0.0 && std::isfinite(q) && std::fabs(q) < kZeroBandwidthQ
              ? static_cast<float>(q)
              : kZeroBandwidthQ;
    return b;
}

int32_t notch_stages(float stage_word)
{
    // A stage word of 40 is binary 101000, so bits 3 to 5 give 5 stages; any value below 8 gives
    // 0.
    return (trunc_px(stage_word) >> 3) & 7;
}

double band_response(band_filter_kind kind, const band_block_s& b, double f)
{
    // Mute is tested before bypass; neither result adds L.
    if (b.mute > 0.5f)
        return kMutedDb;
    if (b.bypass > 0.5f)
        return 0.0;
    const double f0 = positive_or_tiny(b.f0);
    const double fd = positive_or_tiny(f);
    // v is 0 at the centre and grows in magnitude away from it: f0 1000, f 2000 and Q 1.414 give
    // (0.5 - 2) * 1.414, about -2.12.
    double v = (f0 / fd - fd / f0) * b.Q;
    double m = 0.0;
    if (kind == band_filter_kind::band_pass) {
        // The band-pass magnitude is 1 at the centre and falls as |v| grows; an underflow to 0 or
        // a NaN is replaced so log10 stays finite.
        m = 1.0 / std::sqrt(v * v + 1.0);
        if (!(m > 0.0))
            m = kLeastMagnitude;
    } else {
        // Band-stop uses the inverse of v, so the magnitude is near 0 at the centre and near 1 far
        // from it; kStopZero keeps 1/v finite exactly at f0.
        if (v == 0.0)
            v = kStopZero;
        const double iv = 1.0 / v;
        m = 1.0 / std::sqrt(iv * iv + 1.0);
        if (kind == band_filter_kind::notch)
            m = std::pow(m, notch_stages(b.stage));
    }
    return 20.0 * std::log10(m) + b.L;
}

BandFilterGraph::BandFilterGraph(band_filter_kind kind)
    : GraphModel(kLogAxis, QStringLiteral("Hz"), QStringLiteral("dB")), kind_(kind)
{
    // One curve of seven slots, and points added in the order of the band_filter_point roles.
    add_curve(kBandSlotCount);
    add_ctl_point(0, kBandLowPoint, kBandwidthColour, QStringLiteral("Bandwidth"));
    add_ctl_point(0, kBandHighPoint, kBandwidthColour, QStringLiteral("Bandwidth"));
    add_ctl_point(0, kBandFreqPoint, kFrequencyColour, QStringLiteral("Frequency"));
    link_ctl_points();
}

double BandFilterGraph::point_func(int, double x) const
{
    return band_response(kind_, block_, x);
}

void BandFilterGraph::curve_func(int curve, const GraphRows& rows)
{
    // The width row is read whole because its limits bound the bandwidth drag; without one, N and
    // both limits are 0.
    const std::optional<graph_row_s> width = slot_row(rows, curve, kBandWidthSlot);
    block_ = band_block(slot_value(rows, curve, kBandBypassSlot),
                        slot_value(rows, curve, kBandMuteSlot),
                        slot_value(rows, curve, kBandLevelSlot),
                        slot_value(rows, curve, kBandFreqSlot),
                        width ? width->value : 0.0f,
                        slot_value(rows, curve, kBandStageSlot),
                        width ? width->min : 0.0f, width ? width->max : 0.0f);
    fill_pixels(curve, [&](float x) { return band_response(kind_, block_, x); });
}

void BandFilterGraph::pos_fn(ctl_point_s& point)
{
    switch (point.role) {
    case kBandLowPoint:
        // Both bandwidth points sit on the curve itself, at the response of f_lo or f_hi.
        point.box = point_box(axes_.value_to_x(block_.f_lo),
                              axes_.value_to_y(static_cast<float>(point_func(0, block_.f_lo))));
        break;
    case kBandHighPoint:
        point.box = point_box(axes_.value_to_x(block_.f_hi),
                              axes_.value_to_y(static_cast<float>(point_func(0, block_.f_hi))));
        break;
    case kBandFreqPoint: {
        // The frequency point shows the level without the filter shape: -100 dB muted, 0 bypassed,
        // otherwise L.
        const float level = block_.mute > 0.5f ? kMutedDb : block_.bypass > 0.5f ? 0.0f : block_.L;
        point.box = point_box(axes_.value_to_x(block_.f0), axes_.value_to_y(level));
        break;
    }
    default:
        break;
    }
}

void BandFilterGraph::update_fn(const ctl_point_s& point, const GraphRows& rows,
                                  std::vector<row_edit_s>& edits)
{
    const int c = point.curve;
    switch (point.role) {
    case kBandLowPoint:
    case kBandHighPoint: {
        // Nothing changes without a row from free_slot or with the target outside the plot
        // columns.
        const auto row = free_slot(rows, c, kBandWidthSlot);
        if (!row || !column_in_plot(target_x()))
            break;
        const bool low = point.role == kBandLowPoint;
        const float lo = low ? block_.lo_min : block_.hi_min;
        const float hi = low ? block_.lo_max : block_.hi_max;
        // The dragged frequency is clamped to the point's range; the negated test also sends NaN
        // to lo.
        float f = axes_.x_to_value(target_x());
        if (f > hi)
            f = hi;
        else if (!(f >= lo))
            f = lo;
        // A centre or a bound at 0 Hz has no octave distance: nothing is changed.
        if (!(block_.f0 > 0.0f) || !(f > 0.0f))
            break;
        // The new width is the octave distance from the centre: f0 1000 with the low point at 250
        // gives log2(4) = 2, the high point at 2000 gives 1.
        const double n = low ? std::log2(double(block_.f0) / f) : std::log2(f / double(block_.f0));
        commit_value(edits, c, kBandWidthSlot, *row, static_cast<float>(n));
        break;
    }
    case kBandFreqPoint:
        // Frequency and level are committed separately, so a drag changes only one of them when
        // the other row is not free or its coordinate is outside the plot.
        if (const auto row = free_slot(rows, c, kBandFreqSlot); row && column_in_plot(target_x()))
            commit_value(edits, c, kBandFreqSlot, *row, axes_.x_to_value(target_x()));
        if (const auto row = free_slot(rows, c, kBandLevelSlot); row && row_in_plot(target_y()))
            commit_value(edits, c, kBandLevelSlot, *row, axes_.y_to_value(target_y()));
        break;
    default:
        break;
    }
}
