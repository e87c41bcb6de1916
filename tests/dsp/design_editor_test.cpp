// Editing rules of the canvas driven through the model's event entry points (client
// coordinates): wire candidates, band wiring, deleting, drag limits and auto-scroll.
#include "design_fixture.h"
#include "dsp/design_editor.h"

#include <QPoint>

#include <functional>

using namespace design_test;

namespace {

// Fixture that adds a DesignEditor over the design that DesignTest opens, with an 800 by 550
// viewport. The scroll tests derive their edge zones from these numbers (550 - 16 - 30 and 800 -
// 16 - 10), and the drag test derives its right limit from them (800 + 2470).
class EditingTest : public DesignTest {
protected:
    void SetUp() override
    {
        DesignTest::SetUp();
        // The editor holds a reference to *design, so every test that replaces the design resets
        // the editor first and builds a new one over the new design.
        editor = std::make_unique<DesignEditor>(*design);
        editor->set_viewport(800, 550, 16, 16);
        // The drag limits come from the window size. ADragStopsAtTheRightLimit relies on the right
        // limit being the 800-pixel width plus 2470, which is 3270.
        editor->set_drag_limits_from_window(800, 550);
    }

    void TearDown() override
    {
        // The editor is released before DesignTest::TearDown closes the design, the same order the
        // per-case loops use when they rebuild both.
        editor.reset();
        DesignTest::TearDown();
    }

    std::unique_ptr<DesignEditor> editor;

    // Returns the centre of a module's body in client coordinates: its canvas position minus the
    // scroll offsets. A positive dx moves the point into the right half of the body, as body(in,
    // 20) does to pick an output row.
    QPoint body(const dsp_node_s* m, int dx = 0) const
    {
        // For a module at (100, 100) with scroll (0, 26), the y is 100 + height / 2 - 26.
        return {m->x + m->width / 2 + dx - editor->scroll_x, m->y + m->height / 2 - editor->scroll_y};
    }
    // Returns a point 3 pixels inside the left edge, at the vertical middle of pin row `row`. Rows
    // are 10 pixels tall from the module's top, so row 1 of a module at y = 20 is at y = 35 before
    // scrolling.
    QPoint left_strip(const dsp_node_s* m, int row) const
    {
        return {m->x + 3 - editor->scroll_x, m->y + row * 10 + 5 - editor->scroll_y};
    }
    // The same as left_strip on the output side, 3 pixels inside the right edge.
    QPoint right_strip(const dsp_node_s* m, int row) const
    {
        return {m->x + m->width - 3 - editor->scroll_x, m->y + row * 10 + 5 - editor->scroll_y};
    }
    // Press, move to the target (in two steps) and release with the left button.
    void gesture(QPoint from, QPoint to)
    {
        editor->mouse_down_left(from.x(), from.y());
        // The midpoint move gives the editor one intermediate mouse_move before the target, so
        // hovering and candidate tracking run as they would during a real drag.
        editor->mouse_move((from.x() + to.x()) / 2, (from.y() + to.y()) / 2);
        editor->mouse_move(to.x(), to.y());
        editor->mouse_up(true);
    }
    // Returns the module whose output feeds the given input, or nullptr when that input has no
    // wire; the index is not range-checked.
    static dsp_node_s* source_of(const dsp_node_s* m, int input)
    {
        const dsp_wire_s* w = m->inputs[static_cast<size_t>(input)].wire;
        return w ? w->source : nullptr;
    }
    static int source_output_of(const dsp_node_s* m, int input)
    {
        const dsp_wire_s* w = m->inputs[static_cast<size_t>(input)].wire;
        // Returns -1 for an unwired input, so the comparisons below fail instead of reading
        // through a null wire.
        return w ? static_cast<int>(w->source_output) : -1;
    }
};

} // namespace

TEST_F(EditingTest, WiringFromABodyTakesCandidatesFromThePinUnderTheCursor)
{
    struct release_case {
        const char* what;
        bool on_strip;       // left pin strip over the second input, else the left half of the body
        int first_output_to; // input that output 1 reaches
    };
    const release_case cases[] = {
        {"left strip over the second input", true, 1},
        {"left half of the body", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case rebuilds the design and the editor so that wires from the previous case cannot
        // pre-fill dst; the drag limits are not set on this rebuilt editor.
        editor.reset();
        design = std::make_unique<DspDesign>(env());
        editor = std::make_unique<DesignEditor>(*design);
        editor->set_viewport(800, 550, 16, 16);
        dsp_node_s* src = place(kDucker, 20, 20);       // three free inputs, two outputs
        dsp_node_s* dst = place(kGateAdvanced, 300, 20); // two free inputs
        editor->set_wire_mode();
        // The body point (x + 12, y + 15) sits in the left half, over no pin strip.
        const QPoint to = c.on_strip ? left_strip(dst, 1) : QPoint(dst->x + 12, dst->y + 15);
        // Pressing on the source's body in wire mode starts candidates from all of its pins. Only
        // its two outputs can reach dst, so two wires result.
        gesture(body(src), to);
        EXPECT_EQ(design->wire_count(), 2);
        // On the strip over input 1, output 0 lands there and output 1 takes the other free input
        // (1 - 1 = 0). On the body, output 0 takes input 0 and output 1 takes input 1.
        EXPECT_EQ(source_of(dst, c.first_output_to), src);
        EXPECT_EQ(source_output_of(dst, c.first_output_to), 0);
        EXPECT_EQ(source_of(dst, 1 - c.first_output_to), src);
        EXPECT_EQ(source_output_of(dst, 1 - c.first_output_to), 1);
        // Both candidate lists are empty after the release, and the source's own inputs stay
        // unwired.
        EXPECT_TRUE(editor->pending_input_wires().empty()); // the three from the inputs are dropped
        EXPECT_TRUE(editor->pending_output_wires().empty());
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(src->inputs[static_cast<size_t>(i)].wire, nullptr);
    }
}

TEST_F(EditingTest, ASingleWireJoinsOnlyAFreeInputOfItsType)
{
    dsp_node_s* in = place(kInput, 0, 0);
    dsp_node_s* inv = place(kInvert, 150, 0);
    dsp_node_s* gate = place(kGateSidechain, 300, 0); // input 1 is a control pin
    dsp_node_s* other = place(kInvert, 150, 100);
    editor->set_wire_mode();

    // The invert output is of type 0 and gate input 1 is of type 1, so the release joins nothing.
    gesture(right_strip(inv, 0), left_strip(gate, 1)); // type 0 onto type 1
    EXPECT_EQ(design->wire_count(), 0);

    gesture(right_strip(in, 0), left_strip(gate, 0));
    ASSERT_EQ(source_of(gate, 0), in);
    // A second wire onto an input that is already wired is refused, and the first source stays.
    gesture(right_strip(inv, 0), left_strip(gate, 0)); // input already wired
    EXPECT_EQ(source_of(gate, 0), in);
    EXPECT_EQ(design->wire_count(), 1);

    // Releasing on the module's own input is refused.
    gesture(right_strip(inv, 0), left_strip(inv, 0)); // a module to itself
    EXPECT_EQ(design->wire_count(), 1);

    // Starting on an input and releasing on an output still wires other's input from inv's output.
    gesture(left_strip(other, 0), right_strip(inv, 0)); // from an input to an output
    EXPECT_EQ(source_of(other, 0), inv);
    // Right half of a body with one pending wire: the output on the cursor's row.
    gesture(left_strip(inv, 0), body(in, 20));
    EXPECT_EQ(source_of(inv, 0), in);
    EXPECT_EQ(source_output_of(inv, 0), (in->height / 2) / 10);
    // Three wires: in to gate, inv to other, and in to inv.
    EXPECT_EQ(design->wire_count(), 3);
}

TEST_F(EditingTest, OnlyTheModuleUnderTheReleaseTakesTheWire)
{
    dsp_node_s* inv = place(kInvert, 20, 20);
    dsp_node_s* pins = place(kPinsTest, 300, 20); // inputs on rows 0 and 2, none on row 1
    editor->set_wire_mode();
    const QPoint from = right_strip(inv, 0);
    editor->mouse_down_left(from.x(), from.y());
    const QPoint over_input = left_strip(pins, 0);
    editor->mouse_move(over_input.x(), over_input.y());
    // While the cursor is over an input pin, the pending wire's destination is the module under
    // it.
    ASSERT_EQ(editor->pending_output_wires().front()->destination, pins);
    const QPoint no_pin = left_strip(pins, 1);
    editor->mouse_move(no_pin.x(), no_pin.y());
    // Moving over a row with no input clears the destination, so the release below joins nothing
    // even though the earlier hover found pins.
    EXPECT_EQ(editor->pending_output_wires().front()->destination, nullptr);
    editor->mouse_up(true);
    EXPECT_EQ(design->wire_count(), 0);
    EXPECT_EQ(pins->inputs[0].wire, nullptr);
}

TEST_F(EditingTest, BandMarkedPinsAreJoinedInOneGesture)
{
    dsp_node_s* delay = place(kDelay500x8, 20, 20);
    dsp_node_s* out = place(kOutput, 300, 20);
    editor->set_wire_mode();
    // A band over the right pin strip of outputs 1-4 of the delay.
    const QPoint a = right_strip(delay, 0) + QPoint(-1, -4);
    const QPoint b = right_strip(delay, 3) + QPoint(1, 2);
    // The press lands on empty canvas right of the delay, so it starts a band instead of a wire.
    // The band then spans back over the strip to b.
    editor->mouse_down_left(a.x() + 30, a.y() - 10); // empty canvas right of the delay
    editor->mouse_move(b.x(), b.y());
    editor->mouse_up(true);
    // Marking leaves four pending output wires and sets marked on exactly rows 0 to 3 of the eight
    // outputs.
    ASSERT_TRUE(editor->band_marked);
    EXPECT_EQ(editor->pending_output_wires().size(), 4u);
    for (int r = 0; r < 8; ++r)
        EXPECT_EQ(delay->output_place(r).marked, r < 4 ? 1 : 0) << r;
    // Press on a marked pin and release on the Output module's body.
    gesture(right_strip(delay, 2), QPoint(out->x + 12, out->y + 40));
    EXPECT_EQ(design->wire_count(), 4);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(source_of(out, k), delay);
        EXPECT_EQ(source_output_of(out, k), k);
    }
    EXPECT_FALSE(editor->band_marked);
    for (int r = 0; r < 8; ++r)
        EXPECT_EQ(delay->output_place(r).marked, 0);
}

TEST_F(EditingTest, ReleasingMarkedWiresOnEmptyCanvasKeepsThemForAnotherTry)
{
    dsp_node_s* delay = place(kDelay500x8, 20, 20);
    editor->set_wire_mode();
    const QPoint p = right_strip(delay, 0);
    // The band covers only the strip of output row 0, so one wire is pending.
    editor->mouse_down_left(p.x() + 30, p.y() - 8);
    editor->mouse_move(p.x() - 1, p.y() + 2);
    editor->mouse_up(true);
    ASSERT_EQ(editor->pending_output_wires().size(), 1u);
    // A release on empty canvas keeps the marked wire pending and its mark set, so another gesture
    // can still place it.
    gesture(right_strip(delay, 0), QPoint(700, 400));
    EXPECT_EQ(editor->pending_output_wires().size(), 1u);
    EXPECT_TRUE(editor->band_marked);
    // Switching to edit mode drops the pending wires and clears the marks.
    editor->set_edit_mode();
    EXPECT_TRUE(editor->pending_output_wires().empty());
    EXPECT_EQ(delay->output_place(0).marked, 0);
}

TEST_F(EditingTest, DeleteKeyInWireModeDeletesWhatIsUnderTheCursor)
{
    dsp_node_s* in = place(kInput, 0, 0);
    dsp_node_s* a = place(kInvert, 200, 0);
    dsp_node_s* b = place(kInvert, 200, 100);
    dsp_node_s* out = place(kOutput, 400, 0);
    dsp_wire_s* ia = wire(in, 0, a, 0);
    wire(in, 0, b, 0);
    wire(a, 0, out, 0);
    wire(b, 0, out, 1);
    editor->set_wire_mode();
    // Hover the middle of the wire a -> out.
    const dsp_wire_s* ao = a->outputs[0].wire;
    // The midpoint of the wire's start and end points is taken as a point on the wire, and the
    // hover must find exactly ao there.
    editor->mouse_move((ao->start_x + ao->end_x) / 2, (ao->start_y + ao->end_y) / 2);
    ASSERT_EQ(editor->hovered_wire(), ao);
    // The delete key removes only the hovered wire, leaving three.
    editor->key_delete();
    EXPECT_EQ(design->wire_count(), 3);
    EXPECT_EQ(out->inputs[0].wire, nullptr);
    // Over the right pin strip of output 1 of the Input module: both wires of that output.
    const QPoint p = right_strip(in, 0);
    // Over an output strip no single wire is hovered, so the delete key removes every wire of that
    // output: here both fan-outs of in's output 0, leaving only b to out.
    editor->mouse_move(p.x(), p.y());
    EXPECT_EQ(editor->hovered_wire(), nullptr);
    editor->key_delete();
    EXPECT_EQ(design->wire_count(), 1);
    EXPECT_EQ(a->inputs[0].wire, nullptr);
    EXPECT_EQ(b->inputs[0].wire, nullptr);
    (void)ia;
}

TEST_F(EditingTest, DropsGiveIdsFromTheLowestFreeInstance)
{
    // drop_module takes client coordinates and gives each new module the lowest instance number
    // not in use for its type.
    dsp_node_s* first = editor->drop_module(kInvert, "Invert", 10, 10);
    dsp_node_s* second = editor->drop_module(kInvert, "Invert", 10, 200);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->instance(), 0);
    EXPECT_EQ(second->instance(), 1);
    // The newest drop becomes the front of modules().
    EXPECT_EQ(design->modules().front(), second); // a drop brings the module to front
    EXPECT_EQ(parameter_table.size(), 2u);         // one row each from Invert_elem
    // A click selects first so that the delete key removes it; its parameter row goes with it,
    // leaving only the row of second.
    editor->mouse_down_left(body(first).x(), body(first).y());
    editor->mouse_up(true);
    editor->key_delete();
    EXPECT_EQ(design->module_count(), 1);
    EXPECT_EQ(parameter_table.size(), 1u);
    EXPECT_EQ(parameter_table[0].module_id, static_cast<int32_t>(second->id));
    dsp_node_s* third = editor->drop_module(kInvert, "Invert", 300, 10);
    // The freed instance 0 is reused before 2.
    EXPECT_EQ(third->instance(), 0);
    EXPECT_EQ(third->x, 300);
    // With scroll_x at 100, a drop at client x = 5 lands at canvas x = 105, while y is unscrolled
    // and stays 7.
    editor->scroll_x = 100;
    dsp_node_s* scrolled = editor->drop_module(kInvert, "Invert", 5, 7);
    EXPECT_EQ(scrolled->x, 105); // client point + scroll offsets
    EXPECT_EQ(scrolled->y, 7);
}

TEST_F(EditingTest, PopupDeleteRunsTheSameChecksAsTheDeleteKey)
{
    dsp_node_s* in = place(kInput, 0, 0);
    dsp_node_s* inv = place(kInvert, 200, 0);
    dsp_node_s* out = place(kOutput, 400, 0);
    wire(in, 0, inv, 0);
    wire(inv, 0, out, 0);
    // design_changed(0) recomputes the usage shown in the status window before it is checked.
    design->design_changed(0);
    ASSERT_EQ(status_text(), QStringLiteral("DSP: 19.1%   Line: 2/512"));
    services.set_compiled(1);

    std::vector<bool> warned;
    bool on_line = true;
    ctx.locked = 1;
    // The check callback records its warn argument and returns !on_line, so a false return refuses
    // deletion while the design is on line.
    services.check = [&](bool warn) { warned.push_back(warn); return !on_line; };

    // A locked design refuses the node menu, shows the "Design is locked" box with an empty
    // caption and offers the mode menu instead.
    EXPECT_EQ(editor->mouse_down_right(body(inv).x(), body(inv).y()), popup_kind::mode_menu); // locked
    EXPECT_TRUE(boxes.saw(QStringLiteral("Design is locked")));
    EXPECT_EQ(boxes.calls.back().caption, QString());
    ctx.locked = 0;
    EXPECT_EQ(editor->mouse_down_right(body(inv).x(), body(inv).y()), popup_kind::node_menu);
    EXPECT_EQ(editor->popup_module(), inv);
    // Locking after the menu opened still stops popup_delete, with one box and no deletion,
    // because the lock is checked again at delete time.
    ctx.locked = 1;
    boxes.calls.clear();
    editor->popup_delete();
    EXPECT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(design->module_count(), 3);
    ctx.locked = 0;
    // Unlocked but on line, the check runs once with warn = true and the module stays.
    editor->popup_delete(); // on line: refused after the prompt
    EXPECT_EQ(warned, std::vector<bool>{true});
    EXPECT_EQ(design->module_count(), 3);
    on_line = false;
    // Off line the module and its wires go. Compiled drops to 0 and the status shows 0.0% and 0
    // lines, because design_changed ran again.
    editor->popup_delete();
    EXPECT_EQ(design->module_count(), 2);
    EXPECT_EQ(ctx.design_compiled(), 0);
    EXPECT_EQ(status_text(), QStringLiteral("DSP: 0.0%   Line: 0/512")); // design_changed ran
}

TEST_F(EditingTest, RightClickOffAModuleOrInWireModeOffersTheModeMenu)
{
    dsp_node_s* inv = place(kInvert, 200, 0);
    // A right click over empty canvas gives the mode menu.
    EXPECT_EQ(editor->mouse_down_right(5, 400), popup_kind::mode_menu);
    editor->set_wire_mode();
    // In wire mode a right click on a module's body also gives the mode menu and does not select
    // it.
    EXPECT_EQ(editor->mouse_down_right(body(inv).x(), body(inv).y()), popup_kind::mode_menu);
    EXPECT_FALSE(inv->selected);
}

TEST_F(EditingTest, ADragStopsAtTheRightLimitAndFollowsAgainWhenTheCursorReturns)
{
    const int limit = 800 + 2470;
    dsp_node_s* m = place(kInvert, limit - 300, 100);
    const int w = m->width;
    QPoint p = body(m);
    editor->mouse_down_left(p.x(), p.y());
    ASSERT_TRUE(editor->dragging);
    editor->mouse_move(p.x() + 150, p.y());
    EXPECT_EQ(m->x, limit - 300 + 150);
    // A 400-pixel move would put the right edge 100 + w past the limit. The box stops with its
    // right edge on 3270, and held_x records the hold.
    editor->mouse_move(p.x() + 400, p.y());
    EXPECT_EQ(m->x + w, limit); // stopped with its right edge on the limit
    EXPECT_EQ(editor->held_x, 1);
    editor->mouse_move(p.x() + 500, p.y());
    EXPECT_EQ(m->x + w, limit);
    // The hold began where the box touched the limit: cursor at p.x + 300 - w.
    const int anchor = p.x() + 300 - w;
    // Moves still beyond the anchor keep the box held at the limit.
    editor->mouse_move(anchor + 10, p.y());
    EXPECT_EQ(m->x + w, limit);
    // Coming back 30 pixels inside the anchor releases the hold. The box follows from the anchor,
    // not from the original offset, so its right edge ends at limit - 30.
    editor->mouse_move(anchor - 30, p.y());
    EXPECT_EQ(editor->held_x, 0);
    EXPECT_EQ(m->x + w, limit - 30);
    // Vertical motion keeps following, and the y of 100 becomes 105.
    editor->mouse_move(anchor - 40, p.y() + 5);
    EXPECT_EQ(m->x + w, limit - 40);
    EXPECT_EQ(m->y, 105);
    editor->mouse_up(true);
    EXPECT_EQ(editor->held_x, 0);
    EXPECT_FALSE(editor->dragging);
}

TEST_F(EditingTest, HoldingTheCursorBelowTheWindowScrollsAtEveryTick)
{
    dsp_node_s* m = place(kInvert, 100, 100);
    dsp_node_s* n = place(kOutput, 400, 100);
    dsp_wire_s* w = wire(m, 0, n, 0);
    const QPoint p = body(m);
    editor->mouse_down_left(p.x(), p.y());
    // The bottom auto-scroll zone starts at 550 - 16 - 30 = 504.
    const int zone = 550 - 16 - 30;
    // The cursor at 530 is 26 pixels past the zone's start, and the scroll step equals that
    // distance.
    editor->mouse_move(p.x(), zone + 26);
    EXPECT_TRUE(editor->timer_enabled(timer_drag));
    EXPECT_EQ(editor->auto_step_y, 26);
    const int y0 = m->y;
    // Each tick scrolls by the step and moves the dragged module by the same amount. The wire's
    // start follows at the module's y + 5, the middle of pin row 0.
    editor->tm_drag_tick();
    EXPECT_EQ(editor->scroll_y, 26);
    EXPECT_EQ(m->y, y0 + 26);
    EXPECT_EQ(w->start_y, m->y + 5);
    EXPECT_TRUE(editor->timer_enabled(timer_drag)); // still past the edge
    editor->tm_drag_tick();
    EXPECT_EQ(editor->scroll_y, 52);
    EXPECT_EQ(m->y, y0 + 52);
    // Back inside the window the drag timer stops.
    editor->mouse_move(p.x(), 200); // back inside: the timer stops
    EXPECT_FALSE(editor->timer_enabled(timer_drag));
    editor->mouse_up(true);
}

TEST_F(EditingTest, TheBandKeepsItsCanvasAnchorWhileScrolling)
{
    place(kInvert, 100, 100);
    // A press on empty canvas in edit mode starts a band.
    editor->mouse_down_left(300, 300);
    ASSERT_TRUE(editor->band_active);
    // The x of 790 is past 800 - 16 - 10 = 774, which starts the selection scroll timer.
    editor->mouse_move(790, 300); // beyond 800 - 16 - 10
    EXPECT_TRUE(editor->timer_enabled(timer_editsel));
    // One tick scrolls by 16 and moves the band's start 16 pixels left in client coordinates (300
    // - 16 = 284), so the start stays on the same canvas point.
    editor->tm_editsel_tick();
    EXPECT_EQ(editor->scroll_x, 16);
    EXPECT_EQ(editor->band_x, 284);
    editor->mouse_up(true);
    EXPECT_FALSE(editor->timer_enabled(timer_editsel));
}

TEST_F(EditingTest, BandSelectsModulesAndModesClearTheOtherSelection)
{
    dsp_node_s* a = place(kInvert, 100, 100);
    dsp_node_s* b = place(kInvert, 200, 100);
    dsp_node_s* c = place(kInvert, 600, 400);
    editor->mouse_down_left(90, 90);
    // The band from (90, 90) to (260, 130) covers a and b at y = 100 but not c at (600, 400).
    editor->mouse_move(260, 130);
    editor->mouse_up(true);
    EXPECT_TRUE(a->selected);
    EXPECT_TRUE(b->selected);
    EXPECT_FALSE(c->selected);
    EXPECT_EQ(editor->selected_modules().size(), 2u);
    // Switching to wire mode clears the edit-mode selection, including each module's selected
    // flag.
    editor->set_wire_mode();
    EXPECT_TRUE(editor->selected_modules().empty());
    EXPECT_FALSE(a->selected);
}

TEST_F(EditingTest, DoubleClickIgnoresMovesUntilTheButtonIsReleased)
{
    dsp_node_s* m = place(kInvert, 100, 100);
    const QPoint p = body(m);
    editor->mouse_down_left(p.x(), p.y());
    editor->mouse_up(true);
    // double_click returns the module under the last click.
    EXPECT_EQ(editor->double_click(), m);
    editor->mouse_down_left(p.x(), p.y());
    // After a double click, moves are ignored until release, so the module stays at x = 100.
    editor->mouse_move(p.x() + 50, p.y());
    EXPECT_EQ(m->x, 100);
    editor->mouse_up(true);
    // The release resets ignore_moves, so this move is handled normally.
    editor->mouse_move(p.x() + 60, p.y());
    EXPECT_FALSE(editor->ignore_moves);
}

TEST_F(EditingTest, ModulesAndWiresRemovedByTheDesignLeaveTheEditor)
{
    dsp_node_s* in = place(kInput, 0, 0);
    dsp_node_s* a = place(kInvert, 200, 0);
    dsp_node_s* b = place(kInvert, 200, 100);
    wire(in, 0, a, 0);
    dsp_wire_s* ab = wire(a, 0, b, 0);
    // A selection and an open popup module are set up so that removals made through the design
    // must clear both.
    editor->select_module(a);
    editor->mouse_down_right(body(b).x(), body(b).y());
    ASSERT_EQ(editor->popup_module(), b);
    // Removed by the design itself (as a document close does), not through the editor.
    design->delete_wire(ab);
    design->delete_module(a);
    design->delete_module(b);
    EXPECT_TRUE(editor->selected_modules().empty());
    EXPECT_EQ(editor->popup_module(), nullptr);

    editor->set_wire_mode();
    editor->start_wires_at_module(in);
    // The Input module starts one pending wire per output, which is eight here.
    ASSERT_EQ(editor->pending_output_wires().size(), 8u);
    // Deleting the module through the design also drops its pending wires from the editor.
    design->delete_module(in);
    EXPECT_TRUE(editor->pending_output_wires().empty());
    // The design's link to the editor survives these removals.
    EXPECT_EQ(design->editor(), editor.get());
}

TEST_F(EditingTest, ADesignThatGoesFirstLeavesItsEditorEmpty)
{
    dsp_node_s* in = place(kInput, 0, 0);
    place(kInvert, 200, 0);
    editor->set_wire_mode();
    editor->start_wires_at_module(in);
    ASSERT_FALSE(editor->pending_output_wires().empty());
    // Destroying the design first empties the editor's pending wires and selection.
    design.reset();
    EXPECT_TRUE(editor->pending_output_wires().empty());
    EXPECT_TRUE(editor->selected_modules().empty());
    // The editor's destructor then runs with no design and must not reach one.
    editor.reset(); // touches no design
}

// Every edit after which the compiler would produce other tables makes the design "Not
// Compiled", whether or not it changes the active paths; a move or an edit that changes
// nothing leaves it compiled.
TEST_F(EditingTest, EditsThatChangeTheTablesMakeTheDesignNotCompiled)
{
    struct edit_case {
        const char* what;
        std::function<void(dsp_node_s* a, dsp_node_s* b)> edit;
        // The expected compiled flag after the edit: 0 where the tables would change, 1 where they
        // would not.
        uint8_t compiled_after;
    };
    const edit_case cases[] = {
        {"a dropped module", [this](dsp_node_s*, dsp_node_s*) { editor->drop_module(kInvert, "Invert", 10, 300); }, 0},
        {"a wire drawn off every path",
         [this](dsp_node_s* a, dsp_node_s* b) {
             editor->set_wire_mode();
             gesture(right_strip(a, 0), left_strip(b, 0));
             // ASSERT inside the lambda returns from the lambda only, and the loop then still
             // checks the flag.
             ASSERT_EQ(design->wire_count(), 1);
         },
         0},
        {"a wire off every path deleted",
         [this](dsp_node_s* a, dsp_node_s* b) {
             // The wire is added and the design recompiled first, so that its deletion is the only
             // change measured.
             wire(a, 0, b, 0);
             design->design_changed(0);
             services.set_compiled(1);
             editor->set_wire_mode();
             const QPoint p = right_strip(a, 0);
             editor->mouse_move(p.x(), p.y());
             // Hovering the output strip and pressing delete removes the output's single wire.
             editor->key_delete();
             ASSERT_EQ(design->wire_count(), 0);
         },
         0},
        {"the delete key over empty canvas",
         [this](dsp_node_s*, dsp_node_s*) {
             editor->set_wire_mode();
             // The point (700, 500) lies over no module or wire, so the delete key has nothing to
             // remove and the design stays compiled.
             editor->mouse_move(700, 500);
             editor->key_delete();
         },
         1},
        {"a module moved",
         [this](dsp_node_s* a, dsp_node_s*) {
             // A drag of 40 pixels across the body moves the module without changing the tables.
             gesture(body(a), body(a, 40));
             ASSERT_NE(a->x, 20);
         },
         1},
    };
    for (const edit_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a new design and editor set up as in SetUp, so earlier edits
        // cannot carry over.
        editor.reset();
        design = std::make_unique<DspDesign>(env());
        editor = std::make_unique<DesignEditor>(*design);
        editor->set_viewport(800, 550, 16, 16);
        editor->set_drag_limits_from_window(800, 550);
        dsp_node_s* a = place(kInvert, 20, 20);
        dsp_node_s* b = place(kInvert, 300, 20);
        // Each case starts with its usage computed and the design marked compiled, so the flag
        // checked afterwards reflects only the edit.
        design->design_changed(0);
        services.set_compiled(1);
        c.edit(a, b);
        EXPECT_EQ(ctx.design_compiled(), c.compiled_after);
    }
}
