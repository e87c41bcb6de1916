// The "Options" window in the started program with the processor simulator on a
// pseudo-terminal: the Tools menu opens it, the values arrive through the shell's link, and
// the main window's "Save machine parameters" holds its poll while the request runs.
#include "app_fixture.h"

#include "comm/device_options.h"
#include "comm/link_session.h"
#include "platform/serial_port.h"
#include "core/ui/fm_option_form.h"
#include "support/pump.h"
#include "tools/procsim/procsim_pty.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

// Runs the started program against the processor simulator on a pseudo-terminal, whose device path
// reaches the program through TESSALY_PORTS. The link clock is switched to manual in SetUp, so
// link timers fire only when run_until ticks Tx_Witch on each pump pass. The test opens Options
// from the menu and reads two values. It then checks that "Save machine parameters" disables
// Timer1 for the pins-write request and enables it again once the request ends.
class OptionsInProgram : public StartedProgram {
protected:
    void SetUp() override
    {
        sim_pty = std::make_unique<ProcSimPty>();
        ASSERT_TRUE(sim_pty->open()) << qPrintable(sim_pty->error_text());
        // Set before the base SetUp, so the variable is already in place when the program starts.
        qputenv("TESSALY_PORTS", sim_pty->device_path().toLocal8Bit());
        StartedProgram::SetUp();
        shell.link.clock().set_manual(true);
        shell.link.access().set_access_start_delay_ms(0);
        finish_splash();
    }
    void TearDown() override
    {
        StartedProgram::TearDown();
        // Unset only after the program has stopped; the pseudo-terminal is closed last.
        qunsetenv("TESSALY_PORTS");
        sim_pty.reset();
    }
    bool run_until(const std::function<bool()>& done)
    {
        LinkSession& link = shell.link;
        return pump_until([&] {
            link.clock().tick(link.Tx_Witch);
            return done();
        });
    }
    std::unique_ptr<ProcSimPty> sim_pty;
};

TEST_F(OptionsInProgram, MenuOpensTheWindowAndSaveMachineParametersHoldsItsPoll)
{
    TFm_option* form = shell.windows.Fm_option;
    ASSERT_NE(form, nullptr);
    DeviceOptions& options = form->options();
    // The word holds 90 * 24 = 2160, and the window shows "90", so the shown value is the word
    // divided by 24.
    sim_pty->sim().set_mcu_word(kAutoSaveIntervalAddress, 90 * 24);
    sim_pty->sim().set_mcu_word(kFlashSaveCountAddress, 5);

    MainForm->Open1->trigger();
    ASSERT_TRUE(form->isVisible());
    ASSERT_TRUE(run_until([&] { return options.option_request_state == option_none; }));
    EXPECT_EQ(form->Set_edit->text(), "90");
    // The second value is read only after Timer1 is ticked by hand.
    ASSERT_TRUE(shell.link.clock().tick(options.Timer1));
    ASSERT_TRUE(run_until([&] { return options.option_request_state == option_none; }));
    EXPECT_EQ(form->Lab_times->text(), "5");
    LinkSession& link = shell.link;
    // Waits for the link access to go idle, so the save click below starts from a quiet link.
    ASSERT_TRUE(run_until([&] { return !link.access().marks.access_busy; }));

    MainForm->RzToolbarButton4->click();
    EXPECT_EQ(options.option_request_state, option_pins_write);
    EXPECT_FALSE(options.Timer1->enabled());
    ASSERT_TRUE(run_until([&] { return options.option_request_state == option_none; }));
    EXPECT_TRUE(options.Timer1->enabled()) << "the request ended while the window shows";
    EXPECT_EQ(sim_pty->sim().commits, 1);

    form->close();
    // Closing the window must also close the serial link it opened.
    ASSERT_TRUE(run_until([&] { return !link.Series_Comm->is_open(); })) << "the window's link released";
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
}
