// "Retrieve all presets" and "Store all presets" through the started program, with the
// processor simulator on a pseudo-terminal. A preset that the processor does not hold fails its
// retrieve: its box names the preset, and the next preset (its save question) waits until the
// box is answered, so that no question opens over a box still unanswered. The store window's
// details keep the lines of earlier runs, and each run begins with a line naming it, so that an
// earlier run's stop is not read as this run's.
#include "firmware_update_fixture.h"
#include "support/link_quiet.h"
#include "support/pump.h"

#include "comm/link_session.h"
#include "comm/retrieve_steps.h"
#include "comm/store_steps.h"
#include "comm/ui/config_form.h"
#include "platform/clock_timer.h"
#include "platform/msgbox.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStringList>

#include <ostream>
#include <string>
#include <vector>

class PresetRunsProgram : public FirmwareUpdateFixture {
protected:
    // A compiled design in each preset slot, each modified (so that a retrieve asks to save
    // it), the program back in slot 1 (index 0), the processor identified on its port.
    void compile_every_slot()
    {
        for (int slot : {1, 2, 0}) {
            switch_slot(slot);
            compile_a_design();
            if (HasFatalFailure())
                return;
        }
        ASSERT_EQ(ctx.design_modified(), 1);
        identify();
    }
    RetrieveSteps& retrieve() { return *shell.retrieve; }
    StoreSteps& steps() { return shell.windows.ConfigForm->steps(); }
    QStringList status_log() const { return MSGForm->MSG_RzRichEdit->toPlainText().split(QLatin1Char('\n')); }

    // One turn of the program: the link settles, then each timer of the two runs that runs
    // ticks once.
    void turn()
    {
        run_until([this] {
            const table_upload_s& u = link().sync().upload();
            return link_quiet(link()) && !u.dsp_upload_running && !u.mcu_upload_running;
        }, 300);
        wait_link_quiet(link(), 300);
        LinkSession& l = link();
        for (platform::ClockTimer* t : {retrieve().ReStore_Timer, retrieve().Preset_All_Timer, steps().Timer1,
                                        steps().AllStoreTimer})
            l.clock().tick(t);
        deliver_posted();
    }
    // Turns until nothing of either run is left and the link is closed or idle on line.
    void run_to_the_end()
    {
        const auto ended = [this] {
            LinkSession& l = link();
            return !retrieve().running() && !retrieve().retrieve_all_running() && !steps().running()
                   && !steps().store_all_running() && (!l.Series_Comm->is_open() || (l.device_on_line() && !l.closing()));
        };
        for (int i = 0; i < 300 && !ended(); ++i)
            turn();
        deliver_posted(); // the boxes the last step left for the next turn
        EXPECT_TRUE(ended()) << boxes.describe();
    }
    QStringList details() const { return shell.windows.ConfigForm->RzMemo1->toPlainText().split(QLatin1Char('\n')); }
};

// "Retrieve all presets" from preset 1 with a processor that holds preset 1 only: presets 2
// and 3 fail, each with a box that names it. The user leaves each box open while the program
// runs on: nothing else is asked meanwhile (the next preset's save question waits for the
// answer), and once answered the run goes on to the next preset.
TEST_F(PresetRunsProgram, RetrieveAllNamesEachFailedPresetAndWaitsForItsBox)
{
    ASSERT_NO_FATAL_FAILURE(compile_every_slot());
    put_in_processor(0);
    ASSERT_FALSE(sim().presets[1].stored);
    ASSERT_FALSE(sim().presets[2].stored);

    int open_boxes = 0;
    std::vector<std::string> asked_over_a_box; // boxes asked while another was still open
    std::vector<int> slot_at_answer;            // the program's slot when each failure was answered
    platform::set_message_box_responder([&](const platform::MsgBoxCall& c) {
        boxes.calls.push_back(c);
        if (open_boxes > 0)
            asked_over_a_box.push_back(c.text.toStdString());
        ++open_boxes;
        platform::MsgAnswer a = platform::default_answer(c.buttons);
        if (c.text.contains(QLatin1String("modified"))) {
            a = platform::MsgAnswer::No;
        } else if (c.caption == QLatin1String("Error")) {
            // Left open while the program runs on for a while (several ticks of each timer).
            for (int i = 0; i < 12; ++i)
                turn();
            slot_at_answer.push_back(ctx.current_preset_slot());
        }
        --open_boxes;
        return a;
    });
    MainForm->Reverseall1->trigger();
    run_to_the_end();
    boxes.install();

    std::vector<std::string> errors;
    for (const auto& b : boxes.calls)
        if (b.caption == QLatin1String("Error"))
            errors.push_back(b.text.toStdString());
    EXPECT_EQ(errors, (std::vector<std::string>{"Preset 2: Table total length not correct",
                                                "Preset 3: Table total length not correct"}))
        << boxes.describe();
    EXPECT_TRUE(asked_over_a_box.empty()) << "asked over an unanswered box: " << asked_over_a_box.front() << "\n"
                                          << boxes.describe();
    EXPECT_EQ(slot_at_answer, (std::vector<int>{1, 2})) << "no preset began while its box was open";
    const QStringList log = status_log();
    EXPECT_EQ(log.count(QStringLiteral("Reverse success")), 1) << log.join('\n').toStdString();
    EXPECT_EQ(log.count(QStringLiteral("Reverse fail")), 2) << log.join('\n').toStdString();
    // Each preset was asked about in turn, after the box of the one before was answered.
    int save_questions = 0;
    for (const auto& b : boxes.calls)
        save_questions += b.text.contains(QLatin1String("modified")) ? 1 : 0;
    EXPECT_GE(save_questions, 3) << boxes.describe();
    EXPECT_FALSE(retrieve().retrieve_all_running());
}

// The save question asked before each preset is retrieved: "Retrieve all presets" asks one for
// each preset in a row, each naming its preset ("Preset 2 (New)"); "Retrieve preset" asks the
// one question as it is. Each in a program of its own.
struct retrieve_questions_s {
    const char* name;
    bool all; // "Retrieve all presets", else "Retrieve preset"
    std::vector<const char*> subjects; // before each question, "" for none
};

void PrintTo(const retrieve_questions_s& c, std::ostream* os)
{
    *os << c.name;
}

class RetrieveSaveQuestions : public PresetRunsProgram, public ::testing::WithParamInterface<retrieve_questions_s> {};

TEST_P(RetrieveSaveQuestions, EachNamesItsPresetWhereSeveralAreAsked)
{
    ASSERT_NO_FATAL_FAILURE(compile_every_slot());
    for (int slot : {0, 1, 2})
        put_in_processor(slot);
    const QString question = QStringLiteral("File has been modified. Save changes?");
    QStringList expected;
    for (const char* subject : GetParam().subjects)
        expected << (*subject ? QString::fromLatin1(subject) + QLatin1Char('\n') + question : question);
    platform::set_message_box_responder([&](const platform::MsgBoxCall& call) {
        boxes.calls.push_back(call);
        return call.text.contains(QLatin1String("modified")) ? platform::MsgAnswer::No
                                                              : platform::default_answer(call.buttons);
    });
    (GetParam().all ? MainForm->Reverseall1 : MainForm->Reverse1)->trigger();
    run_to_the_end();
    boxes.install();
    QStringList asked;
    for (const auto& b : boxes.calls)
        if (b.text.contains(QLatin1String("modified")))
            asked << b.text;
    EXPECT_EQ(asked.join(QStringLiteral(" | ")).toStdString(), expected.join(QStringLiteral(" | ")).toStdString())
        << boxes.describe();
}

INSTANTIATE_TEST_SUITE_P(Retrieves, RetrieveSaveQuestions,
                         ::testing::Values(retrieve_questions_s{"All", true, {"Preset 1 (New)", "Preset 2 (New)", "Preset 3 (New)"}},
                                           retrieve_questions_s{"One", false, {""}}),
                         [](const ::testing::TestParamInfo<retrieve_questions_s>& info) {
                             return std::string(info.param.name);
                         });

// "Store all presets" that stopped at a preset the processor refused, then (off line again) one
// that stores all three, the store window open throughout: the details keep the first run's lines, and each run begins with its own name, so the
// second run's details do not end in the first one's stop.
TEST_F(PresetRunsProgram, StoreAllDetailsBeginEachRunWithItsName)
{
    ASSERT_NO_FATAL_FAILURE(compile_every_slot());
    boxes.answers.clear();
    sim().faults.refuse_preset = 0;
    MainForm->Storeall1->trigger(); // "Store all presets to processor ?" Yes
    run_to_the_end();
    TConfigForm* w = shell.windows.ConfigForm;
    ASSERT_TRUE(w->isVisible());
    ASSERT_EQ(w->STD_RzLabel->text().toStdString(), "Error");
    const QString stop = QStringLiteral("Store all presets stopped: preset 1 was not stored.");
    const QStringList first_run = details();
    ASSERT_TRUE(first_run.contains(stop)) << first_run.join('\n').toStdString();
    const qsizetype first_run_lines = first_run.size();

    // Off line (the failed run left the link open), and "Store all presets" again.
    link().go_off_line();
    ASSERT_TRUE(run_until([this] { return !link().Series_Comm->is_open(); }));
    sim().faults.refuse_preset = -1;
    ASSERT_TRUE(MainForm->Storeall1->isEnabled());
    MainForm->Storeall1->trigger();
    run_to_the_end();
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_TRUE(sim().presets[size_t(slot)].stored) << slot << "\n" << boxes.describe();
    const QStringList d = details();
    ASSERT_GT(d.size(), first_run_lines) << d.join('\n').toStdString();
    EXPECT_EQ(d.indexOf(stop), d.lastIndexOf(stop)) << "the stop is the first run's";
    EXPECT_EQ(d.mid(0, first_run_lines), first_run) << "the details keep the first run's lines";
    // The second run's own lines: its name, then each preset's run, and no stop.
    EXPECT_EQ(d.mid(first_run_lines),
              (QStringList{QStringLiteral("Store all presets"), QStringLiteral("Store preset 1 to processor"),
                           QStringLiteral("Store preset 2 to processor"), QStringLiteral("Store preset 3 to processor")}))
        << d.join('\n').toStdString();
    // The first run began with its name too.
    EXPECT_EQ(d.value(0), QStringLiteral("Store all presets")) << d.join('\n').toStdString();
    EXPECT_EQ(d.value(1), QStringLiteral("Store preset 1 to processor")) << d.join('\n').toStdString();
}
