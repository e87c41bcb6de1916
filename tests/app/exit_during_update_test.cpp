// Exit while the processor's code is being replaced, with the processor simulator on a
// pseudo-terminal: File > Exit or the main window's close box during the DSP code transfer of
// "Update " (Step 1) asks first; No keeps the program and the transfer runs to its end, Yes ends
// the program and leaves the processor without the code's end mark. During the MCU transfer
// (Step 2) the same question is asked once.
#include "firmware_update_fixture.h"
#include "support/pump.h"

#include "comm/dsp_code_update.h"
#include "comm/link_session.h"

#include <QSignalSpy>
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
    // some of its data frames reached the processor.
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
