/*
 * Computes and edits the band curves of a crossover window. The constructor adds one curve per
 * band and that band's control points. curve_func copies each band's slot values from the rows
 * into the outer_ or mid_ cache and fills the curve's pixels. point_func, pos_fn and the level
 * helpers read only those caches, so they show the state of the last curve_func. update_fn turns a
 * drag into row edits, and drag_mid and drag_linked move two frequencies by one shared pixel
 * displacement, limited so that each stays inside its own row's range.
 */
#include "controls/graph/crossover_curves.h"

namespace {

constexpr uint32_t kFreqLevelColour = rgb(127, 127, 255);
constexpr uint32_t kLinkedColour = rgb(255, 255, 0);
constexpr uint32_t kCornerColour = rgb(255, 127, 255);

// The common displacement d held so that from + d stays within lo .. hi (pixels): below lo -
// from -> lo - from, else at most hi - from.
int32_t limit_shift(int32_t d, int32_t from, int32_t lo, int32_t hi)
{
    // Example: from = 100, lo = 40, hi = 300. A d of -80 is below -60 and returns -60, so the
    // point lands on 40. A d of 250 returns min(250, 200) = 200, so the point lands on 300.
    if (d < lo - from)
        return lo - from;
    return std::min(d, hi - from);
}

// The same on rows, where the row of the minimum lies below (above in value) that of the
// maximum: above min_row - from -> min_row - from, else at least max_row - from.
int32_t limit_shift_rows(int32_t d, int32_t from, int32_t min_row, int32_t max_row)
{
    // Rows grow downwards, so min_row is the larger number. Example: from = 50, min_row = 200,
    // max_row = 10. A d of 170 is above 150 and returns 150, landing on 200. A d of -60 returns
    // max(-60, -40) = -40, landing on 10.
    if (d > min_row - from)
        return min_row - from;
    return std::max(d, max_row - from);
}

} // namespace

double mid_response(const mid_block_s& b, double f)
{
    // A muted band gives kMutedDb at every frequency, whatever its other values.
    if (b.mute > 0.5f)
        return kMutedDb;
    // A zero frequency is replaced by kPassTiny so the ratio is not a division by zero. The
    // following check also turns a negative, zero or NaN ratio (NaN fails r > 0) into kPassTiny.
    const double fd = f == 0.0 ? kPassTiny : f;
    double r = double(b.f_hp) / fd;
    if (!(r > 0.0))
        r = kPassTiny;
    const double h = pass_section_term(pass_kind(b.hp_kind), r, b.n_hp);
    // The low-pass corner gets the same guard: a zero f_lp is replaced before dividing, and a bad
    // ratio becomes kPassTiny.
    const double flp = b.f_lp == 0.0f ? kPassTiny : double(b.f_lp);
    r = f / flp;
    if (!(r > 0.0))
        r = kPassTiny;
    const double p = pass_section_term(pass_kind(b.lp_kind), r, b.n_lp);
    // Both section terms and the level are in dB, so they add into the band's response.
    return h + p + b.L;
}

// A count outside 2 .. 4 falls back to a two-band window.
CrossoverGraph::CrossoverGraph(int ways) : ways_(ways >= 2 && ways <= 4 ? ways : 2)
{
    // The direction of each outer block is set only here; curve_func rewrites the other fields but
    // never this one.
    outer_[0].direction = 0.0f;
    outer_[1].direction = 1.0f;
    // Row 1 is used only with four bands, where curve 1 is "LMid" and curve 2 is "HMid". With
    // three bands row 0 is used and its first entry, "Mid", names curve 1.
    static const char* const kMidNames[2][2] = {{"Mid", "Mid"}, {"LMid", "HMid"}};
    for (int c = 0; c < ways_; ++c) {
        if (c == 0) {
            add_curve(kOuterSlotCount);
            add_ctl_point(c, kCoOuterPoint, kFreqLevelColour, QStringLiteral("Freq/Level Lo"));
            // The linked point exists only in the two-band window and is attached to curve 0.
            if (ways_ == 2)
                add_ctl_point(c, kCoLinkedPoint, kLinkedColour,
                              QStringLiteral("Freq/level Hi-Lo"));
        } else if (c == ways_ - 1) {
            add_curve(kOuterSlotCount);
            add_ctl_point(c, kCoOuterPoint, kFreqLevelColour, QStringLiteral("Freq/Level Hi"));
        } else {
            add_curve(kMidSlotCount);
            const QString name = QLatin1String(kMidNames[ways_ == 4 ? 1 : 0][c - 1]);
            add_ctl_point(c, kCoMidLpPoint, kCornerColour, "Freq " + name + "-Lo");
            add_ctl_point(c, kCoMidHpPoint, kCornerColour, "Freq " + name + "-Hi");
            add_ctl_point(c, kCoMidPoint, kFreqLevelColour, "Freq/Level " + name);
        }
    }
    // Runs once, after every point of every curve has been added.
    link_ctl_points();
}

double CrossoverGraph::point_func(int curve, double x) const
{
    // outer_block maps curve 0 to the Lo block and any other outer curve to the Hi block.
    return is_mid(curve) ? mid_response(mid_block(curve), x)
                         : pass_response(outer_block(curve), x);
}

void CrossoverGraph::curve_func(int curve, const GraphRows& rows)
{
    if (is_mid(curve)) {
        // Curve 1 uses mid_[0] and curve 2 uses mid_[1].
        mid_block_s& b = mid_[curve - 1];
        b.hp_kind = slot_value(rows, curve, kMidHpKindSlot);
        b.n_hp = slope_order(slot_value(rows, curve, kMidHpSlopeSlot));
        b.f_hp = slot_value(rows, curve, kMidHpFreqSlot);
        b.mute = slot_value(rows, curve, kMidMuteSlot);
        b.L = slot_value(rows, curve, kMidLevelSlot);
        b.lp_kind = slot_value(rows, curve, kMidLpKindSlot);
        b.n_lp = slope_order(slot_value(rows, curve, kMidLpSlopeSlot));
        b.f_lp = slot_value(rows, curve, kMidLpFreqSlot);
        fill_pixels(curve, [&](float x) { return mid_response(b, x); });
        return;
    }
    // Curve 0 fills the Lo block, and the last curve fills the Hi block.
    pass_block_s& b = outer_[curve == 0 ? 0 : 1];
    // Outer bands are always drawn as not bypassed, because no slot feeds this field.
    b.bypass = 0.0f;
    b.mute = slot_value(rows, curve, kOuterMuteSlot);
    b.L = slot_value(rows, curve, kOuterLevelSlot);
    b.fc = slot_value(rows, curve, kOuterFreqSlot);
    b.kind = slot_value(rows, curve, kOuterKindSlot);
    b.n = slope_order(slot_value(rows, curve, kOuterSlopeSlot));
    fill_pixels(curve, [&](float x) { return pass_response(b, x); });
}

float CrossoverGraph::mid_level(int curve) const
{
    const mid_block_s& b = mid_block(curve);
    // The point sits at kMutedDb when muted, matching the level mid_response draws.
    return b.mute > 0.5f ? kMutedDb : b.L;
}

float CrossoverGraph::outer_level(int curve) const
{
    const pass_block_s& b = outer_block(curve);
    return b.mute > 0.5f ? kMutedDb : b.L;
}

void CrossoverGraph::pos_fn(ctl_point_s& point)
{
    const int c = point.curve;
    switch (point.role) {
    case kCoOuterPoint:
        pos_freq_level(point, outer_block(c));
        break;
    case kCoLinkedPoint: {
        // The linked point sits halfway between the two outer corners in both columns and rows,
        // with integer division truncating. Example: columns 100 and 201 give 150.
        const int32_t x = (axes_.value_to_x(outer_block(0).fc) + axes_.value_to_x(outer_block(1).fc)) / 2;
        const int32_t y = (axes_.value_to_y(outer_level(0)) + axes_.value_to_y(outer_level(1))) / 2;
        point.box = point_box(x, y);
        break;
    }
    case kCoMidLpPoint:
        // The low-pass corner point sits on the band's upper edge at the band's level row.
        point.box = point_box(axes_.value_to_x(mid_block(c).f_lp), axes_.value_to_y(mid_level(c)));
        break;
    case kCoMidHpPoint:
        point.box = point_box(axes_.value_to_x(mid_block(c).f_hp), axes_.value_to_y(mid_level(c)));
        break;
    case kCoMidPoint: {
        const mid_block_s& b = mid_block(c);
        // The centre point's column is the truncated mean of the two corner columns.
        const int32_t x = (axes_.value_to_x(b.f_lp) + axes_.value_to_x(b.f_hp)) / 2;
        point.box = point_box(x, axes_.value_to_y(mid_level(c)));
        break;
    }
    default:
        break;
    }
}

void CrossoverGraph::update_fn(const ctl_point_s& point, const GraphRows& rows,
                                std::vector<row_edit_s>& edits)
{
    const int c = point.curve;
    switch (point.role) {
    case kCoOuterPoint:
        update_freq_level(point, rows, edits, kOuterFreqSlot, kOuterLevelSlot);
        break;
    case kCoLinkedPoint:
        drag_linked(rows, edits);
        break;
    case kCoMidLpPoint:
    case kCoMidHpPoint: {
        const int slot = point.role == kCoMidLpPoint ? kMidLpFreqSlot : kMidHpFreqSlot;
        // An edit is made only when the frequency row is free and the target column lies in the
        // plot. The new value is the frequency at that column.
        if (const auto row = free_slot(rows, c, slot); row && column_in_plot(target_x()))
            commit_value(edits, c, slot, *row, axes_.x_to_value(target_x()));
        break;
    }
    case kCoMidPoint:
        drag_mid(point, rows, edits);
        break;
    default:
        break;
    }
}

void CrossoverGraph::drag_mid(const ctl_point_s& point, const GraphRows& rows,
                               std::vector<row_edit_s>& edits)
{
    const int c = point.curve;
    // Both frequency rows must be free to move the corners. The level below is edited
    // independently of them.
    const auto lp = free_slot(rows, c, kMidLpFreqSlot);
    const auto hp = free_slot(rows, c, kMidHpFreqSlot);
    if (lp && hp) {
        const int32_t a = axes_.value_to_x(lp->value);
        const int32_t b = axes_.value_to_x(hp->value);
        // g is the displacement that would bring the corners' midpoint onto the target column.
        const int32_t g = target_x() - (a + b) / 2;
        const int32_t g1 = limit_shift(g, a, axes_.value_to_x(lp->min), axes_.value_to_x(lp->max));
        // The hp limit is applied to the displacement already limited for lp, and both corners
        // then move by the same g2, so the band keeps its width in pixels.
        const int32_t g2 = limit_shift(g1, b, axes_.value_to_x(hp->min), axes_.value_to_x(hp->max));
        commit_value(edits, c, kMidLpFreqSlot, *lp, axes_.x_to_value(a + g2));
        commit_value(edits, c, kMidHpFreqSlot, *hp, axes_.x_to_value(b + g2));
    }
    // The level follows the target row only when that row lies in the plot.
    if (const auto row = free_slot(rows, c, kMidLevelSlot); row && row_in_plot(target_y()))
        commit_value(edits, c, kMidLevelSlot, *row, axes_.y_to_value(target_y()));
}

void CrossoverGraph::drag_linked(const GraphRows& rows, std::vector<row_edit_s>& edits)
{
    // In the two-band window, curve 0 is the Lo band and curve 1 is the Hi band.
    const int lo = 0;
    const int hi = 1;
    const auto f0 = free_slot(rows, lo, kOuterFreqSlot);
    const auto f1 = free_slot(rows, hi, kOuterFreqSlot);
    if (f0 && f1) {
        const int32_t a = axes_.value_to_x(f0->value);
        const int32_t c = axes_.value_to_x(f1->value);
        // Same scheme as drag_mid: move the midpoint of the two corners to the target column, then
        // limit the shift by each corner's range.
        const int32_t dx = target_x() - (a + c) / 2;
        const int32_t dx1 = limit_shift(dx, a, axes_.value_to_x(f0->min), axes_.value_to_x(f0->max));
        const int32_t dx2 = limit_shift(dx1, c, axes_.value_to_x(f1->min), axes_.value_to_x(f1->max));
        commit_value(edits, lo, kOuterFreqSlot, *f0, axes_.x_to_value(a + dx2));
        commit_value(edits, hi, kOuterFreqSlot, *f1, axes_.x_to_value(c + dx2));
    }
    const auto l0 = free_slot(rows, lo, kOuterLevelSlot);
    const auto l1 = free_slot(rows, hi, kOuterLevelSlot);
    if (l0 && l1) {
        const int32_t b = axes_.value_to_y(l0->value);
        const int32_t d = axes_.value_to_y(l1->value);
        // Levels use limit_shift_rows, because a higher value has a smaller row.
        const int32_t dy = target_y() - (b + d) / 2;
        const int32_t dy1 =
            limit_shift_rows(dy, b, axes_.value_to_y(l0->min), axes_.value_to_y(l0->max));
        const int32_t dy2 =
            limit_shift_rows(dy1, d, axes_.value_to_y(l1->min), axes_.value_to_y(l1->max));
        commit_value(edits, lo, kOuterLevelSlot, *l0, axes_.y_to_value(b + dy2));
        commit_value(edits, hi, kOuterLevelSlot, *l1, axes_.y_to_value(d + dy2));
    }
}
