// Crossover curves: band responses, the points of the middle bands and the linked point of the
// two-band window, with their limits.
#include "controls/graph/crossover_curves.h"
#include "controls/graph/graph_factory.h"
#include "graph_test_support.h"

#include <QStringList>
#include <QPoint>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Plot 45..425 x 15..225, 10 Hz .. 50 kHz, -40 .. +10 dB.
std::unique_ptr<GraphModel> crossover(int type, const char* colours)
{
    std::unique_ptr<GraphModel> g;
    const QByteArray t1 = "@" + QByteArray::number(type) + "/w440/h260";
    EXPECT_TRUE(
        build_graph_model(t1, "@45:425:15:225/#10:1:1:-40:5:10", colours, "XO(1)", &g).isEmpty());
    return g;
}

// A 3-way window with every slot bound; the Mid band from 200 to 2000 Hz.
struct three_way {
    std::unique_ptr<GraphModel> g = crossover(6, "@1:2:3");
    GraphRowTable rows;
    int32_t f_hp, f_lp, mid_level, mid_mute;

    three_way()
    {
        // Lo: low-pass at 150 Hz; Hi: high-pass at 2500 Hz; kind 0, order 4 (their points
        // clear of the Mid band's corner points).
        for (int c : {0, 2}) {
            g->set_para_idx(c, kOuterMuteSlot, rows.add(0, 0, 1));
            g->set_para_idx(c, kOuterLevelSlot, rows.add(0, -20, 10));
            g->set_para_idx(c, kOuterFreqSlot, rows.add(c == 0 ? 150 : 2500, 20, 20000));
            g->set_para_idx(c, kOuterKindSlot, rows.add(0, 0, 2));
            g->set_para_idx(c, kOuterSlopeSlot, rows.add(16, 0, 63));
        }
        g->set_para_idx(1, kMidHpKindSlot, rows.add(0, 0, 2));
        g->set_para_idx(1, kMidHpSlopeSlot, rows.add(16, 0, 63));
        f_hp = rows.add(200, 20, 20000);
        g->set_para_idx(1, kMidHpFreqSlot, f_hp);
        mid_mute = rows.add(0, 0, 1);
        g->set_para_idx(1, kMidMuteSlot, mid_mute);
        mid_level = rows.add(0, -20, 10);
        g->set_para_idx(1, kMidLevelSlot, mid_level);
        g->set_para_idx(1, kMidLpKindSlot, rows.add(0, 0, 2));
        g->set_para_idx(1, kMidLpSlopeSlot, rows.add(16, 0, 63));
        f_lp = rows.add(2000, 20, 20000);
        g->set_para_idx(1, kMidLpFreqSlot, f_lp);
        g->compute(rows);
    }
};

} // namespace

TEST(graph_crossover, windows_and_point_labels)
{
    struct row_s {
        int type;
        const char* colours;
        QStringList labels;
    };
    const row_s rows[] = {
        {5, "@1:2", {"Freq/Level Lo", "Freq/level Hi-Lo", "Freq/Level Hi"}},
        {6, "@1:2:3", {"Freq/Level Lo", "Freq Mid-Lo", "Freq Mid-Hi", "Freq/Level Mid",
                       "Freq/Level Hi"}},
        {7, "@1:2:3:4", {"Freq/Level Lo", "Freq LMid-Lo", "Freq LMid-Hi", "Freq/Level LMid",
                         "Freq HMid-Lo", "Freq HMid-Hi", "Freq/Level HMid", "Freq/Level Hi"}},
    };
    for (const row_s& r : rows) {
        std::unique_ptr<GraphModel> g = crossover(r.type, r.colours);
        ASSERT_EQ(g->points().size(), size_t(r.labels.size())) << r.type;
        for (int i = 0; i < r.labels.size(); ++i)
            EXPECT_EQ(g->points()[size_t(i)].label, r.labels[i]) << r.type;
        EXPECT_EQ(g->curve_count(), r.type - 3);
    }
}

TEST(graph_crossover, middle_band_response)
{
    mid_block_s b;
    b.f_hp = 100.0f;
    b.f_lp = 10000.0f;
    b.hp_kind = 2.0f;
    b.lp_kind = 2.0f;
    b.n_hp = 2;
    b.n_lp = 2;
    b.L = 3.0f;
    // Kind 2, order 2, corners far apart: -3.01 dB at each corner.
    EXPECT_NEAR(mid_response(b, 100.0) - 3.0, -3.01, 0.01);
    EXPECT_NEAR(mid_response(b, 10000.0) - 3.0, -3.01, 0.01);
    // Between them each section is down by about 0.02 dB.
    EXPECT_NEAR(mid_response(b, 1000.0), 3.0 - 0.046, 0.002);
    b.mute = 1.0f;
    EXPECT_DOUBLE_EQ(mid_response(b, 1000.0), -100.0);
    // Corners at 0 Hz stay defined; kind 2 beyond the table takes kind 0.
    b.mute = 0.0f;
    b.f_hp = 0.0f;
    b.f_lp = 0.0f;
    b.n_lp = 14;
    EXPECT_FALSE(std::isnan(mid_response(b, 1000.0)));
    EXPECT_FALSE(std::isnan(mid_response(b, 0.0)));
}

TEST(graph_crossover, mid_point_moves_both_corners)
{
    three_way w;
    const GraphAxes& ax = w.g->axes();
    // "Freq/Level Mid" halfway between the corners: about 632 Hz.
    const int mid = 3;
    ASSERT_EQ(w.g->points()[size_t(mid)].label, QStringLiteral("Freq/Level Mid"));
    const QPoint c = centre(*w.g, mid);
    EXPECT_NEAR(ax.x_to_value(c.x()), 632.0f, 632.0f * 0.03f);
    EXPECT_EQ(c.y(), ax.value_to_y(0.0f));

    // One octave right: both corners move one octave (within a column).
    const int octave = int(std::lround(ax.x_px_per_octave()));
    ASSERT_TRUE(w.g->mouse_down(c.x(), c.y()));
    const graph_move_s mv = w.g->mouse_move(c.x() + octave, c.y(), w.rows);
    ASSERT_EQ(mv.edits.size(), 3u);
    EXPECT_EQ(mv.edits[0].row, w.f_lp);
    EXPECT_NEAR(mv.edits[0].value, 4000.0f, 4000.0f * 0.03f);
    EXPECT_EQ(mv.edits[1].row, w.f_hp);
    EXPECT_NEAR(mv.edits[1].value, 400.0f, 400.0f * 0.03f);
    EXPECT_EQ(mv.edits[2].row, w.mid_level);
    // The band keeps its width in octaves.
    EXPECT_NEAR(std::log2(mv.edits[0].value / mv.edits[1].value), std::log2(10.0), 0.07);
    w.g->mouse_up(0, 0);

    // With f_lp at its maximum, a drag to the right moves neither corner.
    w.rows.rows[size_t(w.f_lp)].max = 2000.0f;
    ASSERT_TRUE(w.g->mouse_down(c.x(), c.y()));
    const graph_move_s stuck = w.g->mouse_move(c.x() + octave, c.y(), w.rows);
    ASSERT_GE(stuck.edits.size(), 2u);
    EXPECT_FLOAT_EQ(stuck.edits[0].value, ax.x_to_value(ax.value_to_x(2000.0f)));
    EXPECT_FLOAT_EQ(stuck.edits[1].value, ax.x_to_value(ax.value_to_x(200.0f)));
}

TEST(graph_crossover, corner_points_and_mute)
{
    three_way w;
    const GraphAxes& ax = w.g->axes();
    EXPECT_EQ(centre(*w.g, 1).x(), ax.value_to_x(2000.0f));   // "Freq Mid-Lo": upper edge
    EXPECT_EQ(centre(*w.g, 2).x(), ax.value_to_x(200.0f));    // "Freq Mid-Hi": lower edge
    const QPoint c = centre(*w.g, 2);
    ASSERT_TRUE(w.g->mouse_down(c.x(), c.y()));
    const graph_move_s mv = w.g->mouse_move(c.x() - 10, c.y() + 30, w.rows);
    ASSERT_EQ(mv.edits.size(), 1u);
    EXPECT_EQ(mv.edits[0].row, w.f_hp);
    EXPECT_FLOAT_EQ(mv.edits[0].value, ax.x_to_value(c.x() - 10));
    w.g->mouse_up(0, 0);

    w.rows.rows[size_t(w.mid_mute)].value = 1.0f;
    w.g->compute(w.rows);
    for (int32_t p : w.g->curve(1).pixels)
        EXPECT_EQ(p, ax.value_to_y(-100.0f));
    for (int p : {1, 2, 3})
        EXPECT_EQ(centre(*w.g, p).y(), ax.value_to_y(-100.0f));
}

TEST(graph_crossover, linked_point_of_the_two_band_window)
{
    std::unique_ptr<GraphModel> g = crossover(5, "@1:2");
    const GraphAxes& ax = g->axes();
    GraphRowTable rows;
    const int32_t lo_f = rows.add(1000, 100, 5000);
    const int32_t hi_f = rows.add(1000, 500, 20000);
    const int32_t lo_l = rows.add(0, -10, 10);
    const int32_t hi_l = rows.add(5, -20, 10);
    g->set_para_idx(0, kOuterFreqSlot, lo_f);
    g->set_para_idx(1, kOuterFreqSlot, hi_f);
    g->set_para_idx(0, kOuterLevelSlot, lo_l);
    g->set_para_idx(1, kOuterLevelSlot, hi_l);
    g->compute(rows);
    const QPoint c = centre(*g, 1);
    EXPECT_EQ(c.x(), ax.value_to_x(1000.0f));
    EXPECT_EQ(c.y(), (ax.value_to_y(0.0f) + ax.value_to_y(5.0f)) / 2);

    // Down by 20 dB: the Lo band reaches its minimum (-10) after 10 dB, and both stop there.
    ASSERT_TRUE(g->mouse_down(c.x(), c.y()));
    const int dy = ax.value_to_y(-20.0f) - ax.value_to_y(0.0f);
    graph_move_s mv = g->mouse_move(c.x(), c.y() + dy, rows);
    ASSERT_EQ(mv.edits.size(), 4u);
    EXPECT_EQ(mv.edits[2].row, lo_l);
    EXPECT_NEAR(mv.edits[2].value, -10.0f, 0.3f);
    EXPECT_EQ(mv.edits[3].row, hi_l);
    EXPECT_NEAR(mv.edits[3].value, -5.0f, 0.3f);
    // Right by three octaves: the Lo corner stops at 5000 Hz and the Hi corner with it.
    const int octaves = int(std::lround(3 * ax.x_px_per_octave()));
    mv = g->mouse_move(c.x() + octaves, c.y(), rows);
    ASSERT_EQ(mv.edits.size(), 4u);
    EXPECT_EQ(mv.edits[0].row, lo_f);
    EXPECT_FLOAT_EQ(mv.edits[0].value, ax.x_to_value(ax.value_to_x(5000.0f)));
    EXPECT_FLOAT_EQ(mv.edits[1].value, ax.x_to_value(ax.value_to_x(5000.0f)));
    g->mouse_up(0, 0);

    // One corner row unbound: the frequencies are inert, the levels still move.
    g->set_para_idx(1, kOuterFreqSlot, -1);
    ASSERT_TRUE(g->mouse_down(c.x(), c.y()));
    mv = g->mouse_move(c.x() + 20, c.y() + 5, rows);
    ASSERT_EQ(mv.edits.size(), 2u);
    EXPECT_EQ(mv.edits[0].row, lo_l);
}

TEST(graph_crossover, a_limit_outside_the_axis_is_held_at_the_plot)
{
    three_way w;
    // Limits far outside 10 Hz .. 50 kHz: the drag reads the plot's end, never past its tables.
    w.rows.rows[size_t(w.f_lp)].min = 0.001f;
    w.rows.rows[size_t(w.f_lp)].max = 1e9f;
    w.rows.rows[size_t(w.f_hp)].min = 0.001f;
    w.rows.rows[size_t(w.f_hp)].max = 1e9f;
    const QPoint c = centre(*w.g, 3);
    ASSERT_TRUE(w.g->mouse_down(c.x(), c.y()));
    const graph_move_s mv = w.g->mouse_move(c.x() + 5000, c.y(), w.rows);
    ASSERT_GE(mv.edits.size(), 2u);
    EXPECT_FLOAT_EQ(mv.edits[0].value, w.g->axes().x_values().back());
    EXPECT_FLOAT_EQ(mv.edits[1].value, w.g->axes().x_values().back());
}
