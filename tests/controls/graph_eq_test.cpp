// EQ graph model: geometry and axis, band curves and their sum, markers, read-outs, the band,
// show and bypass buttons, selection and the marker drags.
#include "controls/graph/eq_model.h"
#include "graph_test_support.h"

#include <QStringList>
#include <QPoint>
#include <gtest/gtest.h>

#include <cmath>

using namespace eq_geometry;

namespace {

// A frequency whose column is exactly `col`.
float freq_at_column(int col)
{
    return float(2.5 * std::exp2((col + 0.5) / 39.0));
}

// Bands with limits 0.1..4 octaves, 20 Hz..20 kHz, -15..+15 dB; band b bound to rows 10b + 0
// (bandwidth), 10b + 1 (frequency), 10b + 2 (gain), 10b + 3 (bypass); "Bypass_All" to row 99.
struct eq_fixture {
    EqModel eq;

    explicit eq_fixture(int count = 3)
    {
        EXPECT_TRUE(eq.init_bands(count, "EQ(1)").isEmpty());
        eq.set_bypass_all_row(99);
        for (int b = 0; b < count; ++b) {
            eq.set_band_rows(b, 10 * b, 10 * b + 1, 10 * b + 2, 10 * b + 3);
            eq.set_band_min_bandwidth(b, 0.1f);
            eq.set_band_max_bandwidth(b, 4.0f);
            eq.set_band_min_freq(b, 20.0f);
            eq.set_band_max_freq(b, 20000.0f);
            eq.set_band_min_gain(b, -15.0f);
            eq.set_band_max_gain(b, 15.0f);
            eq.set_band_bandwidth(b, 1.0f, false);
            eq.set_band_freq(b, freq_at_column(100 + 150 * b), false);
            eq.set_band_gain(b, 0.0f, false);
        }
        eq.recalc_all(false);
    }
    QPoint gain_marker(int b) const
    {
        const rect_s& r = eq.band(b).gain_rect;
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    std::vector<row_edit_s> click(int button)
    {
        const rect_s& r = eq.buttons()[size_t(button)].rect;
        std::vector<row_edit_s> e = eq.mouse_down(r.left + 5, r.top + 5, eq_mouse_button::left);
        eq.mouse_up(r.left + 5, r.top + 5);
        return e;
    }
};

} // namespace

TEST(graph_eq, geometry_and_axis)
{
    EXPECT_EQ(plot_w, 592);
    EXPECT_EQ(plot_h, 377);
    EXPECT_EQ(mid_y, 188);
    EXPECT_FLOAT_EQ(db_scale, 7.025f);
    EXPECT_EQ(plot_bottom, 329);
    EXPECT_EQ(cols_per_octave, 39);

    struct row_s {
        int col;
        int32_t freq;
    };
    const row_s cols[] = {{0, 2}, {39, 5}, {300, 517}, {585, 81920}, {591, 91138}};
    for (const row_s& r : cols)
        EXPECT_EQ(eq_frequency_of_column(r.col), r.freq) << r.col;
    EXPECT_EQ(eq_column_of_frequency(5.0f), 39);
    EXPECT_EQ(eq_column_of_frequency(freq_at_column(300)), 300);
    EXPECT_LT(eq_column_of_frequency(0.0f), -100000);

    EXPECT_EQ(eq_frequency_text(999.0f), QStringLiteral("999"));
    EXPECT_EQ(eq_frequency_text(1000.0f), QStringLiteral("1.0k"));
    EXPECT_EQ(eq_frequency_text(10240.0f), QStringLiteral("10.2k"));
    EXPECT_EQ(eq_frequency_text(2000000.0f), QStringLiteral("2.0M"));

    const QStringList expected = QStringLiteral(
        "2 5 10 20 40 80 160 320 640 1.3k 2.6k 5.1k 10.2k 20.5k 41.0k 81.9k").split(' ');
    const std::vector<QString> texts = eq_axis_label_texts();
    ASSERT_EQ(int(texts.size()), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(texts[size_t(i)], expected[i]);
    const FixedMetrics m;
    const std::vector<placed_text_s> labels = eq_axis_labels(m);
    EXPECT_EQ(labels[0].x, 2);
    EXPECT_EQ(labels[0].y, 332);
    EXPECT_EQ(labels[4].x, 4 * 39 - 6);            // "40" centred on column 156
    EXPECT_EQ(labels[15].x, 592 - 30 - 2);         // "81.9k" right-aligned
    for (size_t i = 0; i + 1 < labels.size(); ++i)
        EXPECT_LE(labels[i].x + m.width(labels[i].text), labels[i + 1].x - 6) << "no label reaches within 6 pixels of the next " << i;

    // In a font one pixel a character wider the centred "41.0k" (x 529 to 564) would run into the
    // right-aligned "81.9k" (from 555): it ends 6 pixels before it, at 514 + 35, and the labels
    // left of it follow where they would come closer than that (down to 1.3k); 640 keeps its place.
    struct wide_metrics final : TextMeasure {
        int width(const QString& t) const override { return 7 * int(t.size()); }
        int height(const QString&) const override { return 13; }
    } wide;
    const std::vector<placed_text_s> spread = eq_axis_labels(wide);
    const int want[16] = {2, 39 - 3, 78 - 7, 117 - 7, 156 - 7, 195 - 7, 234 - 10, 273 - 10, 312 - 10,
                          330, 364, 398, 432, 473, 514, 592 - 35 - 2};
    for (size_t i = 0; i < spread.size(); ++i)
        EXPECT_EQ(spread[i].x, want[i]) << spread[i].text.toStdString();

    // Grid: eight dB lines (0 dB has its own solid line), sixteen vertical lines.
    const std::vector<segment_s> grid = eq_grid_lines();
    ASSERT_EQ(grid.size(), 8u + 16u);
    EXPECT_EQ(grid[0], (segment_s{0, 189 + 140, 592, 189 + 140}));   // -20 dB: trunc(-140.5)
    EXPECT_EQ(grid[7], (segment_s{0, 189 - 140, 592, 189 - 140}));
    EXPECT_EQ(grid[8], (segment_s{1, 329, 1, 0}));
    EXPECT_EQ(grid[23], (segment_s{585, 329, 585, 0}));
    const std::vector<placed_text_s> scale = eq_scale_texts();
    EXPECT_EQ(scale[0].text, QStringLiteral("-20"));
    EXPECT_EQ(scale[0].y, 329 - 12);
    EXPECT_EQ(scale[4].text, QStringLiteral("0"));
    EXPECT_EQ(scale[4].y, 189 - 12);
    EXPECT_EQ(scale.back().text, QStringLiteral("Band:"));
    EXPECT_EQ(scale.back().x, 592 - 185);
    EXPECT_EQ(scale.back().y, 347);
}

TEST(graph_eq, band_curves_and_markers)
{
    eq_fixture f(1);
    const float fc = freq_at_column(300);

    // Gain 0: nothing on the curve, the marker's tip 4 pixels above the 0 dB line.
    f.eq.set_band_freq(0, fc, true);
    EXPECT_EQ(f.eq.band(0).freq_col, 300);
    EXPECT_EQ(f.eq.marker_tip_y(0), 185);
    EXPECT_EQ(eq_level_y(0.0f), 189);

    // +6 dB, one octave: 6 at the centre, 3 one octave either side; the tip at y 143.
    f.eq.set_band_gain(0, 6.0f, true);
    const std::vector<float>& r = f.eq.band(0).response;
    EXPECT_FLOAT_EQ(r[300], 6.0f);
    EXPECT_FLOAT_EQ(r[261], 3.0f);
    EXPECT_FLOAT_EQ(r[339], 3.0f);
    EXPECT_EQ(f.eq.marker_tip_y(0), 143);
    EXPECT_EQ(f.eq.band(0).gain_rect.left, 295);
    EXPECT_EQ(f.eq.band(0).gain_rect.right, 306);
    EXPECT_EQ(f.eq.band(0).left_bw_rect.left, 300 - 39 - 4);
    EXPECT_EQ(f.eq.band(0).right_bw_rect.right, 300 + 39 + 5);
    EXPECT_FLOAT_EQ(f.eq.columns()[300].gain, 6.0f);
    EXPECT_EQ(f.eq.sum_line()[300], 189 - 42);

    // -6 dB: cuts are a third as wide unless "Symm"; the bandwidth markers stay at +-39.
    f.eq.set_band_gain(0, -6.0f, true);
    EXPECT_NEAR(r[313], -3.0f, 1e-4f);
    EXPECT_NEAR(r[287], -3.0f, 1e-4f);
    EXPECT_EQ(f.eq.band(0).left_bw_rect.left, 300 - 39 - 4);
    f.eq.set_symm(1, true);
    EXPECT_NEAR(r[339], -3.0f, 1e-5f);
    EXPECT_EQ(f.eq.band(0).right_bw_rect.right, 300 + 39 + 5);

    // Bypassing the band takes it out of the sum; its marker stays, at 0 dB.
    f.eq.set_band_bypass(0, true, true);
    for (int i = 0; i < plot_w; ++i) {
        EXPECT_EQ(r[size_t(i)], 0.0f);
        EXPECT_EQ(f.eq.columns()[size_t(i)].gain, 0.0f);
    }
    EXPECT_EQ(f.eq.marker_tip_y(0), 185);
}

TEST(graph_eq, bands_add_up_and_bypass_all_flattens)
{
    eq_fixture f(2);
    f.eq.set_band_gain(0, 6.0f, true);
    f.eq.set_band_gain(1, -4.0f, true);
    for (int i : {0, 100, 175, 250, 400})
        EXPECT_FLOAT_EQ(f.eq.columns()[size_t(i)].gain,
                        f.eq.band(0).response[size_t(i)] + f.eq.band(1).response[size_t(i)]);

    // The whole equaliser bypassed: curves and sum cleared, markers at 0 dB, the line flat.
    f.eq.set_band_bypass(-2, true, true);
    EXPECT_TRUE(f.eq.bypass_all());
    EXPECT_EQ(f.eq.columns()[100].gain, 0.0f);
    EXPECT_EQ(f.eq.marker_tip_y(0), 185);
    // "Symm" recomputes every band even then; the drawn line stays flat.
    f.eq.set_symm(1, true);
    EXPECT_NE(f.eq.columns()[100].gain, 0.0f);
    for (int32_t y : f.eq.sum_line())
        EXPECT_EQ(y, 189);
    f.eq.set_band_bypass(-2, false, true);
    EXPECT_FLOAT_EQ(f.eq.columns()[100].gain, 6.0f + f.eq.band(1).response[100]);
}

TEST(graph_eq, band_count_is_at_most_sixteen)
{
    EqModel eq;
    const QString e = eq.init_bands(17, "EQ_32(4)");
    EXPECT_TRUE(e.contains("EQ_32(4)")) << e.toStdString();
    EXPECT_TRUE(e.contains("16"));
    EXPECT_EQ(eq.band_count(), 0);
    EXPECT_FALSE(eq.init_bands(-1, "EQ_32(4)").isEmpty());
    EXPECT_TRUE(eq.init_bands(16, "EQ_16(1)").isEmpty());
    EXPECT_EQ(eq.band_count(), 16);
    // Band numbers outside the bands are ignored.
    EXPECT_FALSE(eq.set_band_gain(16, 3.0f, true));
    EXPECT_FALSE(eq.set_band_bypass(-1, true, true));
    EXPECT_TRUE(eq.set_band_gain(15, 3.0f, true));
}

TEST(graph_eq, zero_bandwidth_and_centres_outside_the_axis)
{
    eq_fixture f(1);
    // Bandwidth 0: a bell one column wide, no division by zero.
    f.eq.set_band_freq(0, freq_at_column(300), false);
    f.eq.set_band_bandwidth(0, 0.0f, false);
    f.eq.set_band_gain(0, 6.0f, true);
    EXPECT_FLOAT_EQ(f.eq.band(0).response[300], 6.0f);
    EXPECT_FLOAT_EQ(f.eq.band(0).response[299], 0.0f);
    for (float v : f.eq.band(0).response)
        EXPECT_TRUE(std::isfinite(v));
    // A cut of bandwidth 0 too.
    f.eq.set_band_gain(0, -6.0f, true);
    EXPECT_FLOAT_EQ(f.eq.band(0).response[300], -6.0f);

    // Centres above and below the axis: markers at the axis's end columns.
    f.eq.set_band_bandwidth(0, 1.0f, false);
    f.eq.set_band_freq(0, 200000.0f, true);
    EXPECT_GT(f.eq.band(0).freq_col, plot_w);
    EXPECT_EQ(f.eq.centre_column(0), plot_w - 1);
    EXPECT_EQ(f.eq.band(0).marker_x, plot_w - 1 - 10);
    f.eq.set_band_freq(0, 0.0f, true);
    EXPECT_EQ(f.eq.centre_column(0), 0);
    for (float v : f.eq.band(0).response)
        EXPECT_TRUE(std::isfinite(v));

    // A frequency limit below the axis: a drag to the left stops at column 0.
    f.eq.set_band_min_freq(0, 1.0f);
    f.eq.set_band_freq(0, freq_at_column(100), true);
    const QPoint m = f.gain_marker(0);
    f.eq.mouse_down(m.x(), m.y(), eq_mouse_button::left);
    const std::vector<row_edit_s> e = f.eq.mouse_move(-50, m.y());
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0], (row_edit_s{1, 2.0f}));
    EXPECT_EQ(f.eq.band(0).freq_col, 0);
}

TEST(graph_eq, band_button_cycles)
{
    eq_fixture f(3);
    QStringList seen{f.eq.buttons()[kEqBandButton].caption};
    for (int i = 0; i < 4; ++i) {
        f.click(kEqBandButton);
        seen << f.eq.buttons()[kEqBandButton].caption;
    }
    EXPECT_EQ(seen, QStringList({"All", "1", "2", "3", "All"}));
    EXPECT_EQ(f.eq.selected_band(), -1);

    eq_fixture none(0);
    none.click(kEqBandButton);
    EXPECT_EQ(none.eq.buttons()[kEqBandButton].caption, QStringLiteral("All"));
    EXPECT_EQ(none.eq.selected_band(), -1);
}

TEST(graph_eq, holding_on_the_graph_shows_the_readout)
{
    eq_fixture f(1);
    EXPECT_TRUE(f.eq.mouse_down(300, 100, eq_mouse_button::left).empty());
    EXPECT_TRUE(f.eq.readout());
    EXPECT_TRUE(f.eq.pressing());
    const std::vector<placed_text_s> t = f.eq.readout_texts();
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0].text, QStringLiteral("Frequence = "));
    EXPECT_EQ(t[0].x, 2);
    EXPECT_EQ(t[0].y, 347);
    EXPECT_EQ(t[1].text, QStringLiteral("517 Hz"));
    EXPECT_EQ(t[1].x, 65);
    EXPECT_EQ(t[2].text, QStringLiteral("Gain = "));
    EXPECT_EQ(t[3].text, QStringLiteral("0.00 dB"));
    EXPECT_EQ(t[3].x, 155);
    const std::vector<segment_s> lines = f.eq.readout_lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], (segment_s{300, 1, 300, 329}));
    EXPECT_EQ(lines[1], (segment_s{0, 189, 592, 189}));

    // Beyond the right edge the read-out uses column plot_w - 2.
    f.eq.mouse_move(700, 100);
    EXPECT_EQ(f.eq.readout_column(), 590);
    f.eq.mouse_move(-4, 100);
    EXPECT_EQ(f.eq.readout_column(), 0);
    f.eq.mouse_up(-4, 100);
    EXPECT_FALSE(f.eq.readout());
    EXPECT_TRUE(f.eq.readout_texts().empty());
}

TEST(graph_eq, bypass_button_without_a_selection_bypasses_everything)
{
    eq_fixture f(2);
    f.eq.set_band_gain(0, 6.0f, true);
    std::vector<row_edit_s> e = f.click(kEqBypassButton);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0], (row_edit_s{99, 1.0f}));
    EXPECT_TRUE(f.eq.bypass_all());
    EXPECT_TRUE(f.eq.buttons()[kEqBypassButton].pressed);
    for (int32_t y : f.eq.sum_line())
        EXPECT_EQ(y, 189);
    e = f.click(kEqBypassButton);
    EXPECT_EQ(e, (std::vector<row_edit_s>{{99, 0.0f}}));
    EXPECT_EQ(f.eq.sum_line()[100], 189 - 42);

    // With a band selected the button bypasses that band and sends its row.
    f.click(kEqBandButton);
    e = f.click(kEqBypassButton);
    EXPECT_EQ(e, (std::vector<row_edit_s>{{3, 1.0f}}));
    EXPECT_TRUE(f.eq.band(0).bypass);
    EXPECT_FALSE(f.eq.bypass_all());

    // Rows that are not bound: the graph changes, no edit is produced.
    EqModel unbound;
    unbound.init_bands(1, "EQ(9)");
    const rect_s& r = unbound.buttons()[kEqBypassButton].rect;
    EXPECT_TRUE(unbound.mouse_down(r.left + 1, r.top + 1, eq_mouse_button::left).empty());
    EXPECT_TRUE(unbound.bypass_all());
}

TEST(graph_eq, show_button_and_right_click)
{
    eq_fixture f(2);
    f.click(kEqShowButton);   // no selection: every band shown
    EXPECT_TRUE(f.eq.band(0).show);
    EXPECT_TRUE(f.eq.band(1).show);
    // A right click on a marker toggles that band's curve without selecting it.
    const QPoint m = f.gain_marker(1);
    f.eq.mouse_down(m.x(), m.y(), eq_mouse_button::right);
    f.eq.mouse_up(m.x(), m.y());
    EXPECT_FALSE(f.eq.band(1).show);
    EXPECT_EQ(f.eq.selected_band(), -1);
    // With band 1 selected the button flips that band only.
    f.click(kEqBandButton);
    f.click(kEqBandButton);
    ASSERT_EQ(f.eq.selected_band(), 1);
    EXPECT_FALSE(f.eq.buttons()[kEqShowButton].pressed);
    f.click(kEqShowButton);
    EXPECT_TRUE(f.eq.band(1).show);
    EXPECT_TRUE(f.eq.band(0).show);
}

TEST(graph_eq, selecting_and_dragging_markers)
{
    eq_fixture f(2);
    f.eq.set_band_gain(0, 6.0f, true);
    // A press on the numbered marker of a hidden, unselected band selects it at once.
    QPoint m = f.gain_marker(0);
    EXPECT_TRUE(f.eq.mouse_down(m.x(), m.y(), eq_mouse_button::left).empty());
    EXPECT_EQ(f.eq.selected_band(), 0);
    EXPECT_EQ(f.eq.buttons()[kEqBandButton].caption, QStringLiteral("1"));
    // Its values are shown while the button is held.
    const std::vector<placed_text_s> v = f.eq.value_texts();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[1].text, QString::number(int(f.eq.band(0).freq)) + " Hz");
    EXPECT_EQ(v[3].text, QStringLiteral("6.00 dB"));
    EXPECT_EQ(v[5].text, QStringLiteral("1.00"));
    EXPECT_EQ(v[5].x, 270);

    // The first move without vertical movement lowers the gain by at most one pixel's worth.
    std::vector<row_edit_s> e = f.eq.mouse_move(m.x(), m.y());
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].row, 1);
    EXPECT_EQ(e[1].row, 2);
    EXPECT_LT(e[1].value, 6.0f);
    EXPECT_GE(e[1].value, 6.0f - 1.0f / 7.025f);
    // Frequency in whole columns, gain by rows, both held within their limits.
    e = f.eq.mouse_move(m.x() + 39, m.y() - 7);
    EXPECT_EQ(f.eq.band(0).freq_col, 100 + 39);
    EXPECT_FLOAT_EQ(e[0].value, float(eq_frequency_of_column(139)));
    EXPECT_NEAR(e[1].value, 7.0f, 0.2f);
    e = f.eq.mouse_move(m.x(), -500);
    EXPECT_FLOAT_EQ(e[1].value, 15.0f);
    e = f.eq.mouse_move(10000, m.y());
    EXPECT_EQ(f.eq.band(0).freq_col, eq_column_of_frequency(20000.0f));
    f.eq.mouse_up(10000, m.y());
    // A drag keeps the selection; a click without movement on its marker ends it.
    EXPECT_EQ(f.eq.selected_band(), 0);
    m = f.gain_marker(0);
    f.eq.mouse_down(m.x(), m.y(), eq_mouse_button::left);
    EXPECT_TRUE(f.eq.reclick());
    f.eq.mouse_up(m.x(), m.y());
    EXPECT_EQ(f.eq.selected_band(), -1);
    EXPECT_EQ(f.eq.buttons()[kEqBandButton].caption, QStringLiteral("All"));

    // A bandwidth marker of a hidden, unselected band starts the read-out instead.
    const rect_s bw = f.eq.band(1).right_bw_rect;
    f.eq.mouse_down(bw.left + 1, bw.top + 1, eq_mouse_button::left);
    EXPECT_EQ(f.eq.selected_band(), -1);
    EXPECT_EQ(f.eq.hit_band(), -1);
    EXPECT_TRUE(f.eq.readout());
    EXPECT_TRUE(f.eq.mouse_move(bw.left + 30, bw.top).empty());
    f.eq.mouse_up(0, 0);

    // Shown, it selects the band; dragging the left marker past the centre gives the minimum.
    f.eq.mouse_down(f.gain_marker(1).x(), f.gain_marker(1).y(), eq_mouse_button::right);
    f.eq.mouse_up(0, 0);
    ASSERT_TRUE(f.eq.band(1).show);
    const rect_s left = f.eq.band(1).left_bw_rect;
    f.eq.mouse_down(left.left + 1, left.top + 1, eq_mouse_button::left);
    EXPECT_EQ(f.eq.selected_band(), 1);
    EXPECT_EQ(f.eq.hit_kind(), kEqLeftBandwidthMarker);
    e = f.eq.mouse_move(f.eq.centre_column(1) + 20, left.top);
    EXPECT_EQ(e, (std::vector<row_edit_s>{{10, 0.1f}}));
    e = f.eq.mouse_move(f.eq.centre_column(1) - 77, left.top);
    EXPECT_EQ(e, (std::vector<row_edit_s>{{10, 2.0f}}));
    EXPECT_EQ(f.eq.band(1).left_bw_rect.left, f.eq.centre_column(1) - 78 - 4);
}

TEST(graph_eq, a_press_below_the_graph_that_misses_the_buttons_changes_nothing)
{
    eq_fixture f(2);
    EXPECT_TRUE(f.eq.mouse_down(10, 360, eq_mouse_button::left).empty());
    EXPECT_FALSE(f.eq.pressing());
    EXPECT_FALSE(f.eq.readout());
    EXPECT_EQ(f.eq.selected_band(), -1);
    EXPECT_FALSE(f.eq.bypass_all());
}

TEST(graph_eq, display_texts_name_the_rows_a_band_is_bound_by)
{
    struct case_s {
        const char* text;
        eq_row_role role;
    };
    const case_s cases[] = {
        {"Bandwidth@3", eq_row_role::bandwidth}, {"CenterFreq@1", eq_row_role::freq},
        {"Level@2", eq_row_role::gain},          {"Bypass", eq_row_role::bypass},
        {"Bypass_All", eq_row_role::bypass_all}, {"Symm", eq_row_role::symm},
        {"Level", eq_row_role::none},            {"bypass", eq_row_role::none},
        {"Bandwidth@3 ", eq_row_role::none},     {"", eq_row_role::none},
    };
    for (const case_s& c : cases)
        EXPECT_EQ(eq_row_role_of(c.text), c.role) << c.text;
}

TEST(graph_eq, a_bound_rows_value_reaches_its_band_by_the_row_number)
{
    eq_fixture f;
    f.eq.set_symm_row(98);
    struct case_s {
        int32_t row;
        float value;
        bool bound;
    };
    const case_s cases[] = {{11, 1000.0f, true}, {12, -6.0f, true}, {10, 2.0f, true}, {13, 1.0f, true},
                            {99, 1.0f, true},    {98, 1.0f, true},  {4, 5.0f, false}, {-1, 5.0f, false}};
    for (const case_s& c : cases)
        EXPECT_EQ(f.eq.follow_row(c.row, c.value, true), c.bound) << c.row;
    const band_s& b1 = f.eq.band(1);
    EXPECT_FLOAT_EQ(b1.freq, 1000.0f);
    EXPECT_EQ(b1.freq_col, eq_column_of_frequency(1000.0f));
    EXPECT_FLOAT_EQ(b1.gain, -6.0f);
    EXPECT_FLOAT_EQ(b1.bandwidth, 2.0f);
    EXPECT_TRUE(b1.bypass);
    EXPECT_TRUE(f.eq.bypass_all());
    EXPECT_EQ(f.eq.symm(), 1);
    EXPECT_FLOAT_EQ(f.eq.band(0).gain, 0.0f) << "another band keeps its values";
}
