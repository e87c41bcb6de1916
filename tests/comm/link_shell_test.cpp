// The shell's wiring of the link with the program's own windows: the status dialog's
// "Disconnect" and the main window's port combo box.
#include "app/app_fixture.h"
#include "app/main_form.h"
#include "app/msgbx_form.h"
#include "link_fixture.h"
#include "support/as_user.h"
#include "support/file_bytes.h"
#include "support/clock_ticks.h"

#include <QComboBox>
#include <QPushButton>


class StatusDialog : public LinkFixture {
};

// "You must first disconnect from the device." offers "Disconnect": it goes off line as
// "Communication off" does, and closing the dialog clears last_ack_status.
TEST_F(StatusDialog, DisconnectGoesOffLine)
{
    ASSERT_TRUE(connect_window->go_on_line(link->scanner().port_name()));
    ASSERT_TRUE(wait_on_line());
    sim().faults.no_preset = true; // the processor's acknowledgements say 0x21 from now on
    ASSERT_TRUE(pump_until([this] {
        tick(link->Timer_200ms); // a keep-alive
        tick(link->Tx_Witch);
        return link->engine().last_ack_status() == 0x21;
    }));
    dialogs.rs232_status_dialog(QStringLiteral("Warning"), QStringLiteral("You must first disconnect from the device."),
                        kStatusCancelDisconnect);
    TMSGBX_Form* dialog = dialogs.status_dialog();
    ASSERT_NE(dialog, nullptr);
    auto* disconnect = dialog->findChild<QPushButton*>(QStringLiteral("Disconnect_Btn"));
    ASSERT_NE(disconnect, nullptr);
    ASSERT_TRUE(disconnect->isEnabled());
    disconnect->click();
    EXPECT_EQ(dialogs.status_dialog(), nullptr);
    EXPECT_EQ(link->engine().last_ack_status(), 0);
    ASSERT_TRUE(pump_until([this] {
        tick(link->Tx_Witch);
        return !link->Series_Comm->is_open();
    }));
    EXPECT_EQ(payloads().back(), hex("d0 02"));
    EXPECT_EQ(connect_window->windowTitle(), "Communication off");
}

// The main window's port combo box chooses the port the link remembers and probes.
class MainWindowPort : public StartedProgram {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.open());
        qputenv("TESSALY_PORTS", (QByteArray(kOther) + ':' + sim.device_path().toLocal8Bit()));
        StartedProgram::SetUp();
        ASSERT_NE(Connect_Form, nullptr);
        Connect_Form->link().clock().set_manual(true);
    }
    void TearDown() override
    {
        StartedProgram::TearDown();
        qunsetenv("TESSALY_PORTS");
    }
    static constexpr const char* kOther = "/dev/tessaly-no-such-port";
    ProcSimPty sim;
};

TEST_F(MainWindowPort, SelectingAPortMakesItTheRememberedPortAndProbesIt)
{
    finish_splash();
    LinkSession& link = Connect_Form->link();
    ASSERT_EQ(link.scanner().port_name(), QString::fromLatin1(kOther)) << "the first port is remembered at start";
    QComboBox* combo = MainForm->RzComboBox1;
    const int i = combo->findText(sim.device_path());
    ASSERT_GE(i, 0);
    ASSERT_TRUE(as_user::pick_by_click(combo, i));
    EXPECT_EQ(link.scanner().port_name(), sim.device_path());
    EXPECT_EQ(Connect_Form->RzComboBox1->currentText(), sim.device_path());
    EXPECT_EQ(Connect_Form->RzLabel3->text(), "Check");
    EXPECT_EQ(Connect_Form->status_line(), "Check " + sim.device_path());
    EXPECT_TRUE(link.scanner().Connect_Timer->enabled());
    EXPECT_FALSE(link.scanner().Test_Timer->enabled());

    // The next probe goes to the chosen port, and the processor there answers.
    ASSERT_TRUE(link.clock().tick(link.scanner().Connect_Timer));
    ASSERT_TRUE(pump_until([&] { return link.scanner().probe_handle->bytes_available() >= 9; }));
    ASSERT_TRUE(tick_while_running(link.clock(), link.scanner().Test_Timer)) << "the probe did not end";
    EXPECT_EQ(Connect_Form->RzLabel3->text(), "Yes");
    EXPECT_EQ(sim.sim().received.front(), hex("aa c3 00 b0 73"));
}
