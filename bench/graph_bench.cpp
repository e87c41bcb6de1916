// Time of the full curve computation behind one redraw of a graph window, over every column:
// an EQ of 16 bands (every band's curve, the sum, markers, the drawn rows of every curve) and a
// 4-way crossover graph (every band's pixels, its points and its clipped segments). Also the
// one-band update of an EQ drag. Prints the median of many runs; target: a full redraw under
// 4 ms, of which the computation is a small part.
#include "controls/graph/crossover_curves.h"
#include "controls/graph/eq_model.h"
#include "controls/graph/graph_factory.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRuns = 500;
constexpr double kTargetMs = 4.0;

struct timing_s {
    double median = 0.0;
    double max = 0.0;
};

template <class F>
timing_s time_runs(F step)
{
    std::vector<double> ms;
    ms.reserve(kRuns);
    for (int r = 0; r < kRuns; ++r) {
        QElapsedTimer t;
        t.start();
        step(r);
        ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return timing_s{ms[ms.size() / 2], ms.back()};
}

// 16 bands spread over the axis, alternately boosting and cutting, all shown.
void build_eq(EqModel& eq)
{
    eq.init_bands(eq_geometry::max_bands, QStringLiteral("EQ_16(1)"));
    for (int b = 0; b < eq_geometry::max_bands; ++b) {
        eq.set_band_min_bandwidth(b, 0.1f);
        eq.set_band_max_bandwidth(b, 4.0f);
        eq.set_band_min_freq(b, 20.0f);
        eq.set_band_max_freq(b, 20000.0f);
        eq.set_band_min_gain(b, -15.0f);
        eq.set_band_max_gain(b, 15.0f);
        eq.set_band_bandwidth(b, 0.5f + 0.1f * float(b), false);
        eq.set_band_freq(b, 25.0f * float(1 << (b % 10)) * (1.0f + 0.3f * float(b / 10)), false);
        eq.set_band_gain(b, b % 2 == 0 ? 6.0f : -4.5f, false);
    }
}

// A 4-way crossover with every slot bound; Lo below 150 Hz, LMid 150..1200, HMid 1200..5000,
// Hi above 5000; kind 2 order 4 everywhere.
void build_crossover(GraphModel& g, GraphRowTable& rows)
{
    const float corners[] = {150.0f, 1200.0f, 5000.0f};
    for (int c = 0; c < 4; ++c) {
        if (c == 0 || c == 3) {
            g.set_para_idx(c, kOuterMuteSlot, rows.add(0, 0, 1));
            g.set_para_idx(c, kOuterLevelSlot, rows.add(0, -20, 10));
            g.set_para_idx(c, kOuterFreqSlot, rows.add(corners[c == 0 ? 0 : 2], 20, 20000));
            g.set_para_idx(c, kOuterKindSlot, rows.add(2, 0, 2));
            g.set_para_idx(c, kOuterSlopeSlot, rows.add(16, 0, 63));
        } else {
            g.set_para_idx(c, kMidHpKindSlot, rows.add(2, 0, 2));
            g.set_para_idx(c, kMidHpSlopeSlot, rows.add(16, 0, 63));
            g.set_para_idx(c, kMidHpFreqSlot, rows.add(corners[c - 1], 20, 20000));
            g.set_para_idx(c, kMidMuteSlot, rows.add(0, 0, 1));
            g.set_para_idx(c, kMidLevelSlot, rows.add(-2, -20, 10));
            g.set_para_idx(c, kMidLpKindSlot, rows.add(1, 0, 2));
            g.set_para_idx(c, kMidLpSlopeSlot, rows.add(24, 0, 63));
            g.set_para_idx(c, kMidLpFreqSlot, rows.add(corners[c], 20, 20000));
        }
    }
}

} // namespace

int main()
{
    EqModel eq;
    build_eq(eq);
    size_t sink = 0;
    const timing_s eq_full = time_runs([&](int r) {
        eq.set_symm(r & 1, false);
        eq.recalc_all(false);
        for (int b = 0; b < eq.band_count(); ++b)
            sink += size_t(eq.band_line(b)[100]);
        sink += size_t(eq.sum_line()[200]);
    });
    const timing_s eq_band = time_runs([&](int r) {
        eq.set_band_gain(r % 16, float(r % 13) - 6.0f, true);
        sink += size_t(eq.sum_line()[300]);
    });

    std::unique_ptr<GraphModel> xo;
    const QString error = build_graph_model("@7/w600/h400", "@45:585:15:365/#10:1:1:-60:7:10",
                                            "@65280:65535:16711680:255", "XO_4(1)", &xo);
    if (!error.isEmpty()) {
        std::printf("%s\n", qPrintable(error));
        return 1;
    }
    GraphRowTable rows;
    build_crossover(*xo, rows);
    const timing_s xo_full = time_runs([&](int r) {
        rows.rows[1].value = float(r % 20) - 10.0f;   // the Lo level moves
        xo->compute(rows);
        for (int c : xo->draw_order())
            sink += xo->curve_segments(c).size();
    });

    std::printf("EQ, 16 bands x %d columns, full recompute: median %.3f ms, max %.3f ms\n",
                eq_geometry::plot_w, eq_full.median, eq_full.max);
    std::printf("EQ, one band changed: median %.3f ms, max %.3f ms\n", eq_band.median, eq_band.max);
    std::printf("crossover, 4 bands x %d columns, full recompute: median %.3f ms, max %.3f ms\n",
                xo->axes().plot_width(), xo_full.median, xo_full.max);
    std::printf("(%d runs each; target for a whole redraw < %.1f ms; %zu)\n", kRuns, kTargetMs,
                sink % 10);
    return eq_full.median < kTargetMs && xo_full.median < kTargetMs ? 0 : 2;
}
