#pragma once
// A design of one module of each of 20 module types across the families (delays, mixers,
// automixer, gate, AGC, paging, ducking and ambience, compressors and limiters, equaliser,
// filter, crossover, page matrix, selector, invert), on six paths from the Input module to the
// Output module. Its DSP load (the modules' cost formulas, every module on DSP0) is 101.64 %, within
// what a compile accepts (103 %).
#include "dsp/dsp_design.h"

#include <QByteArray>

#include <map>
#include <vector>

namespace library_design {

// Type ids, in the order the design places them.
inline const std::vector<int32_t>& type_ids()
{
    static const std::vector<int32_t> ids = {
        49,  // Input module
        80,  // Invert
        164, // EDelay_2output
        40,  // Gate-Basic
        45,  // Compressor
        103, // Limiter_2
        65,  // Eq_2_Band
        73,  // Filter_Band_Pass
        46,  // Comp-Limiter
        43,  // AGC
        13,  // Delay50_1output
        201, // Ducker-Basic
        105, // GapAmbient
        199, // PageSwitchE
        77,  // Filter_Crossover_2_Way
        190, // 4*4 page matrix
        32,  // BigMixer_1
        36,  // AutoMixer_4
        197, // 8*1 selector
        52,  // Output module
    };
    return ids;
}

// Loads of the modules as wired below, from the cost formulas: constants, DelayA (b = 1)
// 4.72, DelayB (b = 1) 6.92, crossover 2.8 b + 2.92 (b = 2), page matrix 3.6 a + 4.6 + 2.28 b
// (a = b = 1), MixerA (a = 3, b = 1) 3.6317, MixerB (a = 1) 3.57.
inline constexpr double kExpectedLoad = 11.2 + 1.5 + 4.72 + 4.0 + 3.81 + 3.81 + 4.5 + 4.62 + 3.81 + 3.9 + 6.92
                                        + 4.7 + 3.9 + 4.7 + 8.52 + 10.48 + 3.6317 + 3.57 + 2.95 + 6.4;
// Output pins that drive a line: the Input's eight and one of each module but the
// crossover's two (EDelay's second output stays open).
inline constexpr int kExpectedLines = 8 + 17 + 2;

// Places the modules (with their parameter rows and control windows) and wires them; returns
// the modules by type id, or an empty map when a step failed.
inline std::map<int32_t, dsp_node_s*> build(DspDesign& d)
{
    std::map<int32_t, dsp_node_s*> m;
    int k = 0;
    for (int32_t id : type_ids()) {
        dsp_node_s* node = d.add_module(id, QByteArray(), false, 0, 40 + 130 * (k % 6), 30 + 140 * (k / 6));
        if (!node)
            return {};
        d.create_component_form(node, QByteArray());
        m[id] = node;
        ++k;
    }
    bool ok = true;
    auto wire = [&](int32_t from, int out, int32_t to, int in) { ok = ok && d.connect(m[from], out, m[to], in); };
    // In 1 -> Invert -> EDelay -> Gate -> Compressor -> Limiter_2 -> Out 1
    wire(49, 0, 80, 0);
    wire(80, 0, 164, 0);
    wire(164, 0, 40, 0);
    wire(40, 0, 45, 0);
    wire(45, 0, 103, 0);
    wire(103, 0, 52, 0);
    // In 2 -> EQ -> band pass -> Comp-Limiter -> AGC -> Delay50 -> Out 2
    wire(49, 1, 65, 0);
    wire(65, 0, 73, 0);
    wire(73, 0, 46, 0);
    wire(46, 0, 43, 0);
    wire(43, 0, 13, 0);
    wire(13, 0, 52, 1);
    // In 3 (program) and In 4 (voice) -> Ducker -> GapAmbient (ambience: In 4) ->
    // PageSwitchE (page: In 5) -> Out 3
    wire(49, 2, 201, 0);
    wire(49, 3, 201, 1);
    wire(201, 0, 105, 0);
    wire(49, 3, 105, 1);
    wire(105, 0, 199, 0);
    wire(49, 4, 199, 1);
    wire(199, 0, 52, 2);
    // In 5 -> crossover: low -> page matrix -> Out 4, high -> Out 5
    wire(49, 4, 77, 0);
    wire(77, 0, 190, 0);
    wire(190, 0, 52, 3);
    wire(77, 1, 52, 4);
    // In 6, 7, 8 -> mixer -> automixer -> selector (second input: In 8) -> Out 6
    wire(49, 5, 32, 0);
    wire(49, 6, 32, 1);
    wire(49, 7, 32, 2);
    wire(32, 0, 36, 0);
    wire(36, 0, 197, 0);
    wire(49, 7, 197, 1);
    wire(197, 0, 52, 5);
    if (!ok)
        return {};
    d.design_changed(0);
    return m;
}

} // namespace library_design
