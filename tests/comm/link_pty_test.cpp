// The serial link through a real port against the processor simulator on a
// pseudo-terminal: probing, detecting, going on line, resend rules, link failure,
// keep-alive and the request queue's connection of its own.
#include "app/msg_form.h"
#include "link_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QFile>
#include <QTemporaryDir>

namespace {
QByteArray hex(const char* h) { return QByteArray::fromHex(QByteArray(h).replace(' ', "")); }
} // namespace

class Probe : public LinkFixture {
protected:
    // One idle probe of the remembered port; ticks the answer timer until it stops.
    void probe_once(bool answers)
    {
        ASSERT_TRUE(tick(link->Connect_Timer));
        ASSERT_TRUE(link->Test_Timer->enabled());
        if (answers)
            ASSERT_TRUE(pump_until([this] { return link->probe_handle->bytes_available() >= 9; }));
        else
            ASSERT_TRUE(wait_received(1));
        int ticks = 0;
        while (tick(link->Test_Timer))
            ++ticks;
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
    const int i = link->port_list.find(sim_pty->device_path());
    ASSERT_GE(i, 0);
    EXPECT_TRUE(link->port_list.nodes[size_t(i)].identified);
    EXPECT_EQ(link->port_list.nodes[size_t(i)].device_type, QByteArray("ORV", 4));
    EXPECT_TRUE(link->Connect_Timer->enabled()) << "probing goes on";
    EXPECT_FALSE(link->probe_handle->is_open());
}

TEST_F(Probe, SilentPortIsShownAsNoAfterTwentyTicks)
{
    sim().faults.silent = true;
    probe_once(false);
    EXPECT_EQ(last_ticks, 21) << "twenty ticks counted, the next one gives up";
    EXPECT_EQ(connect_window->RzLabel3->text(), "No");
    EXPECT_EQ(connect_window->status_line(), "No Device on " + sim_pty->device_path());
    EXPECT_TRUE(link->Connect_Timer->enabled());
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
    link->update_port_list();
    link->port_name = QStringLiteral("/dev/tessaly-no-such-port");

    connect_window->start_port_detect();
    EXPECT_EQ(connect_window->status_line(), "Detecting port, please wait");
    EXPECT_FALSE(connect_window->RzPanel1->isEnabled());
    for (int guard = 0; guard < 20 && link->scan_active; ++guard) {
        ASSERT_TRUE(tick(link->Connect_Timer));
        if (!link->Test_Timer->enabled())
            continue; // the port could not be opened
        const QString port = link->probe_handle->port_name();
        if (port == sim_pty->device_path())
            ASSERT_TRUE(pump_until([this] { return link->probe_handle->bytes_available() >= 9; }));
        else
            ASSERT_TRUE(pump_until([&] { return !silent.sim().received.empty(); }));
        while (tick(link->Test_Timer)) {
        }
    }
    EXPECT_FALSE(link->scan_active);
    EXPECT_EQ(link->port_name, sim_pty->device_path());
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
    for (int guard = 0; guard < 40 && link->scan_active; ++guard) {
        ASSERT_TRUE(tick(link->Connect_Timer));
        if (!link->Test_Timer->enabled())
            continue;
        if (link->probe_handle->port_name() == sim_pty->device_path())
            pump_until([&] { return received() > 0; });
        while (tick(link->Test_Timer)) {
        }
    }
    EXPECT_FALSE(link->scan_active);
    EXPECT_TRUE(boxes.saw("No device on com port or communication unstable."));
    EXPECT_EQ(link->port_name, sim_pty->device_path()) << "the remembered port stays";
}

// ---------------------------------------------------------------- on line

class OnLine : public LinkFixture {
protected:
    void go_on_line()
    {
        ASSERT_TRUE(connect_window->go_on_line(link->port_name));
        ASSERT_TRUE(wait_received(1));
    }
};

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
    EXPECT_TRUE(link->Connect_Timer->enabled()) << "probing resumes";
}

TEST_F(OnLine, StateFollowsProbingConnectingOnLineClosingAndBack)
{
    std::vector<LinkState> states;
    QObject::connect(link.get(), &SerialLink::state_changed, link.get(), [&](LinkState s) { states.push_back(s); });
    std::vector<bool> on_line;
    QObject::connect(link.get(), &SerialLink::on_line_changed, link.get(), [&](bool on) {
        if (on_line.empty() || on_line.back() != on)
            on_line.push_back(on);
    });
    EXPECT_EQ(link->state(), LinkState::Probing);
    ASSERT_TRUE(link->go_on_line(link->port_name));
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

    link->start_port_detect();
    EXPECT_EQ(link->state(), LinkState::Scanning);
}

TEST_F(OnLine, PortThatCannotOpenLeavesTheLinkOff)
{
    EXPECT_FALSE(connect_window->go_on_line(QStringLiteral("/dev/tessaly-no-such-port")));
    EXPECT_EQ(connect_window->windowTitle(), "Communication off");
    EXPECT_TRUE(connect_window->RzComboBox1->isEnabled());
    EXPECT_TRUE(link->Connect_Timer->enabled());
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

TEST_F(OnLine, SendAgainRepeatsWithTheNextTransmissionStep)
{
    sim().faults.send_again = 1;
    go_on_line();
    ASSERT_TRUE(pump_until([this] { return link->engine().resend_pending; }));
    EXPECT_EQ(received(), 1u) << "nothing queued: the repeat waits";
    // The transmit timer finds the queue empty and lets the keep-alive run, which carries it.
    ASSERT_TRUE(tick(link->Tx_Witch));
    ASSERT_TRUE(tick(link->Timer_200ms));
    ASSERT_TRUE(wait_received(2));
    EXPECT_EQ(sim().received[1], sim().received[0]);
    ASSERT_TRUE(wait_on_line());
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

TEST_F(OnLine, TenMissingAcknowledgementsReturnToCommunicationOff)
{
    sim().faults.no_ack = -1;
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
    EXPECT_TRUE(link->Connect_Timer->enabled());
    EXPECT_FALSE(link->device_on_line());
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
    link->flags.sync_in_progress = 1;
    ASSERT_TRUE(connect_window->go_on_line(link->port_name));
    EXPECT_EQ(link->flags.sync_in_progress, 1);
    EXPECT_EQ(link->engine().tx_sequence, 1) << "the sequence starts again";
    link->flags.sync_in_progress = 0;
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
        slot = link->requests().comm_interface_register(&client);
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
        link->requests().comm_interface_request(slot, payload, 2);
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
    EXPECT_EQ(link->requests().pending(), 0);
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
        ASSERT_TRUE(tick(link->cmdwait)) << i;
        EXPECT_FALSE(boxes.saw("Can't connect to device")) << i;
    }
    ASSERT_TRUE(tick(link->cmdwait));
    EXPECT_TRUE(boxes.saw("Can't connect to device"));
    EXPECT_TRUE(status_log().contains("auto save fail"));
    EXPECT_FALSE(link->cmdwait->enabled());
    EXPECT_EQ(link->requests().pending(), 0);
    EXPECT_EQ(link->flags.access_busy, 0);
}

TEST_F(SaveMachineParameters, TwoRequestsOpenTheLinkOnceAndCloseItAfterTheSecond)
{
    save();
    save();
    ASSERT_TRUE(pump_until([&] { return received() >= 4 && !link->Series_Comm->is_open(); }));
    EXPECT_EQ(payloads(), (std::vector<QByteArray>{hex("d0 01"), hex("c4 20 00"), hex("c4 20 00"), hex("d0 02")}));
    EXPECT_EQ(status_log().count("auto save success"), 2);
}

TEST_F(SaveMachineParameters, RequestRefusedByABusySenderGoesOutAfterward)
{
    connect_window->go_on_line(link->port_name);
    ASSERT_TRUE(pump_until([this] { return link->device_on_line(); }));
    const uint16_t a[] = {0x1012};
    const uint16_t v[] = {7};
    ASSERT_EQ(link->rs232_address_access(a, v, 1, 1), 0);
    save(); // refused for now: the write holds the sender
    EXPECT_EQ(link->requests().pending(), 1);
    // The transmit timer carries the queued frames.
    ASSERT_TRUE(pump_until([&] {
        tick(link->Tx_Witch);
        return status_log().contains("auto save success");
    }));
    EXPECT_EQ(sim().mcu_word(0x1012), 7);
    EXPECT_EQ(sim().commits, 2);
    EXPECT_EQ(link->requests().pending(), 0);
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
