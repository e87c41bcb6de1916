// Knobs and faders of 0, 1 and 2 decimals over their whole range: stepped by the arrows from one
// end to the other and back, turned and dragged over every pointer and thumb position. Every
// value they take lies on the grid of their decimals, and the word the program makes of it for
// the processor is the word of the text they show.
#include "control_test_support.h"

#include "controls/bmp_knob.h"
#include "controls/dovirivbar.h"
#include "controls/up_down.h"
#include "dsp/convert_functions.h"
#include "support/shown_value_word.h"

#include <QLineEdit>
#include <QTest>

#include <cmath>
#include <memory>

using namespace ctltest;

namespace {

struct grid_range_s {
    float min, max;
    int digits;
};

// The ranges of the catalogue's knobs and faders (and one wider).
const grid_range_s kGridRanges[] = {
    {-80.0f, 0.0f, 1},  {-60.0f, 12.0f, 1}, {-15.0f, 15.0f, 1}, {-80.0f, 80.0f, 1}, {1.0f, 100.0f, 1},
    {0.0f, 5.0f, 2},    {0.05f, 3.0f, 2},   {0.02f, 0.5f, 2},   {-60.0f, 12.0f, 0}, {0.0f, 500.0f, 0},
};

class grid_values : public control_test {
protected:
    // A whole-word row of the control's decimals, as the module windows bind them.
    parameterlist row_of(int digits) const
    {
        parameterlist r;
        r.digits = digits;
        r.scale_mode = 0;
        r.dsp_bit = -1;
        r.conversion = -1;
        r.conversion_copy = -1;
        return r;
    }
    // Counts a value off the grid and a word the program sends for it that is not the word of
    // the text shown (the first of each kept to tell); returns the text's steps.
    long long check(float position, const QString& shown, const grid_range_s& g, const std::string& how)
    {
        ++checked;
        const long long steps = shown_value::steps_of_text(shown, g.digits);
        const float p = float(std::llround(std::pow(10.0, g.digits)));
        const std::string what = how + " shows " + shown.toStdString() + ", holds " + std::to_string(position);
        if (position != float(steps) / p && off_grid++ == 0)
            first_off_grid = what;
        const std::optional<uint16_t> word = dsp_row_word(row_of(g.digits), position, true, {});
        if ((!word || *word != shown_value::word_of_text(shown, g.digits)) && wrong_words++ == 0)
            first_wrong_word = what;
        return steps;
    }
    // A knob over the range, at its Min.
    static std::unique_ptr<TBMPKnob> knob_at_min(const grid_range_s& g)
    {
        auto knob = std::make_unique<TBMPKnob>();
        knob->SetMinValue(g.min);
        knob->SetMaxValue(g.max);
        knob->SetDigits(g.digits);
        knob->SetCurValue(g.min);
        return knob;
    }
    // Nothing counted since the last call.
    void expect_all_on_grid()
    {
        EXPECT_EQ(off_grid, 0) << "of " << checked << " values, first: " << first_off_grid;
        EXPECT_EQ(wrong_words, 0) << "of " << checked << " words, first: " << first_wrong_word;
        checked = off_grid = wrong_words = 0;
    }

    int checked = 0, off_grid = 0, wrong_words = 0;
    std::string first_off_grid, first_wrong_word;
};

} // namespace

TEST_F(grid_values, knob_arrows_over_the_whole_range_and_back)
{
    for (const grid_range_s& g : kGridRanges) {
        SCOPED_TRACE(std::to_string(g.min) + ".." + std::to_string(g.max) + " digits " + std::to_string(g.digits));
        const std::unique_ptr<TBMPKnob> made = knob_at_min(g);
        TBMPKnob& knob = *made;
        TUpDown* arrows = knob.up_down();
        const long long p = std::llround(std::pow(10.0, g.digits));
        const long long span = std::llround(double(g.max - g.min) * double(p));
        long long steps = check(knob.Position(), knob.edit_box()->text(), g, "at Min");
        int off_step = 0;
        for (int up = 1; up >= 0; --up) {
            for (long long i = 0; i < span; ++i) {
                QTest::mouseClick(arrows, Qt::LeftButton, Qt::NoModifier,
                                  QPoint(up ? arrows->width() - 4 : 4, arrows->height() / 2));
                const std::string how = (up ? "up " : "down ") + std::to_string(i + 1);
                const long long now = check(knob.Position(), knob.edit_box()->text(), g, how);
                off_step += now != steps + (up ? 1 : -1);
                steps = now;
            }
            EXPECT_EQ(knob.Position(), up ? g.max : g.min);
        }
        EXPECT_EQ(off_step, 0) << "clicks that did not move the text one step";
        expect_all_on_grid();
    }
}

TEST_F(grid_values, knob_turned_over_every_pointer_position)
{
    for (const grid_range_s& g : kGridRanges) {
        SCOPED_TRACE(std::to_string(g.min) + ".." + std::to_string(g.max) + " digits " + std::to_string(g.digits));
        const std::unique_ptr<TBMPKnob> made = knob_at_min(g);
        TBMPKnob& knob = *made;
        int changes = 0;
        knob.OnChange = [&](QWidget*) {
            ++changes;
            check(knob.Position(), knob.edit_box()->text(), g, "turned");
        };
        // Around the face ring by ring, from the Min end to the Max end and back on the next.
        press(&knob, 0, 0);
        int rings = 0;
        for (int radius = 20; radius >= 4; radius -= 2, ++rings)
            for (int k = 0; k <= 720; ++k) {
                const double a = -2.3 + 4.6 * (rings % 2 ? 720 - k : k) / 720.0;
                drag_to(&knob, 20 + int(std::lround(radius * std::sin(a))), 16 - int(std::lround(radius * std::cos(a))));
            }
        release(&knob, 0, 0);
        EXPECT_GT(changes, 400);
        expect_all_on_grid();
    }
}

TEST_F(grid_values, fader_dragged_over_every_thumb_position)
{
    for (const grid_range_s& g : kGridRanges) {
        for (TzelOrientation o : {TzelOrientation::Horizontal, TzelOrientation::Vertical}) {
            SCOPED_TRACE(std::to_string(g.min) + ".." + std::to_string(g.max) + " digits " + std::to_string(g.digits)
                         + (o == TzelOrientation::Horizontal ? " horizontal" : " vertical"));
            TDovirivBar fader;
            fader.SetMinValue(g.min);
            fader.SetMaxValue(g.max);
            fader.SetDigits(g.digits);
            fader.SetOrientation(o);
            fader.SetCurValue(g.min);
            int changes = 0;
            fader.OnChange = [&](QWidget*) {
                ++changes;
                check(fader.Position(), fader.edit_box()->text(), g, "thumb at " + std::to_string(fader.thumb_position()));
            };
            const bool horizontal = o == TzelOrientation::Horizontal;
            const rect_s t = fader.thumb_rect();
            const int cx = (t.left + t.right) / 2, cy = (t.top + t.bottom) / 2;
            press(&fader, cx, cy);
            // Every thumb position from the Min end to the Max end and back.
            for (int d = 0; d <= kFaderTrackLength; ++d)
                drag_to(&fader, horizontal ? cx + d : cx, horizontal ? cy : cy - d);
            EXPECT_EQ(fader.Position(), g.max);
            for (int d = kFaderTrackLength; d >= 0; --d)
                drag_to(&fader, horizontal ? cx + d : cx, horizontal ? cy : cy - d);
            release(&fader, cx, cy);
            EXPECT_EQ(changes, 2 * (kFaderTrackLength + 1));
            EXPECT_EQ(fader.Position(), g.min);
            expect_all_on_grid();
        }
    }
}
