#pragma once
// High/low-pass responses: the magnitude in dB of one pass section of kind 0, 1 or 2 with an
// order taken from a slope word, the coefficient table of kind 2, the high/low-pass graph
// (type 4) and the base of the crossover graphs with the frequency-and-level point. Plain code,
// no widgets.
#include "controls/graph/graph_model.h"

// Kind-2 coefficients: row j holds c0 .. c(j+1) of order j + 1; each row sums to 2.
inline constexpr int kPassTableOrders = 8;
extern const double pass_coefficients[kPassTableOrders][9];

// Stand-in for a zero frequency or a ratio that is not above 0.
inline constexpr double kPassTiny = 0.0000001;
// Level of a muted section, dB.
inline constexpr float kMutedDb = -100.0f;

// Order of a slope word: 2 * ((trunc(word) >> 3) AND 7), 0 to 14.
int32_t slope_order(float slope_word);
// Response kind of a kind value: trunc(value) when it is 1 or 2, else 0.
int pass_kind(float kind_value);

// Section term in dB (without level) at frequency ratio r (> 0) and order n:
//   kind 0: 20 log10(1 / sqrt(r^(2n) + 1));
//   kind 1: 20 log10(1 / (1 + r^n));
//   kind 2: 20 log10(1 / sqrt(S)), S = sum over i = 0..n of c_i r^(2i) with c from row n - 1 of
//           `pass_coefficients`. An order outside the table (0, 10, 12, 14) takes the kind-0
//           term of the same order: -3.01 dB at the corner and the same slope far from it.
double pass_section_term(int kind, double r, int32_t n);

// The cached values of a pass-filter curve.
struct pass_block_s {
    float bypass = 0.0f;      // above 0.5: flat 0 dB
    float mute = 0.0f;        // above 0.5: -100 dB
    float L = 0.0f;           // level, dB
    float fc = 0.0f;          // corner frequency, Hz
    float direction = 0.0f;   // above 0.5 high-pass, else low-pass
    float kind = 0.0f;
    int32_t n = 0;            // order
};

// Response of a pass section at frequency f (dB). A zero corner or frequency and ratios not
// above 0 take 1e-7, so nothing divides by zero.
double pass_response(const pass_block_s& b, double f);
// Level at which a pass curve's frequency point sits: -100 muted, 0 bypassed, else L.
float pass_point_level(const pass_block_s& b);

// Base of the pass-filter graphs: logarithmic X axis titled "Hz", Y titled "dB", and the
// frequency-and-level point.
class PassGraphBase : public GraphModel {
protected:
    PassGraphBase();
    // Box of a frequency-and-level point at (fc, the block's point level).
    void pos_freq_level(ctl_point_s& point, const pass_block_s& b);
    // Drag of a frequency-and-level point: first the corner (when its row is free and
    // target_x lies in the plot), then the level (row free, target_y in the plot).
    void update_freq_level(const ctl_point_s& point, const GraphRows& rows,
                           std::vector<row_edit_s>& edits, int freq_slot, int level_slot);
};

// Slots of the high/low-pass graph.
inline constexpr int kPassBypassSlot = 0;
inline constexpr int kPassMuteSlot = 1;
inline constexpr int kPassLevelSlot = 2;
inline constexpr int kPassFreqSlot = 3;
inline constexpr int kPassDirectionSlot = 4;
inline constexpr int kPassKindSlot = 5;
inline constexpr int kPassSlopeSlot = 6;
inline constexpr int kPassSlotCount = 7;

// Graph type 4: one pass-filter curve with its "Frequency" point.
class PassFilterGraph final : public PassGraphBase {
public:
    PassFilterGraph();
    double point_func(int curve, double x) const override;
    const pass_block_s& block() const { return block_; }

protected:
    void curve_func(int curve, const GraphRows& rows) override;
    void pos_fn(ctl_point_s& point) override;
    void update_fn(const ctl_point_s& point, const GraphRows& rows,
                   std::vector<row_edit_s>& edits) override;

private:
    pass_block_s block_;
};
