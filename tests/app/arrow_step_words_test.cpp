// A knob stepped by its arrows on line sends, click after click, the word of the value it shows:
// every click a word of its own, one step of the knob's decimals from the last.
#include "processor_words_fixture.h"
#include "support/as_user.h"
#include "support/shown_value_word.h"

#include <QLineEdit>

#include <set>

using namespace words;

namespace {
constexpr int32_t kGateBasicType = 40;
constexpr int32_t kMixer4x4Type = 32;

struct arrow_walk_s {
    int32_t type;
    const char* control; // the knob's display text
    int output;          // its output pin (-2: any)
    const char* typed;   // typed first (nullptr: the knob's default)
    const char* first;   // the text shown before the first click
    int clicks;
    bool up;
};
} // namespace

TEST_F(ProcessorWords, ArrowClicksWriteTheWordOfEachValueShown)
{
    const arrow_walk_s walks[] = {
        {kGateBasicType, "Threshold", -2, nullptr, "-50.0", 6, false},
        {kMixer4x4Type, "Gain", 0, "-10", "-10.0", 2, true},
        {kDelayType, "Delay", -2, nullptr, "0.00", 5, true},
        {kMixer4x4Type, "Gain", 0, "-3", "-3.0", 30, true},
    };
    ASSERT_NE(compile_with({kGateBasicType, kMixer4x4Type, kDelayType}), nullptr);
    synchronise();
    for (const arrow_walk_s& w : walks) {
        SCOPED_TRACE(w.control);
        dsp_node_s* m = nullptr;
        for (dsp_node_s* x : design().modules())
            if (x->type && x->type->type_id == w.type)
                m = x;
        ASSERT_NE(m, nullptr);
        shell.module_windows.show(m);
        auto* knob = control_of<TBMPKnob>(m, w.control, w.output);
        ASSERT_NE(knob, nullptr);
        const parameterlist& row = *ctx.row(knob->para_idx());
        ASSERT_EQ(row.dsp_bit, -1);
        ASSERT_EQ(row.conversion, -1);
        ASSERT_EQ(row.digits, knob->Digits());
        QLineEdit* box = knob->edit_box();
        if (w.typed) {
            ASSERT_TRUE(as_user::type_and_return(box, QString::fromLatin1(w.typed)));
            send_queued();
        }
        ASSERT_EQ(box->text(), w.first);
        long long steps = shown_value::steps_of_text(box->text(), row.digits);
        std::set<uint16_t> words_sent;
        TUpDown* arrows = knob->up_down();
        for (int i = 1; i <= w.clicks; ++i) {
            QTest::mouseClick(arrows, Qt::LeftButton, Qt::NoModifier,
                              QPoint(w.up ? arrows->width() - 4 : 4, arrows->height() / 2));
            send_queued();
            const QString shown = box->text();
            const long long now = shown_value::steps_of_text(shown, row.digits);
            EXPECT_EQ(now, steps + (w.up ? 1 : -1)) << "click " << i << " shows " << shown.toStdString();
            steps = now;
            const uint16_t word = sim().dsp_word(uint16_t(row.dsp_address));
            EXPECT_EQ(word, shown_value::word_of_text(shown, row.digits))
                << std::hex << "click " << std::dec << i << " shows " << shown.toStdString();
            words_sent.insert(word);
        }
        EXPECT_EQ(int(words_sent.size()), w.clicks);
    }
}
