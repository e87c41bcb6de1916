// The EQ graph window of a placed Eq_4_Band module: what it draws (axis labels, the 0 dB line,
// the band markers), the three drawn buttons, the cursor read-out, marker drags that move the
// bound knobs and queue their rows, and the values that reach it from elsewhere.
#include "graph_window_fixture.h"

#include "designer/module_window_changes.h"

#include <QFontMetrics>
#include <QTest>
#include <QStringList>

#include <cmath>

using namespace graphtest;
using namespace eq_geometry;

namespace {

constexpr QRgb kRed = 0xFFFF0000u;
constexpr QRgb kLightGrey = 0xFFEEEEEEu;
constexpr QRgb kBlue = 0xFF0000FFu;
constexpr QRgb kScaleText = 0xFFA6C8FFu;

// A frequency whose column is exactly `col`.
float freq_at_column(int col)
{
    return float(2.5 * std::exp2((col + 0.5) / 39.0));
}

class EqWindow : public GraphWindowTest {
protected:
    void SetUp() override
    {
        GraphWindowTest::SetUp();
        w = make_module(QStringLiteral("El_Eq_4_Band"), 0x00050000, "EQ");
        ASSERT_NE(w, nullptr);
        eq = w->eq_window;
        ASSERT_NE(eq, nullptr);
        ASSERT_EQ(eq->band_count(), 4);
        EXPECT_TRUE(boxes.calls.empty());
    }
    int freq_row(int band) const { return row_named(w, "CenterFreq@1", band); }
    int gain_row(int band) const { return row_named(w, "Level@2", band); }
    // Sets a band's knob as the user does.
    void turn(int r, float v) { type_into_knob(r, v); }
    // Band 0 on column 300 at +6 dB, band 1 out of its way at 60 Hz; bands 2 and 3 stay at
    // 2000 Hz and 8000 Hz, 0 dB.
    void typical_bands()
    {
        turn(freq_row(1), 60.0f);
        turn(freq_row(0), std::round(freq_at_column(300)));
        turn(gain_row(0), 6.0f);
        ASSERT_EQ(eq->model().band(0).freq_col, 300);
    }
    void click_button(int b)
    {
        const QPoint at = centre(eq->model().buttons()[size_t(b)].rect);
        click(eq, at.x(), at.y());
    }

    TComponentForm* w = nullptr;
    TEQGrp_Form* eq = nullptr;
};

} // namespace

TEST_F(EqWindow, AxisLabelsZeroDbLineAndMarkerTips)
{
    typical_bands();
    const QImage img = shot(eq);
    ASSERT_EQ(img.size(), QSize(600, 400));

    // The sixteen axis labels, each written in the scale colour in its cell under the graph.
    const QStringList expected = QStringLiteral(
        "2 5 10 20 40 80 160 320 640 1.3k 2.6k 5.1k 10.2k 20.5k 41.0k 81.9k").split(' ');
    const std::vector<placed_text_s> labels = eq_axis_labels(graph_paint::FontMeasure(eq->text_font()));
    ASSERT_EQ(int(labels.size()), expected.size());
    const QFontMetrics fm(eq->text_font());
    for (size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(labels[i].text, expected[int(i)]);
        EXPECT_EQ(labels[i].y, 332);
        const QRect cell(labels[i].x, labels[i].y, fm.horizontalAdvance(labels[i].text), fm.height());
        EXPECT_GT(count_colour(img, cell, kScaleText), 0) << labels[i].text.toStdString();
        // Neighbours stay apart enough to read them ("41.0k" and "81.9k" were 2 pixels apart).
        if (i + 1 < labels.size()) {
            EXPECT_LE(labels[i].x + fm.horizontalAdvance(labels[i].text) + 6, labels[i + 1].x) << labels[i].text.toStdString();
        }
    }

    // Under the +6 dB band the 0 dB line shows; the sum runs 42 pixels above it.
    EXPECT_TRUE(same_colour(img.pixel(300, 189), kLightGrey));
    EXPECT_TRUE(same_colour(img.pixel(300, 189 - 42), kLime));
    // Marker tips: 4 pixels above the curve at the band's centre, in red (bands not shown).
    EXPECT_EQ(eq->model().marker_tip_y(0), 143);
    EXPECT_TRUE(same_colour(img.pixel(300, 143), kRed));
    EXPECT_FALSE(same_colour(img.pixel(300, 144), kRed));
    const int c2 = eq->model().centre_column(2);
    EXPECT_EQ(eq->model().marker_tip_y(2), 185);
    EXPECT_TRUE(same_colour(img.pixel(c2, 185), kRed));
    EXPECT_FALSE(same_colour(img.pixel(c2, 186), kRed));
}

TEST_F(EqWindow, BandButtonCyclesThroughTheBands)
{
    QStringList captions{eq->model().buttons()[kEqBandButton].caption};
    for (int i = 0; i < 5; ++i) {
        click_button(kEqBandButton);
        captions << eq->model().buttons()[kEqBandButton].caption;
    }
    EXPECT_EQ(captions, QStringList({"All", "1", "2", "3", "4", "All"}));
    EXPECT_EQ(eq->model().selected_band(), -1);
}

TEST_F(EqWindow, HoldingOnTheGraphShowsTheReadout)
{
    typical_bands();
    press(eq, QPoint(300, 250));
    ASSERT_TRUE(eq->model().readout());
    QStringList texts;
    for (const placed_text_s& t : eq->model().readout_texts())
        texts << t.text;
    EXPECT_TRUE(texts.contains(QStringLiteral("Frequence = ")));
    EXPECT_TRUE(texts.contains(QStringLiteral("517 Hz")));
    QImage img = shot(eq);
    // The cursor line in blue, the texts in lime on the line at height 30.
    EXPECT_TRUE(same_colour(img.pixel(300, 20), kBlue));
    const int h = QFontMetrics(eq->text_font()).height();
    EXPECT_GT(count_colour(img, QRect(2, 347, 60, h), kLime), 0);
    EXPECT_GT(count_colour(img, QRect(65, 347, 50, h), kLime), 0);

    release(eq, QPoint(300, 250));
    img = shot(eq);
    EXPECT_FALSE(same_colour(img.pixel(300, 20), kBlue));
    EXPECT_EQ(count_colour(img, QRect(2, 347, 60, h), kLime), 0);
}

TEST_F(EqWindow, BypassWithoutASelectedBandSendsBypassAllAndDrawsAFlatLine)
{
    typical_bands();
    tick_output();
    const int all = row_named(w, "Bypass_All");
    ASSERT_GE(all, 0);
    click_button(kEqBypassButton);
    EXPECT_FLOAT_EQ(row(all).value, 1.0f);
    EXPECT_TRUE(main_of<TSCheckButton>(all)->Down());
    EXPECT_EQ(queued(), std::vector<int>{all});
    EXPECT_EQ(tick_output(), std::vector<int>{all});
    const QImage img = shot(eq);
    EXPECT_TRUE(same_colour(img.pixel(300, 189), kLime));
    EXPECT_FALSE(same_colour(img.pixel(300, 189 - 42), kLime));

    // Again: the equaliser plays and the curve comes back.
    click_button(kEqBypassButton);
    EXPECT_FLOAT_EQ(row(all).value, 0.0f);
    EXPECT_TRUE(same_colour(shot(eq).pixel(300, 189 - 42), kLime));
}

// A drawn button's caption fits the button in the window's font, or in a smaller one where that
// font is too wide ("bypass" was cut).
TEST_F(EqWindow, ButtonCaptionsFitTheirButtons)
{
    const QFont font = eq->text_font();
    for (const char* caption : {"All", "show", "bypass", "16"}) {
        SCOPED_TRACE(caption);
        const QFont f = eq_button_caption_font(font, QLatin1String(caption));
        EXPECT_LE(QFontMetrics(f).horizontalAdvance(QLatin1String(caption)), eq_geometry::button_width - 4);
        if (QFontMetrics(font).horizontalAdvance(QLatin1String(caption)) <= eq_geometry::button_width - 4) {
            EXPECT_EQ(f, font) << "a caption that fits keeps the window's font";
        }
    }
    QFont wide = font;
    wide.setPixelSize(font.pixelSize() * 2);
    const QFont f = eq_button_caption_font(wide, QStringLiteral("bypass"));
    EXPECT_LE(QFontMetrics(f).horizontalAdvance(QStringLiteral("bypass")), eq_geometry::button_width - 4);
}

TEST_F(EqWindow, BypassOfAnEqualiserWithoutABypassRowSendsNothing)
{
    std::vector<float> values;
    for (const parameterlist& p : parameter_table)
        values.push_back(p.value);
    TEQGrp_Form lone;
    lone.set_shell_objects(shell.objects());
    ASSERT_TRUE(lone.init_bands(2, QStringLiteral("Lone(1)")).isEmpty());
    lone.recalc_all(false);
    const QPoint at = centre(lone.model().buttons()[kEqBypassButton].rect);
    click(&lone, at.x(), at.y());
    EXPECT_TRUE(lone.model().bypass_all());
    EXPECT_TRUE(queued().empty());
    for (size_t r = 0; r < values.size(); ++r)
        EXPECT_EQ(parameter_table[r].value, values[r]) << "row " << r;
}

TEST_F(EqWindow, DraggingABandMarkerMovesItsKnobsAndQueuesTheRows)
{
    typical_bands();
    tick_output();
    const QPoint from = centre(eq->model().band(0).gain_rect);
    const QPoint to = from + QPoint(39, -14);   // one octave up, two dB up
    drag(eq, from, to);

    const float freq = float(eq_frequency_of_column(339));
    EXPECT_FLOAT_EQ(row(freq_row(0)).value, freq);
    EXPECT_FLOAT_EQ(main_of<TBMPKnob>(freq_row(0))->Position(), freq);
    // The marker of the +6 dB band sits at trunc(377 - 188 - 6 x 7.025) = 146; moved 14 pixels up
    // it reads (188 - 132) / 7.025 dB.
    EXPECT_FLOAT_EQ(row(gain_row(0)).value, 56.0f / 7.025f);
    EXPECT_FLOAT_EQ(main_of<TBMPKnob>(gain_row(0))->Position(), row(gain_row(0)).value);
    EXPECT_EQ(queued(), (std::vector<int>{freq_row(0), gain_row(0)}));
    EXPECT_EQ(eq->model().band(0).freq_col, 339);
    // The marker followed; the band stays selected after a drag.
    EXPECT_EQ(eq->model().selected_band(), 0);
    EXPECT_EQ(eq->model().centre_column(0), 339);
}

TEST_F(EqWindow, ARowThatFollowsAnAnalogueChannelIsNotMovedByADrag)
{
    typical_bands();
    tick_output();
    const int fr = freq_row(0);
    const float before = row(fr).value;
    row(fr).analog_flags |= 0x02;
    row(fr).analog_channel = 3;
    const QPoint from = centre(eq->model().band(0).gain_rect);
    drag(eq, from, from + QPoint(39, -14));
    EXPECT_FLOAT_EQ(row(fr).value, before);
    EXPECT_FLOAT_EQ(eq->model().band(0).freq, before) << "the band shows the row's value again";
    EXPECT_EQ(eq->model().band(0).freq_col, 300);
    EXPECT_EQ(queued(), std::vector<int>{gain_row(0)}) << "the free gain row still moves";
}

TEST_F(EqWindow, ValuesFromElsewhereReachTheBands)
{
    typical_bands();
    const int redraws = eq->redraws();
    // A value the display tick shows: taken without redraw, then every window recomputes.
    shell.context.set_row_value(gain_row(2), -9.0f, value_origin::device_tick);
    EXPECT_FLOAT_EQ(eq->model().band(2).gain, -9.0f);
    EXPECT_EQ(eq->redraws(), redraws);
    recalc_eq_windows(shell.objects());
    EXPECT_EQ(eq->redraws(), redraws + 1);
    const int c2 = eq->model().centre_column(2);
    EXPECT_FLOAT_EQ(eq->model().band(2).response[size_t(c2)], -9.0f);
    // An MCU value redraws at once.
    shell.context.set_row_value(freq_row(3), 1000.0f, value_origin::device);
    EXPECT_EQ(eq->redraws(), redraws + 2);
    EXPECT_EQ(eq->model().band(3).freq_col, eq_column_of_frequency(1000.0f));
    // A row of no band and a row out of the table change nothing.
    const int graph_row = row_named(w, "EQ_Graph");
    shell.context.set_row_value(graph_row, row(graph_row).value, value_origin::device);
    EXPECT_FALSE(shell.context.set_row_value(100000, 1.0f, value_origin::device));
    EXPECT_EQ(eq->redraws(), redraws + 2);
}

TEST_F(EqWindow, MoreThanSixteenBandsAreRefusedNamingTheModule)
{
    home.table(QStringLiteral("T_Eq17"),
               "EQGrpBtn,EQ,10,10,80,24,,,,0,14737632,1,,17,0,,EQ_Graph,-1,-1\n"
               "BMPknob,F1,10,40,41,57,20,20000,K0 F1,4,,1,EQGrp,0,100,0,CenterFreq@1,-1,-1\n");
    boxes.calls.clear();
    TComponentForm* big = make_module(QStringLiteral("T_Eq17"), 0x00050001, "Big");
    ASSERT_NE(big, nullptr);
    ASSERT_NE(big->eq_window, nullptr);
    EXPECT_EQ(big->eq_window->band_count(), 0);
    ASSERT_FALSE(boxes.calls.empty());
    EXPECT_TRUE(boxes.calls.front().text.contains(QStringLiteral("Big(2)"))) << boxes.calls.front().text.toStdString();
    EXPECT_TRUE(boxes.calls.front().text.contains(QStringLiteral("17"))) << boxes.calls.front().text.toStdString();
    // The band's knob binds no band; turning it draws nothing and does not fail.
    const int f1 = row_named(big, "CenterFreq@1", 0);
    ASSERT_GE(f1, 0);
    type_into_knob(f1, 500.0f);
    EXPECT_FLOAT_EQ(row(f1).value, 500.0f);
}

// A hidden EQ window (every EQ module has one from its placing on) only marks its curves when
// its bands change; they are drawn once, when the window is painted, and show the last values.
TEST_F(EqWindow, AHiddenWindowDrawsItsCurvesOnlyWhenShown)
{
    ASSERT_FALSE(eq->isVisible());
    const int drawings = eq->curve_drawings();
    for (int b = 0; b < 4; ++b)
        shell.context.set_row_value(gain_row(b), -3.0f * float(b + 1), value_origin::device);
    recalc_eq_windows(shell.objects());
    EXPECT_EQ(eq->curve_drawings(), drawings);
    eq->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(eq));
    eq->repaint();
    EXPECT_EQ(eq->curve_drawings(), drawings + 1);
    const QImage shown = eq->curve_bmp();
    EXPECT_EQ(eq->curve_drawings(), drawings + 1) << "a picture already drawn is not drawn again";
    // The same bands drawn at once show the same picture.
    const int c3 = eq->model().centre_column(3);
    EXPECT_FLOAT_EQ(eq->model().band(3).response[size_t(c3)], -12.0f);
    eq->recalc_all(false);
    EXPECT_EQ(eq->curve_bmp(), shown);
    eq->hide();
}
