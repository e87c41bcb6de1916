// Frame of the parameter graph windows: layout texts and their errors, axis mappings, grid
// values, lines and labels, and clipping to the plot.
#include "controls/graph/graph_axes.h"
#include "controls/graph/graph_factory.h"
#include "graph_test_support.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// The filter graph of the shipped high/low-pass layout: plot 45..425 x 15..225, logarithmic X
// from 10 Hz, Y from -40 dB in 5 steps of 10.
GraphAxes log_axes()
{
    graph_layout_s l;
    const QString e = parse_graph_layout("@4/w440/h260", "@45:425:15:225/#10:1:1:-40:5:10",
                                         "@65280", 1, kLogAxis, QStringLiteral("HLPF(1)"), &l);
    EXPECT_TRUE(e.isEmpty()) << e.toStdString();
    GraphAxes a;
    a.init(l, kLogAxis);
    return a;
}

// The shipped compressor layout: linear X and Y from -60 in 6 steps of 10 on 260 x 260.
GraphAxes linear_axes(const char* text2 = "@40:300:15:275/#-60:6:10:-60:6:10")
{
    graph_layout_s l;
    const QString e = parse_graph_layout("@0/w320/h300", text2, "@65535:8421504", 2, kLinearAxis,
                                         QStringLiteral("Comp(1)"), &l);
    EXPECT_TRUE(e.isEmpty()) << e.toStdString();
    GraphAxes a;
    a.init(l, kLinearAxis);
    return a;
}

} // namespace

TEST(graph_layout, reads_the_shipped_texts)
{
    graph_layout_s l;
    ASSERT_TRUE(parse_graph_layout("@0/w320/h300", "@40:300:15:275/#-60:6:10:-60:6:10",
                                   "@65535:8421504", 2, kLinearAxis, "C", &l)
                    .isEmpty());
    EXPECT_EQ(l.client_width, 320);
    EXPECT_EQ(l.client_height, 300);
    EXPECT_EQ(l.plot_left, 40);
    EXPECT_EQ(l.plot_right, 300);
    EXPECT_EQ(l.plot_top, 15);
    EXPECT_EQ(l.plot_bottom, 275);
    EXPECT_EQ(l.x_min, -60);
    EXPECT_EQ(l.y_step, 10);
    EXPECT_EQ(l.colours, (std::vector<uint32_t>{65535u, 8421504u}));
    int32_t type = -1;
    EXPECT_TRUE(parse_graph_type("@0/w320/h300", "C", &type).isEmpty());
    EXPECT_EQ(type, 0);
}

TEST(graph_layout, bad_texts_give_an_error_naming_the_module)
{
    struct row_s {
        const char* t1;
        const char* t2;
        const char* t3;
        int32_t axis;
        const char* part;   // a piece of the error text
    };
    const row_s rows[] = {
        {"@0/h300", "@40:300:15:275/#-60:6:10:-60:6:10", "@1:2", kLinearAxis, "width"},
        {"@0/w320/hx", "@40:300:15:275/#-60:6:10:-60:6:10", "@1:2", kLinearAxis, "height"},
        {"@0/w0/h300", "@40:300:15:275/#-60:6:10:-60:6:10", "@1:2", kLinearAxis, "window size"},
        {"@0/w320/h300", "@40:300:15/#-60:6:10:-60:6:10", "@1:2", kLinearAxis, "four numbers"},
        {"@0/w320/h300", "@300:40:15:275/#-60:6:10:-60:6:10", "@1:2", kLinearAxis, "plot"},
        {"@0/w320/h300", "@40:330:15:275/#-60:6:10:-60:6:10", "@1:2", kLinearAxis, "plot"},
        {"@0/w320/h300", "@40:300:15:275", "@1:2", kLinearAxis, "six numbers"},
        {"@0/w320/h300", "@40:300:15:275/#-60:0:10:-60:6:10", "@1:2", kLinearAxis, "X axis"},
        {"@0/w320/h300", "@40:300:15:275/#-60:6:0:-60:6:10", "@1:2", kLinearAxis, "X axis"},
        {"@0/w320/h300", "@40:300:15:275/#-60:6:10:-60:6:0", "@1:2", kLinearAxis, "Y axis"},
        {"@0/w320/h300", "@40:300:15:275/#-60:6:10:-60:0:10", "@1:2", kLinearAxis, "Y axis"},
        {"@0/w320/h300", "@40:300:15:275/#0:1:1:-60:6:10", "@1:2", kLogAxis, "logarithmic"},
        {"@0/w320/h300", "@40:300:15:275/#-60:6:10:-60:6:10", "@1", kLinearAxis, "2 colour"},
        {"@0/w320/h300", "@40:300:15:275/#-60:6:10:-60:6:10", "", kLinearAxis, "2 colour"},
        {"@0/w320/h300", "@40:300:15:275/#-60:6:10:-60:6:10", "@1:-5", kLinearAxis, "colour"},
    };
    for (const row_s& r : rows) {
        graph_layout_s l;
        const QString e = parse_graph_layout(r.t1, r.t2, r.t3, 2, r.axis, "Comp(3)", &l);
        EXPECT_TRUE(e.contains("Comp(3)")) << e.toStdString();
        EXPECT_TRUE(e.contains(r.part)) << r.t1 << " " << r.t2 << " " << r.t3 << ": "
                                        << e.toStdString();
    }
    int32_t type = 0;
    EXPECT_TRUE(parse_graph_type("@9/w1/h1", "F(2)", &type).contains("F(2)"));
    EXPECT_TRUE(parse_graph_type("w1/h1", "F(2)", &type).contains("F(2)"));

    // A model stays unbuilt and the factory gives nothing.
    std::unique_ptr<GraphModel> m;
    EXPECT_FALSE(build_graph_model("@4/w440/h260", "@45:425:15:225/#10:1:1:-40:5:10", "", "F(2)",
                                   &m)
                     .isEmpty());
    EXPECT_EQ(m, nullptr);
    EXPECT_TRUE(build_graph_model("@4/w440/h260", "@45:425:15:225/#10:1:1:-40:5:10", "@65280",
                                  "F(2)", &m)
                    .isEmpty());
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->built());
    EXPECT_EQ(m->curve(0).pixels.size(), 380u);
}

TEST(GraphAxes, log_axis_labels_and_grid_lines)
{
    const GraphAxes a = log_axes();
    const FixedMetrics m;
    const std::vector<placed_text_s> labels = a.x_grid_labels(m);
    const QStringList expected = {"10",  "20",  "50",  "100", "200", "500",
                                  "1.0k", "2.0k", "5.0k", "10k", "20k", "50k"};
    ASSERT_EQ(labels.size(), 12u);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(labels[size_t(i)].text, expected[i]);
    // Under the plot; the first centred on its column, the last ending at its column.
    EXPECT_EQ(labels[0].y, 225 + 5);
    EXPECT_EQ(labels[0].x, 45 - 6);
    EXPECT_EQ(labels[11].x, a.value_to_x(50000.0f) - 18);
    EXPECT_EQ(labels[5].x, a.value_to_x(500.0f) - 9);

    // Lines only at 20 .. 20000, from the bottom to the top of the axis.
    const std::vector<segment_s> lines = a.x_grid_lines();
    const int values[] = {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000};
    ASSERT_EQ(lines.size(), 10u);
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].x1, a.value_to_x(float(values[i])));
        EXPECT_EQ(lines[i].x2, lines[i].x1);
        EXPECT_EQ(lines[i].y1, 225);
        EXPECT_EQ(lines[i].y2, 15);
    }
    EXPECT_FLOAT_EQ(a.x_max(), 50000.0f);
    EXPECT_EQ(a.value_to_x(10.0f), 45);
    EXPECT_NEAR(a.value_to_x(50000.0f), 425, 1);
    // One octave is 380 / log2(5000) pixels.
    EXPECT_NEAR(a.x_px_per_octave(), 30.925f, 0.001f);
    EXPECT_NEAR(a.x_to_value(45 + 31), 20.0f, 0.1f);
    // A value not above x_min's sign maps far left; a column outside the plot reads the edge.
    EXPECT_LT(a.value_to_x(0.0f), -500);
    EXPECT_FLOAT_EQ(a.x_to_value(-100), 10.0f);
    EXPECT_FLOAT_EQ(a.x_to_value(5000), a.x_values().back());
}

TEST(GraphAxes, linear_axis_grid_and_labels)
{
    const GraphAxes a = linear_axes();
    EXPECT_EQ(a.x_grid_values(), (std::vector<int32_t>{-60, -50, -40, -30, -20, -10, 0}));
    EXPECT_EQ(a.x_grid_lines().size(), 5u);
    EXPECT_EQ(a.value_to_x(-60.0f), 40);
    EXPECT_EQ(a.value_to_y(-60.0f), 275);
    EXPECT_EQ(a.value_to_y(-30.0f), 145);
    EXPECT_FLOAT_EQ(a.y_to_value(275), -60.0f);
    EXPECT_NEAR(a.y_to_value(15), 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(a.y_to_value(-3), a.y_to_value(15));

    const FixedMetrics m;
    const std::vector<placed_text_s> y = a.y_grid_labels(m);
    ASSERT_EQ(y.size(), 7u);
    // Placed by the width of "-60" (18); the bottom and interior ones centred on their line,
    // the top one with its top on it.
    EXPECT_EQ(y[0].text, QStringLiteral("-60"));
    EXPECT_EQ(y[0].x, 40 - 18 - 5);
    EXPECT_EQ(y[0].y, 275 - 6);
    EXPECT_EQ(y[6].text, QStringLiteral("0"));
    EXPECT_EQ(y[6].x, 40 - 6 - 5);
    EXPECT_EQ(y[6].y, a.value_to_y(0.0f));
    const std::vector<placed_text_s> t = a.axis_titles("dB", "dB", m);
    EXPECT_EQ(t[0].x, 42);
    EXPECT_EQ(t[0].y, a.value_to_y(0.0f));
    EXPECT_EQ(t[1].x, a.value_to_x(0.0f) - 12 - 3);
    EXPECT_EQ(t[1].y, 275 - 13 - 2);

    // A count of 1 has two grid values and no grid line.
    const GraphAxes one = linear_axes("@40:300:15:275/#0:1:10:-60:1:60");
    EXPECT_EQ(one.x_grid_values(), (std::vector<int32_t>{0, 10}));
    EXPECT_TRUE(one.x_grid_lines().empty());
    EXPECT_TRUE(one.y_grid_lines().empty());
}

TEST(GraphAxes, clipping_to_the_plot)
{
    const GraphAxes a = linear_axes();   // plot 40..300 x 15..275
    struct row_s {
        int x1, y1, x2, y2;
        int cx1, cy1, cx2, cy2;
    };
    const row_s rows[] = {
        {50, 50, 60, 60, 50, 50, 60, 60},         // inside
        {10, 50, 20, 60, 40, 50, 40, 60},         // left of the plot
        {310, 50, 320, 60, 300, 50, 300, 60},     // right of it
        {60, 50, 20, 60, 60, 50, 40, 60},         // order kept after the swap
        {50, -100, 60, 100, 50, 15, 60, 100},     // top
        {50, 100, 60, 400, 50, 100, 60, 275},     // bottom
        {30, 50, 330, 60, 40, 50, 330, 60},       // both sides: one bound per axis
    };
    for (const row_s& r : rows) {
        int x1 = r.x1, y1 = r.y1, x2 = r.x2, y2 = r.y2;
        a.clip_to_plot(x1, y1, x2, y2);
        EXPECT_EQ(segment_s({x1, y1, x2, y2}), segment_s({r.cx1, r.cy1, r.cx2, r.cy2}))
            << r.x1 << "," << r.y1 << " " << r.x2 << "," << r.y2;
    }
    // A value far above y_max runs along the top edge; a flat stretch on the bottom is left out.
    segment_s s;
    EXPECT_TRUE(a.curve_segment(100, -5000, 101, -6000, &s));
    EXPECT_EQ(s.y1, 15);
    EXPECT_EQ(s.y2, 15);
    EXPECT_FALSE(a.curve_segment(100, 900, 101, 800, &s));
    EXPECT_FALSE(a.curve_segment(100, 275, 101, 275, &s));
    EXPECT_TRUE(a.curve_segment(100, 274, 101, 274, &s));
    EXPECT_FALSE(a.curve_segment(300, 100, 300, 120, &s));
}
