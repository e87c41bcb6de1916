#pragma once
// Designs made in code for the tests and benchmarks that compare whole designs: the 60-module
// strip, a design grown until the processor is full, and pseudo-random designs of any size
// (the same seed gives the same design on every machine). Modules are placed as a drop from
// the catalogue places them, with their parameter rows when `with_rows` is set.
#include "dsp/dsp_design.h"
#include "support/module_type_ids.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace sample_designs {

// Type ids of the installed catalogue.
using module_types::kInput;
using module_types::kOutput;
using module_types::kInvert;
using module_types::kDelay;
using module_types::kBigMixer;
using module_types::kSelector5;
using module_types::kEq4;
using module_types::kHighLowPass;
using module_types::kCompressor;
enum type_id : int32_t {
    kBandPass = 73,
    kCrossover2 = 77,
    kCrossover3 = 78,
    kCompLimiter = 46,
};

// Every installed type that is neither the Input nor the Output module.
inline const std::vector<int32_t> kInnerTypes = {kInvert,      kDelay,     kBigMixer,   kSelector5,  kEq4,
                                                 kHighLowPass, kBandPass,  kCrossover2, kCrossover3, kCompressor,
                                                 kCompLimiter};

// A small generator that gives the same numbers everywhere.
struct lcg_s {
    uint32_t state;
    explicit lcg_s(uint32_t seed) : state(seed * 2654435761u + 12345u) {}
    uint32_t next()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    // 0 .. n - 1
    int below(int n) { return n > 0 ? static_cast<int>(next() % static_cast<uint32_t>(n)) : 0; }
};

using output_ref = std::pair<dsp_node_s*, int>;

struct builder_s {
    DspDesign& d;
    bool with_rows = true;
    int wires = 0;

    dsp_node_s* place(int32_t type, int x, int y)
    {
        dsp_node_s* m = d.add_module(type, {}, false, 0, x, y);
        if (m && with_rows)
            d.create_component_form(m, {});
        return m;
    }
    bool connect(dsp_node_s* from, int out, dsp_node_s* to, int in)
    {
        if (!from || !to || !d.connect(from, out, to, in))
            return false;
        ++wires;
        return true;
    }
    // One module per channel, fed from the previous stage's channel outputs.
    std::vector<output_ref> stage(int32_t type, const std::vector<output_ref>& from, int x)
    {
        std::vector<output_ref> outs;
        for (size_t k = 0; k < from.size(); ++k) {
            dsp_node_s* m = place(type, x, 60 * static_cast<int>(k));
            connect(from[k].first, from[k].second, m, 0);
            if (type == kSelector5)
                for (int i = 1; i < 5; ++i) {
                    const auto& f = from[(k + static_cast<size_t>(i)) % from.size()];
                    connect(f.first, f.second, m, i);
                }
            outs.emplace_back(m, 0);
        }
        return outs;
    }
    // Two 4 x 4 mixers over eight channels.
    std::vector<output_ref> mixers(const std::vector<output_ref>& from, int x)
    {
        std::vector<output_ref> outs;
        for (int k = 0; k < 2; ++k) {
            dsp_node_s* m = place(kBigMixer, x, 300 * k);
            for (int i = 0; i < 4; ++i) {
                const auto& f = from[static_cast<size_t>(4 * k + i)];
                connect(f.first, f.second, m, i);
            }
            for (int o = 0; o < 4; ++o)
                outs.emplace_back(m, o);
        }
        return outs;
    }
};

// Input -> 8 Eq -> 8 Compressor -> 2 mixers -> 8 Filter -> 8 Selector (fan-in of 5) ->
// 8 Invert -> 8 Selector -> 2 mixers -> 4 Delay and 2 Selector -> Output: 60 modules, 150
// wires. Returns the number of wires.
inline int build_strip(DspDesign& d, bool with_rows = true)
{
    builder_s b{d, with_rows};
    dsp_node_s* in = b.place(kInput, 0, 0);
    std::vector<output_ref> ch;
    for (int k = 0; k < 8; ++k)
        ch.emplace_back(in, k);
    ch = b.stage(kEq4, ch, 100);
    ch = b.stage(kCompressor, ch, 200);
    ch = b.mixers(ch, 300);
    ch = b.stage(kHighLowPass, ch, 400);
    ch = b.stage(kSelector5, ch, 500);
    ch = b.stage(kInvert, ch, 600);
    ch = b.stage(kSelector5, ch, 700);
    ch = b.mixers(ch, 800);
    std::vector<output_ref> last;
    for (int k = 0; k < 6; ++k) {
        dsp_node_s* m = b.place(k < 4 ? kDelay : kSelector5, 900, 60 * k);
        b.connect(ch[static_cast<size_t>(k)].first, ch[static_cast<size_t>(k)].second, m, 0);
        if (k >= 4)
            for (int i = 1; i < 5; ++i) {
                const auto& f = ch[static_cast<size_t>((k + i) % 8)];
                b.connect(f.first, f.second, m, i);
            }
        last.emplace_back(m, 0);
    }
    last.push_back(ch[6]);
    last.push_back(ch[7]);
    dsp_node_s* out = b.place(kOutput, 1000, 0);
    for (int k = 0; k < 8; ++k)
        b.connect(last[static_cast<size_t>(k)].first, last[static_cast<size_t>(k)].second, out, k);
    return b.wires;
}

// Input -> `modules - 2` inner modules -> Output. Inner module k takes a random type; each
// of its inputs is wired (seven times in eight) from a random output of the Input module or
// of an inner module before it, so the design has no loop; the Output module's inputs come
// from the last modules. Some modules reach nothing and stay off every active path.
inline int build_random(DspDesign& d, uint32_t seed, int modules, bool with_rows = true,
                        const std::vector<int32_t>& types = kInnerTypes, int32_t input_type = kInput,
                        int32_t output_type = kOutput)
{
    lcg_s rng(seed);
    builder_s b{d, with_rows};
    std::vector<dsp_node_s*> placed;
    dsp_node_s* in = b.place(input_type, 0, 0);
    placed.push_back(in);
    for (int k = 0; k < modules - 2; ++k) {
        const int32_t type = types[static_cast<size_t>(rng.below(static_cast<int>(types.size())))];
        dsp_node_s* m = b.place(type, 80 * (k % 30), 40 * (k / 30));
        if (!m)
            continue;
        for (int i = 0; i < m->input_count; ++i) {
            if (rng.below(8) == 0)
                continue;
            dsp_node_s* from = placed[static_cast<size_t>(rng.below(static_cast<int>(placed.size())))];
            if (from->output_count > 0)
                b.connect(from, rng.below(from->output_count), m, i);
        }
        placed.push_back(m);
    }
    dsp_node_s* out = b.place(output_type, 2400, 0);
    if (out)
        for (int i = 0; i < out->input_count; ++i) {
            const int back = 1 + rng.below(std::min<int>(6, static_cast<int>(placed.size())));
            dsp_node_s* from = placed[placed.size() - static_cast<size_t>(back)];
            if (from->output_count > 0)
                b.connect(from, rng.below(from->output_count), out, i);
        }
    return b.wires;
}

// Channel strips between the Input and Output modules (a compressor at the head of the first
// two channels, inverters after them), one module at a time until DSP0's estimate would pass
// `limit` percent: the largest design of this kind that the processor holds. Returns the
// number of wires.
inline int build_to_capacity(DspDesign& d, float limit = 103.0f, bool with_rows = true)
{
    builder_s b{d, with_rows};
    dsp_node_s* in = b.place(kInput, 0, 0);
    dsp_node_s* out = b.place(kOutput, 2400, 0);
    for (int n = 0;; ++n) {
        const int ch = n % 8;
        // The channel's last module so far (the source of the Output input it drives).
        dsp_node_s* from = in;
        int from_pin = ch;
        if (const dsp_wire_s* w = out->inputs[static_cast<size_t>(ch)].wire) {
            from = w->source;
            from_pin = static_cast<int>(w->source_output);
        }
        dsp_node_s* m = b.place(n < 2 ? kCompressor : kInvert, 100 + 80 * (n % 28), 40 * (n / 28));
        if (!m)
            return b.wires;
        if (const dsp_wire_s* w = out->inputs[static_cast<size_t>(ch)].wire) {
            d.delete_wire(const_cast<dsp_wire_s*>(w));
            --b.wires;
        }
        b.connect(from, from_pin, m, 0);
        b.connect(m, 0, out, ch);
        d.design_changed(0);
        if (d.usage()[0].load > limit) {
            d.delete_module(m);
            b.wires -= 2;
            b.connect(from, from_pin, out, ch);
            d.design_changed(0);
            return b.wires;
        }
    }
}

} // namespace sample_designs
