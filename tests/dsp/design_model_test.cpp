// Modules, pins, ids, end modules and wires of the design model.
#include "design_fixture.h"

#include "dsp/dsp_design_host.h"
#include "dsp/module_picture.h"

#include <algorithm>

using namespace design_test;

namespace {

// ModelTest uses the shared design fixture unchanged.
class ModelTest : public DesignTest {};

std::vector<dsp_wire_s*> ring_of(const DspDesign& d)
{
    // The wires are copied in ring order so that tests can compare the order in which the ring
    // keeps them.
    return {d.wires().begin(), d.wires().end()};
}

} // namespace

TEST_F(ModelTest, ModuleIsBuiltFromItsCatalogueRow)
{
    dsp_node_s* m = place(kPinsTest, 100, 50); // input pins "0N1E", output "0E"
    ASSERT_NE(m, nullptr);
    // The id is the module type shifted 16 bits left plus the instance number, 0 for the first of
    // its type.
    EXPECT_EQ(m->id, (62u << 16) + 0);
    EXPECT_EQ(m->type, find_module_by_id(kPinsTest));
    EXPECT_EQ(m->input_count, 2);
    EXPECT_EQ(m->output_count, 1);
    EXPECT_EQ(m->inputs[0].row, 0);
    EXPECT_EQ(m->inputs[0].pin_type, 0);
    EXPECT_EQ(m->inputs[1].row, 2);
    EXPECT_EQ(m->inputs[1].pin_type, 1);
    // input_place is indexed by row, not by pin. Rows 0 and 2 carry pins and row 1 is empty. Row 2
    // resolves to inputs[1].
    EXPECT_TRUE(m->input_place(0).present);
    EXPECT_FALSE(m->input_place(1).present);
    EXPECT_TRUE(m->input_place(2).present);
    EXPECT_EQ(m->input_place(2).pin, &m->inputs[1]);
    EXPECT_EQ(m->input_place(2).pin_index, 1);
    EXPECT_FALSE(m->input_place(3).present);
    // Rows 0..2 need 2 x 10 + 10 = 30; two title lines need 2 x 13 + 10 = 36; minimum 10.
    EXPECT_EQ(m->height, 36);
    // A freshly placed pin has no line address yet.
    EXPECT_EQ(m->inputs[0].line_address, kNoAddress);
    EXPECT_EQ(m->blocks.size(), 1u);
    // This type has one cost block, which serves as both the input and the output block.
    EXPECT_EQ(m->input_block, m->output_block);
    EXPECT_EQ(m->input_block->cost_block, &m->type->blocks[0]);
    // Input places run down the left strip, output places down the right one.
    EXPECT_EQ(m->input_place(2).left, 100);
    EXPECT_EQ(m->input_place(2).top, 70);
    EXPECT_EQ(m->input_place(2).right, 108);
    EXPECT_EQ(m->input_place(2).bottom, 80);
    EXPECT_EQ(m->output_place(0).left, 100 + m->width - 8);
    EXPECT_EQ(m->output_place(0).right, 100 + m->width);
    EXPECT_EQ(design->module_count(), 1);
    EXPECT_EQ(ctx.design_modified(), 1);
}

TEST_F(ModelTest, TitleStarsBecomeLinesAndBlanks)
{
    // Titles measured 7 pixels a character, "500ms" 2 more.
    services.measure = [](const QByteArray& t) { return 7 * int(t.size()) + (t == "500ms" ? 2 : 0); };
    dsp_node_s* m = place(kDelay500x8); // title "Delay*500ms", minimum height 90
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->title, "Delay 500ms");
    // The star becomes a space in the title but a line break in title_lines. The "(1)" line
    // follows for this first instance.
    EXPECT_EQ(m->title_lines, (QList<QByteArray>{"Delay", "500ms", "(1)"}));
    EXPECT_EQ(m->height, 90); // rows need 80, three lines 49, minimum 90
    EXPECT_EQ(m->width, 37 + 48); // the widest line, "500ms", and the margin
}

TEST_F(ModelTest, TypesThatCannotBePlacedMakeNothingAndSaySo)
{
    struct refusal_case {
        int32_t type;
        const char* text;
    };
    const refusal_case cases[] = {
        {12345, "Module type 12345 has no row in the module catalogue."},
        {43, "Module type 43 has no row in the module catalogue."}, // registered, not in the catalogue
        {kExternalInput, "Module type 50 (\"External Input\") is not in the module library."}, // not registered
    };
    ASSERT_NE(find_module_by_id(43), nullptr);
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(c.type);
        boxes.calls.clear();
        // place shows the refusal itself as a single Error/Stop box and returns nullptr.
        EXPECT_EQ(place(c.type), nullptr);
        ASSERT_EQ(boxes.calls.size(), 1u);
        EXPECT_EQ(boxes.calls[0].caption, QStringLiteral("Error"));
        EXPECT_EQ(boxes.calls[0].text, QString::fromLatin1(c.text));
        EXPECT_EQ(boxes.calls[0].icon, platform::MsgIcon::Stop);
        // With a refusal text asked for, the caller says it instead.
        boxes.calls.clear();
        QString why;
        // When a QString pointer is given, the refusal text goes there and no box is shown.
        EXPECT_EQ(design->add_module(c.type, QByteArray(), false, 0, 0, 0, &why), nullptr);
        EXPECT_EQ(why, QString::fromLatin1(c.text));
        EXPECT_TRUE(boxes.calls.empty());
    }
    // end_module finds nothing because none of the refused types was placed.
    EXPECT_EQ(design->end_module(end_external_input), nullptr);
    EXPECT_EQ(design->module_count(), 0);
}

TEST_F(ModelTest, IdsTakeTheLowestFreeInstance)
{
    dsp_node_s* a = place(kInvert);
    dsp_node_s* b = place(kInvert);
    dsp_node_s* g = place(kGateBasic);
    EXPECT_EQ(a->id, (81u << 16) | 0);
    EXPECT_EQ(b->id, (81u << 16) | 1);
    EXPECT_EQ(g->id, (54u << 16) | 0);
    design->delete_module(a);
    dsp_node_s* c = place(kInvert);
    // After a deletion the lowest free instance is reused, so c takes 0 again. The next Invert
    // takes 2 because 1 is still held by b.
    EXPECT_EQ(c->id, (81u << 16) | 0);
    EXPECT_EQ(place(kInvert)->id, (81u << 16) | 2);
    // new_node_id returns the lowest instance that is not yet used: 0, 1 and 2 are taken for type
    // 81, so it gives 3.
    EXPECT_EQ(design->new_node_id(81), 3);
    EXPECT_EQ(design->new_node_id(54), 1);
    // A document load keeps the stored id.
    dsp_node_s* kept = design->add_module(kInvert, QByteArray(), true, (81u << 16) | 40, 0, 0);
    EXPECT_EQ(kept->id, (81u << 16) | 40);
    EXPECT_EQ(design->find_module((81u << 16) | 40), kept);
}

TEST_F(ModelTest, EndModulesAreRefusedOnceAndAcceptedAfterDelete)
{
    dsp_node_s* in = place(kInput);
    dsp_node_s* out = place(kOutput);
    ASSERT_TRUE(in && out);
    EXPECT_EQ(design->end_module(end_input), in);
    EXPECT_EQ(design->end_module(end_output), out);
    struct { int32_t type; const char* text; } refusals[] = {
        {kInput, "Only 1 input module is allowed"},
        {kOutput, "Only 1 output module is allowed"},
    };
    for (const auto& r : refusals) {
        boxes.calls.clear();
        // A second Input or Output is refused with its own message while the first one exists.
        EXPECT_EQ(place(r.type), nullptr);
        ASSERT_EQ(boxes.calls.size(), 1u);
        EXPECT_EQ(boxes.calls[0].caption, QStringLiteral("Error"));
        EXPECT_EQ(boxes.calls[0].text, QString::fromLatin1(r.text));
        EXPECT_EQ(boxes.calls[0].icon, platform::MsgIcon::Stop);
    }
    EXPECT_EQ(design->module_count(), 2);
    design->delete_module(in);
    EXPECT_EQ(design->end_module(end_input), nullptr);
    boxes.calls.clear();
    // After the delete the end slot is free again, so Input is accepted silently and takes
    // instance 0.
    dsp_node_s* again = place(kInput);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->instance(), 0);
    EXPECT_TRUE(boxes.calls.empty());
}

TEST_F(ModelTest, WiresStayGroupedBySourceOutput)
{
    dsp_node_s* in = place(kInput);
    dsp_node_s* a = place(kInvert, 200, 0);
    dsp_node_s* b = place(kInvert, 200, 100);
    dsp_node_s* out = place(kOutput, 400, 0);
    dsp_wire_s* w1 = wire(in, 0, a, 0);
    dsp_wire_s* w2 = wire(a, 0, out, 0);
    dsp_wire_s* w3 = wire(in, 1, b, 0);
    dsp_wire_s* w4 = wire(in, 0, out, 1); // joins the run of output 0
    ASSERT_TRUE(w1 && w2 && w3 && w4);
    // Wires stay in contiguous runs by source output. A wire joining an existing run is placed at
    // its head, so w4 comes before w1, and w3 starts a new run at the end.
    EXPECT_EQ(ring_of(*design), (std::vector<dsp_wire_s*>{w4, w1, w2, w3}));
    // The output's wire pointer names the head of its run, which output_wires then walks.
    EXPECT_EQ(in->outputs[0].wire, w4);
    EXPECT_EQ(design->output_wires(in, 0), (std::vector<dsp_wire_s*>{w4, w1}));
    EXPECT_EQ(out->inputs[1].wire, w4);
    // A wire starts at the source's right edge, at its pin row × 10 + 5. Output 0 sits in row 0,
    // so start_y is y + 5. Input 1 of Output sits in row 1, so end_y is y + 15.
    EXPECT_EQ(w4->start_x, in->x + in->width);
    EXPECT_EQ(w4->start_y, in->y + 5);
    EXPECT_EQ(w4->end_y, out->y + 10 + 5);

    // Refused joins: taken input, other module missing, same module, bad pins.
    EXPECT_EQ(wire(b, 0, out, 1), nullptr);
    EXPECT_EQ(wire(a, 0, a, 0), nullptr);
    EXPECT_EQ(wire(a, 1, out, 2), nullptr);

    // Removing the head of a run moves the output's pointer to the next wire. Removing the last
    // one in the run clears it.
    design->delete_wire(w4);
    EXPECT_EQ(in->outputs[0].wire, w1);
    EXPECT_EQ(out->inputs[1].wire, nullptr);
    design->delete_wire(w1);
    EXPECT_EQ(in->outputs[0].wire, nullptr);
    EXPECT_EQ(design->wire_count(), 2);

    // Deleting a module removes every wire at either end of it: w2 goes with a, and Output's input
    // 0 is cleared.
    design->delete_module(a);
    EXPECT_EQ(ring_of(*design), (std::vector<dsp_wire_s*>{w3}));
    EXPECT_EQ(out->inputs[0].wire, nullptr);
}

TEST_F(ModelTest, SlopesOfVerticalAndHorizontalWires)
{
    dsp_wire_s w;
    struct { int sx, sy, ex, ey; double slope, inverse; } cases[] = {
        {10, 10, 10, 50, kInfiniteSlope, 0.0},
        {10, 10, 50, 10, 0.0, kInfiniteSlope},
        {0, 0, 10, 20, 2.0, 0.5},
    };
    for (const auto& c : cases) {
        w.start_x = c.sx;
        w.start_y = c.sy;
        w.end_x = c.ex;
        w.end_y = c.ey;
        // A vertical wire gets the infinite slope and an inverse of 0, and a horizontal one the
        // reverse. For (0,0)–(10,20), slope = 20 / 10 = 2 and inverse = 0.5.
        update_wire_slopes(w);
        EXPECT_EQ(w.slope, c.slope);
        EXPECT_EQ(w.inverse_slope, c.inverse);
    }
    w = dsp_wire_s{};
    w.start_x = 0, w.start_y = 0, w.end_x = 100, w.end_y = 50;
    update_wire_slopes(w);
    // The segment runs along y = x / 2, so x = 50 lies on y = 25 but not on y = 30.
    EXPECT_TRUE(wire_crosses_box(w, 50, 25, 1, 1));
    EXPECT_FALSE(wire_crosses_box(w, 50, 30, 1, 1));
    EXPECT_TRUE(wire_crosses_box(w, 50, 25, 200, 200)); // the segment lies inside the box
    EXPECT_FALSE(wire_crosses_box(w, 150, 75, 10, 10)); // beyond its end
}

TEST_F(ModelTest, DeletingAModuleRemovesItsRowsAndRenumbersLaterGroups)
{
    dsp_node_s* gate = place(kGateBasic);
    design->create_component_form(gate, "Gate-Basic");
    dsp_node_s* gate2 = place(kGateBasic);
    design->create_component_form(gate2, "Gate-Basic");
    // Each Gate-Basic adds 9 parameter rows, so two give 18.
    ASSERT_EQ(parameter_table.size(), 18u);
    ASSERT_EQ(gate2->elements.size(), 2u);
    EXPECT_EQ(gate2->elements[0].first_row, 13);
    design->delete_module(gate);
    ASSERT_EQ(parameter_table.size(), 9u);
    for (const auto& r : parameter_table)
        EXPECT_EQ(r.module_id, static_cast<int32_t>(gate2->id));
    // Deleting the first gate removes its 9 rows. Later groups shift down by 9, from 13 to 4.
    EXPECT_EQ(gate2->elements[0].first_row, 4);
    EXPECT_EQ(gate2->elements[1].first_row, 7);
    // Deleting a module clears the compiled flag.
    EXPECT_EQ(ctx.design_compiled(), 0);
}
