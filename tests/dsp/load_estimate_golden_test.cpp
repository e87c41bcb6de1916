// The load estimate and partition of whole designs through a run of edits, pinned by a
// digest of every estimate along the way (result, loads bit for bit, lines, every block's
// group, the edge lists in order). The designs use the fixture catalogue with an External
// Input and an External Output module added (on types the library registers), so DSP1 is
// seeded and both frontiers grow. The digests were taken from the estimate as it stood before
// its speed-ups (those of the run of edits again once a BRIX unit grew like a single design).
#include "design_fixture.h"

#include "design_digest.h"
#include "support/sample_designs.h"

#include <QFile>

#include <map>

using namespace design_test;
using design_digest::Digest;

namespace {

void add_estimate(Digest& d, const DspDesign& design, int result)
{
    d.u32(static_cast<uint32_t>(result));
    design_digest::add_estimate(d, design);
}

constexpr int32_t kExternalInputType = 43;
constexpr int32_t kExternalOutputType = 47;
const std::vector<int32_t> kFixtureInner = {kInvert, kDelay500x8, kGateBasic, kGateSidechain, kGateAdvanced, kDucker};

} // namespace

class EstimateGolden : public DesignTest {
protected:
    void SetUp() override
    {
        DesignTest::SetUp();
        QFile f(QString::fromLocal8Bit(fixture_home()) + QStringLiteral("/Data/Fun_Obj_table.csv"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray rows = f.readAll();
        if (!rows.endsWith('\n'))
            rows += '\n';
        rows += "External Input,1,,,,Ext*Input,60,90,0,8,,2,,E,00000000E,43\n"
                "External Output,1,,,,Ext*Output,60,90,8,0,,2,,00000000E,E,47\n";
        library.load_catalogue_bytes(rows, QStringLiteral("Fun_Obj_table"));
        library.init_dsp_function_lib();
        design = std::make_unique<DspDesign>(env());
    }

    // Every estimate of the run goes into the digest, in modes 1 and 0; a BRIX unit (mode 0)
    // is estimated as a single design (mode 1) is.
    void estimate(Digest& d)
    {
        design->design_changed(0);
        Digest single, unit;
        add_estimate(single, *design, design->check_resource(1));
        add_estimate(d, *design, design->check_resource(1));
        add_estimate(unit, *design, design->check_resource(0));
        add_estimate(d, *design, design->check_resource(0));
        EXPECT_EQ(unit.hex(), single.hex());
        add_estimate(d, *design, design->check_resource(1));
    }

    // Input and External Input, `modules` inner modules fed from anything before them, and
    // the Output module fed from the last ones; then edits, each followed by an estimate.
    QByteArray run(uint32_t seed, int modules)
    {
        sample_designs::lcg_s rng(seed);
        Digest d;
        std::vector<dsp_node_s*> placed{place(kInput, 0, 0), place(kExternalInputType, 0, 200)};
        EXPECT_TRUE(placed[0] && placed[1]);
        for (int k = 0; k < modules; ++k) {
            dsp_node_s* m = place(kFixtureInner[static_cast<size_t>(rng.below(int(kFixtureInner.size())))], 80 * (k % 30),
                                  40 * (k / 30));
            if (!m) {
                ADD_FAILURE() << "module not placed";
                return {};
            }
            for (int i = 0; i < m->input_count; ++i) {
                if (rng.below(6) == 0)
                    continue;
                dsp_node_s* from = placed[static_cast<size_t>(rng.below(int(placed.size())))];
                if (from->output_count > 0)
                    wire(from, rng.below(from->output_count), m, i);
            }
            placed.push_back(m);
            if (k % 9 == 0)
                estimate(d);
        }
        dsp_node_s* out = place(kOutput, 2400, 0);
        dsp_node_s* ext_out = place(kExternalOutputType, 2400, 400);
        EXPECT_TRUE(out && ext_out);
        for (dsp_node_s* end : {out, ext_out})
            for (int i = 0; i < end->input_count; ++i) {
                dsp_node_s* from =
                    placed[placed.size() - 1 - static_cast<size_t>(rng.below(std::min<int>(8, int(placed.size()))))];
                if (from->output_count > 0 && rng.below(3) != 0)
                    wire(from, rng.below(from->output_count), end, i);
            }
        estimate(d);
        // Edits: a module deleted, a wire deleted, a new module wired in, a loop made and undone.
        for (int step = 0; step < 12; ++step) {
            const auto& mods = design->modules();
            switch (step % 4) {
            case 0: {
                dsp_node_s* m = mods[static_cast<size_t>(rng.below(int(mods.size())))];
                if (m != design->end_module(end_input) && m != design->end_module(end_output)
                    && m != design->end_module(end_external_input) && m != design->end_module(end_external_output)) {
                    placed.erase(std::remove(placed.begin(), placed.end(), m), placed.end());
                    design->delete_module(m);
                }
                break;
            }
            case 1: {
                const auto& ws = design->wires();
                if (!ws.empty()) {
                    auto it = ws.begin();
                    std::advance(it, rng.below(int(ws.size())));
                    design->delete_wire(*it);
                }
                break;
            }
            case 2: {
                dsp_node_s* m = place(kFixtureInner[static_cast<size_t>(rng.below(int(kFixtureInner.size())))], 500, 500);
                if (!m)
                    break;
                dsp_node_s* from = placed[static_cast<size_t>(rng.below(int(placed.size())))];
                if (from->output_count > 0)
                    wire(from, rng.below(from->output_count), m, 0);
                for (int i = 0; i < out->input_count; ++i)
                    if (!out->inputs[static_cast<size_t>(i)].wire && m->output_count > 0) {
                        wire(m, 0, out, i);
                        break;
                    }
                placed.push_back(m);
                break;
            }
            default: {
                // A wire back from a late module into an early one's free input makes a loop.
                dsp_node_s* late = placed.back();
                for (dsp_node_s* early : placed)
                    for (int i = 0; i < early->input_count; ++i)
                        if (!early->inputs[static_cast<size_t>(i)].wire && late->output_count > 0 && early != late) {
                            dsp_wire_s* w = wire(late, 0, early, i);
                            estimate(d);
                            if (w)
                                design->delete_wire(w);
                            goto looped;
                        }
            looped:
                break;
            }
            }
            estimate(d);
        }
        return d.hex();
    }
};

TEST_F(EstimateGolden, EveryEstimateOfARunOfEditsStaysTheSame)
{
    struct golden_case {
        uint32_t seed;
        int modules;
        uint8_t rate;
        const char* digest;
    };
    const golden_case cases[] = {
        {1, 6, 0, "3094e87bdfae1321cbcfa93d152185e173605f2b"},
        {2, 12, 0, "54b7bae79564d93c2ccadf6bc9f1aefcb12f5e06"},
        {3, 20, 1, "8fb6948747686e3063529f40583188b21a214e97"},
        {4, 30, 0, "5ebfad529e4122d1bfb3ba3a3a5ea99ce0d56043"},
        {5, 45, 0, "cb7d159a89af4aec96e9ba5af90fffa4af633bc6"},
        {6, 60, 1, "4f0c7438917caddea1c7c0ba0336d941004de7ff"},
        {7, 80, 0, "7bcbfa1da0d1632278a997b8d1c844bc15cacb5e"},
        {8, 120, 0, "2759d4a6be62bf246691d37340159507bb1f2b33"},
    };
    for (const golden_case& c : cases) {
        SCOPED_TRACE(c.seed);
        design = std::make_unique<DspDesign>(env());
        ctx.set_sample_rate_code(c.rate);
        const QByteArray digest = run(c.seed, c.modules);
        EXPECT_EQ(digest, QByteArray(c.digest)) << "seed " << c.seed << ": " << digest.constData();
    }
}

TEST_F(EstimateGolden, ALongChainOverTheLineLimit)
{
    Digest d;
    dsp_node_s* i = place(kInput, 0, 0);
    dsp_node_s* x = place(kExternalInputType, 0, 0);
    dsp_node_s* o = place(kOutput, 0, 0);
    dsp_node_s* xo = place(kExternalOutputType, 0, 0);
    ASSERT_TRUE(i && x && o && xo);
    dsp_node_s* prev = i;
    dsp_node_s* xprev = x;
    for (int k = 0; k < 560; ++k) {
        dsp_node_s* a = place(kInvert, 0, 0);
        wire(prev, 0, a, 0);
        prev = a;
        dsp_node_s* b = place(kGateSidechain, 0, 0);
        wire(xprev, 0, b, 0);
        wire(prev, 0, b, 1);
        xprev = b;
    }
    wire(prev, 0, o, 0);
    wire(xprev, 0, xo, 1);
    design->design_changed(0);
    add_estimate(d, *design, design->check_resource(1));
    EXPECT_EQ(d.hex(), QByteArray("b695057160889f36af85439675d3279fd171c608"));
    // DSP1's heavier frontier grows first and stops at its 513th line.
    EXPECT_EQ(design->usage()[1].lines, 513u);
}

namespace {

// The same modules (ids, places, ring order) and wires (ring order) in a design of its own,
// built from nothing.
std::unique_ptr<DspDesign> built_afresh(const DspDesign& from, const design_env_s& env)
{
    auto copy = std::make_unique<DspDesign>(env);
    std::map<const dsp_node_s*, dsp_node_s*> same;
    for (const dsp_node_s* m : from.modules())
        same[m] = copy->add_module(m->type->type_id, QByteArray(), true, m->id, m->x, m->y);
    // A new wire goes before the other wires of its output: each run is made from its end.
    std::vector<std::vector<const dsp_wire_s*>> runs;
    for (const dsp_wire_s* w : from.wires()) {
        if (runs.empty() || runs.back().front()->source != w->source
            || runs.back().front()->source_output != w->source_output)
            runs.emplace_back();
        runs.back().push_back(w);
    }
    for (const auto& run : runs)
        for (auto w = run.rbegin(); w != run.rend(); ++w)
            copy->connect(same[(*w)->source], int((*w)->source_output), same[(*w)->destination],
                          int((*w)->destination_input));
    return copy;
}

} // namespace

TEST_F(EstimateGolden, TheKeptEdgesEstimateAsADesignBuiltAfreshAfterEveryEdit)
{
    struct edit_case {
        uint32_t seed;
        int modules;
        uint8_t rate;
    };
    const edit_case cases[] = {{11, 8, 0}, {12, 25, 1}, {13, 50, 0}};
    for (const edit_case& c : cases) {
        SCOPED_TRACE(c.seed);
        design = std::make_unique<DspDesign>(env());
        ctx.set_sample_rate_code(c.rate);
        sample_designs::lcg_s rng(c.seed);
        std::vector<dsp_node_s*> placed{place(kInput, 0, 0), place(kExternalInputType, 0, 200)};
        dsp_node_s* out = place(kOutput, 2400, 0);
        dsp_node_s* ext_out = place(kExternalOutputType, 2400, 400);
        ASSERT_TRUE(placed[0] && placed[1] && out && ext_out);
        const auto inner = [&] {
            return design->modules()[static_cast<size_t>(rng.below(design->module_count()))];
        };
        const auto free_input = [&](dsp_node_s* m) {
            for (int i = 0; i < m->input_count; ++i)
                if (!m->inputs[static_cast<size_t>(i)].wire)
                    return i;
            return -1;
        };
        for (int step = 0; step < 6 * c.modules; ++step) {
            // Mostly growth at first, then as many removals as additions.
            const int what = rng.below(step < 2 * c.modules ? 4 : 7);
            if (what <= 1) {
                // A module fed from an earlier one, sometimes driving an end module.
                dsp_node_s* m = place(kFixtureInner[static_cast<size_t>(rng.below(int(kFixtureInner.size())))],
                                      rng.below(2000), rng.below(1500));
                ASSERT_TRUE(m);
                dsp_node_s* from = placed[static_cast<size_t>(rng.below(int(placed.size())))];
                if (from->output_count > 0 && m->input_count > 0)
                    wire(from, rng.below(from->output_count), m, rng.below(m->input_count));
                dsp_node_s* end = rng.below(2) ? out : ext_out;
                const int i = free_input(end);
                if (i >= 0 && m->output_count > 0 && rng.below(2))
                    wire(m, rng.below(m->output_count), end, i);
                placed.push_back(m);
            } else if (what == 2) {
                // A wire between two modules (a second wire between one pair, a loop, or
                // nothing when the input is taken).
                dsp_node_s* from = inner();
                dsp_node_s* to = inner();
                const int i = free_input(to);
                if (i >= 0 && from->output_count > 0)
                    wire(from, rng.below(from->output_count), to, i);
            } else if (what == 3) {
                // A second wire beside one that exists (one edge for both), or a module to the
                // front of the ring.
                const auto& ws = design->wires();
                if (!ws.empty() && rng.below(3)) {
                    auto it = ws.begin();
                    std::advance(it, rng.below(int(ws.size())));
                    dsp_node_s* to = (*it)->destination;
                    const int i = free_input(to);
                    if (i >= 0)
                        wire((*it)->source, rng.below((*it)->source->output_count), to, i);
                } else {
                    design->bring_to_front(inner());
                }
            } else if (what <= 5) {
                const auto& ws = design->wires();
                if (!ws.empty()) {
                    auto it = ws.begin();
                    std::advance(it, rng.below(int(ws.size())));
                    design->delete_wire(*it);
                }
            } else {
                dsp_node_s* m = inner();
                if (m != out && m != ext_out && m != placed[0] && m != placed[1]) {
                    placed.erase(std::remove(placed.begin(), placed.end(), m), placed.end());
                    design->delete_module(m);
                }
            }
            if (step % 17 == 16) // the weights follow the sample rate
                ctx.set_sample_rate_code(c.rate == 0 && step % 34 == 16 ? 1 : c.rate);
            std::unique_ptr<DspDesign> afresh = built_afresh(*design, env());
            ASSERT_EQ(afresh->wire_count(), design->wire_count());
            Digest kept, fresh;
            for (DspDesign* d : {design.get(), afresh.get()}) {
                Digest& digest = d == design.get() ? kept : fresh;
                d->design_changed(0);
                add_estimate(digest, *d, d->check_resource(1));
                add_estimate(digest, *d, d->check_resource(0));
            }
            ASSERT_EQ(kept.hex(), fresh.hex()) << "step " << step;
        }
    }
}
