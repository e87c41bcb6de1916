// The Options window and the requests that share its link, in the program as main builds it
// with the processor simulator on a pseudo-terminal paced as a 115200-baud line, and the
// accesses starting after their pause as in the program. The simulator holds its answer at a
// moment of one of the window's reads (the link it opens for them, its read not yet out, its
// read on the line, the read acknowledged and its reply not yet in, just after the reply)
// until the press is made there: "Save machine parameters" then waits for the read and goes
// out; "Read value" and "Set" wait for the window's first read or a read of its poll, both
// complete, and the poll runs on afterwards.
#include "program_with_processor.h"

#include "app/msg_form.h"
#include "comm/address_access.h"
#include "comm/device_options.h"
#include "comm/frame_engine.h"
#include "core/ui/fm_option_form.h"
#include "platform/clock_timer.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <ostream>
#include <string>
#include <vector>

namespace {
constexpr int kSharedLinkBaud = 115200;
constexpr uint16_t kSharedIntervalMinutes = 90;
constexpr uint16_t kSharedCountBefore = 5;
constexpr uint16_t kSharedCountAfter = 6;
constexpr uint16_t kSharedPinsInProcessor = 0x0702; // A pin 8, B pin 3
constexpr uint16_t kSharedPinsTyped = 0x0401;       // A pin 5, B pin 2

// Where the window's reading stands when the press is made.
enum class ReadMoment {
    LinkOpens,        // its first read opens the link: the processor's acknowledgement held
    BeforeItGoesOut,  // a read of the poll started, its frame not yet sent (the access's pause)
    OnTheLine,        // the read's frame sent, its acknowledgement held
    AwaitingTheReply, // the read acknowledged, its reply held
    JustAfter,        // the reply taken, before the poll's next tick
};

struct machine_save_moment_s {
    const char* name;
    ReadMoment moment;
};

const machine_save_moment_s kMachineSaveMoments[] = {
    {"WhileTheWindowsLinkOpens", ReadMoment::LinkOpens},
    {"BeforeThePollsReadGoesOut", ReadMoment::BeforeItGoesOut},
    {"WhileThePollsReadIsOnTheLine", ReadMoment::OnTheLine},
    {"WhileThePollAwaitsItsReply", ReadMoment::AwaitingTheReply},
    {"JustAfterThePollsReply", ReadMoment::JustAfter},
};

void PrintTo(const machine_save_moment_s& m, std::ostream* os)
{
    *os << m.name;
}

enum class LogicButton { ReadValue, Set };

struct logic_press_s {
    const char* name;
    LogicButton button;
    bool first_read; // during the window's first read, else during a read of its poll
    ReadMoment moment;
};

const logic_press_s kLogicPresses[] = {
    {"ReadValueWhileTheWindowsLinkOpens", LogicButton::ReadValue, true, ReadMoment::LinkOpens},
    {"ReadValueWhileTheFirstReadAwaitsItsReply", LogicButton::ReadValue, true, ReadMoment::AwaitingTheReply},
    {"ReadValueWhileAPollReadAwaitsItsReply", LogicButton::ReadValue, false, ReadMoment::AwaitingTheReply},
    {"SetWhileTheWindowsLinkOpens", LogicButton::Set, true, ReadMoment::LinkOpens},
    {"SetWhileTheFirstReadAwaitsItsReply", LogicButton::Set, true, ReadMoment::AwaitingTheReply},
    {"SetWhileAPollReadIsOnTheLine", LogicButton::Set, false, ReadMoment::OnTheLine},
};

void PrintTo(const logic_press_s& p, std::ostream* os)
{
    *os << p.name;
}
} // namespace

class OptionsSharedLink : public ProgramWithProcessor {
protected:
    void SetUp() override
    {
        ProgramWithProcessor::SetUp();
        if (HasFatalFailure())
            return;
        sim_pty->set_pace(kSharedLinkBaud);
        link().access().set_access_start_delay_ms(kAccessStartDelayMs);
        sim().set_mcu_word(kAutoSaveIntervalAddress, kSharedIntervalMinutes * kIntervalUnitsPerMinute);
        sim().set_mcu_word(kFlashSaveCountAddress, kSharedCountBefore);
        sim().set_mcu_word(kPresetPinsAddress, kSharedPinsInProcessor);
    }

    TFm_option* form() { return shell.windows.Fm_option; }
    DeviceOptions& options() { return form()->options(); }
    QString status_log() const { return MSGForm->MSG_RzRichEdit->toPlainText(); }
    int log_count(const QString& line) const { return int(status_log().split(QLatin1Char('\n')).count(line)); }
    std::vector<std::string> error_boxes() const
    {
        std::vector<std::string> out;
        for (const auto& b : boxes.calls)
            if (b.caption == QLatin1String("Error"))
                out.push_back(b.text.toStdString());
        return out;
    }

    // The program's time runs on: frames go out, an address access starts after its pause
    // (unless `hold_pause`), and what waits in the window for the link goes once the link is
    // free (its wait's tick then; the wait's bound, seconds away, is not met here).
    bool run_program(const std::function<bool()>& done, bool hold_pause = false, int limit_ms = 5000)
    {
        LinkSession& l = link();
        return pump_until([&] {
            l.clock().tick(l.Tx_Witch);
            if (!hold_pause)
                l.clock().tick(l.access().Access_Timer);
            if (!l.access().marks.access_busy)
                for (platform::ClockTimer* t : options().findChildren<platform::ClockTimer*>())
                    if (t != options().Timer1)
                        l.clock().tick(t);
            return done();
        }, limit_ms);
    }
    // Nothing of the window in flight or waiting, the link with nothing left to send.
    bool window_idle()
    {
        LinkSession& l = link();
        return options().option_request_state == option_none && !options().accessing()
               && !l.access().marks.access_busy && l.engine().tx_queue().empty() && !l.engine().awaiting_ack;
    }
    // The simulator holds the answer to the frame of the moment; the program has what came
    // before it.
    bool at_moment(ReadMoment m)
    {
        LinkSession& l = link();
        switch (m) {
        case ReadMoment::LinkOpens: return sim().holds_answers() && l.Series_Comm->is_open() && !l.device_on_line();
        case ReadMoment::BeforeItGoesOut: return l.access().Access_Timer->enabled();
        case ReadMoment::OnTheLine: return sim().holds_answers() && l.engine().awaiting_ack;
        case ReadMoment::AwaitingTheReply:
            return sim().holds_answers() && !l.engine().awaiting_ack && l.access().reading();
        case ReadMoment::JustAfter: return window_idle();
        }
        return false;
    }
    // The frame whose answer the simulator keeps for the moment, and from where.
    void hold_at(ReadMoment m, const QByteArray& read)
    {
        switch (m) {
        case ReadMoment::LinkOpens: sim().hold_answer(QByteArray::fromHex("d001"), ProcSimHoldAt::Ack); break;
        case ReadMoment::OnTheLine: sim().hold_answer(read, ProcSimHoldAt::Ack); break;
        case ReadMoment::AwaitingTheReply: sim().hold_answer(read, ProcSimHoldAt::Reply); break;
        case ReadMoment::BeforeItGoesOut:
        case ReadMoment::JustAfter: break;
        }
    }

    // Tools > Options off line: the window opens the link and reads the interval. Held at
    // `moment` of that read when `hold`, else run until the read has ended.
    void open_window(bool hold, ReadMoment moment)
    {
        ASSERT_FALSE(link().Series_Comm->is_open());
        if (hold)
            hold_at(moment, QByteArray::fromHex("f0041012"));
        MainForm->Open1->trigger();
        ASSERT_TRUE(form()->isVisible());
        if (hold) {
            ASSERT_TRUE(run_program([&] { return at_moment(moment); })) << "the first read held";
            return;
        }
        ASSERT_TRUE(run_program([&] { return window_idle(); })) << boxes.describe();
        ASSERT_EQ(form()->Set_edit->text().toStdString(), std::to_string(kSharedIntervalMinutes));
        ASSERT_TRUE(options().Timer1->enabled()) << "the poll runs";
    }
    // A tick of the poll, its read held at `moment`.
    void poll_to(ReadMoment moment)
    {
        hold_at(moment, QByteArray::fromHex("f0041014"));
        ASSERT_TRUE(link().clock().tick(options().Timer1));
        ASSERT_EQ(options().option_request_state, option_flash_count_read);
        ASSERT_TRUE(run_program([&] { return at_moment(moment); }, moment == ReadMoment::BeforeItGoesOut))
            << "the poll's read held";
    }
    // The user clicks a tab of the window.
    void click_tab(QWidget* page)
    {
        QTabBar* bar = form()->RzPC_option->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(form()->RzPC_option->indexOf(page)).center());
        ASSERT_EQ(form()->RzPC_option->currentWidget(), page);
    }
    // The user types a pin into its field and presses Return.
    static void type_pin(QSpinBox* field, int pin)
    {
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, QString::number(pin));
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_EQ(field->value(), pin);
    }
    // The poll runs after: on the auto-save tab its next tick reads the count.
    void expect_poll_runs()
    {
        sim().set_mcu_word(kFlashSaveCountAddress, kSharedCountAfter);
        ASSERT_TRUE(options().Timer1->enabled()) << "the poll runs";
        ASSERT_TRUE(link().clock().tick(options().Timer1));
        ASSERT_TRUE(run_program([&] { return window_idle(); }));
        EXPECT_EQ(form()->Lab_times->text().toStdString(), std::to_string(kSharedCountAfter));
        EXPECT_EQ(form()->Status_lab->text().toStdString(), "Read flash times -->successful");
        EXPECT_TRUE(options().Timer1->enabled()) << "the poll goes on";
    }
    static std::vector<std::string> hex_list(const std::vector<QByteArray>& payloads)
    {
        std::vector<std::string> out;
        for (const QByteArray& p : payloads)
            out.push_back(p.toHex(' ').toStdString());
        return out;
    }
    // The payloads of the frames the program sent, acknowledgements and keep-alives aside.
    std::vector<QByteArray> requests_sent() const
    {
        std::vector<QByteArray> out;
        for (const QByteArray& p : sent())
            if (p != QByteArray::fromHex("d001") && p != QByteArray::fromHex("d002"))
                out.push_back(p);
        return out;
    }
};

class MachineSaveDuringTheWindowsRead : public OptionsSharedLink,
                                        public ::testing::WithParamInterface<machine_save_moment_s> {};

// "Save machine parameters" pressed at each moment: it waits for the window's read in flight,
// then goes out on the window's link; the read ends with its own reply and the poll runs on.
TEST_P(MachineSaveDuringTheWindowsRead, GoesOutAfterTheRead)
{
    const ReadMoment moment = GetParam().moment;
    const bool first_read = moment == ReadMoment::LinkOpens;
    ASSERT_NO_FATAL_FAILURE(open_window(first_read, moment));
    if (!first_read) {
        ASSERT_NO_FATAL_FAILURE(poll_to(moment));
    }
    const QByteArray read = QByteArray::fromHex(first_read ? "f0041012" : "f0041014");
    sim().received.clear();

    QTest::mouseClick(MainForm->RzToolbarButton4, Qt::LeftButton);
    deliver_posted();
    EXPECT_TRUE(error_boxes().empty()) << boxes.describe();
    sim().release_answers();
    ASSERT_TRUE(run_program([&] { return log_count("auto save success") + log_count("auto save fail") > 0 && window_idle(); }))
        << status_log().toStdString() << boxes.describe();
    deliver_posted();

    EXPECT_TRUE(error_boxes().empty()) << boxes.describe();
    EXPECT_EQ(log_count("auto save success"), 1) << status_log().toStdString();
    EXPECT_EQ(sim().commits, 1) << "the processor saved its parameters";
    // The window's read went first (a read not yet sent at the press after it), then the request.
    std::vector<QByteArray> expected = {QByteArray::fromHex("c42000")};
    if (moment == ReadMoment::LinkOpens || moment == ReadMoment::BeforeItGoesOut)
        expected.insert(expected.begin(), read);
    EXPECT_EQ(hex_list(requests_sent()), hex_list(expected));
    if (first_read) {
        EXPECT_EQ(form()->Set_edit->text().toStdString(), std::to_string(kSharedIntervalMinutes));
    } else {
        EXPECT_EQ(form()->Lab_times->text().toStdString(), std::to_string(kSharedCountBefore));
    }
    EXPECT_TRUE(link().device_on_line()) << "on the window's link";
    ASSERT_NO_FATAL_FAILURE(expect_poll_runs());

    form()->close();
    ASSERT_TRUE(run_program([&] { return !link().Series_Comm->is_open(); })) << "the window's link released";
    EXPECT_FALSE(link().port_use().holder());
}

INSTANTIATE_TEST_SUITE_P(Moments, MachineSaveDuringTheWindowsRead, ::testing::ValuesIn(kMachineSaveMoments),
                         [](const ::testing::TestParamInfo<machine_save_moment_s>& info) {
                             return std::string(info.param.name);
                         });

class LogicButtonDuringTheWindowsRead : public OptionsSharedLink, public ::testing::WithParamInterface<logic_press_s> {};

// "Read value" or "Set" pressed while the window's own read runs (the user turns to the
// "Logic Settings" tab first): it waits for that read, whose reply is kept, then completes;
// back on the auto-save tab the poll runs.
TEST_P(LogicButtonDuringTheWindowsRead, WaitsForTheReadAndBothComplete)
{
    const logic_press_s& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(open_window(c.first_read, c.moment));
    if (!c.first_read) {
        ASSERT_NO_FATAL_FAILURE(poll_to(c.moment));
    }

    ASSERT_NO_FATAL_FAILURE(click_tab(form()->TS_preset));
    if (c.button == LogicButton::Set) {
        ASSERT_NO_FATAL_FAILURE(type_pin(form()->RzSE_hi_pin, 5));
        ASSERT_NO_FATAL_FAILURE(type_pin(form()->RzSE_low_pin, 2));
        QTest::mouseClick(form()->RzBtn_set, Qt::LeftButton);
    } else {
        QTest::mouseClick(form()->RzButton1, Qt::LeftButton);
    }
    EXPECT_EQ(form()->RzLb_status->text().toStdString(), "Connecting...") << "it waits, it does not fail";
    sim().release_answers();
    const std::string done = c.button == LogicButton::Set ? "Set successful" : "Read value successful";
    ASSERT_TRUE(run_program([&] { return form()->RzLb_status->text() != "Connecting..." && window_idle(); }))
        << form()->RzLb_status->text().toStdString();
    deliver_posted();
    EXPECT_EQ(form()->RzLb_status->text().toStdString(), done);
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();

    // The window's read kept its reply.
    if (c.first_read) {
        EXPECT_EQ(form()->Set_edit->text().toStdString(), std::to_string(kSharedIntervalMinutes)) << "the interval field filled";
    } else {
        EXPECT_EQ(form()->Lab_times->text().toStdString(), std::to_string(kSharedCountBefore));
        EXPECT_EQ(form()->Status_lab->text().toStdString(), "Read flash times -->successful");
    }
    if (c.button == LogicButton::Set) {
        EXPECT_EQ(sim().mcu_word(kPresetPinsAddress), kSharedPinsTyped);
    } else {
        EXPECT_TRUE(form()->RzCB_set_control->isChecked());
        EXPECT_EQ(form()->RzSE_hi_pin->value(), 8);
        EXPECT_EQ(form()->RzSE_low_pin->value(), 3);
    }

    ASSERT_NO_FATAL_FAILURE(click_tab(form()->TS_autosave));
    ASSERT_NO_FATAL_FAILURE(expect_poll_runs());
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
}

INSTANTIATE_TEST_SUITE_P(Presses, LogicButtonDuringTheWindowsRead, ::testing::ValuesIn(kLogicPresses),
                         [](const ::testing::TestParamInfo<logic_press_s>& info) { return std::string(info.param.name); });
