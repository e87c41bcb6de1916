// Load estimate and partition, and the DSP-load texts the status window shows.
#include "design_fixture.h"

#include "support/debug_log_recorder.h"

using namespace design_test;

namespace {

class EstimateTest : public DesignTest {
protected:
    // Input -> Invert -> Invert -> Delay500_8output, its eight outputs to Output inputs 1-8.
    void build_delay_chain()
    {
        in = place(kInput, 0, 0);
        inv1 = place(kInvert, 100, 0);
        inv2 = place(kInvert, 200, 0);
        delay = place(kDelay500x8, 300, 0);
        out = place(kOutput, 450, 0);
        wire(in, 0, inv1, 0);
        wire(inv1, 0, inv2, 0);
        wire(inv2, 0, delay, 0);
        for (int k = 0; k < 8; ++k)
            ASSERT_NE(wire(delay, k, out, k), nullptr);
    }
    const node_block_s* block(const dsp_node_s* m) const { return m->input_block; }
    std::vector<std::pair<const dsp_node_s*, const dsp_node_s*>> done_order() const
    {
        std::vector<std::pair<const dsp_node_s*, const dsp_node_s*>> v;
        for (const group_edge_s* e : design->edge_list(grp_done))
            v.emplace_back(e->upstream->module, e->downstream->module);
        return v;
    }

    dsp_node_s *in = nullptr, *inv1 = nullptr, *inv2 = nullptr, *delay = nullptr, *out = nullptr;
};

} // namespace

TEST_F(EstimateTest, StatusTextsOfTheReferenceDesigns)
{
    struct text_case {
        const char* what;
        int chain;     // Inverts between Input and Output; -1: the delay chain
        uint8_t rate;  // sample_rate_code
        const char* text;
    };
    const text_case cases[] = {
        {"Input -> Output at 48k", 0, 0, "DSP: 17.6%   Line: 1/512"},
        {"Input -> Invert -> Output at 48k", 1, 0, "DSP: 19.1%   Line: 2/512"},
        {"Input -> Invert -> Output at 96k", 1, 1, "DSP: 38.2%   Line: 2/512"},
        {"delay chain at 96k", -1, 1, "DSP: 104.0% exceed, Line: 11/512"},
        {"delay chain at 48k", -1, 0, "DSP: 52.0%   Line: 11/512"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        design = std::make_unique<DspDesign>(env());
        ctx.set_sample_rate_code(c.rate);
        if (c.chain < 0) {
            build_delay_chain();
        } else {
            dsp_node_s* from = place(kInput);
            dsp_node_s* to = place(kOutput);
            dsp_node_s* prev = from;
            for (int k = 0; k < c.chain; ++k) {
                dsp_node_s* inv = place(kInvert);
                wire(prev, 0, inv, 0);
                prev = inv;
            }
            wire(prev, 0, to, 0);
        }
        ASSERT_TRUE(design->design_changed(kResetCompiled));
        EXPECT_EQ(status_text(), QString::fromLatin1(c.text));
    }
}

TEST_F(EstimateTest, GrowthTakesTheHeaviestFrontierEdgeFirst)
{
    ctx.set_sample_rate_code(1);
    build_delay_chain();
    design->mark_active_paths();
    EXPECT_EQ(design->check_resource(1), resource_placed);
    // Delay -> Output (37.82) before Inv2 -> Delay (32.92) before Input -> Inv1 (12.7) before
    // Inv1 -> Inv2 (3.0), which finds both ends placed.
    using pair = std::pair<const dsp_node_s*, const dsp_node_s*>;
    EXPECT_EQ(done_order(), (std::vector<pair>{{delay, out}, {inv2, delay}, {in, inv1}, {inv1, inv2}}));
    for (const dsp_node_s* m : {in, inv1, inv2, delay, out})
        EXPECT_EQ(m->input_block->group, 0);
    EXPECT_NEAR(design->usage()[0].load, 104.04f, 1e-3);
    EXPECT_EQ(design->usage()[0].lines, 11u);
    EXPECT_EQ(design->usage()[1].load, 0.0f);
    // The eight wires from the delay into the Output module make one edge of count 8.
    ASSERT_EQ(out->input_block->incoming.size(), 1u);
    EXPECT_EQ(out->input_block->incoming[0]->count, 8u);
}

TEST_F(EstimateTest, InputStraightToOutputNeedsOneStep)
{
    dsp_node_s* i = place(kInput);
    dsp_node_s* o = place(kOutput);
    wire(i, 0, o, 0);
    design->design_changed(0);
    EXPECT_EQ(design->check_resource(1), resource_placed);
    ASSERT_EQ(design->edge_list(grp_done).size(), 1u);
    const group_edge_s* e = design->edge_list(grp_done).front();
    EXPECT_EQ(e->count, 1u);
    EXPECT_NEAR(e->weight, 17.6f, 1e-4);
    EXPECT_TRUE(design->edge_list(grp_dsp0).empty());
    EXPECT_TRUE(design->edge_list(grp_none).empty());
}

TEST_F(EstimateTest, NoPathFromAnEndModule)
{
    DebugLogRecorder recorder;
    const QStringList& log = recorder.lines;
    dsp_node_s* a = place(kInvert);
    dsp_node_s* b = place(kInvert);
    wire(a, 0, b, 0);
    design->design_changed(0);
    EXPECT_EQ(design->check_resource(1), resource_no_path);
    EXPECT_TRUE(log.contains(QStringLiteral("No Input->Output path ")));
    EXPECT_EQ(design->usage()[0].load, 0.0f);
    EXPECT_EQ(status_text(), QStringLiteral("DSP: 0.0%   Line: 0/512"));
}

TEST_F(EstimateTest, EdgesCountWiresBetweenTwoModulesAndLinesCountDrivenPins)
{
    dsp_node_s* i = place(kInput);
    dsp_node_s* g = place(kGateAdvanced); // two audio inputs, two outputs
    dsp_node_s* x = place(kInvert);
    dsp_node_s* y = place(kInvert);
    dsp_node_s* o = place(kOutput);
    wire(i, 0, g, 0);
    wire(i, 0, g, 1); // same output into two inputs of the same module
    wire(g, 0, o, 0);
    wire(g, 0, o, 1);
    wire(g, 0, x, 0); // one output wired to three inputs
    wire(x, 0, o, 2);
    wire(g, 1, y, 0);  // y reaches nothing: inactive
    design->design_changed(0);
    ASSERT_EQ(g->input_block->incoming.size(), 1u);
    EXPECT_EQ(g->input_block->incoming[0]->count, 2u);
    EXPECT_EQ(y->input_block->incoming.size(), 0u);
    EXPECT_EQ(y->input_block->group, 2);
    // Lines: Input out 1, Gate out 1 (its three wires count once), Invert x out 1.
    EXPECT_EQ(design->usage()[0].lines, 3u);
}

TEST_F(EstimateTest, AStepOverTheLineLimitIsUndoneAndItsUsageShown)
{
    dsp_node_s* i = place(kInput, 0, 0);
    dsp_node_s* o = place(kOutput, 0, 0);
    dsp_node_s* prev = i;
    for (int k = 0; k < 520; ++k) {
        dsp_node_s* inv = place(kInvert, 0, 0);
        ASSERT_NE(wire(prev, 0, inv, 0), nullptr);
        prev = inv;
    }
    wire(prev, 0, o, 0);
    ASSERT_TRUE(design->design_changed(0));
    EXPECT_EQ(design->check_resource(1), resource_insufficient);
    // The usage holds what the undone step computed: 513 lines on DSP0.
    EXPECT_EQ(design->usage()[0].lines, 513u);
    int unassigned = 0;
    for (const dsp_node_s* m : design->modules())
        unassigned += m->input_block->group == 2;
    EXPECT_EQ(unassigned, 522 - 1 - 1 - 512 + 1); // Input and Output seeded, 511 Inverts placed
    EXPECT_TRUE(status_text().endsWith(QStringLiteral("exceed, Line: 513/512")));
}

TEST_F(EstimateTest, BrixUnitsGrowLikeASingleDesign)
{
    // Each unit of a BRIX system is a processor of its own: its design is placed on DSP0 and
    // DSP1 by the same growth as a single-processor design's.
    dsp_node_s* i = place(kInput);
    dsp_node_s* a = place(kInvert);
    dsp_node_s* o = place(kOutput);
    wire(i, 0, a, 0);
    wire(a, 0, o, 0);
    design->mark_active_paths();
    EXPECT_EQ(design->check_resource(0), resource_placed);
    EXPECT_EQ(a->input_block->group, 0);
    EXPECT_EQ(i->output_block->group, 0);
    EXPECT_EQ(design->usage()[0].lines, 2u);
    editor_kind = document_kind::brix_system;
    design->update_resource_status();
    // The same load as the single design's "DSP: 19.1%   Line: 2/512".
    EXPECT_EQ(status_text(), QStringLiteral("DSP0:19.1% DSP1:0.0% "));
    // With no design open, the estimate is not grown and the pane keeps its text.
    EXPECT_EQ(design->check_resource(2), resource_insufficient);
    EXPECT_EQ(a->input_block->group, 2);
    editor_kind = document_kind::no_design;
    design->update_resource_status();
    EXPECT_EQ(status_text(), QStringLiteral("DSP0:19.1% DSP1:0.0% "));
}

TEST_F(EstimateTest, DeletingAModuleDropsItsEdges)
{
    build_delay_chain();
    ASSERT_TRUE(design->design_changed(0));
    design->delete_module(inv2);
    // The edge lists hold no edge of the deleted module, and the next estimate is sound.
    for (edge_list_id l : {grp_dsp0, grp_dsp1, grp_none, grp_done})
        for (const group_edge_s* e : design->edge_list(l)) {
            EXPECT_NE(e->upstream->module, inv2);
            EXPECT_NE(e->downstream->module, inv2);
        }
    EXPECT_TRUE(design->design_changed(kResetCompiled));
    EXPECT_EQ(status_text(), QStringLiteral("DSP: 0.0%   Line: 0/512"));
}
