// The whole program with the processor simulator (and its MCU loader) on a pseudo-terminal: while
// the MCU firmware update of "Update " writes through the loader, nothing else of the program
// opens, probes or writes the port: "Data synchronize" and the other actions that would are
// disabled or refused with a message, and the transfer completes on its own, its bar full.
#include "firmware_update_fixture.h"
#include "support/pump.h"

#include "comm/link_session.h"
#include "comm/ui/connect_form.h"
#include "platform/serial_port.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QToolButton>

class FirmwareUpdateProgram : public FirmwareUpdateFixture {
protected:
    void turn() { turn_timers(); }
};

TEST_F(FirmwareUpdateProgram, NothingElseReachesTheLoadersStreamWhileTheUpdateRuns)
{
    compile_a_design();
    FirmwareUpdateWindow* w = window();
    ASSERT_NE(w, nullptr);
    const QByteArray bytes = firmware_bytes(4096, 9);
    open_window_with_file(bytes);
    const bool store_was_enabled = MainForm->RzToolbarButton6->isEnabled();
    ASSERT_TRUE(Connect_Form->on_RzBitBtn->isEnabled());
    ASSERT_TRUE(MainForm->Open1->isEnabled());
    boxes.calls.clear();
    sim_pty->set_pace(115200); // the transfer takes as long as on a real line
    // The loader keeps its answers until the other actions have been tried.
    sim().hold_answers_when = [this] { return sim().loader.active(); };
    w->mcu_update_btn->click();
    McuUpdate& u = w->mcu_update();
    ASSERT_TRUE(pump_until([&] {
        turn();
        return sim().loader.active() || !u.running();
    })) << boxes.describe();
    ASSERT_TRUE(u.transfer().running()) << boxes.describe();
    ASSERT_TRUE(sim().loader.active());

    // The actions that would open, probe or write the port wait for the update.
    EXPECT_FALSE(Connect_Form->on_RzBitBtn->isEnabled());
    EXPECT_FALSE(Connect_Form->RzBitBtn1->isEnabled()); // Detect
    EXPECT_FALSE(MainForm->RzToolbarButton6->isEnabled()); // Store
    EXPECT_FALSE(MainForm->RzToolbarButton2->isEnabled()); // Retrieve
    EXPECT_FALSE(MainForm->RzToolbarButton3->isEnabled()); // Scan machine
    for (QAction* a : {MainForm->Configure1, MainForm->Storeall1, MainForm->Reverse1, MainForm->Reverseall1,
                       MainForm->Open1, MainForm->DSPUPDate1, MainForm->UpdateMCU1, MainForm->Cleanmcudata1,
                       MainForm->VerCheck1, MainForm->VRadjust1})
        EXPECT_FALSE(a->isEnabled()) << qPrintable(a->objectName());

    // "Data synchronize" pressed, and its handler run as if the press got through; "Detect"
    // asked for too. Then the program runs on, probing whenever probing is on.
    Connect_Form->on_RzBitBtn->click();
    Connect_Form->on_RzBitBtnClick();
    Connect_Form->start_port_detect();
    EXPECT_FALSE(link().Series_Comm->is_open());
    EXPECT_FALSE(link().scanner().scan_active);
    sim().release_answers();
    ASSERT_TRUE(pump_until([&] {
        turn();
        return !u.running();
    }, 30000)) << boxes.describe();
    // Both refused with a message.
    int refusals = 0;
    for (const auto& c : boxes.calls)
        refusals += c.text == "The MCU firmware update is using the port. Wait until it has ended." ? 1 : 0;
    EXPECT_EQ(refusals, 2) << boxes.describe();
    ASSERT_TRUE(boxes.saw("Firmware Update Successful")) << boxes.describe();
    EXPECT_EQ(sim().loader.flash(0x8000, bytes.size()), bytes);
    // Not one probe, frame of the main link or stray byte reached the loader, and no frame had
    // to be sent again.
    EXPECT_EQ(sim().loader.bytes_fed, sim().loader.bytes_in);
    EXPECT_EQ(u.transfer().timeout_count(), 0);
    EXPECT_EQ(sim().loader.updates_completed, 1);

    // The update over: the actions come back.
    EXPECT_TRUE(Connect_Form->on_RzBitBtn->isEnabled());
    EXPECT_TRUE(MainForm->Open1->isEnabled());
    EXPECT_EQ(MainForm->RzToolbarButton6->isEnabled(), store_was_enabled);
}

// The MCU step ends with "Firmware Update Successful" while its bar shows the whole file
// written (100 %), and the bar stays full after the box.
TEST_F(FirmwareUpdateProgram, TheMcuBarIsFullWhenTheUpdateSucceeds)
{
    compile_a_design();
    FirmwareUpdateWindow* w = window();
    const QByteArray bytes = firmware_bytes(2048, 3);
    open_window_with_file(bytes);
    QProgressBar* bar = w->ProgressBar1;
    int box_value = -1, box_maximum = -1;
    platform::set_message_box_responder([&](const platform::MsgBoxCall& c) {
        boxes.calls.push_back(c);
        if (c.text == "Firmware Update Successful") {
            box_value = bar->value();
            box_maximum = bar->maximum();
        }
        return platform::default_answer(c.buttons);
    });
    w->mcu_update_btn->click();
    McuUpdate& u = w->mcu_update();
    ASSERT_TRUE(pump_until([&] {
        turn();
        return !u.running();
    }, 30000)) << boxes.describe();
    boxes.install();
    ASSERT_TRUE(boxes.saw("Firmware Update Successful")) << boxes.describe();
    EXPECT_EQ(sim().loader.flash(0x8000, bytes.size()), bytes);
    EXPECT_GT(box_maximum, bar->minimum());
    EXPECT_EQ(box_value, box_maximum) << "the bar at the success box: " << box_value << " of " << box_maximum;
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_GT(bar->maximum(), bar->minimum());
}
