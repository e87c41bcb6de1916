/*
 * Computes high/low-pass magnitude curves in dB and ties them to the pass-filter graph. curve_func
 * reads a curve's slots into block_, turns the slope word into an order and fills the curve's
 * pixels through pass_response, which picks the frequency ratio by direction and hands it to
 * pass_section_term. pos_fn and point_func read the same block_, so they reflect the curve read
 * last. Dragging the frequency point produces row edits for the corner and level slots instead of
 * writing rows.
 */
#include "controls/graph/pass_curves.h"

#include <cmath>

const double pass_coefficients[kPassTableOrders][9] = {
    {1.0, 1.0},
    {1.0, 0.5309613, 0.4690387},
    {1.0, 0.5916526, 0.2803483, 0.1279991},
    {1.0, 0.4400708, 0.4162668, 0.082124, 0.0615384},
    {1.0, 0.498459, 0.2885886, 0.1552599, 0.0392026, 0.01849},
    {1.0, 0.5996968, 0.2965326, 0.078746, 0.0215419, 0.002417, 0.0010659},
    {1.0, 0.5996899, 0.285028, 0.0890955, 0.0196267, 0.00543, 0.0008137, 0.000316},
    {1.0, 0.5868362, 0.2963867, 0.084593, 0.0257728, 0.004014, 0.0020878, 0.00019, 0.000119},
};

namespace {
constexpr uint32_t kFrequencyColour = rgb(127, 127, 255);
constexpr int kFrequencyPoint = 0;
} // namespace

int32_t slope_order(float slope_word)
{
    // Bits 3 to 5 of the truncated word, doubled: 24 gives 3, so order 6, while 64 wraps to order
    // 0.
    return 2 * ((trunc_px(slope_word) >> 3) & 7);
}

int pass_kind(float kind_value)
{
    const int32_t k = trunc_px(kind_value);
    // 1.9 truncates to 1 and stays kind 1; 3 or -1 fall back to kind 0.
    return k == 1 || k == 2 ? k : 0;
}

double pass_section_term(int kind, double r, int32_t n)
{
    if (kind == 1)
        return -20.0 * std::log10(1.0 + std::pow(r, n));
    // Only orders 1 to 8 have a table row; any other kind-2 order, and any kind other than 1 and
    // 2, takes the kind-0 term below.
    if (kind == 2 && n >= 1 && n <= kPassTableOrders) {
        const double* c = pass_coefficients[n - 1];
        const double r2 = r * r;
        double s = 0.0;
        double p = 1.0;
        // Sums c_i * r^(2i) over the n + 1 entries of row n - 1, with p stepping through the
        // powers of r squared.
        for (int i = 0; i <= n; ++i) {
            s += c[i] * p;
            p *= r2;
        }
        return -10.0 * std::log10(s);
    }
    // At r = 1, kind 0 gives -3.01 dB for any order and kind 1 gives -6.02 dB; order 0 makes kind
    // 0 flat at -3.01 dB.
    return -10.0 * std::log10(std::pow(r, 2 * n) + 1.0);
}

double pass_response(const pass_block_s& b, double f)
{
    // Mute is checked before bypass, so a block that is both muted and bypassed reads -100 dB.
    if (b.mute > 0.5f)
        return kMutedDb;
    if (b.bypass > 0.5f)
        return 0.0;
    const double fc = b.fc == 0.0f ? kPassTiny : double(b.fc);
    double r_lp = f / fc;
    if (!(r_lp > 0.0))
        r_lp = kPassTiny;
    const double fd = f == 0.0 ? kPassTiny : f;
    // Uses the raw corner, so a zero corner makes this ratio 0, which the check below replaces
    // with kPassTiny.
    double r_hp = double(b.fc) / fd;
    if (!(r_hp > 0.0))
        r_hp = kPassTiny;
    // Example: fc 1000 Hz, f 2000 Hz, kind 0, order 2: low-pass r = 2 gives -12.3 dB and high-pass
    // r = 0.5 gives -0.26 dB, each plus L.
    const double r = b.direction > 0.5f ? r_hp : r_lp;
    return pass_section_term(pass_kind(b.kind), r, b.n) + b.L;
}

float pass_point_level(const pass_block_s& b)
{
    if (b.mute > 0.5f)
        return kMutedDb;
    if (b.bypass > 0.5f)
        return 0.0f;
    return b.L;
}

PassGraphBase::PassGraphBase()
    : GraphModel(kLogAxis, QStringLiteral("Hz"), QStringLiteral("dB"))
{
}

void PassGraphBase::pos_freq_level(ctl_point_s& point, const pass_block_s& b)
{
    point.box = point_box(axes_.value_to_x(b.fc), axes_.value_to_y(pass_point_level(b)));
}

void PassGraphBase::update_freq_level(const ctl_point_s& point, const GraphRows& rows,
                                        std::vector<row_edit_s>& edits, int freq_slot,
                                        int level_slot)
{
    const int c = point.curve;
    // The two slots are committed independently: a target outside the plot columns skips the
    // corner but can still change the level, and the reverse.
    if (const auto row = free_slot(rows, c, freq_slot); row && column_in_plot(target_x()))
        commit_value(edits, c, freq_slot, *row, axes_.x_to_value(target_x()));
    if (const auto row = free_slot(rows, c, level_slot); row && row_in_plot(target_y()))
        commit_value(edits, c, level_slot, *row, axes_.y_to_value(target_y()));
}

PassFilterGraph::PassFilterGraph()
{
    add_curve(kPassSlotCount);
    add_ctl_point(0, kFrequencyPoint, kFrequencyColour, QStringLiteral("Frequency"));
    link_ctl_points();
}

double PassFilterGraph::point_func(int, double x) const
{
    // The curve index is ignored; the result comes from whatever block_ holds since the last
    // curve_func.
    return pass_response(block_, x);
}

void PassFilterGraph::curve_func(int curve, const GraphRows& rows)
{
    block_.bypass = slot_value(rows, curve, kPassBypassSlot);
    block_.mute = slot_value(rows, curve, kPassMuteSlot);
    block_.L = slot_value(rows, curve, kPassLevelSlot);
    block_.fc = slot_value(rows, curve, kPassFreqSlot);
    block_.direction = slot_value(rows, curve, kPassDirectionSlot);
    block_.kind = slot_value(rows, curve, kPassKindSlot);
    block_.n = slope_order(slot_value(rows, curve, kPassSlopeSlot));
    // Every slot is read into block_ before fill_pixels, because the lambda reads block_ for each
    // pixel.
    fill_pixels(curve, [&](float x) { return pass_response(block_, x); });
}

void PassFilterGraph::pos_fn(ctl_point_s& point)
{
    pos_freq_level(point, block_);
}

void PassFilterGraph::update_fn(const ctl_point_s& point, const GraphRows& rows,
                                  std::vector<row_edit_s>& edits)
{
    update_freq_level(point, rows, edits, kPassFreqSlot, kPassLevelSlot);
}
