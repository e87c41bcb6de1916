// The serial link through a real port against the processor simulator on a
// pseudo-terminal: probing, detecting, going on line, resend rules, link failure,
// keep-alive and the request queue's connection of its own.
#include "app/msg_form.h"
#include "link_fixture.h"
#include "platform/msgbox.h"
#include "recording_design.h"
#include "support/as_user.h"
#include "support/clock_ticks.h"
#include "support/file_bytes.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTextDocument>

#include <algorithm>

class Probe : public LinkFixture {
protected:
    static constexpr int kProbeTickLimit = 1000;
    // One idle probe of the remembered port; ticks the answer timer until it stops.
    void probe_once(bool answers)
    {
        ASSERT_TRUE(tick(link->scanner().Connect_Timer));
        ASSERT_TRUE(link->scanner().Test_Timer->enabled());
        if (answers)
            ASSERT_TRUE(pump_until([this] { return link->scanner().probe_handle->bytes_available() >= 9; }));
        else
            ASSERT_TRUE(wait_received(1));
        int ticks = 0;
        while (tick(link->scanner().Test_Timer) && ticks < kProbeTickLimit)
            ++ticks;
        ASSERT_FALSE(link->scanner().Test_Timer->enabled()) << "the probe did not end";
        last_ticks = ticks;
    }
    int last_ticks = 0;
};

TEST_F(Probe, AnsweringProcessorIsShownAsYes)
{
    probe_once(true);
    ASSERT_GE(received(), 1u);
    EXPECT_EQ(sim().received.front(), hex("aa c3 00 b0 73"));
    EXPECT_EQ(connect_window->RzLabel3->text(), "Yes");
    EXPECT_EQ(connect_window->status_line(), "Device on " + sim_pty->device_path());
    const int i = link->scanner().port_list.find(sim_pty->device_path());
    ASSERT_GE(i, 0);
    EXPECT_TRUE(link->scanner().port_list.nodes[size_t(i)].identified);
    EXPECT_EQ(link->scanner().port_list.nodes[size_t(i)].device_type, QByteArray("ORV", 4));
    EXPECT_TRUE(link->scanner().Connect_Timer->enabled()) << "probing goes on";
    EXPECT_FALSE(link->scanner().probe_handle->is_open());
}

TEST_F(Probe, SilentPortIsShownAsNoAfterTwentyTicks)
{
    sim().faults.silent = true;
    probe_once(false);
    EXPECT_EQ(last_ticks, 21) << "twenty ticks counted, the next one gives up";
    EXPECT_EQ(connect_window->RzLabel3->text(), "No");
    EXPECT_EQ(connect_window->status_line(), "No Device on " + sim_pty->device_path());
    EXPECT_TRUE(link->scanner().Connect_Timer->enabled());
}

// On the real clock a probe that has nothing to read sleeps until its time-out or its first
// byte instead of waking at every platform tick; what the windows show is the same.
TEST_F(Probe, OnTheRealClockAProbeSleepsUntilItsTimeOutOrItsAnswer)
{
    struct Case {
        bool answers;
        const char* label;
    };
    for (const Case& c : {Case{false, "No"}, Case{true, "Yes"}}) {
        SCOPED_TRACE(c.label);
        sim().faults.silent = !c.answers;
        connect_window->RzLabel3->setText(QString());
        link->clock().set_manual(false);
        const quint64 wakes_before = link->scanner().probe_wakes();
        ASSERT_TRUE(pump_until([&] { return connect_window->RzLabel3->text() == c.label; }, 5000));
        link->clock().set_manual(true);
        const quint64 wakes = link->scanner().probe_wakes() - wakes_before;
        if (c.answers)
            EXPECT_LE(wakes, 25u) << "a byte a tick while the answer comes in";
        else
            EXPECT_LE(wakes, 4u) << "one wake for the time-out of twenty-one ticks";
        EXPECT_EQ(connect_window->status_line(), QString::fromLatin1(c.answers ? "Device on " : "No Device on ") +
                                                      sim_pty->device_path());
    }
}

// The device goes away (unplugged): the connect window follows the next probe, which cannot
// open the port. (Its name stays taken meanwhile: a pseudo-terminal freed here could be taken
// at once by another test running beside this one, and answer under the same name.)
TEST_F(Probe, DeviceGoneIsShownAsNoAtTheNextProbe)
{
    probe_once(true);
    ASSERT_EQ(connect_window->RzLabel3->text(), "Yes");
    const QString port = sim_pty->device_path();
    sim_pty->unplug();
    ASSERT_TRUE(tick(link->scanner().Connect_Timer));
    EXPECT_FALSE(link->scanner().Test_Timer->enabled()) << "nothing to wait for";
    EXPECT_EQ(connect_window->RzLabel3->text(), "No");
    EXPECT_EQ(connect_window->status_line(), "No Device on " + port);
    const int i = link->scanner().port_list.find(port);
    ASSERT_GE(i, 0);
    EXPECT_FALSE(link->scanner().port_list.nodes[size_t(i)].identified);
    EXPECT_TRUE(link->scanner().Connect_Timer->enabled()) << "the next tick tries again";
}

// Idle off line costs little: the system's port list is read every few seconds and when a
// port combo box opens its list, never on a probe tick; a port that cannot be opened fills
// the hidden connection memo only up to its limit.
TEST_F(Probe, PortListIsReadEveryFewSecondsAndWhenAComboOpens)
{
    sim().faults.silent = true;
    const quint64 at_start = link->scanner().port_enumerations();
    for (int i = 0; i < 5; ++i)
        probe_once(false);
    EXPECT_EQ(link->scanner().port_enumerations(), at_start) << "not on a probe tick";
    EXPECT_TRUE(link->scanner().PortList_Timer->enabled());
    EXPECT_EQ(link->scanner().PortList_Timer->interval(), kPortListRefreshMs);

    // A port that appears is listed at the next refresh.
    ProcSimPty other;
    ASSERT_TRUE(other.open());
    set_ports({sim_pty->device_path(), other.device_path()});
    ASSERT_TRUE(tick(link->scanner().PortList_Timer));
    EXPECT_EQ(link->scanner().port_enumerations(), at_start + 1);
    EXPECT_GE(link->scanner().port_list.find(other.device_path()), 0);
    EXPECT_GE(connect_window->RzComboBox1->findText(other.device_path()), 0);

    // The connect window's combo box reads it again when its list opens.
    set_ports({sim_pty->device_path()});
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(connect_window->RzComboBox1, &press);
    ASSERT_TRUE(as_user::list_shows(connect_window->RzComboBox1));
    QTest::keyClick(connect_window->RzComboBox1->view(), Qt::Key_Escape);
    EXPECT_EQ(link->scanner().port_enumerations(), at_start + 2);
    EXPECT_LT(link->scanner().port_list.find(other.device_path()), 0);
    EXPECT_LT(connect_window->RzComboBox1->findText(other.device_path()), 0);

    // On line the list stays as it is.
    ASSERT_TRUE(link->go_on_line(link->scanner().port_name()));
    ASSERT_TRUE(tick(link->scanner().PortList_Timer));
    EXPECT_EQ(link->scanner().port_enumerations(), at_start + 2);
}

TEST_F(Probe, PortThatCannotOpenFillsTheConnectionMemoOnlyToItsLimit)
{
    const QString missing = QStringLiteral("/dev/tessaly-no-such-port");
    set_ports({missing});
    link->scanner().update_port_list();
    link->scanner().set_port_name(missing);
    for (int i = 0; i < kMemoLineLimit + 100; ++i)
        ASSERT_TRUE(tick(link->scanner().Connect_Timer)) << i;
    // The hidden link window lays out none of them; it shows them when it shows.
    ASSERT_FALSE(link_window->isVisible());
    EXPECT_EQ(link_window->Connect_Memo->document()->blockCount(), 1);
    link_window->show();
    EXPECT_EQ(link_window->Connect_Memo->document()->blockCount(), kMemoLineLimit);
    EXPECT_TRUE(link_window->Connect_Memo->toPlainText().endsWith(missing + " OPEN false"));
    EXPECT_EQ(connect_window->RzLabel3->text(), "No");
    // Shown, it lays out each line as it comes.
    ASSERT_TRUE(tick(link->scanner().Connect_Timer));
    EXPECT_EQ(link_window->Connect_Memo->document()->blockCount(), kMemoLineLimit);
    link_window->RzButton6->click();
    ASSERT_TRUE(tick(link->scanner().Connect_Timer));
    EXPECT_EQ(link_window->Connect_Memo->toPlainText(), missing + " OPEN false");
    link_window->hide();
}

TEST_F(Probe, TypeLettersOutOfOrderAreNotTaken)
{
    sim().device_type = "VRO";
    probe_once(true);
    EXPECT_EQ(connect_window->RzLabel3->text(), "No");
    EXPECT_EQ(last_ticks, 101) << "a start byte raises the limit to 100";
}

TEST_F(Probe, DetectFindsTheProcessorAmongSeveralPorts)
{
    ProcSimPty silent;
    ASSERT_TRUE(silent.open());
    silent.sim().faults.silent = true;
    set_ports({QStringLiteral("/dev/tessaly-no-such-port"), silent.device_path(), sim_pty->device_path()});
    link->scanner().update_port_list();
    link->scanner().set_port_name(QStringLiteral("/dev/tessaly-no-such-port"));

    connect_window->start_port_detect();
    EXPECT_EQ(connect_window->status_line(), "Detecting port, please wait");
    EXPECT_FALSE(connect_window->RzPanel1->isEnabled());
    for (int guard = 0; guard < 20 && link->scanner().scan_active; ++guard) {
        ASSERT_TRUE(tick(link->scanner().Connect_Timer));
        if (!link->scanner().Test_Timer->enabled())
            continue; // the port could not be opened
        const QString port = link->scanner().probe_handle->port_name();
        if (port == sim_pty->device_path())
            ASSERT_TRUE(pump_until([this] { return link->scanner().probe_handle->bytes_available() >= 9; }));
        else
            ASSERT_TRUE(pump_until([&] { return !silent.sim().received.empty(); }));
        ASSERT_TRUE(tick_while_running(link->clock(), link->scanner().Test_Timer)) << "the probe did not end";
    }
    EXPECT_FALSE(link->scanner().scan_active);
    EXPECT_EQ(link->scanner().port_name(), sim_pty->device_path());
    EXPECT_EQ(connect_window->RzLabel3->text(), "Yes");
    EXPECT_EQ(connect_window->RzComboBox1->currentText(), sim_pty->device_path());
    EXPECT_TRUE(connect_window->RzPanel1->isEnabled());
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_FALSE(link->rs232_ui_locked());
}

TEST_F(Probe, DetectWithoutAnyProcessorWarns)
{
    sim().faults.silent = true;
    connect_window->start_port_detect();
    for (int guard = 0; guard < 40 && link->scanner().scan_active; ++guard) {
        ASSERT_TRUE(tick(link->scanner().Connect_Timer));
        if (!link->scanner().Test_Timer->enabled())
            continue;
        if (link->scanner().probe_handle->port_name() == sim_pty->device_path()) {
            ASSERT_TRUE(pump_until([&] { return received() > 0; })) << "the probe did not reach the processor";
        }
        ASSERT_TRUE(tick_while_running(link->clock(), link->scanner().Test_Timer)) << "the probe did not end";
    }
    EXPECT_FALSE(link->scanner().scan_active);
    QCoreApplication::processEvents(); // the box opens once the timer's handler has returned
    EXPECT_TRUE(boxes.saw("No device on com port or communication unstable."));
    EXPECT_EQ(link->scanner().port_name(), sim_pty->device_path()) << "the remembered port stays";
}

// ---------------------------------------------------------------- on line

class OnLine : public LinkFixture {
protected:
    // The link as the design's parameter rows write to it.
    ParameterWriter& writer() { return *link; }
    void go_on_line()
    {
        ASSERT_TRUE(connect_window->go_on_line(link->scanner().port_name()));
        ASSERT_TRUE(wait_received(1));
    }
    // The protocol timers for `ms` of time as the event loop runs them: the transmit tick
    // every 10 ms, the acknowledgement time-out every 100 ms, the keep-alive every 200 ms.
    // A processor that answers has its answer in before the next tick.
    void run_link_timers(int ms, bool answers)
    {
        for (int t = 10; t <= ms && link->Series_Comm->is_open(); t += 10) {
            tick(link->Tx_Witch);
            if (t % 100 == 0)
                tick(link->Writ_Timer);
            if (t % 200 == 0)
                tick(link->Timer_200ms);
            if (answers)
                pump_until([this] { return !link->engine().awaiting_ack || !link->Series_Comm->is_open(); }, 500);
            else
                QCoreApplication::processEvents();
        }
    }
};

// While on line the keep-alive runs whenever nothing else is due: a processor that dies
// after a burst of frames ends the link by the time-out rules (ten time-outs in a row).
TEST_F(OnLine, ProcessorThatDiesAfterABurstEndsTheLink)
{
    struct Case {
        const char* name;
        std::function<void()> burst;
    };
    const uint16_t addresses[] = {0x0100, 0x0101, 0x0102, 0x0103};
    const uint16_t values[] = {1, 2, 3, 4};
    const Case cases[] = {
        {"twenty parameter writes",
         [&] {
             for (int i = 0; i < 20; ++i)
                 writer().write_dsp_values(0, addresses + (i % 4), 1, values + (i % 4));
         }},
        {"one parameter write", [&] { writer().write_dsp_values(0, addresses, 1, values); }},
        {"a read of four MCU words", [&] { link->access().rs232_queue_mcu_access(addresses, values, 4, 0); }},
    };
    for (const Case& c : cases) {
        sim().faults = ProcSimFaults{};
        go_on_line();
        ASSERT_TRUE(wait_on_line()) << c.name;
        run_link_timers(300, true);
        c.burst();
        // The burst goes out and is answered, with the transmit tick falling between frames.
        for (int i = 0; i < 400 && !(link->engine().tx_queue().empty() && !link->engine().awaiting_ack); ++i) {
            tick(link->Tx_Witch);
            tick(link->Tx_Witch);
            pump_until([this] { return !link->engine().awaiting_ack; }, 500);
        }
        ASSERT_TRUE(link->engine().tx_queue().empty()) << c.name;
        sim().faults.silent = true;
        run_link_timers(3000, false);
        EXPECT_FALSE(link->Series_Comm->is_open()) << c.name;
        EXPECT_FALSE(link->device_on_line()) << c.name;
        EXPECT_EQ(connect_window->windowTitle(), "Communication off") << c.name;
        sim().received.clear();
    }
}

TEST_F(OnLine, FirstFrameIsOnLineAndTheWindowFollows)
{
    go_on_line();
    EXPECT_EQ(sim().received.front(), hex("aa c4 00 d0 01 95"));
    EXPECT_EQ(connect_window->windowTitle(), "Data synchronize");
    EXPECT_FALSE(connect_window->on_RzBitBtn->isEnabled());
    EXPECT_TRUE(connect_window->off_RzBitBtn->isEnabled());
    ASSERT_TRUE(wait_on_line());
    EXPECT_TRUE(link_window->On_LineLed->lit());
    EXPECT_TRUE(link->Tx_Witch->enabled());
    EXPECT_EQ(link->Tx_Witch->interval(), 10);
    EXPECT_EQ(link->Writ_Timer->interval(), 100);
    EXPECT_EQ(link->Timer_200ms->interval(), 200);

    connect_window->go_off_line();
    ASSERT_TRUE(pump_until([this] { return !link->Series_Comm->is_open(); }));
    EXPECT_EQ(payloads().back(), hex("d0 02"));
    EXPECT_EQ(connect_window->windowTitle(), "Communication off");
    EXPECT_FALSE(link->device_on_line());
    EXPECT_TRUE(link->scanner().Connect_Timer->enabled()) << "probing resumes";
}

TEST_F(OnLine, StateFollowsProbingConnectingOnLineClosingAndBack)
{
    std::vector<LinkState> states;
    QObject::connect(link.get(), &LinkSession::state_changed, link.get(), [&](LinkState s) { states.push_back(s); });
    std::vector<bool> on_line;
    QObject::connect(link.get(), &LinkSession::on_line_changed, link.get(), [&](bool on) {
        if (on_line.empty() || on_line.back() != on)
            on_line.push_back(on);
    });
    EXPECT_EQ(link->state(), LinkState::Probing);
    ASSERT_TRUE(link->go_on_line(link->scanner().port_name()));
    EXPECT_EQ(link->state(), LinkState::Connecting);
    ASSERT_TRUE(wait_on_line());
    EXPECT_EQ(link->state(), LinkState::OnLine);
    link->go_off_line();
    EXPECT_EQ(link->state(), LinkState::Closing);
    ASSERT_TRUE(pump_until([this] { return !link->Series_Comm->is_open(); }));
    EXPECT_EQ(link->state(), LinkState::Probing);
    // Probing stops before the port opens.
    EXPECT_EQ(states, (std::vector<LinkState>{LinkState::OffLine, LinkState::Connecting, LinkState::OnLine,
                                              LinkState::Closing, LinkState::Probing}));
    EXPECT_EQ(on_line, (std::vector<bool>{true, false}));

    link->scanner().start_port_detect();
    EXPECT_EQ(link->state(), LinkState::Scanning);
}

// No identify probe goes to a port while the link holds it open, whatever starts the probe
// timer meanwhile; probing resumes once the link is off line.
TEST_F(OnLine, NoProbeGoesToThePortOfTheLiveConnection)
{
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"the port chosen again in a port combo box", [this] { link->scanner().select_port(link->scanner().port_name()); }},
        {"the probe timer enabled", [this] { link->scanner().Connect_Timer->set_enabled(true); }},
        {"a detect started", [this] { link->scanner().start_port_detect(); }},
    };
    const QByteArray probe = hex("aa c3 00 b0 73");
    for (const Case& c : cases) {
        go_on_line();
        ASSERT_TRUE(wait_on_line()) << c.name;
        sim().received.clear();
        c.act();
        for (int i = 0; i < 5; ++i) {
            tick(link->scanner().Connect_Timer);
            ASSERT_TRUE(tick_while_running(link->clock(), link->scanner().Test_Timer)) << c.name;
            QCoreApplication::processEvents();
        }
        ASSERT_TRUE(wait_link_quiet(*link)) << c.name;
        for (const QByteArray& f : sim().received)
            EXPECT_NE(f, probe) << c.name;
        EXPECT_FALSE(link->scanner().probe_handle->is_open()) << c.name;
        EXPECT_TRUE(link->Series_Comm->is_open()) << c.name;
        EXPECT_TRUE(link->device_on_line()) << c.name;
        link->go_off_line();
        ASSERT_TRUE(pump_until([this] {
            tick(link->Tx_Witch);
            return !link->Series_Comm->is_open();
        })) << c.name;
        EXPECT_TRUE(link->scanner().Connect_Timer->enabled()) << c.name << ": probing resumes off line";
        link->scanner().scan_active = false;
    }
}

// "Communication off" with the port closed (a supervision or read-back ending after the link
// failed) leaves nothing behind that would end the next connection.
TEST_F(OnLine, OffLineWithThePortClosedLeavesTheNextConnectionAlone)
{
    link->go_off_line();
    EXPECT_EQ(link->state(), LinkState::Probing);
    go_on_line();
    ASSERT_TRUE(wait_on_line());
    EXPECT_EQ(payloads(), std::vector<QByteArray>{hex("d0 01")});
    EXPECT_TRUE(link->Series_Comm->is_open());
    EXPECT_EQ(link->state(), LinkState::OnLine);
}

// A box about what the processor sent does not hold the link: it opens after the receive
// handler has returned, so the link goes on receiving while the box is open. And "No working
// edit window." comes once while the replies keep coming, not once per reply.
TEST_F(OnLine, ABoxAboutAReplyDoesNotStopReceiving)
{
    RecordingDesign no_design;
    link->open_design().set_design_port(no_design);
    go_on_line();
    ASSERT_TRUE(wait_on_line());
    int reports = 0;
    QObject::connect(link.get(), &LinkSession::preset_report, link.get(), [&] { ++reports; });
    std::vector<bool> received_while_open;
    platform::set_message_box_responder([&](const platform::MsgBoxCall& call) {
        boxes.calls.push_back(call);
        // A modal box runs the event loop while the user reads it; the processor reports
        // meanwhile.
        const int before = reports;
        sim().report_preset_change(1);
        received_while_open.push_back(pump_until([&] { return reports > before; }, 1000));
        return platform::MsgAnswer::OK;
    });
    const uint16_t a[] = {0x1012, 0x1014, 0x1016};
    const uint16_t v[] = {0, 0, 0};
    link->access().rs232_queue_mcu_access(a, v, 1, 0);
    ASSERT_TRUE(pump_until([&] {
        tick(link->Tx_Witch);
        return !received_while_open.empty();
    }));
    EXPECT_EQ(received_while_open, std::vector<bool>{true});
    EXPECT_TRUE(link->Series_Comm->is_open());
    // More replies in the same episode: no further box.
    link->access().rs232_queue_mcu_access(a + 1, v, 2, 0);
    ASSERT_TRUE(pump_until([&] {
        tick(link->Tx_Witch);
        return link->engine().tx_queue().empty() && !link->engine().awaiting_ack && received() >= 4;
    }));
    ASSERT_TRUE(wait_link_quiet(*link));
    EXPECT_EQ(boxes.calls.size(), 1u) << boxes.describe();
    EXPECT_EQ(boxes.calls[0].text, "No working edit window.");
}

TEST_F(OnLine, PortThatCannotOpenLeavesTheLinkOff)
{
    EXPECT_FALSE(connect_window->go_on_line(QStringLiteral("/dev/tessaly-no-such-port")));
    EXPECT_EQ(connect_window->windowTitle(), "Communication off");
    EXPECT_TRUE(connect_window->RzComboBox1->isEnabled());
    EXPECT_TRUE(link->scanner().Connect_Timer->enabled());
    EXPECT_FALSE(link->rs232_ui_locked());
    EXPECT_TRUE(boxes.calls.empty());
}

TEST_F(OnLine, FrameWithoutAcknowledgementIsResentUnchanged)
{
    sim().faults.no_ack = 1;
    go_on_line();
    EXPECT_TRUE(link->Writ_Timer->enabled());
    ASSERT_TRUE(tick(link->Writ_Timer));
    ASSERT_TRUE(wait_received(2));
    EXPECT_EQ(sim().received[1], sim().received[0]);
    ASSERT_TRUE(wait_on_line());
}

// A frame is on the line when the step that sends it returns: the processor can take it while
// the program is still busy, not only once the event loop has come round again.
TEST_F(OnLine, EveryFrameIsOnTheLineWhenItIsSent)
{
    go_on_line();
    ASSERT_TRUE(wait_on_line());
    ASSERT_TRUE(pump_until([this] { return link_idle(); }));
    struct Case {
        const char* name;
        std::function<void()> send;
    };
    const uint16_t address = 0x0100, value = 7;
    const Case cases[] = {
        {"a queued frame on the transmit tick",
         [&] {
             writer().write_dsp_values(0, &address, 1, &value);
             tick(link->Tx_Witch);
         }},
        {"the keep-alive",
         [&] {
             tick(link->Tx_Witch); // an idle link enables the keep-alive
             tick(link->Timer_200ms);
         }},
        {"a repeat after the time-out",
         [&] {
             sim().faults.no_ack = 1;
             writer().write_dsp_values(0, &address, 1, &value);
             tick(link->Tx_Witch);
             sim_pty->poll();
             tick(link->Writ_Timer);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(pump_until([this] { return link_idle(); }));
        const quint64 written = link->engine().frames_written();
        sim_pty->poll();
        const size_t before = received();
        c.send();
        ASSERT_GT(link->engine().frames_written(), written);
        sim_pty->poll(); // what has reached the line, without running the event loop
        EXPECT_EQ(received(), before + (link->engine().frames_written() - written));
        ASSERT_TRUE(pump_until([this] { return link_idle(); }));
    }
}

TEST_F(OnLine, SendAgainRepeatsWithTheNextTransmissionStep)
{
    sim().faults.send_again = 1;
    go_on_line();
    ASSERT_TRUE(pump_until([this] { return link->engine().resend_pending; }));
    EXPECT_EQ(received(), 1u) << "the repeat waits for the transmit tick";
    ASSERT_TRUE(tick(link->Tx_Witch));
    ASSERT_TRUE(wait_received(2));
    EXPECT_EQ(sim().received[1], sim().received[0]);
    ASSERT_TRUE(wait_on_line());
}

TEST_F(OnLine, ProcessorAskingForEveryFrameAgainIsLeftAfterTheBound)
{
    sim().faults.send_again = -1;
    go_on_line();
    int ticks = 0;
    while (link->Series_Comm->is_open() && ticks < 2 * kMaxSendAgainAnswers) {
        ASSERT_TRUE(pump_until([this] { return link->engine().resend_pending || !link->Series_Comm->is_open(); }));
        if (!link->Series_Comm->is_open())
            break;
        const size_t before = received();
        ASSERT_TRUE(tick(link->Tx_Witch));
        ASSERT_TRUE(wait_received(before + 1));
        ++ticks;
    }
    EXPECT_FALSE(link->Series_Comm->is_open());
    EXPECT_EQ(ticks, kMaxSendAgainAnswers - 1);
    EXPECT_EQ(received(), size_t(kMaxSendAgainAnswers));
    EXPECT_EQ(connect_window->windowTitle(), "Communication off");
    EXPECT_TRUE(link->scanner().Connect_Timer->enabled()) << "probing resumes";
}

TEST_F(OnLine, BusyRepeatsWhenTheTimeOutRuns)
{
    sim().faults.busy = 1;
    go_on_line();
    ASSERT_TRUE(pump_until([this] { return link->engine().busy_count == 1; }));
    EXPECT_TRUE(link->Writ_Timer->enabled());
    EXPECT_EQ(received(), 1u);
    ASSERT_TRUE(tick(link->Writ_Timer));
    ASSERT_TRUE(wait_received(2));
    EXPECT_EQ(sim().received[1], sim().received[0]);
    ASSERT_TRUE(wait_on_line());
}

// Device error statuses of acknowledgements are written to the status log when they come
// (once per frame), and the frame is repeated at the time-out as before.
TEST_F(OnLine, DeviceErrorStatusesAreWrittenToTheStatusLog)
{
    using Lines = std::vector<std::pair<QString, int>>;
    Lines lines;
    QObject::connect(link.get(), &LinkSession::status_line, link.get(),
                     [&](const QString& text, int colour) { lines.emplace_back(text, colour); });
    go_on_line();
    ASSERT_TRUE(wait_on_line());
    const int red = 255;
    struct Case {
        uint8_t status;
        Lines expected;
    };
    const Case cases[] = {
        {0x03, {{"Hardwave ver error. can't connect to device", red}}},
        {0x22, {{"MCU Update error. can't connect to device", red}, {"MCU Update Error", red}}},
        {0x41, {{"DSP Configure error. can't connect to device", red}}},
        {0x43, {{"DSP Flash error. can't connect to device", red}, {"DSP Flash Error", red}}},
        {0x44, {{"DSP SDRAM error. can't connect to device", red}, {"DSP SDRAM Error", red}}},
        {0x45, {{"DSP Hardware error. can't connect to device", red}, {"DSP Hardware Error", red}}},
        {0x46, {{"Linitial Code Error. can't connect to device", red}, {"Linitial Code Error", red}}},
        {0x47,
         {{"MCU To DSP(DSP To MCU)Checksum Error. can't connect to device", red},
          {"MCU To DSP(DSP To MCU)Checksum Error", red}}},
        {0x60, {{"MCU TO DSP File Name error. can't connect to device", red}}},
    };
    for (const Case& c : cases) {
        lines.clear();
        sim().faults.device_error = 2; // the frame and its first repeat
        sim().faults.device_error_status = c.status;
        const size_t before = received();
        ASSERT_TRUE(tick(link->Tx_Witch));
        ASSERT_TRUE(tick(link->Timer_200ms)); // a keep-alive goes out
        ASSERT_TRUE(wait_received(before + 1));
        ASSERT_TRUE(pump_until([&] { return !lines.empty(); })) << int(c.status);
        EXPECT_TRUE(link->Writ_Timer->enabled()) << "repeated at the time-out";
        ASSERT_TRUE(tick(link->Writ_Timer));
        ASSERT_TRUE(pump_until([&] { return sim().faults.device_error == 0; }));
        ASSERT_TRUE(tick(link->Writ_Timer));
        ASSERT_TRUE(pump_until([this] { return !link->engine().awaiting_ack; })) << int(c.status);
        EXPECT_EQ(lines, c.expected) << int(c.status);
        EXPECT_TRUE(link->Series_Comm->is_open());
    }
}

TEST_F(OnLine, TenMissingAcknowledgementsReturnToCommunicationOff)
{
    sim().faults.no_ack = -1;
    std::vector<LinkState> states;
    QObject::connect(link.get(), &LinkSession::state_changed, link.get(), [&](LinkState s) { states.push_back(s); });
    go_on_line();
    for (int i = 1; i < 10; ++i) {
        ASSERT_TRUE(tick(link->Writ_Timer)) << i;
        ASSERT_TRUE(wait_received(size_t(i + 1)));
        EXPECT_TRUE(link->Series_Comm->is_open()) << i;
    }
    ASSERT_TRUE(tick(link->Writ_Timer));
    EXPECT_FALSE(link->Series_Comm->is_open());
    EXPECT_EQ(connect_window->windowTitle(), "Communication off");
    EXPECT_TRUE(connect_window->on_RzBitBtn->isEnabled());
    EXPECT_FALSE(connect_window->off_RzBitBtn->isEnabled());
    EXPECT_TRUE(link->scanner().Connect_Timer->enabled());
    EXPECT_FALSE(link->device_on_line());
    // Never on line; the port closes (the scanner idle) and then probing resumes.
    EXPECT_EQ(states, (std::vector<LinkState>{LinkState::OffLine, LinkState::Connecting, LinkState::OffLine,
                                              LinkState::Probing}));
    EXPECT_EQ(link->state(), LinkState::Probing);
    for (const QByteArray& f : sim().received)
        EXPECT_EQ(f, hex("aa c4 00 d0 01 95"));
}

TEST_F(OnLine, KeepAliveWhenIdleAndSequenceWrap)
{
    go_on_line();
    ASSERT_TRUE(wait_on_line());
    for (int i = 1; i <= 256; ++i) {
        ASSERT_TRUE(tick(link->Timer_200ms)) << i;
        ASSERT_TRUE(wait_received(size_t(i + 1)));
        ASSERT_TRUE(pump_until([this] { return !link->engine().awaiting_ack; }));
    }
    EXPECT_EQ(sim().received[1], hex("aa c4 01 d0 01 96"));
    EXPECT_EQ(uint8_t(sim().received[255][2]), 255);
    EXPECT_EQ(uint8_t(sim().received[256][2]), 0);
    for (const QByteArray& p : payloads())
        EXPECT_EQ(p, hex("d0 01"));
}

TEST_F(OnLine, GoingOnLineAgainReopensAndKeepsTheSynchronisation)
{
    go_on_line();
    ASSERT_TRUE(wait_on_line());
    link->sync().set_in_progress(true);
    ASSERT_TRUE(connect_window->go_on_line(link->scanner().port_name()));
    EXPECT_EQ(link->sync().in_progress(), 1);
    EXPECT_EQ(link->engine().tx_sequence, 1) << "the sequence starts again";
    link->sync().set_in_progress(false);
}

// Every way the connection ends: "Communication off" sends what was queued before it and
// closes on the acknowledgement of D0 02; the refusals that end it without D0 02 close on
// the next accepted acknowledgement; a processor that asks for every frame again is left
// after the bound of such answers.
class Closing : public OnLine {
protected:
    void SetUp() override
    {
        OnLine::SetUp();
        design.kind = 1;
        link->open_design().set_design_port(design);
    }
    // Payloads the processor got, without our acknowledgements of its frames.
    RecordingDesign design;
};

TEST_F(Closing, EveryPathThatEndsTheConnection)
{
    const uint16_t first_address = 0x0100;
    std::vector<QByteArray> twenty_writes;
    for (int i = 0; i < 20; ++i)
        twenty_writes.push_back(hex("f2 01") + QByteArray::fromHex(QByteArray::number(first_address + i, 16).rightJustified(4, '0'))
                                + QByteArray::fromHex(QByteArray::number(i, 16).rightJustified(4, '0')));
    auto write = [this](int i) {
        const uint16_t a = uint16_t(first_address + i);
        const uint16_t v = uint16_t(i);
        writer().write_dsp_values(0, &a, 1, &v);
    };
    struct Case {
        const char* name;
        std::function<void()> act;
        std::vector<QByteArray> after_on_line; // what the processor gets after D0 01
        const char* box;
        bool ends_by_failure; // the port closes before probing resumes
    };
    std::vector<QByteArray> off_frames = twenty_writes;
    off_frames.push_back(hex("d0 02"));
    const std::vector<QByteArray> asked_again(size_t(kMaxSendAgainAnswers), hex("d0 02"));
    const Case cases[] = {
        {"off with 20 writes queued",
         [&] {
             for (int i = 0; i < 20; ++i)
                 write(i);
             connect_window->go_off_line();
         },
         off_frames, nullptr, false},
        {"version mismatch",
         [&] {
             for (int i = 0; i < 3; ++i)
                 write(i);
             link->close_at_next_ack();
         },
         {twenty_writes[0]}, nullptr, false},
        {"preset change refused",
         [&] {
             design.preset_slot = 5;
             link->sync().rs232_request_preset_change();
         },
         {hex("c4 22 05"), hex("d0 01")}, "Change preset fail.", false},
        {"preset change under TTL control",
         [&] {
             design.preset_slot = 0;
             sim().ttl_preset_lock = 1;
             link->sync().rs232_request_preset_change();
         },
         {hex("c4 22 00"), hex("d0 01")}, "Preset change function already set to TTL IN", false},
        {"send again to every frame, then off",
         [&] {
             sim().faults.send_again = -1;
             connect_window->go_off_line();
         },
         asked_again, nullptr, true},
    };
    std::vector<LinkState> states;
    QObject::connect(link.get(), &LinkSession::state_changed, link.get(), [&](LinkState s) { states.push_back(s); });
    for (const Case& c : cases) {
        sim().received.clear();
        sim().faults = ProcSimFaults{};
        sim().ttl_preset_lock = -1;
        boxes.calls.clear();
        states.clear();
        go_on_line();
        ASSERT_TRUE(wait_on_line()) << c.name;
        c.act();
        // Closing (however briefly: the transition is recorded, not caught while it lasts).
        ASSERT_TRUE(pump_until([&] {
            tick(link->Tx_Witch);
            return std::find(states.begin(), states.end(), LinkState::Closing) != states.end();
        })) << c.name;
        // The timers carry the queue until the port closes.
        ASSERT_TRUE(pump_until([&] {
            tick(link->Tx_Witch);
            tick(link->Timer_200ms);
            return !link->Series_Comm->is_open();
        }, 10000)) << c.name;
        QCoreApplication::processEvents();
        std::vector<QByteArray> want{hex("d0 01")};
        want.insert(want.end(), c.after_on_line.begin(), c.after_on_line.end());
        EXPECT_EQ(sent(), want) << c.name; // for the last case: the bound of send-again answers
        EXPECT_EQ(link->state(), LinkState::Probing) << c.name;
        // Each path announces each transition once, in order.
        std::vector<LinkState> want_states{LinkState::OffLine, LinkState::Connecting, LinkState::OnLine,
                                           LinkState::Closing};
        if (c.ends_by_failure)
            want_states.push_back(LinkState::OffLine);
        want_states.push_back(LinkState::Probing);
        EXPECT_EQ(states, want_states) << c.name;
        EXPECT_EQ(connect_window->windowTitle(), "Communication off") << c.name;
        if (c.box)
            EXPECT_TRUE(boxes.saw(QString::fromLatin1(c.box))) << c.name << "\n" << boxes.describe();
        else
            EXPECT_TRUE(boxes.calls.empty()) << c.name << "\n" << boxes.describe();
    }
}

// ---------------------------------------------------------------- request queue

class SaveMachineParameters : public LinkFixture {
protected:
    void make_windows() override
    {
        MSGForm = new TMSGForm;
        windows.status = MSGForm;
    }
    void SetUp() override
    {
        LinkFixture::SetUp();
        client.request_code = 0xC4;
        client.word = 0x2000;
        client.completion = [this] { MSGForm->add_log_line(QStringLiteral("auto save success")); };
        client.failure = [this] { MSGForm->add_log_line(QStringLiteral("auto save fail")); };
        slot = link->access().requests().comm_interface_register(&client);
    }
    void TearDown() override
    {
        LinkFixture::TearDown();
        delete MSGForm;
        MSGForm = nullptr;
    }
    QString status_log() const { return MSGForm->MSG_RzRichEdit->toPlainText(); }
    TMSGForm* MSGForm = nullptr;
    void save()
    {
        const uint8_t payload[2] = {0x20, 0x00};
        link->access().requests().comm_interface_request(slot, payload, 2, PortOperation::MachineSave);
    }
    comm_client_s client;
    int slot = -1;
};

TEST_F(SaveMachineParameters, OffLineConnectsSavesAndDisconnects)
{
    save();
    ASSERT_TRUE(pump_until([&] { return received() >= 3 && !link->Series_Comm->is_open(); }));
    EXPECT_EQ(payloads(), (std::vector<QByteArray>{hex("d0 01"), hex("c4 20 00"), hex("d0 02")}));
    EXPECT_EQ(sim().commits, 1);
    EXPECT_TRUE(status_log().contains("auto save success"));
    EXPECT_FALSE(status_log().contains("auto save fail"));
    EXPECT_EQ(connect_window->windowTitle(), "Communication off");
    EXPECT_EQ(link->access().requests().pending(), 0);
}

TEST_F(SaveMachineParameters, SilentProcessorFailsOnTheThirtyFirstSupervisionTick)
{
    sim().faults.silent = true;
    save();
    ASSERT_TRUE(wait_received(1));
    for (int i = 0; i < 10 && link->Series_Comm->is_open(); ++i)
        tick(link->Writ_Timer);
    EXPECT_FALSE(link->Series_Comm->is_open());
    for (int i = 1; i <= 30; ++i) {
        ASSERT_TRUE(tick(link->access().cmdwait)) << i;
        QCoreApplication::processEvents();
        EXPECT_FALSE(boxes.saw("Can't connect to device")) << i;
    }
    ASSERT_TRUE(tick(link->access().cmdwait));
    QCoreApplication::processEvents();
    EXPECT_TRUE(boxes.saw("Can't connect to device"));
    EXPECT_TRUE(status_log().contains("auto save fail"));
    EXPECT_FALSE(link->access().cmdwait->enabled());
    EXPECT_EQ(link->access().requests().pending(), 0);
    EXPECT_EQ(link->access().marks.access_busy, 0);
}

// The queue opened the link for its request and the processor never took a frame: after
// "Can't connect to device" the link does not stay open.
TEST_F(SaveMachineParameters, LinkTheQueueOpenedClosesAfterCantConnect)
{
    sim().faults.busy = -1;
    save();
    ASSERT_TRUE(pump_until([this] { return link->engine().busy_count > 0; }));
    for (int i = 0; i <= kOnLineWaitTicks; ++i)
        ASSERT_TRUE(tick(link->access().cmdwait)) << i;
    QCoreApplication::processEvents();
    EXPECT_TRUE(boxes.saw("Can't connect to device"));
    EXPECT_TRUE(status_log().contains("auto save fail"));
    EXPECT_FALSE(link->Series_Comm->is_open());
    EXPECT_EQ(link->state(), LinkState::Probing);
    EXPECT_EQ(connect_window->windowTitle(), "Communication off");
    EXPECT_EQ(link->access().marks.link_opened_for_operation, 0);

    // The next request opens it again.
    sim().faults.busy = 0;
    save();
    ASSERT_TRUE(pump_until([&] { return status_log().contains("auto save success") && !link->Series_Comm->is_open(); }));
}

// Marks an earlier operation left behind make the acquisition drop them (result 3) without
// opening the link: the queue acquires again and the request goes out.
TEST_F(SaveMachineParameters, StaleAcquisitionMarksAreDroppedAndTheLinkOpens)
{
    link->access().marks.link_opened_for_operation = 1;
    link->access().marks.link_was_on_line = 1;
    save();
    ASSERT_TRUE(pump_until([&] { return received() >= 3 && !link->Series_Comm->is_open(); }));
    EXPECT_EQ(payloads(), (std::vector<QByteArray>{hex("d0 01"), hex("c4 20 00"), hex("d0 02")}));
    EXPECT_TRUE(status_log().contains("auto save success"));
}

TEST_F(SaveMachineParameters, TwoRequestsOpenTheLinkOnceAndCloseItAfterTheSecond)
{
    save();
    save();
    ASSERT_TRUE(pump_until([&] { return received() >= 4 && !link->Series_Comm->is_open(); }));
    EXPECT_EQ(payloads(), (std::vector<QByteArray>{hex("d0 01"), hex("c4 20 00"), hex("c4 20 00"), hex("d0 02")}));
    EXPECT_EQ(status_log().count("auto save success"), 2);
}

// Only a frame the processor took completes its request: a busy or send-again answer leaves
// the request waiting, and the accepted repeat completes it once.
TEST_F(SaveMachineParameters, OnlyAnAcceptedAcknowledgementCompletesTheRequest)
{
    connect_window->go_on_line(link->scanner().port_name());
    ASSERT_TRUE(wait_on_line());
    struct Case {
        const char* answer;
        int ProcSimFaults::*fault;
        std::function<bool()> answered;
    };
    const Case cases[] = {
        {"busy", &ProcSimFaults::busy, [this] { return link->engine().busy_count > 0; }},
        {"send again", &ProcSimFaults::send_again, [this] { return link->engine().resend_pending; }},
    };
    int round = 0;
    for (const Case& c : cases) {
        ++round;
        ASSERT_TRUE(pump_until([this] { return !link->engine().awaiting_ack; }));
        sim().faults.*c.fault = 1;
        save();
        ASSERT_TRUE(tick(link->Tx_Witch)); // carries the request
        ASSERT_TRUE(pump_until(c.answered)) << c.answer;
        EXPECT_EQ(status_log().count("auto save success"), round - 1) << c.answer;
        EXPECT_EQ(link->access().requests().pending(), 1) << c.answer;
        EXPECT_EQ(link->access().marks.access_busy, 1) << c.answer;
        // The repeat goes out at the next step of the timers and is taken.
        ASSERT_TRUE(pump_until([&] {
            tick(link->Writ_Timer);
            tick(link->Tx_Witch);
            tick(link->Timer_200ms);
            return status_log().count("auto save success") >= round;
        })) << c.answer;
        EXPECT_EQ(status_log().count("auto save success"), round) << c.answer;
        EXPECT_EQ(sim().commits, round) << c.answer;
        EXPECT_EQ(link->access().requests().pending(), 0) << c.answer;
    }
}

TEST_F(SaveMachineParameters, RequestRefusedByABusySenderGoesOutAfterward)
{
    connect_window->go_on_line(link->scanner().port_name());
    ASSERT_TRUE(pump_until([this] { return link->device_on_line(); }));
    const uint16_t a[] = {0x1012};
    const uint16_t v[] = {7};
    ASSERT_EQ(link->access().rs232_address_access(a, v, 1, 1), 0);
    save(); // refused for now: the write holds the sender
    EXPECT_EQ(link->access().requests().pending(), 1);
    // The transmit timer carries the queued frames.
    ASSERT_TRUE(pump_until([&] {
        tick(link->Tx_Witch);
        return status_log().contains("auto save success");
    }));
    EXPECT_EQ(sim().mcu_word(0x1012), 7);
    EXPECT_EQ(sim().commits, 2);
    EXPECT_EQ(link->access().requests().pending(), 0);
}

// ---------------------------------------------------------------- frame log files

TEST_F(OnLine, FrameLogAndConnectionMemoAreSavedInTheProgramFolder)
{
    QTemporaryDir home;
    const QByteArray old_home = qgetenv("TESSALY_HOME");
    qputenv("TESSALY_HOME", home.path().toLocal8Bit());
    link_window->Save_CMD_RzBtn->click();
    EXPECT_FALSE(QFile::exists(home.filePath("CMD_MSG.TXT"))) << "only while logging is on";
    link_window->Button8->click(); // "Show Swich"
    go_on_line();
    ASSERT_TRUE(wait_on_line());
    link_window->Save_CMD_RzBtn->click();
    QFile log(home.filePath("CMD_MSG.TXT"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains("A   P=>C4 00 @D0 01 95 \n"));
    EXPECT_TRUE(text.contains("MCU=>05 00 @C0 00 00 85  CHS OK"));
    EXPECT_TRUE(text.contains("ON-Line.\n"));
    link_window->Connect_Memo->appendPlainText(QStringLiteral("memo line"));
    link_window->RzButton5->click();
    QFile memo(home.filePath("Table_MSG.TXT"));
    ASSERT_TRUE(memo.open(QIODevice::ReadOnly));
    EXPECT_TRUE(memo.readAll().contains("memo line"));
    qputenv("TESSALY_HOME", old_home);
}
