// High/low-pass and band filter curves: responses in dB, curve pixels, point places and the
// drags of the frequency, level and bandwidth points.
#include "controls/graph/band_filter_curves.h"
#include "controls/graph/graph_factory.h"
#include "controls/graph/pass_curves.h"
#include "graph_test_support.h"

#include <QPoint>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// The shipped filter layout: plot 45..425 x 15..225, 10 Hz .. 50 kHz, -40 .. +10 dB.
std::unique_ptr<GraphModel> filter_graph(int type)
{
    std::unique_ptr<GraphModel> g;
    const QByteArray t1 = "@" + QByteArray::number(type) + "/w440/h260";
    EXPECT_TRUE(
        build_graph_model(t1, "@45:425:15:225/#10:1:1:-40:5:10", "@65280", "F(1)", &g).isEmpty());
    return g;
}

// The slope word of order n (bits 3 to 5 hold n / 2).
float slope_word(int n)
{
    return float((n / 2) << 3);
}

} // namespace

TEST(graph_pass, coefficient_rows_sum_to_two)
{
    for (int j = 0; j < kPassTableOrders; ++j) {
        double s = 0.0;
        for (int i = 0; i < 9; ++i)
            s += pass_coefficients[j][i];
        EXPECT_NEAR(s, 2.0, 1e-6) << j;
    }
    EXPECT_EQ(slope_order(slope_word(4)), 4);
    EXPECT_EQ(slope_order(63.0f), 14);
    EXPECT_EQ(slope_order(7.0f), 0);
    EXPECT_EQ(slope_order(std::nanf("")), 0);
}

TEST(graph_pass, responses_in_db)
{
    struct row_s {
        float kind, direction;
        int n;
        double f;   // fc is 1000
        double db;
    };
    const row_s rows[] = {
        {0, 0, 4, 1000, -3.0103},   {0, 0, 4, 2000, -24.0993},  {0, 0, 4, 10, 0.0},
        {1, 0, 4, 1000, -6.0206},   {1, 0, 4, 2000, -24.6090},  {2, 0, 2, 1000, -3.0103},
        {2, 0, 8, 1000, -3.0103},   {0, 1, 4, 500, -24.0993},   {0, 1, 4, 1000, -3.0103},
        {0, 1, 4, 100000, 0.0},     {0, 0, 0, 5000, -3.0103},   {1, 0, 0, 5000, -6.0206},
        // Kind 2 outside the table: n 0 is flat at -3.01 dB, n 10 the kind-0 curve of order 10.
        {2, 0, 0, 3000, -3.0103},   {2, 0, 10, 1000, -3.0103},  {2, 0, 10, 2000, -60.2060},
        // An unknown kind is kind 0.
        {7, 0, 4, 2000, -24.0993},
    };
    for (const row_s& r : rows) {
        pass_block_s b;
        b.fc = 1000.0f;
        b.kind = r.kind;
        b.direction = r.direction;
        b.n = r.n;
        EXPECT_NEAR(pass_response(b, r.f), r.db, 0.005) << r.kind << " " << r.n << " " << r.f;
        b.L = 6.0f;
        EXPECT_NEAR(pass_response(b, r.f), r.db + 6.0, 0.005);
    }
    pass_block_s b;
    b.fc = 1000.0f;
    b.n = 4;
    b.mute = 1.0f;
    EXPECT_DOUBLE_EQ(pass_response(b, 1000.0), -100.0);
    b.mute = 0.0f;
    b.bypass = 1.0f;
    EXPECT_DOUBLE_EQ(pass_response(b, 3000.0), 0.0);
    // A zero corner or frequency does not divide by zero.
    b.bypass = 0.0f;
    b.fc = 0.0f;
    for (int kind = 0; kind < 3; ++kind) {
        b.kind = float(kind);
        EXPECT_FALSE(std::isnan(pass_response(b, 1000.0)));
        EXPECT_FALSE(std::isnan(pass_response(b, 0.0)));
    }
}

TEST(graph_pass, curve_pixels_and_frequency_point)
{
    std::unique_ptr<GraphModel> g = filter_graph(4);
    const GraphAxes& ax = g->axes();
    GraphRowTable rows;
    // The corner at a column's own frequency, so that column shows the corner exactly.
    const int col = 45 + 200;
    const float fc = ax.x_to_value(col);
    const int32_t fc_row = rows.add(fc, 20.0f, 20000.0f);
    const int32_t kind_row = rows.add(0.0f, 0.0f, 2.0f);
    const int32_t slope_row = rows.add(slope_word(4), 0.0f, 63.0f);
    const int32_t level_row = rows.add(0.0f, -20.0f, 10.0f);
    const int32_t mute_row = rows.add(0.0f, 0.0f, 1.0f);
    g->set_para_idx(0, kPassFreqSlot, fc_row);
    g->set_para_idx(0, kPassKindSlot, kind_row);
    g->set_para_idx(0, kPassSlopeSlot, slope_row);
    g->set_para_idx(0, kPassLevelSlot, level_row);
    g->set_para_idx(0, kPassMuteSlot, mute_row);
    const int octave = int(std::lround(ax.x_px_per_octave()));

    struct row_s {
        float kind;
        int n;
        double at_fc, at_2fc;
    };
    const row_s kinds[] = {{0, 4, -3.01, -24.10}, {1, 4, -6.02, -24.61}, {2, 2, -3.01, -10.27}};
    for (const row_s& k : kinds) {
        rows.rows[size_t(kind_row)].value = k.kind;
        rows.rows[size_t(slope_row)].value = slope_word(k.n);
        g->compute(rows);
        const std::vector<int32_t>& px = g->curve(0).pixels;
        EXPECT_NEAR(px[size_t(col - 45)], ax.value_to_y(float(k.at_fc)), 1) << k.kind;
        EXPECT_NEAR(px[size_t(col - 45 + octave)], ax.value_to_y(float(k.at_2fc)), 1) << k.kind;
        EXPECT_EQ(px[0], ax.value_to_y(0.0f));
    }
    EXPECT_EQ(centre(*g, 0), QPoint(ax.value_to_x(fc), ax.value_to_y(0.0f)));
    EXPECT_EQ(g->points()[0].label, QStringLiteral("Frequency"));

    // The point moves the corner and the level by the grab-corrected position.
    const QPoint c = centre(*g, 0);
    ASSERT_TRUE(g->mouse_down(c.x() + 2, c.y() - 1));
    graph_move_s mv = g->mouse_move(c.x() + 2 + octave, c.y() - 1 - 21, rows);
    ASSERT_EQ(mv.edits.size(), 2u);
    EXPECT_EQ(mv.edits[0].row, fc_row);
    EXPECT_FLOAT_EQ(mv.edits[0].value, ax.x_to_value(c.x() + octave));
    EXPECT_EQ(mv.edits[1].row, level_row);
    EXPECT_FLOAT_EQ(mv.edits[1].value, ax.y_to_value(c.y() - 21));
    // Past the plot's left edge the corner stays; the level still follows.
    mv = g->mouse_move(20, c.y() - 1, rows);
    ASSERT_EQ(mv.edits.size(), 1u);
    EXPECT_EQ(mv.edits[0].row, level_row);
    g->mouse_up(20, c.y());

    // Muted: the curve and the point at -100 dB, below the plot, and no segment is drawn.
    rows.rows[size_t(mute_row)].value = 1.0f;
    g->compute(rows);
    for (int32_t p : g->curve(0).pixels)
        EXPECT_EQ(p, ax.value_to_y(-100.0f));
    EXPECT_TRUE(g->curve_segments(0).empty());
    EXPECT_EQ(g->point_rect(0).top, 225);
    EXPECT_EQ(g->point_rect(0).bottom, 225);
}

TEST(graph_band, responses_in_db)
{
    const band_block_s b = band_block(0, 0, 0, 1000, 1, 0, 0.1f, 4);
    EXPECT_NEAR(b.Q, 1.0 / (std::sqrt(2.0) - 1.0 / std::sqrt(2.0)), 1e-5);
    EXPECT_FLOAT_EQ(b.f_lo, 500.0f);
    EXPECT_FLOAT_EQ(b.f_hi, 2000.0f);
    EXPECT_FLOAT_EQ(b.lo_min, 62.5f);
    EXPECT_NEAR(b.lo_max, 1000.0f / std::exp2(0.1f), 0.01f);
    EXPECT_FLOAT_EQ(b.hi_max, 16000.0f);

    band_block_s l = b;
    l.L = 4.0f;
    EXPECT_NEAR(band_response(band_filter_kind::band_pass, l, 1000.0), 4.0, 1e-9);
    // Band-pass at a band edge that Q implies (f0 * 2^(N/2)): -3.01 dB.
    EXPECT_NEAR(band_response(band_filter_kind::band_pass, b, 1000.0 * std::sqrt(2.0)), -3.0103,
                1e-3);
    // Band-stop at the centre: 20 log10(1 / sqrt(10^22 + 1)), about -220 dB.
    EXPECT_NEAR(band_response(band_filter_kind::band_stop, l, 1000.0), -220.0 + 4.0, 1e-3);
    // Notch: k stages from bits 3 to 5; k = 0 is flat at L, k = 2 twice the depth of k = 1.
    band_block_s n = l;
    n.stage = 0.0f;
    EXPECT_NEAR(band_response(band_filter_kind::notch, n, 1300.0), 4.0, 1e-9);
    n.stage = 8.0f;
    const double one = band_response(band_filter_kind::notch, n, 1300.0) - 4.0;
    n.stage = 16.0f;
    EXPECT_NEAR(band_response(band_filter_kind::notch, n, 1300.0) - 4.0, 2.0 * one, 1e-9);
    EXPECT_LT(one, -1.0);
    // Muted and bypassed.
    band_block_s m = l;
    m.mute = 1.0f;
    EXPECT_DOUBLE_EQ(band_response(band_filter_kind::band_pass, m, 400.0), -100.0);
    m.mute = 0.0f;
    m.bypass = 1.0f;
    EXPECT_DOUBLE_EQ(band_response(band_filter_kind::band_stop, m, 1000.0), 0.0);

    // A bandwidth of 0 and a centre of 0 Hz stay defined: no division by zero.
    const band_block_s z = band_block(0, 0, 0, 1000, 0, 0, 0, 0);
    EXPECT_FLOAT_EQ(z.Q, kZeroBandwidthQ);
    EXPECT_DOUBLE_EQ(band_response(band_filter_kind::band_pass, z, 1000.0), 0.0);
    EXPECT_TRUE(std::isfinite(band_response(band_filter_kind::band_pass, z, 1001.0)));
    EXPECT_TRUE(std::isfinite(band_response(band_filter_kind::band_stop, z, 1001.0)));
    const band_block_s f0 = band_block(0, 0, 0, 0, 1, 0, 0, 2);
    for (auto k : {band_filter_kind::band_pass, band_filter_kind::band_stop, band_filter_kind::notch})
        EXPECT_FALSE(std::isnan(band_response(k, f0, 500.0)));
}

TEST(graph_band, bandwidth_and_frequency_points)
{
    std::unique_ptr<GraphModel> g = filter_graph(1);
    const GraphAxes& ax = g->axes();
    GraphRowTable rows;
    const int32_t f0 = rows.add(1000.0f, 20.0f, 20000.0f);
    const int32_t n = rows.add(1.0f, 0.1f, 3.0f);
    const int32_t level = rows.add(0.0f, -20.0f, 10.0f);
    const int32_t mute = rows.add(0.0f, 0.0f, 1.0f);
    g->set_para_idx(0, kBandFreqSlot, f0);
    g->set_para_idx(0, kBandWidthSlot, n);
    g->set_para_idx(0, kBandLevelSlot, level);
    g->set_para_idx(0, kBandMuteSlot, mute);
    g->compute(rows);
    ASSERT_EQ(g->points().size(), 3u);
    EXPECT_EQ(g->points()[0].label, QStringLiteral("Bandwidth"));
    EXPECT_EQ(g->points()[2].label, QStringLiteral("Frequency"));
    EXPECT_EQ(centre(*g, kBandLowPoint).x(), ax.value_to_x(500.0f));
    EXPECT_EQ(centre(*g, kBandHighPoint).x(), ax.value_to_x(2000.0f));
    EXPECT_EQ(centre(*g, kBandFreqPoint), QPoint(ax.value_to_x(1000.0f), ax.value_to_y(0.0f)));

    // The low bandwidth point dragged to f0 / 4 gives N = 2 (within a column).
    QPoint c = centre(*g, kBandLowPoint);
    ASSERT_TRUE(g->mouse_down(c.x(), c.y()));
    graph_move_s mv = g->mouse_move(ax.value_to_x(250.0f), c.y(), rows);
    ASSERT_EQ(mv.edits.size(), 1u);
    EXPECT_EQ(mv.edits[0].row, n);
    EXPECT_NEAR(mv.edits[0].value, 2.0f, 0.05f);
    // Beyond its range it stops at f0 / 2^Nmax: the row gets the maximum bandwidth.
    mv = g->mouse_move(ax.value_to_x(30.0f), c.y(), rows);
    ASSERT_EQ(mv.edits.size(), 1u);
    EXPECT_NEAR(mv.edits[0].value, 3.0f, 1e-5f);
    g->mouse_up(0, 0);

    // The high point the other way: to 4 f0.
    c = centre(*g, kBandHighPoint);
    ASSERT_TRUE(g->mouse_down(c.x(), c.y()));
    mv = g->mouse_move(ax.value_to_x(4000.0f), c.y(), rows);
    ASSERT_EQ(mv.edits.size(), 1u);
    EXPECT_NEAR(mv.edits[0].value, 2.0f, 0.05f);
    g->mouse_up(0, 0);

    // Muted: the whole curve at -100 dB and the frequency point too.
    rows.rows[size_t(mute)].value = 1.0f;
    g->compute(rows);
    for (int32_t p : g->curve(0).pixels)
        EXPECT_EQ(p, ax.value_to_y(-100.0f));
    EXPECT_EQ(centre(*g, kBandFreqPoint).y(), ax.value_to_y(-100.0f));

    // A bandwidth row at 0 octaves: the curve is defined and the drag gives a number.
    rows.rows[size_t(mute)].value = 0.0f;
    rows.rows[size_t(n)] = graph_row_s{0.0f, 0.0f, 0.0f, true};
    g->compute(rows);
    for (int32_t p : g->curve(0).pixels)
        EXPECT_LT(std::abs(p), 1000000);
    c = centre(*g, kBandLowPoint);
    ASSERT_TRUE(g->mouse_down(c.x(), c.y()));
    mv = g->mouse_move(c.x() - 40, c.y(), rows);
    ASSERT_EQ(mv.edits.size(), 1u);
    EXPECT_FLOAT_EQ(mv.edits[0].value, 0.0f);
}
