// Buttons whose bit shares a DSP word with a lamp, pressed on line while the processor reports
// its meters every 100 ms: a report that arrives between a press and the 50 ms output queue's
// send (or before the processor has taken the write) must not undo the press. Every press
// reaches the processor, the window shows what the processor holds, and the lamps still follow
// the reports. Time runs as the test ticks it: a report is the processor's meter tick, the
// output queue's tick is its 50 ms.
#include "processor_words_fixture.h"

#include "controls/brix_imled.h"


using namespace words;

namespace {

struct lamp_word_type_s {
    const char* name;
    int32_t type;
    size_t buttons; // check buttons in a word with a lamp
};

// The module types whose lamp shares its word with buttons, and how many buttons share it.
const lamp_word_type_s kLampWordTypes[] = {
    {"GateBasic", 40, 1},      {"GateWithSidechain", 41, 2}, {"GateAdvanced", 42, 2}, {"DuckerBasic", 201, 1},
    {"PageSwitchD", 198, 1},   {"PageSwitchE", 199, 2},      {"FeedbackKill4", 83, 7}, {"FeedbackKill8", 84, 11},
};

// The type's name stands for it in test names and messages.
void PrintTo(const lamp_word_type_s& t, std::ostream* os)
{
    *os << t.name;
}

// A press every 1.5 s: many reports between two presses. A press every 0.2 s: one report
// before the send, one that the processor built before it took the write, and every other
// press before the earlier one's echo.
enum class press_pace { slow, fast };

} // namespace

class LampWordButtons : public ProcessorWords, public ::testing::WithParamInterface<lamp_word_type_s> {
protected:
    void SetUp() override
    {
        ProcessorWords::SetUp();
        QObject::connect(&link(), &LinkSession::display_values_received, &link(),
                         [this](int, int, const QByteArray&) { ++reports_taken; });
    }

    // One meter tick of the processor: its report reaches the program (which stores the values
    // for its display tick).
    void processor_reports()
    {
        const int frames = (int(sim().display_list().size()) + 4) / 5;
        const int want = reports_taken + frames;
        sim().move_meters();
        ASSERT_TRUE(run_until([&] { return reports_taken >= want; }));
    }
    // The design window's display tick: the controls show the stored values.
    void display_tick()
    {
        for (int i = 0; i < 4 && current_dsp_window()->Tm_display->enabled(); ++i)
            current_dsp_window()->online().Tm_displayTimer();
    }
    void report_and_show()
    {
        processor_reports();
        display_tick();
    }

    // Ten presses of `button` at one pace; each change must reach the processor with the state
    // the button then shows, and the button must keep it while reports come. A toggle button
    // changes once a press; a momentary one ("#1") goes down with the mouse button and up
    // with its release, each held while the processor reports.
    void press_ten_times(TSCheckButton* button, press_pace pace)
    {
        const parameterlist& row = *ctx.row(button->para_idx());
        const uint16_t address = uint16_t(row.dsp_address);
        const uint16_t bit = uint16_t(1u << row.dsp_bit);
        const size_t from = sent().size();
        std::vector<bool> states; // each change, in order
        int changes = 0;
        // What follows a change until the next one, at the pace.
        const auto hold = [&](bool down) {
            states.push_back(down);
            // The processor's meter tick comes before the queue's 50 ms.
            report_and_show();
            EXPECT_EQ(button->Down(), down) << "a report before the send undid the press";
            if (pace == press_pace::slow) {
                send_queued();
                for (int r = 0; r < 3; ++r)
                    report_and_show();
                EXPECT_EQ(button->Down(), down);
                EXPECT_EQ((sim().dsp_word(address) & bit) != 0, down) << "the processor holds what the window shows";
                return;
            }
            // The queue sends; the processor reports once more before it takes the write.
            shell.output_queue.tick();
            sim().move_meters();
            const int frames = (int(sim().display_list().size()) + 4) / 5;
            const int want = reports_taken + frames;
            ASSERT_TRUE(run_until([&] {
                return reports_taken >= want && link().engine().tx_queue().empty() && !link().engine().awaiting_ack;
            }));
            display_tick();
            EXPECT_EQ(button->Down(), down) << "a report older than the write undid the press";
            // Every other change waits for the echo; the others come before it.
            if (++changes % 2 == 0)
                report_and_show();
        };
        for (int press = 0; press < 10; ++press) {
            SCOPED_TRACE(press);
            if (button->momentary == 1) {
                QTest::mousePress(button, Qt::LeftButton);
                ASSERT_TRUE(button->Down());
                hold(true);
                QTest::mouseRelease(button, Qt::LeftButton);
                ASSERT_FALSE(button->Down());
                hold(false);
            } else {
                const bool down = !button->Down();
                QTest::mouseClick(button, Qt::LeftButton);
                ASSERT_EQ(button->Down(), down);
                hold(down);
            }
        }
        for (int r = 0; r < 3; ++r)
            report_and_show();
        const std::vector<uint16_t> words = writes_of(address, from);
        ASSERT_EQ(words.size(), states.size()) << "every press reaches the processor";
        for (size_t k = 0; k < words.size(); ++k)
            EXPECT_EQ((words[k] & bit) != 0, states[k]) << "write " << k;
        EXPECT_EQ(button->Down(), states.back());
        EXPECT_EQ((sim().dsp_word(address) & bit) != 0, button->Down()) << "the last word is what the window shows";
    }

    int reports_taken = 0; // meter reports (EB frames) the program took
};

TEST_P(LampWordButtons, EveryPressReachesTheProcessorWhileItReportsItsMeters)
{
    const lamp_word_type_s& t = GetParam();
    dsp_node_s* m = compile_with({t.type});
    ASSERT_NE(m, nullptr);
    shell.module_windows.show(m);
    synchronise();
    TComponentForm* window = shell.module_windows.window_of(m);
    ASSERT_NE(window, nullptr);

    // The lamps bound to the DSP, and the buttons that share their words.
    std::map<uint16_t, TBrix_imled*> lamps;
    for (auto* lamp : window->findChildren<TBrix_imled*>())
        if (const parameterlist* r = ctx.row(lamp->para_idx()); r && r->output_target == 0 && r->dsp_bit >= 0)
            lamps[uint16_t(r->dsp_address)] = lamp;
    ASSERT_FALSE(lamps.empty());
    std::vector<TSCheckButton*> buttons;
    for (auto* b : window->findChildren<TSCheckButton*>())
        if (const parameterlist* r = ctx.row(b->para_idx());
            r && r->output_target == 0 && r->dsp_bit >= 0 && lamps.count(uint16_t(r->dsp_address)))
            buttons.push_back(b);
    ASSERT_EQ(buttons.size(), t.buttons);
    // The display list the window registered reaches the processor (it may still be on its way).
    ASSERT_TRUE(run_until([&] {
        const std::vector<uint16_t> reported = sim().display_list();
        return std::all_of(lamps.begin(), lamps.end(), [&](const auto& l) {
            return std::find(reported.begin(), reported.end(), l.first) != reported.end();
        });
    })) << "the lamps are reported";
    for (const auto& [address, lamp] : lamps) {
        ASSERT_EQ(sim().lamp_bits(address), uint16_t(1u << ctx.row(lamp->para_idx())->dsp_bit))
            << "the processor writes the lamp's bit";
    }

    for (TSCheckButton* b : buttons) {
        SCOPED_TRACE(ctx.row(b->para_idx())->name.constData());
        press_ten_times(b, press_pace::slow);
        press_ten_times(b, press_pace::fast);
    }

    // The lamps show what the processor reports, report after report.
    for (int r = 0; r < 2; ++r) {
        report_and_show();
        for (const auto& [address, lamp] : lamps)
            EXPECT_EQ(lamp->Checked(), (sim().dsp_word(address) & sim().lamp_bits(address)) != 0) << r;
    }
    // Every button of the word shows what the processor holds.
    for (TSCheckButton* b : buttons) {
        const parameterlist& r = *ctx.row(b->para_idx());
        EXPECT_EQ(b->Down(), (sim().dsp_word(uint16_t(r.dsp_address)) & (1u << r.dsp_bit)) != 0) << r.name.constData();
    }
}

INSTANTIATE_TEST_SUITE_P(ModuleTypes, LampWordButtons, ::testing::ValuesIn(kLampWordTypes),
                         [](const ::testing::TestParamInfo<lamp_word_type_s>& info) { return std::string(info.param.name); });
