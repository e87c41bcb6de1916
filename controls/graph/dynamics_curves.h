#pragma once
// Static transfer curves of the dynamics graphs: output level against input level in dB on
// linear axes. Graph type 0 draws one compressor with both knee shapes (the active one on top);
// graph type 8 draws a compressor and a limiter, each with its own rows. Points: the threshold,
// the ratio at the right edge, and the two knee edges. Plain code, no widgets.
#include "controls/graph/graph_model.h"

// Slots of a dynamics curve (slot 4 is not used by the graph).
inline constexpr int kDynThresholdSlot = 0;   // T, dB
inline constexpr int kDynRatioSlot = 1;       // R
inline constexpr int kDynKneeSlot = 2;        // K: above 0.5 soft knee
inline constexpr int kDynRangeSlot = 3;       // W, knee half-width in dB
inline constexpr int kDynBypassSlot = 5;      // B: any value but 0 bypasses
inline constexpr int kDynSlotCount = 6;

// Points of a dynamics curve, in order.
enum dynamics_point : int32_t {
    kDynThresholdPoint = 0,
    kDynRatioPoint = 1,
    kDynRangeLowPoint = 2,
    kDynRangeHighPoint = 3,
};

// The rows' values of one curve and the terms derived from them (single precision).
struct dynamics_terms_s {
    float T = 0.0f;
    float R = 0.0f;
    float K = 0.0f;
    float W = 0.0f;
    float B = 0.0f;
    float lower = 0.0f;   // lower knee edge T - W
    float upper = 0.0f;   // upper knee edge T + W
    float a = 1.0f;       // slope 1/R; 1e8 when R = 0
    float s = 0.0f;       // knee coefficient (a - 1) / (4W); 1e8 when W = 0
};

dynamics_terms_s dynamics_terms(float T, float R, float K, float W, float B);
// Hard knee: T + (x - T) * a above T, else x.
float dynamics_hard(const dynamics_terms_s& t, float x);
// Soft knee: the slope above T + W, x + s * d^2 (d = x - (T - W)) above T - W, else x.
float dynamics_soft(const dynamics_terms_s& t, float x);
// A curve's transfer: x when bypassed, soft with K above 0.5, hard otherwise.
float dynamics_transfer(const dynamics_terms_s& t, float x);

// Graph type 0 (`with_limiter` false: curve 0 the active shape, curve 1 the other shape for
// comparison, both from curve 0's rows) and graph type 8 (`with_limiter` true: curve 0 the
// compressor, curve 1 the limiter, each with six slots).
class DynamicsGraph final : public GraphModel {
public:
    explicit DynamicsGraph(bool with_limiter);

    bool with_limiter() const { return with_limiter_; }
    // Transfer of a curve at input level x from the last compute; for type 0 curve 1 is the
    // comparison shape.
    double point_func(int curve, double x) const override;
    const dynamics_terms_s& terms(int curve) const { return terms_[curve == 1 ? 1 : 0]; }

protected:
    void curve_func(int curve, const GraphRows& rows) override;
    void pos_fn(ctl_point_s& point) override;
    void update_fn(const ctl_point_s& point, const GraphRows& rows,
                   std::vector<row_edit_s>& edits) override;

private:
    dynamics_terms_s read_terms(const GraphRows& rows, int curve) const;

    bool with_limiter_;
    dynamics_terms_s terms_[2];
};
