// Time of one full redraw of the graph windows: the EQ window with 16 bands (every band's
// curve, the sum, the markers and buttons drawn into its pictures and painted) and a 4-way
// crossover graph window (every band's pixels, its points, the clipped curves drawn and
// painted); also the computation alone behind each, and the one-band update of an EQ drag.
// Prints the median of many runs; target: a full redraw under 4 ms, so that a drag follows the
// mouse at 60 frames per second with room to spare.
#include "controls/graph/crossover_curves.h"
#include "controls/graph/eq_model.h"
#include "controls/graph/graph_factory.h"
#include "core/design_context.h"
#include "designer/graph/eqgrp_form.h"
#include "designer/graph/gfm_windows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>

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

// The window's picture as the screen gets it (into one picture kept for every run, as the
// window's backing store is).
const QImage& paint(QWidget& w, QImage& screen)
{
    if (screen.size() != w.size())
        screen = QImage(w.size(), QImage::Format_RGB32);
    w.render(&screen);
    return screen;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QImage screen;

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

    // The EQ window: 16 bands set through its setters, then recomputed, drawn and painted.
    TEQGrp_Form eq_window;
    eq_window.init_bands(eq_geometry::max_bands, QStringLiteral("EQ_16(1)"));
    for (int b = 0; b < eq_geometry::max_bands; ++b) {
        const band_s& m = eq.band(b);
        eq_window.set_band_min_bandwidth(b, m.min_bandwidth);
        eq_window.set_band_max_bandwidth(b, m.max_bandwidth);
        eq_window.set_band_min_freq(b, m.min_freq);
        eq_window.set_band_max_freq(b, m.max_freq);
        eq_window.set_band_min_gain(b, m.min_gain);
        eq_window.set_band_max_gain(b, m.max_gain);
        eq_window.set_band_bandwidth(b, m.bandwidth, false);
        eq_window.set_band_freq(b, m.freq, false);
        eq_window.set_band_gain(b, m.gain, false);
    }
    // Every band's own curve shown too: the "show" button with no band selected.
    const rect_s& show = eq_window.model().buttons()[kEqShowButton].rect;
    const QPointF at((show.left + show.right) / 2, (show.top + show.bottom) / 2);
    QMouseEvent down(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent up(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&eq_window, &down);
    QApplication::sendEvent(&eq_window, &up);
    if (!eq_window.model().band(0).show)
        return 1;
    const timing_s eq_window_full = time_runs([&](int r) {
        eq_window.set_symm(r & 1, false);
        eq_window.recalc_all(false);
        sink += size_t(paint(eq_window, screen).pixel(300, 189) & 1);
    });

    // The crossover window over rows of a design.
    DesignContext ctx;
    for (const graph_row_s& row : rows.rows) {
        parameterlist p;
        p.value = row.value;
        p.min_value = row.min;
        p.max_value = row.max;
        ctx.parameter_table.push_back(p);
    }
    std::unique_ptr<TGrp_form> xo_window(make_graph_window(nullptr, int(graph_type::crossover_4)));
    shell_objects_s objects;
    objects.context = &ctx;
    xo_window->set_shell_objects(objects);
    if (!xo_window->init_graph("@7/w600/h400", "@45:585:15:365/#10:1:1:-60:7:10",
                               "@65280:65535:16711680:255", QStringLiteral("XO_4(1)"))
             .isEmpty())
        return 1;
    for (int c = 0; c < xo->curve_count(); ++c)
        for (size_t slot = 0; slot < xo->curve(c).slot_rows.size(); ++slot)
            xo_window->set_para_idx(c, int(slot), xo->curve(c).slot_rows[slot]);
    const timing_s xo_window_full = time_runs([&](int r) {
        ctx.parameter_table[1].value = float(r % 20) - 10.0f;
        xo_window->para_changed(0, kOuterLevelSlot, ctx.parameter_table[1].value);
        sink += size_t(paint(*xo_window, screen).pixel(300, 200) & 1);
    });

    std::printf("EQ, 16 bands x %d columns, full recompute: median %.3f ms, max %.3f ms\n",
                eq_geometry::plot_w, eq_full.median, eq_full.max);
    std::printf("EQ, one band changed: median %.3f ms, max %.3f ms\n", eq_band.median, eq_band.max);
    std::printf("crossover, 4 bands x %d columns, full recompute: median %.3f ms, max %.3f ms\n",
                xo->axes().plot_width(), xo_full.median, xo_full.max);
    std::printf("EQ window, 16 bands, recompute, draw and paint: median %.3f ms, max %.3f ms\n",
                eq_window_full.median, eq_window_full.max);
    std::printf("crossover window, 4 bands, recompute, draw and paint: median %.3f ms, max %.3f ms\n",
                xo_window_full.median, xo_window_full.max);
    std::printf("(%d runs each; target for a whole redraw < %.1f ms; %zu)\n", kRuns, kTargetMs,
                sink % 10);
    return eq_window_full.median < kTargetMs && xo_window_full.median < kTargetMs ? 0 : 2;
}
