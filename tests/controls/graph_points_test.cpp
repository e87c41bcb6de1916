// Control points of the graph windows: hit boxes, press / drag / hover / release, the hover
// label's place, the draw order, slot binding, and rows a drag must not change.
#include "controls/graph/dynamics_curves.h"
#include "controls/graph/graph_factory.h"
#include "controls/graph/pass_curves.h"
#include "graph_test_support.h"

#include <QPoint>
#include <gtest/gtest.h>

namespace {

// A type-0 compressor on the shipped layout (plot 40..300 x 15..275, -60..0 dB both ways) with
// its six slots bound: T -20, R 4, hard knee, W 5, bypass off.
struct compressor_fixture {
    GraphRowTable rows;
    std::unique_ptr<GraphModel> g;
    int32_t t_row, r_row, k_row, w_row, b_row;

    explicit compressor_fixture(float T = -20.0f, int type = 0)
    {
        const QByteArray t1 = "@" + QByteArray::number(type) + "/w320/h300";
        EXPECT_TRUE(build_graph_model(t1, "@40:300:15:275/#-60:6:10:-60:6:10",
                                      "@65535:8421504", "Comp(1)", &g)
                        .isEmpty());
        t_row = rows.add(T, -60.0f, 0.0f);
        r_row = rows.add(4.0f, 1.0f, 20.0f);
        k_row = rows.add(0.0f, 0.0f, 1.0f);
        w_row = rows.add(5.0f, 0.0f, 20.0f);
        b_row = rows.add(0.0f, 0.0f, 1.0f);
        bind(0);
        g->compute(rows);
    }
    void bind(int curve)
    {
        g->set_para_idx(curve, kDynThresholdSlot, t_row);
        g->set_para_idx(curve, kDynRatioSlot, r_row);
        g->set_para_idx(curve, kDynKneeSlot, k_row);
        g->set_para_idx(curve, kDynRangeSlot, w_row);
        g->set_para_idx(curve, kDynBypassSlot, b_row);
    }
    QPoint centre(int point) const
    {
        const rect_s& b = g->points()[size_t(point)].box;
        return QPoint((b.left + b.right) / 2, (b.top + b.bottom) / 2);
    }
};

} // namespace

TEST(graph_points, hover_label_text_and_place)
{
    compressor_fixture f;
    const FixedMetrics m;
    const QPoint t = f.centre(kDynThresholdPoint);
    EXPECT_EQ(t, QPoint(213, 101));   // (-20, -20) on the diagonal
    EXPECT_EQ(f.g->points()[0].box.left, 210);
    EXPECT_EQ(f.g->points()[0].box.bottom, 104);

    const graph_move_s mv = f.g->mouse_move(t.x() + 3, t.y() - 3, f.rows);
    EXPECT_TRUE(mv.repaint);
    EXPECT_TRUE(mv.edits.empty());
    ASSERT_EQ(f.g->hovered(), 0);
    std::optional<placed_text_s> label = f.g->hover_label(m);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text, QStringLiteral("Threshold"));
    // Above the box, its right edge less half the label's width.
    EXPECT_EQ(label->y, 98 - 13);
    EXPECT_EQ(label->x, 216 - 27);

    // Moving off the point paints once more without a label.
    EXPECT_TRUE(f.g->mouse_move(20, 20, f.rows).repaint);
    EXPECT_FALSE(f.g->hover_label(m));
    EXPECT_FALSE(f.g->mouse_move(21, 20, f.rows).repaint);

    // Near the top edge the label goes below the point, left of it.
    compressor_fixture top(-2.0f);
    const QPoint tt = top.centre(kDynThresholdPoint);
    top.g->mouse_move(tt.x(), tt.y(), top.rows);
    label = top.g->hover_label(m);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->y, top.g->points()[0].box.bottom);
    EXPECT_EQ(label->x, top.g->points()[0].box.left - 54);

    // Near the right edge it ends 2 pixels inside the plot.
    const QPoint r = f.centre(kDynRatioPoint);
    EXPECT_EQ(r.x(), f.g->axes().value_to_x(0.0f) - 3);
    f.g->mouse_move(r.x(), r.y(), f.rows);
    label = f.g->hover_label(m);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text, QStringLiteral("Ratio"));
    EXPECT_EQ(label->y, r.y() - 3 - 13);
    EXPECT_EQ(label->x, 300 - 30 - 2);
}

TEST(graph_points, press_picks_the_first_point_and_hover_the_last)
{
    // Two points on one spot: with W = 0 both knee points sit on the threshold point.
    compressor_fixture f;
    f.rows.rows[size_t(f.w_row)].value = 0.0f;
    f.g->compute(f.rows);
    const QPoint t = f.centre(kDynThresholdPoint);
    ASSERT_EQ(f.centre(kDynRangeHighPoint), t);
    f.g->mouse_move(t.x(), t.y(), f.rows);
    EXPECT_EQ(f.g->hovered(), 3);
    EXPECT_EQ(f.g->point_at(t.x(), t.y()), 0);
    EXPECT_EQ(f.g->point_at(t.x() + 4, t.y()), -1);
    EXPECT_TRUE(f.g->mouse_down(t.x(), t.y()));
    EXPECT_EQ(f.g->dragged(), 0);
    EXPECT_EQ(f.g->hovered(), -1);
    f.g->mouse_up(t.x(), t.y());
    EXPECT_EQ(f.g->dragged(), -1);
    // A press outside every box does nothing.
    EXPECT_FALSE(f.g->mouse_down(5, 5));
    EXPECT_EQ(f.g->dragged(), -1);
    EXPECT_TRUE(f.g->mouse_move(6, 6, f.rows).edits.empty());
}

TEST(graph_points, pressing_a_curve_brings_it_to_the_front)
{
    compressor_fixture f(-20.0f, 8);   // compressor and limiter
    f.bind(1);
    f.g->compute(f.rows);
    EXPECT_EQ(f.g->draw_order(), (std::vector<int>{0, 1}));
    ASSERT_EQ(f.g->points().size(), 8u);
    EXPECT_EQ(f.g->points()[4].label, QStringLiteral("Limiter threshold"));
    EXPECT_EQ(f.g->points()[1].label, QStringLiteral("Compressor ratio"));
    // Both curves share rows, so their points coincide; the first in ring order is pressed.
    // Press the limiter's ratio point by giving the limiter its own ratio row.
    const int32_t r2 = f.rows.add(2.0f, 1.0f, 20.0f);
    f.g->set_para_idx(1, kDynRatioSlot, r2);
    f.g->compute(f.rows);
    const QPoint p = f.centre(5);
    ASSERT_NE(p, f.centre(1));
    EXPECT_TRUE(f.g->mouse_down(p.x(), p.y()));
    EXPECT_EQ(f.g->dragged(), 5);
    EXPECT_EQ(f.g->draw_order(), (std::vector<int>{0, 1}));
    f.g->mouse_up(p.x(), p.y());
    f.g->bring_curve_to_front(0);
    EXPECT_EQ(f.g->draw_order(), (std::vector<int>{1, 0}));
    f.g->mouse_down(p.x(), p.y());
    EXPECT_EQ(f.g->draw_order(), (std::vector<int>{0, 1}));

    // Type 0 puts its active curve back on top at every compute.
    compressor_fixture c;
    c.g->bring_curve_to_front(1);
    c.g->compute(c.rows);
    EXPECT_EQ(c.g->draw_order(), (std::vector<int>{1, 0}));
}

TEST(graph_points, rows_that_a_drag_may_not_change)
{
    // A row bound to a hardware input is left alone; the other parameter of the point moves.
    GraphRowTable rows;
    std::unique_ptr<GraphModel> g;
    ASSERT_TRUE(build_graph_model("@4/w440/h260", "@45:425:15:225/#10:1:1:-40:5:10", "@65280",
                                  "HLPF(1)", &g)
                    .isEmpty());
    const int32_t fc = rows.add(1000.0f, 20.0f, 20000.0f, false);
    const int32_t level = rows.add(0.0f, -20.0f, 10.0f);
    g->set_para_idx(0, kPassFreqSlot, fc);
    g->set_para_idx(0, kPassLevelSlot, level);
    g->compute(rows);
    const rect_s b = g->points()[0].box;
    const QPoint c((b.left + b.right) / 2, (b.top + b.bottom) / 2);
    ASSERT_TRUE(g->mouse_down(c.x(), c.y()));
    graph_move_s mv = g->mouse_move(c.x() + 40, c.y() - 21, rows);
    EXPECT_TRUE(mv.redraw);
    ASSERT_EQ(mv.edits.size(), 1u);
    EXPECT_EQ(mv.edits[0].row, level);
    EXPECT_NEAR(mv.edits[0].value, 5.0f, 0.25f);

    // An unbound slot is inert: no edit, whatever the drag.
    g->set_para_idx(0, kPassLevelSlot, -1);
    mv = g->mouse_move(c.x() + 50, c.y() - 30, rows);
    EXPECT_TRUE(mv.edits.empty());
    EXPECT_TRUE(mv.redraw);

    // An unbound slot reads 0 (never another module's row 0) and the curve stays defined.
    GraphRowTable none;
    g->set_para_idx(0, kPassFreqSlot, -1);
    g->compute(none);
    for (int32_t px : g->curve(0).pixels)
        EXPECT_EQ(px, g->curve(0).pixels[0]);
}

TEST(graph_points, binding_and_rebasing_slots)
{
    PassFilterGraph g;
    EXPECT_TRUE(g.set_para_idx(0, 6, 40));
    EXPECT_FALSE(g.set_para_idx(0, 7, 40));
    EXPECT_FALSE(g.set_para_idx(1, 0, 40));
    EXPECT_TRUE(g.set_para_idx(0, 0, 3));
    g.rebase_para_idx(0);
    EXPECT_EQ(g.curve(0).slot_rows, (std::vector<int32_t>{3, -1, -1, -1, -1, -1, 40}));
    g.rebase_para_idx(5);
    EXPECT_EQ(g.curve(0).slot_rows, (std::vector<int32_t>{-1, -1, -1, -1, -1, -1, 35}));
}

TEST(graph_points, commit_clamps_to_the_row)
{
    const graph_row_s r{0.0f, -10.0f, 10.0f, true};
    EXPECT_FLOAT_EQ(commit_clamp(12.0f, r), 10.0f);
    EXPECT_FLOAT_EQ(commit_clamp(-12.0f, r), -10.0f);
    EXPECT_FLOAT_EQ(commit_clamp(3.0f, r), 3.0f);
    EXPECT_FLOAT_EQ(commit_clamp(std::numeric_limits<float>::quiet_NaN(), r), -10.0f);
    EXPECT_EQ(GraphModel::point_box(10, 20).left, 7);
    EXPECT_EQ(GraphModel::point_box(10, 20).bottom, 23);
}
