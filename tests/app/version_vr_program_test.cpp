// The whole program with the processor simulator on a pseudo-terminal: "Version Check" from
// the Help menu reads the processor's versions, and "Save" of "VR Calibration" goes through
// the main window's request client, whose result lands in the "System Status" log and enables
// the calibration window's buttons again.
#include "program_with_processor.h"
#include "support/gallery.h"
#include "support/pump.h"
#include "support/clock_ticks.h"

#include "app/msg_form.h"
#include "comm/link_sync.h"
#include "comm/link_session.h"
#include "comm/version_check.h"
#include "comm/vr_calibration.h"
#include "comm/ui/getver_form.h"
#include "comm/ui/rs232_adj_form.h"
#include "platform/serial_port.h"
#include "tools/procsim/procsim_pty.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

// Adds nothing to ProgramWithProcessor; each test drives the program window against the processor
// simulator.
class VersionVrProgram : public ProgramWithProcessor {
protected:

};

TEST_F(VersionVrProgram, VersionCheckFromTheHelpMenuShowsTheProcessorsVersions)
{
    MainForm->VerCheck1->trigger();
    TGetVer_Form* form = shell.windows.GetVer_Form;
    ASSERT_TRUE(form->isVisible());
    // The click opens the link, so the Help menu action must already be disabled right after it.
    form->RzBitBtn1->click();
    EXPECT_FALSE(MainForm->VerCheck1->isEnabled()) << "locked while the link is open";
    // Waits for the link's sync to record versions, then ticks the check's Timer1 on the link
    // clock until the check stops running.
    ASSERT_TRUE(run_until([this] { return link().sync().versions_complete() != 0; }));
    VersionCheck& check = form->check();
    ASSERT_TRUE(tick_while_running(link().clock(), check.Timer1)) << "the check did not end";
    // The check ending is not enough; the port must also close before the fields and the menu
    // action are checked.
    ASSERT_TRUE(run_until([this] { return !link().Series_Comm->is_open(); }));
    // No message box may have been raised during the whole check.
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
    EXPECT_TRUE(form->current_field(0)->text().startsWith(compatible_version_texts(build_has_advanced_hardware())[0]));
    EXPECT_EQ(form->current_field(6)->text(), "13365.22272.0");
    EXPECT_TRUE(MainForm->VerCheck1->isEnabled());
    save_gallery(form, QStringLiteral("version_check_program"));
}

TEST_F(VersionVrProgram, VrSaveOffLineReportsInTheStatusLogAndEnablesTheButtons)
{
    MainForm->VRadjust1->trigger();
    TRS232_adj_Fm* form = shell.windows.RS232_adj_Fm;
    ASSERT_TRUE(form->isVisible());
    // The calibration's save result is routed to the main window's request slot, which is what
    // puts it into the status log.
    EXPECT_EQ(form->calibration().save_slot(), MainForm->request_slot());
    form->RzBitBtn3->click();
    EXPECT_FALSE(form->RzBitBtn1->isEnabled());
    VrCalibration& vr = form->calibration();
    // One tick of Timer1 on the link clock starts the save; the wait below covers the reply.
    ASSERT_TRUE(link().clock().tick(vr.Timer1));
    ASSERT_TRUE(run_until([&] { return form->RzBitBtn3->isEnabled() && !link().Series_Comm->is_open(); }));
    // Exactly one commit reached the simulator, so the save was sent once.
    EXPECT_EQ(sim().commits, 1);
    EXPECT_TRUE(MSGForm->MSG_RzRichEdit->toPlainText().contains("auto save success"));
    // Success is reported only in the status log; the calibration memo stays empty.
    EXPECT_TRUE(form->RzMemo1->toPlainText().isEmpty());
    // All three buttons are enabled again once the result arrives.
    for (QPushButton* b : {form->RzBitBtn1, form->RzBitBtn2, form->RzBitBtn3})
        EXPECT_TRUE(b->isEnabled());
}
