// A knob's or fader's value box that the user empties changes nothing, on line through the
// started program: Return or leaving the box shows the value held again, and the processor
// keeps it (nothing is written); what is typed next goes out as before.
#include "processor_words_fixture.h"

#include "support/as_user.h"

#include <functional>
#include <string>

using namespace words;

namespace {
constexpr int32_t kGateOfTheEmptiedBox = 40;

// How the user leaves the emptied box.
struct leaving_s {
    const char* how;
    std::function<::testing::AssertionResult(QLineEdit*)> empty;
};
} // namespace

class EmptiedValueBox : public ProcessorWords {
protected:
    // The value box of the gate's "Threshold" knob or of the mixer's first fader (in its
    // second-level window).
    std::vector<std::pair<std::string, ValueEditBox*>> boxes_of(dsp_node_s* gate, dsp_node_s* mixer)
    {
        std::vector<std::pair<std::string, ValueEditBox*>> out;
        if (TBMPKnob* k = control_of<TBMPKnob>(gate, "Threshold"))
            out.emplace_back("the knob", k->edit_box());
        TComponentForm* w = shell.module_windows.window_of(mixer);
        for (Tleve_button* level : w ? w->findChildren<Tleve_button*>() : QList<Tleve_button*>()) {
            QTest::mouseClick(level, Qt::LeftButton);
            if (auto* faders = qobject_cast<TComponentForm*>(level->level_window))
                for (auto* f : faders->findChildren<TDovirivBar*>())
                    if (const parameterlist* r = ctx.row(f->para_idx()); r && r->level_link == 0 && f->edit_box())
                        out.emplace_back("the fader", f->edit_box());
            break;
        }
        return out;
    }
};

TEST_F(EmptiedValueBox, ShowsTheValueHeldAndWritesNothing)
{
    dsp_node_s* gate = compile_with({kGateOfTheEmptiedBox, module_types::kBigMixer});
    ASSERT_NE(gate, nullptr);
    dsp_node_s* mixer = module_at(module_types::kBigMixer, 300, 20);
    ASSERT_NE(mixer, nullptr);
    for (dsp_node_s* m : design().modules())
        shell.module_windows.show(m);
    synchronise();
    const auto boxes = boxes_of(gate, mixer);
    ASSERT_EQ(boxes.size(), 2u);
    const leaving_s leavings[] = {
        {"emptied and Return", [](QLineEdit* b) { return as_user::type_and_return(b, QString()); }},
        {"emptied and left with Tab", [](QLineEdit* b) { return as_user::type_and_leave(b, QString()); }},
    };
    for (const auto& [what, box] : boxes) {
        SCOPED_TRACE(what);
        auto* control = as_param_control(box->parentWidget());
        ASSERT_NE(control, nullptr);
        const parameterlist& row = *ctx.row(control->para_idx());
        const uint16_t address = uint16_t(row.dsp_address);
        ASSERT_TRUE(as_user::type_and_return(box, QStringLiteral("-10")));
        send_queued();
        const QString held = box->text();
        const float value = row.value;
        const uint16_t word = sim().dsp_word(address);
        EXPECT_EQ(word, expected_field(row).bits) << held.toStdString();
        for (const leaving_s& l : leavings) {
            SCOPED_TRACE(l.how);
            const size_t from = sent().size();
            ASSERT_TRUE(l.empty(box));
            send_queued();
            EXPECT_EQ(box->text().toStdString(), held.toStdString()) << "the box shows the value held";
            EXPECT_FLOAT_EQ(row.value, value);
            EXPECT_TRUE(writes_of(address, from).empty()) << "nothing is written";
            EXPECT_EQ(sim().dsp_word(address), word) << "the processor keeps the value";
        }
        // What is typed next goes out.
        const size_t from = sent().size();
        ASSERT_TRUE(as_user::type_and_return(box, QStringLiteral("-20")));
        send_queued();
        EXPECT_NE(box->text(), held);
        EXPECT_EQ(writes_of(address, from), std::vector<uint16_t>{expected_field(row).bits});
    }
}
