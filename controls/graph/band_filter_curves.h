#pragma once
// Band filter graphs: the magnitude response in dB over a logarithmic frequency axis of a
// band-pass (graph type 1), band-stop (type 2) or notch (type 3) module, with two bandwidth
// points N octaves below and above the centre and the frequency-and-level point. Plain code,
// no widgets.
#include "controls/graph/graph_model.h"

// Slots of a band filter curve (slot 5 is not used by the graph).
inline constexpr int kBandBypassSlot = 0;
inline constexpr int kBandMuteSlot = 1;
inline constexpr int kBandLevelSlot = 2;
inline constexpr int kBandFreqSlot = 3;
inline constexpr int kBandWidthSlot = 4;
inline constexpr int kBandStageSlot = 6;   // notch: bits 3 to 5 give the stage count
inline constexpr int kBandSlotCount = 7;

enum class band_filter_kind : int { band_pass, band_stop, notch };

// Points of a band filter graph, in order.
enum band_filter_point : int32_t {
    kBandLowPoint = 0,    // "Bandwidth" at f0 / 2^N
    kBandHighPoint = 1,   // "Bandwidth" at f0 * 2^N
    kBandFreqPoint = 2,   // "Frequency" at (f0, level)
};

// Q used for a bandwidth of 0 octaves, where 1 / (2^(N/2) - 2^(-N/2)) has no value.
inline constexpr float kZeroBandwidthQ = 1000000.0f;

// The rows' values of the curve and the terms derived from them.
struct band_block_s {
    float bypass = 0.0f;
    float mute = 0.0f;
    float L = 0.0f;
    float f0 = 0.0f;
    float N = 0.0f;
    float stage = 0.0f;
    float f_lo = 0.0f;     // f0 / 2^N
    float f_hi = 0.0f;     // f0 * 2^N
    float lo_min = 0.0f;   // f0 / 2^Nmax
    float lo_max = 0.0f;   // f0 / 2^Nmin
    float hi_min = 0.0f;   // f0 * 2^Nmin
    float hi_max = 0.0f;   // f0 * 2^Nmax
    float Q = 0.0f;        // 1 / (2^(N/2) - 2^(-N/2)); kZeroBandwidthQ for N = 0
};

// Derives the block's terms from its values and the bandwidth row's limits.
band_block_s band_block(float bypass, float mute, float L, float f0, float N, float stage,
                        float n_min, float n_max);
// Stage count of a notch: bits 3 to 5 of the stage word truncated to an integer.
int32_t notch_stages(float stage_word);
// Response (dB) at frequency f: -100 muted, 0 bypassed, else 20 log10(m) + L with the kind's
// magnitude m. A centre or frequency not above 0 takes 1e-7.
double band_response(band_filter_kind kind, const band_block_s& b, double f);

class BandFilterGraph final : public GraphModel {
public:
    explicit BandFilterGraph(band_filter_kind kind);

    band_filter_kind kind() const { return kind_; }
    double point_func(int curve, double x) const override;
    const band_block_s& block() const { return block_; }

protected:
    void curve_func(int curve, const GraphRows& rows) override;
    void pos_fn(ctl_point_s& point) override;
    void update_fn(const ctl_point_s& point, const GraphRows& rows,
                   std::vector<row_edit_s>& edits) override;

private:
    band_filter_kind kind_;
    band_block_s block_;
};
