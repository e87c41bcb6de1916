// Compressor and limiter curves: transfer functions, curve pixels and the drags of the
// threshold, ratio and knee points.
#include "controls/graph/dynamics_curves.h"
#include "controls/graph/graph_factory.h"

#include <QPoint>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Type 0 on the shipped layout: plot 40..300 x 15..275, -60..0 dB on both axes.
struct dyn_fixture {
    GraphRowTable rows;
    std::unique_ptr<GraphModel> g;
    int32_t t, r, k, w, b;

    dyn_fixture(float T, float R, float K, float W, float B)
    {
        EXPECT_TRUE(build_graph_model("@0/w320/h300", "@40:300:15:275/#-60:6:10:-60:6:10",
                                      "@65535:8421504", "Comp(1)", &g)
                        .isEmpty());
        t = rows.add(T, -60.0f, 0.0f);
        r = rows.add(R, 1.0f, 20.0f);
        k = rows.add(K, 0.0f, 1.0f);
        w = rows.add(W, 0.0f, 10.0f);
        b = rows.add(B, 0.0f, 1.0f);
        g->set_para_idx(0, kDynThresholdSlot, t);
        g->set_para_idx(0, kDynRatioSlot, r);
        g->set_para_idx(0, kDynKneeSlot, k);
        g->set_para_idx(0, kDynRangeSlot, w);
        g->set_para_idx(0, kDynBypassSlot, b);
        g->compute(rows);
    }
    const GraphAxes& ax() const { return g->axes(); }
    QPoint centre(int p) const
    {
        const rect_s& bx = g->points()[size_t(p)].box;
        return QPoint((bx.left + bx.right) / 2, (bx.top + bx.bottom) / 2);
    }
    // Presses on a point's centre and moves the mouse to (x, y); returns the edits.
    std::vector<row_edit_s> drag(int p, int x, int y)
    {
        const QPoint c = centre(p);
        EXPECT_TRUE(g->mouse_down(c.x(), c.y()));
        const graph_move_s mv = g->mouse_move(x, y, rows);
        g->mouse_up(x, y);
        return mv.edits;
    }
};

} // namespace

TEST(graph_dynamics, transfer_functions)
{
    struct row_s {
        float T, R, K, W, B, x, out;
    };
    const row_s rows[] = {
        {-20, 4, 0, 5, 0, -10, -17.5f},      // hard knee, above T
        {-20, 4, 0, 5, 0, -30, -30.0f},      // below T
        {-20, 4, 0, 5, 0, -18, -19.5f},
        {-20, 4, 1, 5, 0, -10, -17.5f},      // soft knee above T + W: the slope
        {-20, 4, 1, 5, 0, -20, -20.9375f},   // inside the knee: x + s d^2, s = -0.0375, d = 5
        {-20, 4, 1, 5, 0, -26, -26.0f},      // below T - W
        {-20, 4, 1, 5, 1, -10, -10.0f},      // bypassed: the diagonal
        {-20, 4, 1, 0, 0, -18, -19.5f},      // W = 0: the soft curve is the hard one
        {-20, 4, 1, 0, 0, -22, -22.0f},
    };
    for (const row_s& r : rows) {
        const dynamics_terms_s t = dynamics_terms(r.T, r.R, r.K, r.W, r.B);
        EXPECT_NEAR(dynamics_transfer(t, r.x), r.out, 1e-4f) << r.K << " " << r.W << " " << r.x;
    }
    // Zero divisors take 1e8 instead of dividing.
    const dynamics_terms_s z = dynamics_terms(-20, 0, 1, 0, 0);
    EXPECT_FLOAT_EQ(z.a, 1e8f);
    EXPECT_FLOAT_EQ(z.s, 1e8f);
    EXPECT_TRUE(std::isfinite(dynamics_transfer(z, -19.0f)));
}

TEST(graph_dynamics, curve_pixels_per_knee_kind)
{
    // T -20 dB, R 4, W 5 on the 260-pixel plot from -60 dB (4.333 pixels a dB): column c is
    // x = -60 + 3c/13 dB, its row trunc(275 - (y + 60) x 260/60). Hard: y = -20 + (x + 20)/4
    // above T; soft: y = x - 0.0375 (x + 25)^2 between -25 and -15 (at -21: -21.6, row 108; at
    // -18: -19.8375, row 100), the hard slope above -15 (at -18 the hard curve gives -19.5, row 99).
    struct column_s {
        int c;
        int hard, soft;
    };
    const column_s columns[] = {
        {0, 275, 275},   {13, 262, 262},  {26, 249, 249},  {39, 236, 236},  {52, 223, 223},
        {65, 210, 210},  {78, 197, 197},  {91, 184, 184},  {104, 171, 171}, {117, 158, 158},
        {130, 145, 145}, {143, 132, 132}, {156, 119, 119}, {169, 106, 108}, {182, 99, 100},
        {195, 96, 96},   {208, 93, 93},   {221, 89, 89},   {234, 86, 86},   {247, 83, 83},
    };
    // Hard knee active: curve 0 hard, curve 1 soft; soft active: the other way round.
    for (float K : {0.0f, 1.0f}) {
        dyn_fixture f(-20, 4, K, 5, 0);
        for (const column_s& col : columns) {
            const bool soft = K > 0.5f;
            EXPECT_EQ(f.g->curve(0).pixels[size_t(col.c)], soft ? col.soft : col.hard) << "K " << K << " column " << col.c;
            EXPECT_EQ(f.g->curve(1).pixels[size_t(col.c)], soft ? col.hard : col.soft) << "K " << K << " column " << col.c;
        }
    }
    // R = 0: the curve leaves the top just above the threshold and is drawn along the top edge.
    dyn_fixture steep(-20, 0, 0, 5, 0);
    const std::vector<segment_s> s = steep.g->curve_segments(0);
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.back().y2, 15);
    for (const segment_s& seg : s)
        EXPECT_GE(std::min(seg.y1, seg.y2), 15);
}

TEST(graph_dynamics, bypass_puts_curves_and_points_on_the_diagonal)
{
    dyn_fixture f(-20, 4, 1, 5, 1);
    for (int c = 0; c < 260; ++c) {
        const int diag = f.ax().value_to_y(f.ax().x_to_value(40 + c));
        EXPECT_EQ(f.g->curve(0).pixels[size_t(c)], diag);
        EXPECT_EQ(f.g->curve(1).pixels[size_t(c)], diag);
    }
    EXPECT_EQ(f.centre(kDynRatioPoint).y(), f.ax().value_to_y(0.0f));
    EXPECT_EQ(f.centre(kDynRangeLowPoint),
              QPoint(f.ax().value_to_x(-25.0f), f.ax().value_to_y(-25.0f)));
    EXPECT_EQ(f.centre(kDynRangeHighPoint),
              QPoint(f.ax().value_to_x(-15.0f), f.ax().value_to_y(-15.0f)));
}

TEST(graph_dynamics, point_drags)
{
    // Ratio point dragged to the threshold's level, or below it: the ratio row's maximum.
    for (float level : {-20.0f, -40.0f}) {
        dyn_fixture f(-20, 4, 0, 5, 0);
        const QPoint r = f.centre(kDynRatioPoint);
        const std::vector<row_edit_s> e = f.drag(kDynRatioPoint, r.x(), f.ax().value_to_y(level));
        ASSERT_EQ(e.size(), 1u) << level;
        EXPECT_EQ(e[0].row, f.r);
        EXPECT_FLOAT_EQ(e[0].value, 20.0f) << level;
    }
    // Ratio point dragged to -10 dB at the right edge: R = (xr - T) / (y - T), about 2.
    {
        dyn_fixture f(-20, 4, 0, 5, 0);
        const QPoint r = f.centre(kDynRatioPoint);
        const std::vector<row_edit_s> e = f.drag(kDynRatioPoint, r.x(), f.ax().value_to_y(-10.0f));
        ASSERT_EQ(e.size(), 1u);
        EXPECT_NEAR(e[0].value, 2.0f, 0.1f);
    }
    // A knee point dragged across the threshold: the knee row's minimum.
    {
        dyn_fixture f(-20, 4, 1, 5, 0);
        const std::vector<row_edit_s> e =
            f.drag(kDynRangeLowPoint, f.ax().value_to_x(-10.0f), f.centre(kDynRangeLowPoint).y());
        ASSERT_EQ(e.size(), 1u);
        EXPECT_EQ(e[0].row, f.w);
        EXPECT_FLOAT_EQ(e[0].value, 0.0f);
    }
    {
        dyn_fixture f(-20, 4, 1, 5, 0);
        const std::vector<row_edit_s> e =
            f.drag(kDynRangeHighPoint, f.ax().value_to_x(-30.0f), f.centre(kDynRangeHighPoint).y());
        ASSERT_EQ(e.size(), 1u);
        EXPECT_FLOAT_EQ(e[0].value, 0.0f);
    }
    // The upper knee point dragged to -12 dB: W = 8; past the maximum: 10.
    {
        dyn_fixture f(-20, 4, 1, 5, 0);
        const int x = f.ax().value_to_x(-12.0f);
        std::vector<row_edit_s> e = f.drag(kDynRangeHighPoint, x, 100);
        ASSERT_EQ(e.size(), 1u);
        EXPECT_NEAR(e[0].value, f.ax().x_to_value(x) + 20.0f, 1e-4f);
        e = f.drag(kDynRangeHighPoint, f.ax().value_to_x(-2.0f), 100);
        EXPECT_FLOAT_EQ(e[0].value, 10.0f);
    }
    // The threshold follows the raw mouse column, not the grab-corrected one; outside the plot
    // nothing moves.
    {
        dyn_fixture f(-20, 4, 0, 5, 0);
        const QPoint t = f.centre(kDynThresholdPoint);
        ASSERT_TRUE(f.g->mouse_down(t.x() + 2, t.y() + 2));
        graph_move_s mv = f.g->mouse_move(100, 50, f.rows);
        ASSERT_EQ(mv.edits.size(), 1u);
        EXPECT_FLOAT_EQ(mv.edits[0].value, f.ax().x_to_value(100));
        mv = f.g->mouse_move(20, 50, f.rows);
        EXPECT_TRUE(mv.edits.empty());
        EXPECT_TRUE(mv.redraw);
        mv = f.g->mouse_move(300, 50, f.rows);
        EXPECT_TRUE(mv.edits.empty());
    }
}

TEST(graph_dynamics, a_threshold_where_the_step_above_it_rounds_away)
{
    // At |T| >= 256 the float T + 0.00001 is T again; the ratio drag still gives a limit.
    GraphRowTable rows;
    std::unique_ptr<GraphModel> g;
    ASSERT_TRUE(build_graph_model("@0/w320/h300", "@40:300:15:275/#-600:6:100:-600:6:100",
                                  "@1:2", "Comp(2)", &g)
                    .isEmpty());
    const int32_t t = rows.add(-300.0f, -600.0f, 0.0f);
    const int32_t r = rows.add(4.0f, 1.0f, 20.0f);
    g->set_para_idx(0, kDynThresholdSlot, t);
    g->set_para_idx(0, kDynRatioSlot, r);
    g->compute(rows);
    const rect_s b = g->points()[kDynRatioPoint].box;
    ASSERT_TRUE(g->mouse_down(b.left + 3, b.top + 3));
    const graph_move_s mv = g->mouse_move(b.left + 3, 274, rows);
    ASSERT_EQ(mv.edits.size(), 1u);
    EXPECT_FLOAT_EQ(mv.edits[0].value, 20.0f);
}
