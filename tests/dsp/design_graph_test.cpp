// Loop check, active paths and what design_changed reports.
#include "design_fixture.h"

using namespace design_test;

namespace {

// GraphTest adds two helpers to the shared fixture. The first builds wires that skip the editor's
// checks. The second counts the loop messages the design has shown.
class GraphTest : public DesignTest {
protected:
    // A wire the editor would refuse (same module, any pin types), as a document may hold.
    dsp_wire_s* raw_wire(dsp_node_s* from, int out, dsp_node_s* to, int in)
    {
        // commit_wire takes the wire exactly as built here, with only its four end fields set.
        // This lets a self-join reach the design, although wire() refuses one for the same module
        // (see wire(a, 0, a, 0) in the model tests).
        auto* w = new dsp_wire_s;
        w->source = from;
        w->source_output = static_cast<uint32_t>(out);
        w->destination = to;
        w->destination_input = static_cast<uint32_t>(in);
        design->commit_wire(w);
        return w;
    }
    int loop_boxes() const
    {
        int n = 0;
        // Each comparison yields 0 or 1, so the sum is the number of recorded boxes that match all
        // three of the loop message's text, caption and Stop icon.
        for (const auto& c : boxes.calls)
            n += c.text == QStringLiteral("System contain loop") && c.caption == QStringLiteral("Error")
                 && c.icon == platform::MsgIcon::Stop;
        return n;
    }
};

} // namespace

TEST_F(GraphTest, AWireBackIntoItsOwnModuleIsALoop)
{
    dsp_node_s* a = place(kInvert);
    dsp_wire_s* w = raw_wire(a, 0, a, 0);
    // The single wire is both the way out of and the way back into the module, so
    // check_system_loop reports a loop and marks that wire.
    EXPECT_TRUE(design->check_system_loop());
    EXPECT_EQ(w->in_loop, 1);
    EXPECT_EQ(loop_boxes(), 1);
}

TEST_F(GraphTest, ALoopThroughSeveralModulesMarksItsWires)
{
    dsp_node_s* in = place(kInput);
    // Every Ducker input feeds both of its outputs. So c's wire into input 1 reaches output 0
    // again, which closes a → b → c → a.
    dsp_node_s* a = place(kDucker); // three inputs, all feeding both outputs
    dsp_node_s* b = place(kInvert);
    dsp_node_s* c = place(kInvert);
    dsp_wire_s* feed = wire(in, 0, a, 0);
    dsp_wire_s* ab = wire(a, 0, b, 0);
    dsp_wire_s* bc = wire(b, 0, c, 0);
    dsp_wire_s* ca = wire(c, 0, a, 1);
    ASSERT_TRUE(feed && ab && bc && ca);
    EXPECT_TRUE(design->check_system_loop());
    EXPECT_EQ(ab->in_loop, 1);
    EXPECT_EQ(bc->in_loop, 1);
    EXPECT_EQ(ca->in_loop, 1);
    // The feed only enters the loop from the Input module, and nothing leads back to Input, so it
    // stays unmarked.
    EXPECT_EQ(feed->in_loop, 0);
    // design_changed reports the loop and does not stop there: the estimate is shown, the
    // marks are renewed and the design is not compiled.
    ctx.set_design_compiled(1);
    EXPECT_TRUE(status_text().isEmpty());
    // When a loop is found, design_changed returns false.
    EXPECT_FALSE(design->design_changed(kResetCompiled));
    // The usage line shows zeros because no wire is active while the loop is the only thing after
    // Input.
    EXPECT_EQ(status_text(), QStringLiteral("DSP: 0.0%   Line: 0/512"));
    // The second loop box comes from design_changed; the first came from the explicit
    // check_system_loop call above.
    EXPECT_EQ(loop_boxes(), 2);
    EXPECT_EQ(ctx.design_compiled(), 0);
    EXPECT_EQ(feed->active, 0) << "the loop reaches no output module";
    EXPECT_EQ(ab->in_loop, 1);
}

TEST_F(GraphTest, AControlInputOfAnAudioOnlyModuleDoesNotCloseALoop)
{
    dsp_node_s* g = place(kGateSidechain); // inputs: audio, control
    // Input 1 is a control pin with no output depending on it. Input 0 feeds output 0. A wire from
    // output 0 back into input 1 therefore reaches no output and forms no cycle.
    ASSERT_EQ(g->inputs[1].pin_type, 1);
    EXPECT_TRUE(g->inputs[1].dependencies.empty());
    EXPECT_EQ(g->inputs[0].dependencies, std::vector<int32_t>{0});
    raw_wire(g, 0, g, 1);
    EXPECT_FALSE(design->check_system_loop());
    EXPECT_EQ(loop_boxes(), 0);
}

TEST_F(GraphTest, ActivePathsRunFromInputToOutput)
{
    dsp_node_s* in = place(kInput);
    dsp_node_s* a = place(kInvert);
    dsp_node_s* dead = place(kInvert);
    dsp_node_s* out = place(kOutput);
    dsp_wire_s* w1 = wire(in, 0, a, 0);
    dsp_wire_s* w2 = wire(a, 0, out, 0);
    dsp_wire_s* branch = wire(a, 0, dead, 0);
    // mark_active_paths returns true because marks changed. The second call at the end returns
    // false once they are settled.
    EXPECT_TRUE(design->mark_active_paths());
    EXPECT_EQ(w1->active, 1);
    EXPECT_EQ(w2->active, 1);
    // The branch into dead reaches no Output module, so it stays inactive. Output 0 of a still
    // counts as used through w2.
    EXPECT_EQ(branch->active, 0);
    // The masks carry one bit per pin; bit 0 stands for pin 0.
    EXPECT_EQ(a->used_input_mask, 1);
    EXPECT_EQ(a->used_output_mask, 1);
    EXPECT_EQ(in->used_output_mask, 1);
    EXPECT_EQ(out->used_input_mask, 1);
    EXPECT_EQ(dead->used_input_mask, 0);
    EXPECT_EQ(dead->inputs[0].used, 0);
    EXPECT_FALSE(design->mark_active_paths()); // nothing changed
}

TEST_F(GraphTest, RemovingThePathToTheOutputClearsEveryMarkAndResetsCompiled)
{
    dsp_node_s* in = place(kInput);
    dsp_node_s* a = place(kInvert);
    dsp_node_s* out = place(kOutput);
    wire(in, 0, a, 0);
    dsp_wire_s* last = wire(a, 0, out, 0);
    // A first pass sets the marks on the complete path before the last wire is cut.
    ASSERT_TRUE(design->design_changed(0));
    design->delete_wire(last);
    // The compiled flag is set through the host services, so the reset below shows both in the
    // context and in the form's label.
    services.set_compiled(1);
    // The path changed, so true is returned and kResetCompiled clears the compiled state.
    EXPECT_TRUE(design->design_changed(kResetCompiled));
    EXPECT_EQ(ctx.design_compiled(), 0);
    EXPECT_EQ(MSGForm->SzSP_compile->text(), QStringLiteral("Not Compiled"));
    for (dsp_node_s* m : {in, a, out}) {
        EXPECT_EQ(m->used_input_mask, 0);
        EXPECT_EQ(m->used_output_mask, 0);
    }
    EXPECT_EQ(in->outputs[0].used, 0);
}

TEST_F(GraphTest, AnUnchangedGraphKeepsTheCompiledState)
{
    dsp_node_s* in = place(kInput);
    dsp_node_s* out = place(kOutput);
    wire(in, 0, out, 0);
    // This first pass settles the marks, so the next call sees no change in the paths.
    ASSERT_TRUE(design->design_changed(0));
    services.set_compiled(1);
    EXPECT_TRUE(design->design_changed(kResetCompiled)); // paths unchanged
    EXPECT_EQ(ctx.design_compiled(), 1);
    dsp_node_s* extra = place(kInvert);
    // Output 1 of Input into extra is a branch that reaches no Output. Passing flag 0 asks for no
    // reset in any case.
    wire(in, 1, extra, 0);
    EXPECT_TRUE(design->design_changed(0)); // a load does not reset it
    EXPECT_EQ(ctx.design_compiled(), 1);
}

TEST_F(GraphTest, PinsLeftBehindLoseTheirMarksInTheSameCheck)
{
    // One edit both opens a new path and cuts an old one: the old pins must not stay active.
    dsp_node_s* in = place(kInput);
    dsp_node_s* a = place(kInvert);
    dsp_node_s* b = place(kInvert);
    dsp_node_s* out = place(kOutput);
    wire(in, 0, a, 0);
    dsp_wire_s* old_tail = wire(a, 0, out, 0);
    ASSERT_TRUE(design->design_changed(0));
    // Before the edit, output 0 of a is on the active path.
    ASSERT_EQ(a->used_output_mask, 1);
    design->delete_wire(old_tail);
    wire(in, 1, b, 0);
    wire(b, 0, out, 1);
    EXPECT_TRUE(design->design_changed(kResetCompiled));
    EXPECT_EQ(a->inputs[0].used, 0);
    EXPECT_EQ(a->outputs[0].used, 0);
    EXPECT_EQ(a->used_input_mask, 0);
    EXPECT_EQ(a->used_output_mask, 0);
    // The new path leaves Input by output 1 and enters Output by input 1, hence bit 1 (0b10) in
    // both masks.
    EXPECT_EQ(in->used_output_mask, 0b10);
    EXPECT_EQ(b->used_input_mask, 1);
    EXPECT_EQ(out->used_input_mask, 0b10);
    // The estimate counts only the new path: Input, b and Output.
    EXPECT_EQ(status_text(), QStringLiteral("DSP: 19.1%   Line: 2/512"));
}

TEST_F(GraphTest, WithoutInputModuleNothingIsActive)
{
    dsp_node_s* a = place(kInvert);
    dsp_node_s* out = place(kOutput);
    dsp_wire_s* w = wire(a, 0, out, 0);
    // With no Input module no path can start, so nothing is marked and false is returned.
    EXPECT_FALSE(design->mark_active_paths());
    EXPECT_EQ(w->active, 0);
    EXPECT_EQ(a->used_output_mask, 0);
}
