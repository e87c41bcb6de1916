// Parameter graph windows of placed modules: the frame, grid and labels they draw, the control
// points under the mouse (hover label, drags that move the bound knobs and queue their rows),
// the curves they draw from the rows (in dB, to a pixel), and the faults they are safe from:
// unbound slots, rows that follow a hardware channel, malformed layout texts.
#include "graph_window_fixture.h"

#include "controls/graph/crossover_curves.h"
#include "controls/graph/dynamics_curves.h"
#include "controls/grp_btn.h"
#include "designer/graph/gfm_windows.h"
#include "designer/module_window_changes.h"

#include <QTest>
#include <QStringList>

#include <cmath>
#include <set>

using namespace graphtest;

namespace {

constexpr QRgb kWindowColour = 0xFFD7EEFFu;   // red 215, green 238, blue 255
constexpr QRgb kBlack = 0xFF000000u;
constexpr QRgb kFrameColour = 0xFFFF7F00u;          // red 255, green 127, blue 0
constexpr QRgb kGrid = 0xFF7F7F7Fu;
constexpr QRgb kLabel = 0xFF7F00FFu;          // red 127, green 0, blue 255
constexpr QRgb kHover = 0xFFEEEEEEu;
constexpr QRgb kYellow = 0xFFFFFF00u;

// The columns of the plot's inside that hold grid-coloured pixels off the rows of the Y grid.
std::set<int> grid_columns(const QImage& img, const GraphAxes& ax)
{
    std::set<int> y_rows;
    for (const segment_s& s : ax.y_grid_lines())
        y_rows.insert(s.y1);
    std::set<int> columns;
    for (int x = ax.plot_left() + 1; x < ax.plot_right() - 1; ++x)
        for (int y = ax.plot_top() + 1; y < ax.plot_bottom() - 1; ++y)
            if (!y_rows.count(y) && same_colour(img.pixel(x, y), kGrid))
                columns.insert(x);
    return columns;
}

class GraphWindow : public GraphWindowTest {
protected:
    // A placed module of an installed type and its graph window.
    TGrp_form* place(const char* table, const char* name, uint32_t id = 0x00050000)
    {
        w = make_module(QString::fromLatin1(table), id, name);
        EXPECT_NE(w, nullptr);
        if (!w)
            return nullptr;
        EXPECT_TRUE(boxes.calls.empty()) << boxes.calls.front().text.toStdString();
        g = w->graph_window;
        EXPECT_NE(g, nullptr);
        if (g)
            g->show();
        return g;
    }
    const ctl_point_s& point(const char* label, int nth = 0) const
    {
        int seen = 0;
        for (const ctl_point_s& p : g->model()->points())
            if (p.label == QLatin1String(label) && seen++ == nth)
                return p;
        ADD_FAILURE() << "no point " << label;
        return g->model()->points().front();
    }
    const GraphAxes& axes() const { return g->model()->axes(); }
    int named(const char* text) const { return row_named(w, text); }

    TComponentForm* w = nullptr;
    TGrp_form* g = nullptr;
};

} // namespace

TEST_F(GraphWindow, LogAxisFrameGridAndLabels)
{
    ASSERT_NE(place("El_Filter_High_Low_Pass", "HL"), nullptr);
    EXPECT_EQ(g->size(), QSize(440, 260));
    EXPECT_STREQ(g->metaObject()->className(), "TGfm_filter_hl");
    const QImage img = shot(g);
    EXPECT_TRUE(same_colour(img.pixel(2, 2), kWindowColour));
    EXPECT_TRUE(same_colour(img.pixel(0, 0), kBlack)) << "the first pen outlines the window";
    EXPECT_TRUE(same_colour(img.pixel(200, 20), kBlack)) << "the plot";
    for (int x : {44, 45})
        EXPECT_TRUE(same_colour(img.pixel(x, 120), kFrameColour)) << x;
    EXPECT_TRUE(same_colour(img.pixel(300, 225), kFrameColour));

    // Grid lines at 20 ... 20000 only.
    std::set<int> expected;
    for (int v : {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000})
        expected.insert(axes().value_to_x(float(v)));
    EXPECT_EQ(grid_columns(img, axes()), expected);

    // The twelve labels under the plot, each painted in its cell.
    const QStringList texts = QStringLiteral("10 20 50 100 200 500 1.0k 2.0k 5.0k 10k 20k 50k").split(' ');
    const std::vector<placed_text_s> labels = axes().x_grid_labels(graph_paint::FontMeasure(g->label_font()));
    ASSERT_EQ(int(labels.size()), texts.size());
    const QFontMetrics fm(g->label_font());
    for (size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(labels[i].text, texts[int(i)]);
        EXPECT_EQ(labels[i].y, 230);
        const QRect cell(labels[i].x, labels[i].y, fm.horizontalAdvance(labels[i].text), fm.height());
        EXPECT_GT(count_colour(img, cell, kLabel), 0) << labels[i].text.toStdString();
    }
    // The last label ends at its column, the first is centred on the plot's left edge.
    EXPECT_EQ(labels.back().x + fm.horizontalAdvance(QStringLiteral("50k")), 425);
    EXPECT_EQ(labels.front().x, 45 - fm.horizontalAdvance(QStringLiteral("10")) / 2);
}

TEST_F(GraphWindow, LinearAxisWithCountOneHasNoInteriorGridLine)
{
    TGfm_compressor lone(nullptr);
    lone.set_shell_objects(shell.objects());
    ASSERT_TRUE(lone.init_graph("@0/w320/h300", "@40:300:15:275/#-60:1:60:-60:6:10", "@65535:8421504",
                                QStringLiteral("Lone(1)"))
                    .isEmpty());
    lone.redraw();
    const QImage img = shot(&lone);
    EXPECT_TRUE(grid_columns(img, lone.model()->axes()).empty());
    // The Y axis of count 6 has its five interior lines.
    EXPECT_EQ(lone.model()->axes().y_grid_lines().size(), 5u);
}

TEST_F(GraphWindow, HoveringAPointShowsItsLabelAboveOrNearTheTopBelow)
{
    ASSERT_NE(place("El_Compressor", "Comp"), nullptr);
    const ctl_point_s& t = point("Threshold");
    const QPoint at = centre(t.box);
    move(g, at);
    ASSERT_GE(g->model()->hovered(), 0);
    const graph_paint::FontMeasure m(g->label_font());
    std::optional<placed_text_s> label = g->model()->hover_label(m);
    ASSERT_TRUE(label.has_value());
    EXPECT_EQ(label->text, QStringLiteral("Threshold"));
    EXPECT_EQ(label->y, t.box.top - m.height(label->text));
    QRect cell(label->x, label->y, m.width(label->text), m.height(label->text));
    EXPECT_EQ(count_colour(g->work_bitmap(), cell, kHover), 0);
    EXPECT_GT(count_colour(shot(g), cell, kHover), 0);
    // Off the point the label goes.
    move(g, at + QPoint(40, 40));
    EXPECT_EQ(g->model()->hovered(), -1);
    EXPECT_EQ(count_colour(shot(g), cell, kHover), 0);

    // A threshold of 0 dB puts the point at the top edge: the label goes below it.
    type_into_knob(named("Threshold"), 0.0f);
    const ctl_point_s& top = point("Threshold");
    EXPECT_EQ(centre(top.box).y(), axes().plot_top());
    move(g, centre(top.box) + QPoint(2, 0));
    label = g->model()->hover_label(m);
    ASSERT_TRUE(label.has_value());
    EXPECT_EQ(label->text, QStringLiteral("Threshold"));
    EXPECT_EQ(label->y, top.box.bottom);
    cell = QRect(label->x, label->y, m.width(label->text), m.height(label->text));
    EXPECT_GT(count_colour(shot(g), cell, kHover), 0);
}

TEST_F(GraphWindow, CompressorPointsMoveTheirKnobsAndQueueTheRows)
{
    ASSERT_NE(place("El_Compressor", "Comp"), nullptr);
    const int ratio = named("Ratio"), range = named("Range"), threshold = named("Threshold");
    const float T = row(threshold).value;
    tick_output();

    // The ratio point dragged to the threshold's level: the ratio knob's maximum.
    const QPoint r = centre(point("Ratio").box);
    drag(g, r, QPoint(r.x(), axes().value_to_y(T)));
    EXPECT_FLOAT_EQ(row(ratio).value, 20.0f);
    EXPECT_FLOAT_EQ(main_of<TBMPKnob>(ratio)->Position(), 20.0f);
    EXPECT_EQ(tick_output(), std::vector<int>{ratio});

    // A knee point dragged across the threshold: the range knob's minimum.
    const QPoint k = centre(point("Threshold range").box);
    drag(g, k, QPoint(axes().value_to_x(T + 10.0f), k.y()));
    EXPECT_FLOAT_EQ(row(range).value, 0.0f);
    EXPECT_FLOAT_EQ(main_of<TBMPKnob>(range)->Position(), 0.0f);
    EXPECT_EQ(tick_output(), std::vector<int>{range});

    // The threshold point follows the mouse along the input axis.
    const QPoint t = centre(point("Threshold").box);
    drag(g, t, t + QPoint(-26, 0));
    EXPECT_NEAR(row(threshold).value, T - 6.0f, 0.25f);
    EXPECT_FLOAT_EQ(main_of<TBMPKnob>(threshold)->Position(), row(threshold).value);
}

TEST_F(GraphWindow, BypassPutsTheCompressorCurvesAndPointsOnTheDiagonal)
{
    ASSERT_NE(place("El_Compressor", "Comp"), nullptr);
    const int redraws = g->redraws();
    click(main_of<TSCheckButton>(named("Bypass")), 10, 10);
    EXPECT_EQ(g->redraws(), redraws + 1);
    const QImage img = shot(g);
    for (int c = axes().plot_left() + 10; c < axes().plot_right() - 10; c += 25) {
        const int y = axes().value_to_y(axes().x_to_value(c));
        bool on_point = false;
        for (const ctl_point_s& p : g->model()->points())
            on_point = on_point || pt_in_rect(p.box, c, y);
        if (!on_point) {
            EXPECT_TRUE(same_colour(img.pixel(c, y), kYellow)) << c;
        }
    }
    const QPoint ratio = centre(point("Ratio").box);
    EXPECT_EQ(ratio.y(), axes().value_to_y(axes().x_max()));
    for (int i : {0, 1}) {
        const QPoint knee = centre(point("Threshold range", i).box);
        EXPECT_NEAR(knee.y(), axes().value_to_y(axes().x_to_value(knee.x())), 1) << i;
    }
}

TEST_F(GraphWindow, PassFilterCurvesInDbToAPixel)
{
    ASSERT_NE(place("El_Filter_High_Low_Pass", "HL"), nullptr);
    struct case_s {
        int kind;
        float slope_word;
        float direction;
        double ratio;   // f / fc at the column looked at
        double db;
    };
    const case_s cases[] = {
        {0, 16, 0, 1.0, -3.01}, {0, 16, 0, 2.0, -24.10}, {1, 16, 0, 1.0, -6.02},
        {1, 16, 0, 2.0, -24.61}, {2, 8, 0, 1.0, -3.01},  {0, 16, 1, 0.5, -24.10},
    };
    const int c = axes().plot_left() + 200;
    for (const case_s& k : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << k.kind << " slope " << k.slope_word << " at "
                                        << k.ratio << " fc");
        row(named("Kind")).value = float(k.kind);
        row(named("Slope")).value = k.slope_word;
        row(named("Type")).value = k.direction;
        row(named("Level")).value = 0.0f;
        // As a value reported by the processor reaches the window.
        shell.context.set_row_value(named("Frequency"), float(axes().x_to_value(c) / k.ratio), value_origin::device);
        const int y = axes().value_to_y(float(k.db));
        EXPECT_GT(count_colour(shot(g), QRect(c, y - 1, 1, 3), kLime), 0);
    }
}

TEST_F(GraphWindow, BandFilterBandwidthPointAndMute)
{
    ASSERT_NE(place("El_Filter_Band_Pass", "BP"), nullptr);
    EXPECT_STREQ(g->metaObject()->className(), "TGfm_filter_bp");
    const int width = named("Bandwidth");
    const float f0 = row(named("Frequency")).value;
    ASSERT_FLOAT_EQ(f0, 1000.0f);
    tick_output();
    // The low bandwidth point dragged to f0 / 4: the bandwidth knob reads about 2 octaves.
    const QPoint lo = centre(point("Bandwidth", 0).box);
    drag(g, lo, QPoint(axes().value_to_x(f0 / 4.0f), lo.y()));
    EXPECT_NEAR(row(width).value, 2.0f, 0.05f);
    EXPECT_FLOAT_EQ(main_of<TBMPKnob>(width)->Position(), row(width).value);
    EXPECT_EQ(tick_output(), std::vector<int>{width});

    // Muted: the curve sits at -100 dB, below the plot, and nothing of it is drawn.
    const QRect inside(axes().plot_left() + 1, axes().plot_top() + 1, axes().plot_width() - 2,
                       axes().plot_height() - 2);
    EXPECT_GT(count_colour(shot(g), inside, kLime), 0);
    click(main_of<TSCheckButton>(named("Mute")), 10, 10);
    for (int32_t p : g->model()->curve(0).pixels)
        EXPECT_EQ(p, axes().value_to_y(-100.0f));
    EXPECT_EQ(count_colour(shot(g), inside, kLime), 0);
}

TEST_F(GraphWindow, CrossoverMidPointMovesBothCornersByAnOctave)
{
    ASSERT_NE(place("El_Filter_Crossover_3_Way", "XO"), nullptr);
    EXPECT_STREQ(g->metaObject()->className(), "TGfm_filter_co3");
    const int lp = named("Mid_High_Freq"), hp = named("Mid_Low_Freq");
    ASSERT_FLOAT_EQ(row(hp).value, 200.0f);
    ASSERT_FLOAT_EQ(row(lp).value, 2000.0f);
    tick_output();
    const QPoint mid = centre(point("Freq/Level Mid").box);
    EXPECT_NEAR(axes().x_to_value(mid.x()), 632.0f, 632.0f * 0.03f);
    const int octave = int(std::lround(axes().x_px_per_octave()));
    drag(g, mid, mid + QPoint(octave, 0));
    EXPECT_NEAR(row(hp).value, 400.0f, 400.0f * 0.03f);
    EXPECT_NEAR(row(lp).value, 4000.0f, 4000.0f * 0.03f);
    EXPECT_FLOAT_EQ(main_of<TBMPKnob>(hp)->Position(), row(hp).value);
    EXPECT_FLOAT_EQ(main_of<TBMPKnob>(lp)->Position(), row(lp).value);
    const std::vector<int> sent = tick_output();
    EXPECT_NE(std::find(sent.begin(), sent.end(), lp), sent.end());
    EXPECT_NE(std::find(sent.begin(), sent.end(), hp), sent.end());
    // The curve follows: the middle band's corners in the window's cache.
    const auto* xo = static_cast<const CrossoverGraph*>(g->model());
    EXPECT_FLOAT_EQ(xo->mid_block(1).f_hp, row(hp).value);
    EXPECT_FLOAT_EQ(xo->mid_block(1).f_lp, row(lp).value);
}

TEST_F(GraphWindow, AnUnboundSlotIsInertAndNeverEditsAnotherModulesRow)
{
    ASSERT_NE(place("El_Compressor", "Comp"), nullptr);
    ASSERT_EQ(row(0).display_text, QByteArray("Threshold"));
    home.table(QStringLiteral("T_Half"),
               "BMPknob,Ratio,10,10,41,57,1,20,K0 Ratio,4,,1,@0/#1,1,4,,Ratio,-1,-1\n"
               "GrpBtn,Curve,60,10,80,24,@0/w320/h300,@40:300:15:275/#-60:6:10:-60:6:10,"
               "@65535:8421504,0,14737632,1,,0,0,,Curve,-1,-1\n");
    ASSERT_NE(place("T_Half", "Half", 0x00050001), nullptr);
    std::vector<float> before;
    for (const parameterlist& p : parameter_table)
        before.push_back(p.value);
    tick_output();
    // The unbound threshold reads 0 dB and its point does nothing.
    const QPoint t = centre(point("Threshold").box);
    EXPECT_EQ(t, QPoint(axes().value_to_x(0.0f), axes().value_to_y(0.0f)));
    drag(g, t, QPoint(150, 150));
    for (size_t r = 0; r < before.size(); ++r)
        EXPECT_EQ(parameter_table[r].value, before[r]) << "row " << r;
    EXPECT_TRUE(queued().empty());
}

TEST_F(GraphWindow, ARowThatFollowsAHardwareChannelIsNotMovedByADrag)
{
    ASSERT_NE(place("El_Filter_Band_Pass", "BP"), nullptr);
    const int freq = named("Frequency"), level = named("Level");
    row(freq).analog_flags |= 0x02;
    row(freq).analog_channel = 4;
    tick_output();
    const QPoint p = centre(point("Frequency").box);
    drag(g, p, p + QPoint(40, 21));
    EXPECT_FLOAT_EQ(row(freq).value, 1000.0f);
    EXPECT_NEAR(row(level).value, -5.0f, 0.3f);
    EXPECT_EQ(tick_output(), std::vector<int>{level});
    // The point stays where the row's frequency puts it.
    EXPECT_EQ(centre(point("Frequency").box).x(), axes().value_to_x(1000.0f));
}

TEST_F(GraphWindow, AMalformedLayoutTextIsReportedNamingTheModule)
{
    home.table(QStringLiteral("T_BadGraph"),
               "BMPknob,Ratio,10,10,41,57,1,20,K0 Ratio,4,,1,@0/#1,1,4,,Ratio,-1,-1\n"
               "GrpBtn,Curve,60,10,80,24,@0/w320/h300,@40:300:15/#-60:6:10:-60:6:10,"
               "@65535:8421504,0,14737632,1,,0,0,,Curve,-1,-1\n");
    w = make_module(QStringLiteral("T_BadGraph"), 0x00050000, "Bad");
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(boxes.calls.size(), 1u);
    const QString text = boxes.calls.front().text;
    EXPECT_TRUE(text.contains(QStringLiteral("Bad(1)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("@40:300:15/#-60:6:10:-60:6:10"))) << text.toStdString();
    g = w->graph_window;
    ASSERT_NE(g, nullptr);
    EXPECT_FALSE(g->built());
    // Its button still opens it; it shows an empty window and ignores the mouse and values.
    auto* button = main_of<TGrp_Btn>(named("Curve"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(g->isVisible());
    drag(g, QPoint(100, 100), QPoint(120, 120));
    type_into_knob(named("Ratio"), 8.0f);
    EXPECT_FALSE(shot(g).isNull());
    EXPECT_EQ(queued(), std::vector<int>{named("Ratio")});
}

TEST_F(GraphWindow, RowsRemovedAheadOfAModuleMoveItsSlotsAndBandsWithThem)
{
    ASSERT_NE(place("El_Compressor", "First"), nullptr);
    dsp_node_s* first = last_node();
    const int first_rows = int(rows_of(w).size());
    TGrp_form* second = place("El_Compressor", "Second", 0x00050001);
    TComponentForm* second_window = w;
    TComponentForm* eq_window = make_module(QStringLiteral("El_Eq_4_Band"), 0x00050002, "EQ");
    ASSERT_NE(eq_window, nullptr);
    const int ratio = row_named(second_window, "Ratio");
    const int eq_freq = row_named(eq_window, "CenterFreq@1", 1);
    ASSERT_EQ(second->model()->curve(0).slot_rows[kDynRatioSlot], ratio);
    ASSERT_EQ(eq_window->eq_window->model().band(1).freq_row, eq_freq);

    EXPECT_EQ(ctx.remove_module_params(first, 0x00050000, 0), first_rows);
    EXPECT_EQ(second->model()->curve(0).slot_rows[kDynRatioSlot], ratio - first_rows);
    EXPECT_EQ(row(ratio - first_rows).display_text, QByteArray("Ratio"));
    EXPECT_EQ(eq_window->eq_window->model().band(1).freq_row, eq_freq - first_rows);
    // A turn of the moved knob reaches the curve from the row's new place.
    type_into_knob(ratio - first_rows, 7.0f);
    EXPECT_FLOAT_EQ(static_cast<const DynamicsGraph*>(second->model())->terms(0).R, 7.0f);
    // A drag in the moved EQ window writes the band's new row.
    TEQGrp_Form* eq = eq_window->eq_window;
    tick_output();
    const QPoint m = centre(eq->model().band(1).gain_rect);
    drag(eq, m, m + QPoint(5, 0));
    EXPECT_EQ(queued(), (std::vector<int>{eq_freq - first_rows, row_named(eq_window, "Level@2", 1)}));
}
