// The firmware window closed while its MCU update runs, with the processor simulator on a
// pseudo-terminal paced as a real line: the window asks "The firmware update is running. Stop
// it and close the window?". Left unanswered while the update ends by itself (it succeeds, the
// loader stops answering, or the device turns out to be of the other hardware), the question
// goes as the update ends, whatever is pressed afterwards, and the window closes as it closes
// without an update running. Runs in the hardware configuration of the build (the window of
// its variant).
#include "firmware_update_fixture.h"
#include "support/pump.h"
#include "support/question_left_open.h"

#include "comm/link_session.h"
#include "comm/port_scanner.h"
#include "platform/clock_timer.h"
#include "platform/msgbox.h"

#include <QProgressBar>
#include <QStringList>
#include <QTest>

#include <string>

namespace {
const char* const kCloseQuestion = "The firmware update is running. Stop it and close the window?";

// How the update ends by itself while the question shows.
enum class UpdateEnding { Succeeds, LoaderSilent, DeviceRefused };

struct close_ending_s {
    const char* name;
    UpdateEnding ending;
};

const close_ending_s kCloseEndings[] = {
    {"Succeeds", UpdateEnding::Succeeds},
    {"LoaderSilent", UpdateEnding::LoaderSilent},
    {"DeviceRefused", UpdateEnding::DeviceRefused},
};

void PrintTo(const close_ending_s& e, std::ostream* os)
{
    *os << e.name;
}
} // namespace

class FirmwareCloseQuestion : public FirmwareUpdateFixture, public ::testing::WithParamInterface<close_ending_s> {
protected:
    // The update of the row under way on a line as fast as a real one: the transfer through
    // the loader (held by the simulator until the question shows), or (for a device of the
    // other hardware) the read of its hardware kind, whose answer comes once the program runs
    // on.
    void start_update()
    {
        sim_pty->set_pace(115200);
        switch (GetParam().ending) {
        case UpdateEnding::Succeeds:
            ASSERT_NO_FATAL_FAILURE(start_mcu_transfer(bytes));
            break;
        case UpdateEnding::LoaderSilent:
            sim().loader.faults.silent = true;
            ASSERT_NO_FATAL_FAILURE(start_mcu_transfer(bytes));
            break;
        case UpdateEnding::DeviceRefused: {
            // A file of another name is meant for the other hardware.
            ASSERT_NO_FATAL_FAILURE(compile_a_design());
            ASSERT_NO_FATAL_FAILURE(open_window_with_file(bytes));
            const QString other = files.filePath(QStringLiteral("other_firmware"));
            QFile f(other);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(mcu_file_text(bytes));
            f.close();
            window()->OpenDialog1 = [other] { return other; };
            QTest::mouseClick(window()->mcu_load_btn, Qt::LeftButton);
            QTest::mouseClick(window()->mcu_update_btn, Qt::LeftButton);
            ASSERT_TRUE(update().running()) << boxes.describe();
            ASSERT_FALSE(update().transfer().running());
            break;
        }
        }
    }
    // One turn of the program's time while a box shows (the loader answers again); a silent
    // loader is asked again.
    void turn()
    {
        sim().release_answers();
        turn_timers();
        if (GetParam().ending == UpdateEnding::LoaderSilent)
            link().clock().tick(update().transfer().Timer1);
    }
    // The box that shows the update's end.
    QString end_text() const
    {
        switch (GetParam().ending) {
        case UpdateEnding::Succeeds: return QStringLiteral("Firmware Update Successful");
        case UpdateEnding::LoaderSilent:
            return QStringLiteral("Can't commanicaie with device,\nPlease make sure the COM port is correct");
        case UpdateEnding::DeviceRefused:
            return build_has_advanced_hardware()
                       ? QStringLiteral("Device connected is the wrong version for this firmware.")
                       : QStringLiteral("Device connected is the wrong standard version for this firmware.");
        }
        return {};
    }
    // The window closed as without an update: the update and its hold of the port gone,
    // probing on again, the controls enabled for the next opening.
    void expect_closed_and_idle()
    {
        FirmwareUpdateWindow* w = window();
        EXPECT_FALSE(w->isVisible()) << "the window closes\n" << boxes.describe();
        EXPECT_FALSE(update().running());
        EXPECT_FALSE(link().port_use().runs(PortOperation::McuUpdate));
        EXPECT_TRUE(link().scanner().Connect_Timer->enabled()) << "probing resumed";
        EXPECT_TRUE(w->mcu_update_btn->isEnabled());
        EXPECT_EQ(w->ProgressBar1->value(), 0);
        if (GetParam().ending == UpdateEnding::Succeeds) {
            EXPECT_EQ(sim().loader.flash(0x8000, int(bytes.size())), bytes);
        }
    }

    const QByteArray bytes = firmware_bytes(4096, 5);
};

// Answered through the test's responder, which waits as a user who does not answer: the
// question is withdrawn when the update ends (its end's box follows), a No pressed afterwards
// counts for nothing, and the window closes.
TEST_P(FirmwareCloseQuestion, TheQuestionGoesAndTheWindowCloses)
{
    ASSERT_NO_FATAL_FAILURE(start_update());
    FirmwareUpdateWindow* w = window();
    boxes.calls.clear();
    bool withdrawn = false;
    platform::set_message_box_responder([&](const platform::MsgBoxCall& c) {
        boxes.calls.push_back(c);
        if (c.text == QLatin1String(kCloseQuestion)) {
            pump_until([&] {
                turn();
                return (c.withdrawal && c.withdrawal->withdrawn()) || !update().running();
            }, 30000);
            deliver_posted();
            withdrawn = c.withdrawal && c.withdrawal->withdrawn();
            return platform::MsgAnswer::No; // pressed now, it would keep the update's window
        }
        return platform::default_answer(c.buttons);
    });
    w->close(); // the window's close box
    boxes.install();
    deliver_posted();

    EXPECT_FALSE(update().running()) << "the update ended by itself";
    EXPECT_TRUE(withdrawn) << "the question is taken back when the update ends\n" << boxes.describe();
    ASSERT_GE(boxes.calls.size(), 2u) << boxes.describe();
    EXPECT_EQ(boxes.calls[0].caption, "Confirm");
    EXPECT_EQ(boxes.calls[0].text, kCloseQuestion);
    EXPECT_EQ(boxes.calls[0].buttons, platform::MsgButtons::YesNo);
    EXPECT_EQ(boxes.calls[1].text, end_text()) << boxes.describe();
    EXPECT_EQ(boxes.calls.size(), 2u) << "nothing asks again\n" << boxes.describe();
    expect_closed_and_idle();
}

// The same with the program's real boxes, each answered by a click: the question's box closes
// as the update ends, before the end's box shows, and the window closes.
TEST_P(FirmwareCloseQuestion, TheRealQuestionBoxClosesAndTheWindowCloses)
{
    ASSERT_NO_FATAL_FAILURE(start_update());
    FirmwareUpdateWindow* w = window();
    QStringList shown;
    bool question_showed_over_end = true;
    {
        QuestionLeftOpen user(boxes, QLatin1String(kCloseQuestion), [this] { turn(); }, [this] { return !update().running(); });
        w->close(); // the window's close box
        shown = user.shown;
        question_showed_over_end = user.question_showed_over(end_text());
    }
    deliver_posted();

    EXPECT_FALSE(update().running());
    EXPECT_FALSE(question_showed_over_end) << "the question's box is closed when the update ends";
    ASSERT_EQ(shown.size(), 2) << shown.join(QLatin1String("\n---\n")).toStdString();
    EXPECT_EQ(shown[0], kCloseQuestion);
    EXPECT_EQ(shown[1], end_text());
    expect_closed_and_idle();
}

INSTANTIATE_TEST_SUITE_P(Endings, FirmwareCloseQuestion, ::testing::ValuesIn(kCloseEndings),
                         [](const ::testing::TestParamInfo<close_ending_s>& info) {
                             return std::string(info.param.name);
                         });
