// Exit while the processor's code is being replaced, with the processor simulator on a
// pseudo-terminal: File > Exit or the main window's close box during the DSP code transfer of
// "Update " (Step 1) asks first; No keeps the program and the transfer runs to its end, Yes ends
// the program and leaves the processor without the code's end mark. During the MCU transfer
// (Step 2) the same question is asked once. An update that ends by itself while its question
// shows takes the question back, and the exit goes on to its save questions.
#include "firmware_update_fixture.h"
#include "support/pump.h"
#include "support/question_left_open.h"

#include "comm/dsp_code_update.h"
#include "comm/link_session.h"
#include "platform/msgbox.h"

#include <QSignalSpy>
#include <QStringList>
#include <QTest>

#include <string>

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

class ExitDuringUpdate : public FirmwareUpdateFixture {
protected:
    // A DSP code file of `words` words, and Step 1 pressed with it; the transfer runs until
    // some of its data frames reached the processor, which keeps its answers from then on
    // (sim().release_answers() lets the transfer go on).
    void start_dsp_transfer(int words)
    {
        QByteArray text;
        for (int i = 0; i < words; ++i)
            text += QByteArray::number((i * 37 + 5) & 0xFFFF) + "\r\n";
        const QString path = files.filePath(QStringLiteral("dsp_code"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        for (int i = 0; i < words; ++i) {
            const int w = (i * 37 + 5) & 0xFFFF;
            image.append(char(w & 0xFF));
            image.append(char(w >> 8));
        }
        // The transfer takes as long as on a real line, so that it is met under way.
        sim_pty->set_pace(115200);
        MainForm->UpdateMCU1->trigger();
        FirmwareUpdateWindow* w = window();
        ASSERT_TRUE(w->isVisible());
        w->OpenDialog1 = [path] { return path; };
        QTest::mouseClick(w->dsp_load_btn, Qt::LeftButton);
        QTest::mouseClick(w->dsp_update_btn, Qt::LeftButton);
        DspCodeUpdate& u = w->dsp_update();
        ASSERT_TRUE(u.running()) << boxes.describe();
        sim().hold_answers_when = [this] { return code_frames() >= 3; };
        // On line, the update's next two ticks queue the code; some of it goes out.
        ASSERT_TRUE(run_until([this] { return link().device_on_line(); })) << boxes.describe();
        link().clock().tick(u.Update_Timer);
        link().clock().tick(u.Update_Timer);
        ASSERT_TRUE(run_until([this] { return code_frames() >= 3; })) << boxes.describe();
        ASSERT_TRUE(u.running()) << code_frames() << " frames\n" << boxes.describe();
        ASSERT_EQ(end_marks(), 0u);
    }
    // The rest of the transfer and the processor's answer, then the window's progress tick.
    bool finish_dsp_transfer()
    {
        sim().release_answers();
        DspCodeUpdate& u = window()->dsp_update();
        if (!run_until([&u] { return !u.running(); }, 30000))
            return false;
        link().clock().tick(window()->wait_timer);
        return true;
    }
    size_t code_frames() const
    {
        size_t n = 0;
        for (const QByteArray& p : sent())
            n += !p.isEmpty() && uint8_t(p[0]) == 0xE6 ? 1 : 0;
        return n;
    }
    size_t end_marks() const { return count_sent(QByteArray::fromHex("E40201")); }

    QByteArray image;
};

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
};

const ending_update_s kEndingUpdates[] = {
    {"Mcu", true, "The firmware update is running. Stop it and exit?"},
    {"Dsp", false, "The DSP code update is running. Stop it and exit?"},
};

void PrintTo(const ending_update_s& u, std::ostream* os)
{
    *os << u.name;
}
} // namespace

class ExitQuestionOutlived : public ExitDuringUpdate, public ::testing::WithParamInterface<ending_update_s> {
protected:
    // The update of the row under way, with the open design modified (so the exit asks to
    // save it) and nothing else to save.
    void start_update()
    {
        if (GetParam().mcu)
            ASSERT_NO_FATAL_FAILURE(start_mcu_transfer(mcu_bytes));
        else
            ASSERT_NO_FATAL_FAILURE(start_dsp_transfer(kCodeWords));
        ctx.set_design_modified(1);
        ctx.set_pm_file_modified(0);
    }
    bool update_running() { return GetParam().mcu ? update().running() : window()->dsp_update().running(); }
    // One turn of the program's time while a box shows (the processor answers again).
    void turn()
    {
        sim().release_answers();
        if (GetParam().mcu)
            turn_timers();
        else
            link().clock().tick(link().Tx_Witch);
    }
    // What the processor holds once the update has ended by itself.
    void expect_update_done()
    {
        if (GetParam().mcu) {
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
// pressed afterwards), and the exit goes on: the save question, then the program ends.
TEST_P(ExitQuestionOutlived, TheQuestionGoesAndTheExitAsksToSave)
{
    ASSERT_NO_FATAL_FAILURE(start_update());
    QSignalSpy closed(MainForm, &TMainForm::main_window_closed);
    boxes.calls.clear();
    bool withdrawn = false;
    platform::set_message_box_responder([&](const platform::MsgBoxCall& c) {
        boxes.calls.push_back(c);
        if (c.text == QLatin1String(GetParam().question)) {
            // Unanswered: the program runs on, as while the box shows.
            pump_until([&] {
                turn();
                return (c.withdrawal && c.withdrawal->withdrawn()) || !update_running();
            }, 30000);
            deliver_posted();
            withdrawn = c.withdrawal && c.withdrawal->withdrawn();
            return platform::MsgAnswer::No; // pressed now, it would keep the program
        }
        if (c.text.contains(QLatin1String("modified")))
            return platform::MsgAnswer::No;
        return platform::default_answer(c.buttons);
    });
    MainForm->Exit1->trigger();
    boxes.install();

    EXPECT_FALSE(update_running()) << "the update ran to its end";
    expect_update_done();
    EXPECT_TRUE(withdrawn) << "the question is taken back when the update ends\n" << boxes.describe();
    const int question = box_index(QLatin1String(GetParam().question));
    const int save = box_index(QStringLiteral("File has been modified. Save changes?"));
    EXPECT_EQ(question, 0) << boxes.describe();
    EXPECT_GT(save, question) << "the exit goes on to the save question\n" << boxes.describe();
    if (GetParam().mcu) {
        const int success = box_index(QStringLiteral("Firmware Update Successful"));
        EXPECT_GT(success, question) << boxes.describe();
        EXPECT_LT(success, save) << boxes.describe();
    }
    EXPECT_EQ(closed.count(), 1) << "the program ends\n" << boxes.describe();
    EXPECT_FALSE(MainForm->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Updates, ExitQuestionOutlived, ::testing::ValuesIn(kEndingUpdates),
                         [](const ::testing::TestParamInfo<ending_update_s>& info) {
                             return std::string(info.param.name);
                         });

// The same with the program's real boxes, each answered by a click: the question's box closes
// as the MCU update ends, before "Firmware Update Successful" shows, and the save question
// follows.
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
    EXPECT_TRUE(shown[2].endsWith(QStringLiteral("File has been modified. Save changes?"))) << shown[2].toStdString();
    EXPECT_EQ(closed.count(), 1) << "the program ends";
}
