// Exit while the processor's code is being replaced, with the processor simulator on a
// pseudo-terminal: File > Exit or the main window's close box during the DSP code transfer of
// "Update " (Step 1) asks first; No keeps the program and the transfer runs to its end, Yes ends
// the program and leaves the processor without the code's end mark. During the MCU transfer
// (Step 2) the same question is asked once. An update that ends by itself while its question
// shows takes the question back, and the exit asks whether to exit now: Yes goes on to its save
// questions, No keeps the program.
#include "dsp_transfer_fixture.h"
#include "support/pump.h"
#include "support/question_left_open.h"

#include "comm/dsp_code_update.h"
#include "comm/link_session.h"
#include "platform/msgbox.h"

#include <QSignalSpy>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <string>
#include <tuple>

namespace {
// The ways the user asks the program to end.
struct exit_way_s {
    const char* name;
    void (*ask)(TMainForm&);
};

void file_exit(TMainForm& main) { main.Exit1->trigger(); }
void close_box(TMainForm& main) { main.close(); }

// Words of the DSP code sent: 400 data frames, most of a second on the line.
constexpr int kCodeWords = 2000;

const exit_way_s kExitWays[] = {{"File > Exit", file_exit}, {"close box", close_box}};

void PrintTo(const exit_way_s& way, std::ostream* os)
{
    *os << way.name;
}
} // namespace

class ExitDuringUpdate : public DspTransferFixture {};

// Each way of asking, in a program of its own.
class ExitDuringDspTransfer : public ExitDuringUpdate, public ::testing::WithParamInterface<exit_way_s> {};

TEST_P(ExitDuringDspTransfer, NoKeepsTheProgramAndTheCodeReachesItsEnd)
{
    ASSERT_NO_FATAL_FAILURE(start_dsp_transfer(kCodeWords));
    QSignalSpy closed(MainForm, &TMainForm::main_window_closed);
    boxes.calls.clear();
    boxes.answers = {platform::MsgAnswer::No};
    GetParam().ask(*MainForm);
    ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
    EXPECT_EQ(boxes.calls[0].caption, "Confirm");
    EXPECT_EQ(boxes.calls[0].text, "The DSP code update is running. Stop it and exit?");
    EXPECT_EQ(boxes.calls[0].buttons, platform::MsgButtons::YesNo);
    EXPECT_EQ(closed.count(), 0);
    EXPECT_TRUE(MainForm->isVisible());
    EXPECT_EQ(app_closing, 0);

    // The transfer goes on to its end mark and the processor's answer.
    ASSERT_TRUE(finish_dsp_transfer()) << boxes.describe();
    EXPECT_EQ(window()->dsp_update().state(), DspUpdateState::Done);
    EXPECT_EQ(end_marks(), 1u);
    EXPECT_EQ(sim().dsp_code, image);
    EXPECT_TRUE(boxes.saw("DSP update successful")) << boxes.describe();
}

TEST_P(ExitDuringDspTransfer, YesEndsTheProgramWithoutTheEndMark)
{
    ASSERT_NO_FATAL_FAILURE(start_dsp_transfer(kCodeWords));
    QSignalSpy closed(MainForm, &TMainForm::main_window_closed);
    boxes.calls.clear();
    boxes.answers = {platform::MsgAnswer::Yes};
    GetParam().ask(*MainForm);
    ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
    EXPECT_EQ(boxes.calls[0].text, "The DSP code update is running. Stop it and exit?");
    EXPECT_EQ(closed.count(), 1) << "the program ends";
    EXPECT_EQ(end_marks(), 0u) << "the processor is left without the code's end mark";
}

INSTANTIATE_TEST_SUITE_P(Ways, ExitDuringDspTransfer, ::testing::ValuesIn(kExitWays),
                         [](const ::testing::TestParamInfo<exit_way_s>& info) {
                             return std::string(info.param.name[0] == 'F' ? "FileExit" : "CloseBox");
                         });

TEST_F(ExitDuringUpdate, McuTransferAsksOnce)
{
    compile_a_design();
    open_window_with_file(firmware_bytes(4096, 3));
    sim().loader.faults.silent = true;
    FirmwareUpdateWindow* w = window();
    QTest::mouseClick(w->mcu_update_btn, Qt::LeftButton);
    McuUpdate& u = w->mcu_update();
    ASSERT_TRUE(pump_until([&] {
        turn_timers();
        return u.transfer().running() || !u.running();
    })) << boxes.describe();
    ASSERT_TRUE(u.transfer().running()) << boxes.describe();
    // Nothing to save: the update's question is the only one.
    ctx.set_design_modified(0);
    ctx.set_pm_file_modified(0);
    QSignalSpy closed(MainForm, &TMainForm::main_window_closed);
    for (platform::MsgAnswer answer : {platform::MsgAnswer::No, platform::MsgAnswer::Yes}) {
        const bool yes = answer == platform::MsgAnswer::Yes;
        SCOPED_TRACE(yes ? "Yes" : "No");
        boxes.calls.clear();
        boxes.answers = {answer};
        MainForm->Exit1->trigger();
        ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
        EXPECT_EQ(boxes.calls[0].caption, "Confirm");
        EXPECT_EQ(boxes.calls[0].text, "The firmware update is running. Stop it and exit?");
        EXPECT_EQ(closed.count(), yes ? 1 : 0);
        EXPECT_EQ(MainForm->isVisible(), !yes);
        if (!yes) {
            EXPECT_TRUE(u.transfer().running());
        }
    }
}

// ---------------------------------------------------------------- the update ends first

namespace {
// The updates whose exit question the end of the update takes back.
struct ending_update_s {
    const char* name;
    bool mcu; // the MCU transfer (Step 2), else the DSP code (Step 1)
    const char* question;
    const char* exit_now; // asked once the question has been taken back
};

const ending_update_s kEndingUpdates[] = {
    {"Mcu", true, "The firmware update is running. Stop it and exit?", "The firmware update has ended. Exit now?"},
    {"Dsp", false, "The DSP code update is running. Stop it and exit?", "The DSP code update has ended. Exit now?"},
};

void PrintTo(const ending_update_s& u, std::ostream* os)
{
    *os << u.name;
}

// The update, and the answer to the question that follows the one taken back (Yes: exit now).
using outlived_case = std::tuple<ending_update_s, bool>;
} // namespace

class ExitQuestionOutlived : public ExitDuringUpdate, public ::testing::WithParamInterface<outlived_case> {
protected:
    const ending_update_s& update_case() const { return std::get<0>(GetParam()); }
    bool exit_now() const { return std::get<1>(GetParam()); }
    // The update of the row under way, with the open design modified (so the exit asks to
    // save it) and nothing else to save.
    void start_update()
    {
        if (update_case().mcu)
            ASSERT_NO_FATAL_FAILURE(start_mcu_transfer(mcu_bytes));
        else
            ASSERT_NO_FATAL_FAILURE(start_dsp_transfer(kCodeWords));
        ctx.set_design_modified(1);
        ctx.set_pm_file_modified(0);
    }
    bool update_running() { return update_case().mcu ? update().running() : window()->dsp_update().running(); }
    // One turn of the program's time while a box shows (the processor answers again).
    void turn()
    {
        sim().release_answers();
        if (update_case().mcu)
            turn_timers();
        else
            link().clock().tick(link().Tx_Witch);
    }
    // What the processor holds once the update has ended by itself.
    void expect_update_done()
    {
        if (update_case().mcu) {
            EXPECT_EQ(sim().loader.flash(0x8000, int(mcu_bytes.size())), mcu_bytes);
            EXPECT_EQ(sim().loader.updates_completed, 1);
        } else {
            EXPECT_EQ(sim().dsp_code, image);
            EXPECT_EQ(end_marks(), 1u);
        }
    }
    // The index of the first box whose text holds `text` (-1: none).
    int box_index(const QString& text) const
    {
        for (size_t i = 0; i < boxes.calls.size(); ++i)
            if (boxes.calls[i].text.contains(text))
                return int(i);
        return -1;
    }

    const QByteArray mcu_bytes = firmware_bytes(4096, 3);
};

// File > Exit during the update; the question is left unanswered while the update runs to its
// end. The question goes as the update ends (its box is withdrawn, whatever the user would have
// pressed afterwards), and the exit asks whether to exit now: Yes goes on to the save question
// and the program ends; No keeps the program with its modified design.
TEST_P(ExitQuestionOutlived, TheQuestionGoesAndTheExitAsksWhetherToExitNow)
{
    ASSERT_NO_FATAL_FAILURE(start_update());
    QSignalSpy closed(MainForm, &TMainForm::main_window_closed);
    boxes.calls.clear();
    bool withdrawn = false;
    platform::set_message_box_responder([&](const platform::MsgBoxCall& c) {
        boxes.calls.push_back(c);
        if (c.text == QLatin1String(update_case().question)) {
            // Unanswered: the program runs on, as while the box shows.
            pump_until([&] {
                turn();
                return (c.withdrawal && c.withdrawal->withdrawn()) || !update_running();
            }, 30000);
            deliver_posted();
            withdrawn = c.withdrawal && c.withdrawal->withdrawn();
            return platform::MsgAnswer::No; // pressed now, it would keep the program
        }
        if (c.text == QLatin1String(update_case().exit_now))
            return exit_now() ? platform::MsgAnswer::Yes : platform::MsgAnswer::No;
        if (c.text.contains(QLatin1String("modified")))
            return platform::MsgAnswer::No;
        return platform::default_answer(c.buttons);
    });
    MainForm->Exit1->trigger();
    boxes.install();

    EXPECT_FALSE(update_running()) << "the update ran to its end";
    expect_update_done();
    EXPECT_TRUE(withdrawn) << "the question is taken back when the update ends\n" << boxes.describe();
    const int question = box_index(QLatin1String(update_case().question));
    const int again = box_index(QLatin1String(update_case().exit_now));
    const int save = box_index(QStringLiteral("File has been modified. Save changes?"));
    EXPECT_EQ(question, 0) << boxes.describe();
    EXPECT_GT(again, question) << "the exit asks whether to exit now\n" << boxes.describe();
    EXPECT_EQ(boxes.calls.at(size_t(std::max(again, 0))).buttons, platform::MsgButtons::YesNo);
    if (exit_now()) {
        EXPECT_GT(save, again) << "the exit goes on to the save question\n" << boxes.describe();
        EXPECT_EQ(closed.count(), 1) << "the program ends\n" << boxes.describe();
        EXPECT_FALSE(MainForm->isVisible());
    } else {
        EXPECT_EQ(save, -1) << "nothing more is asked\n" << boxes.describe();
        EXPECT_EQ(closed.count(), 0) << "No keeps the program\n" << boxes.describe();
        EXPECT_TRUE(MainForm->isVisible());
        EXPECT_EQ(ctx.design_modified(), 1);
    }
    if (update_case().mcu) {
        const int success = box_index(QStringLiteral("Firmware Update Successful"));
        EXPECT_GT(success, question) << boxes.describe();
    }
}

INSTANTIATE_TEST_SUITE_P(Updates, ExitQuestionOutlived,
                         ::testing::Combine(::testing::ValuesIn(kEndingUpdates), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<outlived_case>& info) {
                             return std::string(std::get<0>(info.param).name)
                                    + (std::get<1>(info.param) ? "ExitNow" : "Stay");
                         });

// The same with the program's real boxes, each answered by a click on No once it takes clicks:
// the question's box closes as the MCU update ends, before "Firmware Update Successful" shows,
// and the question whether to exit now follows, whose No keeps the program.
TEST_F(ExitDuringUpdate, TheRealQuestionBoxClosesWhenTheMcuUpdateEnds)
{
    const QByteArray bytes = firmware_bytes(4096, 3);
    ASSERT_NO_FATAL_FAILURE(start_mcu_transfer(bytes));
    McuUpdate& u = update();
    ctx.set_design_modified(1);
    ctx.set_pm_file_modified(0);
    QSignalSpy closed(MainForm, &TMainForm::main_window_closed);

    const QString question_text = QStringLiteral("The firmware update is running. Stop it and exit?");
    QStringList shown;
    bool question_showed_over_success = true;
    {
        QuestionLeftOpen user(
            boxes, question_text,
            [this] {
                sim().release_answers();
                turn_timers();
            },
            [&u] { return !u.running(); });
        MainForm->Exit1->trigger();
        shown = user.shown;
        question_showed_over_success = user.question_showed_over(QStringLiteral("Firmware Update Successful"));
    }

    EXPECT_FALSE(u.running());
    EXPECT_EQ(sim().loader.flash(0x8000, int(bytes.size())), bytes);
    EXPECT_FALSE(question_showed_over_success) << "the question's box is closed when the update ends";
    ASSERT_EQ(shown.size(), 3) << shown.join(QLatin1String("\n---\n")).toStdString();
    EXPECT_EQ(shown[0], question_text);
    EXPECT_EQ(shown[1], QStringLiteral("Firmware Update Successful"));
    EXPECT_EQ(shown[2].toStdString(), "The firmware update has ended. Exit now?");
    EXPECT_EQ(closed.count(), 0) << "No keeps the program";
    EXPECT_EQ(ctx.design_modified(), 1);
}
