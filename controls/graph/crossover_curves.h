#pragma once
// Crossover graphs (types 5, 6, 7): one curve per output band of a 2-, 3- or 4-way crossover
// on a logarithmic frequency axis. The lowest band is a low-pass section, the highest a
// high-pass section, a middle band a high-pass section followed by a low-pass section. Points
// move corner frequencies and band levels; a middle band's centre point and the two-band
// window's linked point move two corners by one pixel displacement, held so that neither
// leaves its row's range. Plain code, no widgets.
#include "controls/graph/pass_curves.h"

#include <algorithm>

// Slots of an outer band (0 and 4 are not used by the graph).
inline constexpr int kOuterMuteSlot = 1;
inline constexpr int kOuterLevelSlot = 2;
inline constexpr int kOuterFreqSlot = 3;
inline constexpr int kOuterKindSlot = 5;
inline constexpr int kOuterSlopeSlot = 6;
inline constexpr int kOuterSlotCount = 7;

// Slots of a middle band.
inline constexpr int kMidHpKindSlot = 0;
inline constexpr int kMidHpSlopeSlot = 1;
inline constexpr int kMidHpFreqSlot = 2;   // the band's lower edge
inline constexpr int kMidMuteSlot = 3;
inline constexpr int kMidLevelSlot = 4;
inline constexpr int kMidLpKindSlot = 5;
inline constexpr int kMidLpSlopeSlot = 6;
inline constexpr int kMidLpFreqSlot = 7;   // the band's upper edge
inline constexpr int kMidSlotCount = 8;

// Points of the crossover graphs.
enum crossover_point : int32_t {
    kCoOuterPoint = 0,     // "Freq/Level Lo", "Freq/Level Hi"
    kCoLinkedPoint = 1,    // "Freq/level Hi-Lo": bands 0 and 1 of the two-band window
    kCoMidLpPoint = 2,     // "Freq Mid-Lo": the low-pass corner (upper edge)
    kCoMidHpPoint = 3,     // "Freq Mid-Hi": the high-pass corner (lower edge)
    kCoMidPoint = 4,       // "Freq/Level Mid": both corners and the level
};

// The cached values of a middle band.
struct mid_block_s {
    float lp_kind = 0.0f;
    int32_t n_lp = 0;
    float f_lp = 0.0f;
    float mute = 0.0f;
    float L = 0.0f;
    float hp_kind = 0.0f;
    int32_t n_hp = 0;
    float f_hp = 0.0f;
};

// Response of a middle band at frequency f (dB): -100 muted, else the high-pass term at
// f_hp / f plus the low-pass term at f / f_lp plus L.
double mid_response(const mid_block_s& b, double f);

class CrossoverGraph final : public PassGraphBase {
public:
    // A window of 2, 3 or 4 bands (graph types 5, 6, 7); other counts are taken as 2.
    explicit CrossoverGraph(int ways);

    int ways() const { return ways_; }
    // Whether a curve is a middle band.
    bool is_mid(int curve) const { return curve > 0 && curve < ways_ - 1; }
    double point_func(int curve, double x) const override;
    const pass_block_s& outer_block(int curve) const { return outer_[curve == 0 ? 0 : 1]; }
    const mid_block_s& mid_block(int curve) const { return mid_[std::clamp(curve - 1, 0, 1)]; }

protected:
    void curve_func(int curve, const GraphRows& rows) override;
    void pos_fn(ctl_point_s& point) override;
    void update_fn(const ctl_point_s& point, const GraphRows& rows,
                   std::vector<row_edit_s>& edits) override;

private:
    float mid_level(int curve) const;
    float outer_level(int curve) const;
    void drag_mid(const ctl_point_s& point, const GraphRows& rows,
                  std::vector<row_edit_s>& edits);
    void drag_linked(const GraphRows& rows, std::vector<row_edit_s>& edits);

    int ways_;
    pass_block_s outer_[2];   // Lo and Hi
    mid_block_s mid_[2];      // Mid, or LMid and HMid
};
