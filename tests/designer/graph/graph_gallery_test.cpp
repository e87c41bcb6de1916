// Every graph window with a typical curve, and the EQ window of an equaliser with four bands
// set, written to <build>/gallery/graph_<class>.png for a look by eye; each picture is checked
// to hold its curves.
#include "graph_window_fixture.h"
#include "support/gallery.h"

#include "designer/graph/gfm_windows.h"

#include <QDir>

using namespace graphtest;

namespace {

// Shows the window before handing it to save_gallery under the name graph_ plus `name`, e.g.
// graph_TEQGrp_Form for the EQ window.
void save_graph(QWidget* w, const QString& name)
{
    w->show();
    save_gallery(w, QStringLiteral("graph_") + name);
}

// One bound slot: curve, slot, value and the row's limits.
struct slot_s {
    int curve;
    int slot;
    // Copied into the new parameter row's value; `min` and `max` become its min_value and
    // max_value.
    float value;
    float min;
    float max;
};

// One gallery window: `type` picks the class from make_graph_window, the three texts go unchanged
// to init_graph, and each entry of `bound` adds a parameter row bound to that curve and slot.
struct window_case_s {
    int type;
    const char* text1;
    const char* text2;
    const char* text3;
    std::vector<slot_s> bound;
};

constexpr const char* kDyn = "@40:300:15:275/#-60:6:10:-60:6:10";
constexpr const char* kLog = "@45:425:15:225/#10:1:1:-60:7:10";

// Outer band of a crossover: level, corner, kind 1 and 24 dB per octave.
std::vector<slot_s> outer(int c, float corner, float level)
{
    // Slots 2, 3, 5 and 6 of curve `c`; slots 0, 1, 4 and 7 stay unbound.
    return {{c, 2, level, -20, 12}, {c, 3, corner, 20, 20000}, {c, 5, 1, 0, 2}, {c, 6, 16, 0, 63}};
}
std::vector<slot_s> middle(int c, float low, float high, float level)
{
    // Binds seven slots: 0 and 1 take the kind and slope values that outer puts on 5 and 6, slot 2
    // takes the low corner, slot 7 the high corner and slot 4 the level.
    return {{c, 0, 1, 0, 2},        {c, 1, 16, 0, 63},      {c, 2, low, 20, 20000}, {c, 4, level, -20, 12},
            {c, 5, 1, 0, 2},        {c, 6, 16, 0, 63},      {c, 7, high, 20, 20000}};
}
std::vector<slot_s> joined(std::initializer_list<std::vector<slot_s>> parts)
{
    // Parts are appended in the order given, so rows are added and bound curve by curve.
    std::vector<slot_s> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}
std::vector<slot_s> dynamics(int c, float T, float R, float K, float W)
{
    // Slots 0 to 3 of curve `c` take T, R, K and W, each with its own row limits.
    return {{c, 0, T, -60, 0}, {c, 1, R, 1, 50}, {c, 2, K, 0, 1}, {c, 3, W, 0, 12}};
}

const std::vector<window_case_s>& cases()
{
    // Built once on first call; each type from 0 to 8 appears once. Type 7, for example, binds 4 +
    // 7 + 7 + 4 = 22 slots over four curves.
    static const std::vector<window_case_s> all = {
        {0, "@0/w320/h300", kDyn, "@65535:8421504", dynamics(0, -24, 4, 1, 6)},
        {1, "@1/w440/h260", kLog, "@65280", {{0, 2, 0, -20, 12}, {0, 3, 1000, 20, 20000}, {0, 4, 1, 0.1f, 4}}},
        {2, "@2/w440/h260", kLog, "@65280", {{0, 2, 0, -20, 12}, {0, 3, 1000, 20, 20000}, {0, 4, 1, 0.1f, 4}}},
        {3, "@3/w440/h260", kLog, "@65280",
         {{0, 2, 0, -20, 12}, {0, 3, 1000, 20, 20000}, {0, 4, 0.5f, 0.1f, 4}, {0, 6, 16, 0, 63}}},
        {4, "@4/w440/h260", kLog, "@65280",
         {{0, 2, 0, -20, 12}, {0, 3, 1000, 20, 20000}, {0, 4, 0, 0, 1}, {0, 5, 1, 0, 2}, {0, 6, 24, 0, 63}}},
        {5, "@5/w440/h260", kLog, "@65280:16776960", joined({outer(0, 800, 0), outer(1, 800, -2)})},
        {6, "@6/w440/h260", kLog, "@65280:65535:16776960",
         joined({outer(0, 200, 0), middle(1, 200, 2000, -1), outer(2, 2000, -3)})},
        {7, "@7/w440/h260", kLog, "@65280:65535:16711935:16776960",
         joined({outer(0, 150, 0), middle(1, 150, 1200, -2), middle(2, 1200, 5000, -4), outer(3, 5000, -6)})},
        {8, "@8/w320/h300", kDyn, "@65535:16711935", joined({dynamics(0, -30, 3, 1, 6), dynamics(1, -10, 20, 0, 2)})},
    };
    return all;
}

using GraphGallery = GraphWindowTest;

} // namespace

TEST_F(GraphGallery, EveryGraphWindowWithATypicalCurve)
{
    for (const window_case_s& c : cases()) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<TGrp_form> g(make_graph_window(nullptr, c.type));
        ASSERT_NE(g, nullptr);
        g->set_shell_objects(shell.objects());
        g->setWindowTitle(QStringLiteral("Graphic - Gallery(%1)").arg(c.type + 1));
        ASSERT_TRUE(g->init_graph(c.text1, c.text2, c.text3, QStringLiteral("Gallery")).isEmpty());
        // Rows accumulate in parameter_table across cases, so each binding uses the index of the
        // row just pushed (size - 1).
        for (const slot_s& s : c.bound) {
            parameterlist p;
            p.value = s.value;
            p.min_value = s.min;
            p.max_value = s.max;
            parameter_table.push_back(p);
            ASSERT_TRUE(g->set_para_idx(s.curve, s.slot, int32_t(parameter_table.size()) - 1));
        }
        g->rebase_para_idx(0);
        g->redraw();
        const QImage img = shot(g.get());
        const GraphAxes& ax = g->model()->axes();
        // Leaves out the plot's one-pixel border, so only pixels strictly inside the plot count as
        // curve pixels.
        const QRect inside(ax.plot_left() + 1, ax.plot_top() + 1, ax.plot_width() - 2, ax.plot_height() - 2);
        // Every curve must leave at least one pixel of its own colour inside the plot, so a curve
        // that is missing or drawn off the plot fails.
        for (int curve = 0; curve < g->model()->curve_count(); ++curve)
            EXPECT_GT(count_colour(img, inside, graph_paint::rgb_of(g->model()->curve(curve).colour)), 0) << curve;
        save_graph(g.get(), QString::fromLatin1(g->metaObject()->className()));
    }
}

TEST_F(GraphGallery, EqWindowWithFourBands)
{
    TComponentForm* w = make_module(QStringLiteral("El_Eq_4_Band"), 0x00050000, "EQ");
    ASSERT_NE(w, nullptr);
    TEQGrp_Form* eq = w->eq_window;
    ASSERT_NE(eq, nullptr);
    // One gain per band, typed into that band's Level@2 knob; band 2 also gets a bandwidth of 2.
    const float gains[4] = {6.0f, -4.0f, 3.0f, -6.0f};
    for (int b = 0; b < 4; ++b)
        type_into_knob(row_named(w, "Level@2", b), gains[b]);
    type_into_knob(row_named(w, "Bandwidth@3", 2), 2.0f);
    // Band 3's curve shown (right click on its marker), band 2 selected (left click).
    const QPoint m3 = centre(eq->model().band(3).gain_rect);
    // A right press and release on band 3's marker is expected to leave that band's curve shown;
    // the left click afterwards selects band 2.
    press(eq, m3, Qt::RightButton);
    release(eq, m3, Qt::RightButton);
    const QPoint m2 = centre(eq->model().band(2).gain_rect);
    click(eq, m2.x(), m2.y());
    EXPECT_TRUE(eq->model().band(3).show);
    EXPECT_EQ(eq->model().selected_band(), 2);
    const QImage img = shot(eq);
    // The region ends above row 332, where the axis labels are written, so only pixels of the
    // graph itself are counted.
    EXPECT_GT(count_colour(img, QRect(0, 0, 592, 329), 0xFF00FF00u), 0);   // the sum
    EXPECT_GT(count_colour(img, QRect(0, 0, 592, 329), 0xFF005500u), 0);   // band 3's curve
    save_graph(eq, QStringLiteral("TEQGrp_Form"));
}
