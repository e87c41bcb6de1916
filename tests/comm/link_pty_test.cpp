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
        ASSERT_TRUE(tick(COM_Form->Connect_Timer));
        ASSERT_TRUE(COM_Form->Test_Timer->enabled());
        if (answers)
            ASSERT_TRUE(pump_until([] { return COM_Form->probe_handle->bytes_available() >= 9; }));
        else
            ASSERT_TRUE(wait_received(1));
        int ticks = 0;
        while (tick(COM_Form->Test_Timer))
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
    EXPECT_EQ(Connect_Form->RzLabel3->text(), "Yes");
    EXPECT_EQ(Connect_Form->status_line(), "Device on " + sim_pty->device_path());
    const int i = COM_Form->port_list.find(sim_pty->device_path());
    ASSERT_GE(i, 0);
    EXPECT_TRUE(COM_Form->port_list.nodes[size_t(i)].identified);
    EXPECT_EQ(COM_Form->port_list.nodes[size_t(i)].device_type, QByteArray("ORV", 4));
    EXPECT_TRUE(COM_Form->Connect_Timer->enabled()) << "probing goes on";
    EXPECT_FALSE(COM_Form->probe_handle->is_open());
}

TEST_F(Probe, SilentPortIsShownAsNoAfterTwentyTicks)
{
    sim().faults.silent = true;
    probe_once(false);
    EXPECT_EQ(last_ticks, 21) << "twenty ticks counted, the next one gives up";
    EXPECT_EQ(Connect_Form->RzLabel3->text(), "No");
    EXPECT_EQ(Connect_Form->status_line(), "No Device on " + sim_pty->device_path());
    EXPECT_TRUE(COM_Form->Connect_Timer->enabled());
}

TEST_F(Probe, TypeLettersOutOfOrderAreNotTaken)
{
    sim().device_type = "VRO";
    probe_once(true);
    EXPECT_EQ(Connect_Form->RzLabel3->text(), "No");
    EXPECT_EQ(last_ticks, 101) << "a start byte raises the limit to 100";
}

TEST_F(Probe, DetectFindsTheProcessorAmongSeveralPorts)
{
    ProcSimPty silent;
    ASSERT_TRUE(silent.open());
    silent.sim().faults.silent = true;
    set_ports({QStringLiteral("/dev/tessaly-no-such-port"), silent.device_path(), sim_pty->device_path()});
    COM_Form->update_port_list();
    Connect_Form->port_name = QStringLiteral("/dev/tessaly-no-such-port");

    Connect_Form->start_port_detect();
    EXPECT_EQ(Connect_Form->status_line(), "Detecting port, please wait");
    EXPECT_FALSE(Connect_Form->RzPanel1->isEnabled());
    for (int guard = 0; guard < 20 && COM_Form->scan_active; ++guard) {
        ASSERT_TRUE(tick(COM_Form->Connect_Timer));
        if (!COM_Form->Test_Timer->enabled())
            continue; // the port could not be opened
        const QString port = COM_Form->probe_handle->port_name();
        if (port == sim_pty->device_path())
            ASSERT_TRUE(pump_until([] { return COM_Form->probe_handle->bytes_available() >= 9; }));
        else
            ASSERT_TRUE(pump_until([&] { return !silent.sim().received.empty(); }));
        while (tick(COM_Form->Test_Timer)) {
        }
    }
    EXPECT_FALSE(COM_Form->scan_active);
    EXPECT_EQ(Connect_Form->port_name, sim_pty->device_path());
    EXPECT_EQ(Connect_Form->RzLabel3->text(), "Yes");
    EXPECT_EQ(Connect_Form->RzComboBox1->currentText(), sim_pty->device_path());
    EXPECT_TRUE(Connect_Form->RzPanel1->isEnabled());
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_FALSE(rs232_ui_locked());
}

TEST_F(Probe, DetectWithoutAnyProcessorWarns)
{
    sim().faults.silent = true;
    Connect_Form->start_port_detect();
    for (int guard = 0; guard < 40 && COM_Form->scan_active; ++guard) {
        ASSERT_TRUE(tick(COM_Form->Connect_Timer));
        if (!COM_Form->Test_Timer->enabled())
            continue;
        if (COM_Form->probe_handle->port_name() == sim_pty->device_path())
            pump_until([&] { return received() > 0; });
        while (tick(COM_Form->Test_Timer)) {
        }
    }
    EXPECT_FALSE(COM_Form->scan_active);
    EXPECT_TRUE(boxes.saw("No device on com port or communication unstable."));
    EXPECT_EQ(Connect_Form->port_name, sim_pty->device_path()) << "the remembered port stays";
}

// ---------------------------------------------------------------- on line

class OnLine : public LinkFixture {
protected:
    void go_on_line()
    {
        ASSERT_TRUE(Connect_Form->go_on_line(Connect_Form->port_name));
        ASSERT_TRUE(wait_received(1));
    }
    bool wait_on_line() { return pump_until([] { return device_on_line != 0; }); }
};

TEST_F(OnLine, FirstFrameIsOnLineAndTheWindowFollows)
{
    go_on_line();
    EXPECT_EQ(sim().received.front(), hex("aa c4 00 d0 01 95"));
    EXPECT_EQ(Connect_Form->windowTitle(), "Data synchronize");
    EXPECT_FALSE(Connect_Form->on_RzBitBtn->isEnabled());
    EXPECT_TRUE(Connect_Form->off_RzBitBtn->isEnabled());
    ASSERT_TRUE(wait_on_line());
    EXPECT_TRUE(COM_Form->On_LineLed->lit());
    EXPECT_TRUE(COM_Form->Tx_Witch->enabled());
    EXPECT_EQ(COM_Form->Tx_Witch->interval(), 10);
    EXPECT_EQ(COM_Form->Writ_Timer->interval(), 100);
    EXPECT_EQ(COM_Form->Timer_200ms->interval(), 200);

    Connect_Form->go_off_line();
    ASSERT_TRUE(pump_until([] { return !COM_Form->Series_Comm->is_open(); }));
    EXPECT_EQ(payloads().back(), hex("d0 02"));
    EXPECT_EQ(Connect_Form->windowTitle(), "Communication off");
    EXPECT_EQ(device_on_line, 0);
    EXPECT_TRUE(COM_Form->Connect_Timer->enabled()) << "probing resumes";
}

TEST_F(OnLine, PortThatCannotOpenLeavesTheLinkOff)
{
    EXPECT_FALSE(Connect_Form->go_on_line(QStringLiteral("/dev/tessaly-no-such-port")));
    EXPECT_EQ(Connect_Form->windowTitle(), "Communication off");
    EXPECT_TRUE(Connect_Form->RzComboBox1->isEnabled());
    EXPECT_TRUE(COM_Form->Connect_Timer->enabled());
    EXPECT_FALSE(rs232_ui_locked());
    EXPECT_TRUE(boxes.calls.empty());
}

TEST_F(OnLine, FrameWithoutAcknowledgementIsResentUnchanged)
{
    sim().faults.no_ack = 1;
    go_on_line();
    EXPECT_TRUE(COM_Form->Writ_Timer->enabled());
    ASSERT_TRUE(tick(COM_Form->Writ_Timer));
    ASSERT_TRUE(wait_received(2));
    EXPECT_EQ(sim().received[1], sim().received[0]);
    ASSERT_TRUE(wait_on_line());
}

TEST_F(OnLine, SendAgainRepeatsWithTheNextTransmissionStep)
{
    sim().faults.send_again = 1;
    go_on_line();
    ASSERT_TRUE(pump_until([] { return COM_Form->engine().resend_pending; }));
    EXPECT_EQ(received(), 1u) << "nothing queued: the repeat waits";
    // The transmit timer finds the queue empty and lets the keep-alive run, which carries it.
    ASSERT_TRUE(tick(COM_Form->Tx_Witch));
    ASSERT_TRUE(tick(COM_Form->Timer_200ms));
    ASSERT_TRUE(wait_received(2));
    EXPECT_EQ(sim().received[1], sim().received[0]);
    ASSERT_TRUE(wait_on_line());
}

TEST_F(OnLine, BusyRepeatsWhenTheTimeOutRuns)
{
    sim().faults.busy = 1;
    go_on_line();
    ASSERT_TRUE(pump_until([] { return COM_Form->engine().busy_count == 1; }));
    EXPECT_TRUE(COM_Form->Writ_Timer->enabled());
    EXPECT_EQ(received(), 1u);
    ASSERT_TRUE(tick(COM_Form->Writ_Timer));
    ASSERT_TRUE(wait_received(2));
    EXPECT_EQ(sim().received[1], sim().received[0]);
    ASSERT_TRUE(wait_on_line());
}

TEST_F(OnLine, TenMissingAcknowledgementsReturnToCommunicationOff)
{
    sim().faults.no_ack = -1;
    go_on_line();
    for (int i = 1; i < 10; ++i) {
        ASSERT_TRUE(tick(COM_Form->Writ_Timer)) << i;
        ASSERT_TRUE(wait_received(size_t(i + 1)));
        EXPECT_TRUE(COM_Form->Series_Comm->is_open()) << i;
    }
    ASSERT_TRUE(tick(COM_Form->Writ_Timer));
    EXPECT_FALSE(COM_Form->Series_Comm->is_open());
    EXPECT_EQ(Connect_Form->windowTitle(), "Communication off");
    EXPECT_TRUE(Connect_Form->on_RzBitBtn->isEnabled());
    EXPECT_FALSE(Connect_Form->off_RzBitBtn->isEnabled());
    EXPECT_TRUE(COM_Form->Connect_Timer->enabled());
    EXPECT_EQ(device_on_line, 0);
    for (const QByteArray& f : sim().received)
        EXPECT_EQ(f, hex("aa c4 00 d0 01 95"));
}

TEST_F(OnLine, KeepAliveWhenIdleAndSequenceWrap)
{
    go_on_line();
    ASSERT_TRUE(wait_on_line());
    for (int i = 1; i <= 256; ++i) {
        ASSERT_TRUE(tick(COM_Form->Timer_200ms)) << i;
        ASSERT_TRUE(wait_received(size_t(i + 1)));
        ASSERT_TRUE(pump_until([] { return !COM_Form->engine().awaiting_ack; }));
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
    sync_in_progress = 1;
    ASSERT_TRUE(Connect_Form->go_on_line(Connect_Form->port_name));
    EXPECT_EQ(sync_in_progress, 1);
    EXPECT_EQ(COM_Form->engine().tx_sequence, 1) << "the sequence starts again";
    sync_in_progress = 0;
}

// ---------------------------------------------------------------- request queue

class SaveMachineParameters : public LinkFixture {
protected:
    void SetUp() override
    {
        LinkFixture::SetUp();
        MSGForm = new TMSGForm;
        client.request_code = 0xC4;
        client.word = 0x2000;
        client.completion = [] { MSGForm->add_log_line(QStringLiteral("auto save success")); };
        client.failure = [] { MSGForm->add_log_line(QStringLiteral("auto save fail")); };
        slot = comm_interface_register(&client);
    }
    void TearDown() override
    {
        delete MSGForm;
        MSGForm = nullptr;
        LinkFixture::TearDown();
    }
    QString status_log() const { return MSGForm->MSG_RzRichEdit->toPlainText(); }
    void save()
    {
        const uint8_t payload[2] = {0x20, 0x00};
        comm_interface_request(slot, payload, 2);
    }
    comm_client_s client;
    int slot = -1;
};

TEST_F(SaveMachineParameters, OffLineConnectsSavesAndDisconnects)
{
    save();
    ASSERT_TRUE(pump_until([&] { return received() >= 3 && !COM_Form->Series_Comm->is_open(); }));
    EXPECT_EQ(payloads(), (std::vector<QByteArray>{hex("d0 01"), hex("c4 20 00"), hex("d0 02")}));
    EXPECT_EQ(sim().commits, 1);
    EXPECT_TRUE(status_log().contains("auto save success"));
    EXPECT_FALSE(status_log().contains("auto save fail"));
    EXPECT_EQ(Connect_Form->windowTitle(), "Communication off");
    EXPECT_EQ(comm_interface_pending(), 0);
}

TEST_F(SaveMachineParameters, SilentProcessorFailsOnTheThirtyFirstSupervisionTick)
{
    sim().faults.silent = true;
    save();
    ASSERT_TRUE(wait_received(1));
    for (int i = 0; i < 10 && COM_Form->Series_Comm->is_open(); ++i)
        tick(COM_Form->Writ_Timer);
    EXPECT_FALSE(COM_Form->Series_Comm->is_open());
    for (int i = 1; i <= 30; ++i) {
        ASSERT_TRUE(tick(COM_Form->cmdwait)) << i;
        EXPECT_FALSE(boxes.saw("Can't connect to device")) << i;
    }
    ASSERT_TRUE(tick(COM_Form->cmdwait));
    EXPECT_TRUE(boxes.saw("Can't connect to device"));
    EXPECT_TRUE(status_log().contains("auto save fail"));
    EXPECT_FALSE(COM_Form->cmdwait->enabled());
    EXPECT_EQ(comm_interface_pending(), 0);
    EXPECT_EQ(access_busy, 0);
}

TEST_F(SaveMachineParameters, TwoRequestsOpenTheLinkOnceAndCloseItAfterTheSecond)
{
    save();
    save();
    ASSERT_TRUE(pump_until([&] { return received() >= 4 && !COM_Form->Series_Comm->is_open(); }));
    EXPECT_EQ(payloads(), (std::vector<QByteArray>{hex("d0 01"), hex("c4 20 00"), hex("c4 20 00"), hex("d0 02")}));
    EXPECT_EQ(status_log().count("auto save success"), 2);
}

TEST_F(SaveMachineParameters, RequestRefusedByABusySenderGoesOutAfterward)
{
    Connect_Form->go_on_line(Connect_Form->port_name);
    ASSERT_TRUE(pump_until([] { return device_on_line != 0; }));
    const uint16_t a[] = {0x1012};
    const uint16_t v[] = {7};
    ASSERT_EQ(rs232_address_access(a, v, 1, 1), 0);
    save(); // refused for now: the write holds the sender
    EXPECT_EQ(comm_interface_pending(), 1);
    // The transmit timer carries the queued frames.
    ASSERT_TRUE(pump_until([&] {
        tick(COM_Form->Tx_Witch);
        return status_log().contains("auto save success");
    }));
    EXPECT_EQ(sim().mcu_word(0x1012), 7);
    EXPECT_EQ(sim().commits, 2);
    EXPECT_EQ(comm_interface_pending(), 0);
}

// ---------------------------------------------------------------- frame log files

TEST_F(OnLine, FrameLogAndConnectionMemoAreSavedInTheProgramFolder)
{
    QTemporaryDir home;
    const QByteArray old_home = qgetenv("TESSALY_HOME");
    qputenv("TESSALY_HOME", home.path().toLocal8Bit());
    COM_Form->Save_CMD_RzBtn->click();
    EXPECT_FALSE(QFile::exists(home.filePath("CMD_MSG.TXT"))) << "only while logging is on";
    COM_Form->Button8->click(); // "Show Swich"
    go_on_line();
    ASSERT_TRUE(wait_on_line());
    COM_Form->Save_CMD_RzBtn->click();
    QFile log(home.filePath("CMD_MSG.TXT"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains("A   P=>C4 00 @D0 01 95 \n"));
    EXPECT_TRUE(text.contains("MCU=>05 00 @C0 00 00 85  CHS OK"));
    EXPECT_TRUE(text.contains("ON-Line.\n"));
    COM_Form->Connect_Memo->appendPlainText(QStringLiteral("memo line"));
    COM_Form->RzButton5->click();
    QFile memo(home.filePath("Table_MSG.TXT"));
    ASSERT_TRUE(memo.open(QIODevice::ReadOnly));
    EXPECT_TRUE(memo.readAll().contains("memo line"));
    qputenv("TESSALY_HOME", old_home);
}
