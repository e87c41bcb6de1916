// The firmware update window of both hardware variants with the real serial link and the
// simulator (and its loader) on a pseudo-terminal: an MCU update from the Update button to
// the flash image, a refused device, an update pressed while on line, the clear-data mode,
// the DSP code file's errors and success, a close during a transfer, and the missing
// default file.
#include "comm/ui/mcu_std_form.h"
#include "comm/ui/rs232_update_form.h"
#include "comm/ui/update_form.h"
#include "link_fixture.h"
#include "support/gallery.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {
// Byte i is (13 × i + seed) mod 256, so different seeds give different contents to check the flash
// against.
QByteArray pattern(int n, int seed)
{
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b.append(char((i * 13 + seed) & 0xFF));
    return b;
}

// An MCU file text of one segment.
QByteArray mcu_text(const char* address_line, const QByteArray& bytes)
{
    // Writes 16 bytes per line as upper-case hex pairs separated by spaces, ends each line with CR
    // LF and closes with a q line. For example, 20 bytes give one line of 16 pairs and one of 4.
    QByteArray t = QByteArray(address_line) + "\r\n";
    for (qsizetype i = 0; i < bytes.size(); i += 16)
        t += bytes.mid(i, 16).toHex(' ').toUpper() + "\r\n";
    return t + "q\r\n";
}

// Each test gets an empty temporary folder as TESSALY_HOME, and the windows' default file paths
// are checked against that folder.
class FirmwareWindowTest : public LinkFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        old_home = qgetenv("TESSALY_HOME");
        // The variable is set before the fixture's own setup runs, and it is restored only after
        // the fixture's teardown.
        qputenv("TESSALY_HOME", home.path().toLocal8Bit());
        LinkFixture::SetUp();
    }
    void TearDown() override
    {
        // The window is destroyed first, because it was built on the link the fixture tears down.
        window.reset();
        LinkFixture::TearDown();
        qputenv("TESSALY_HOME", old_home);
    }
    void make(bool advanced)
    {
        // The advanced variant is TUpdate_form and the standard one is TMCU_std_fm, both held as
        // FirmwareUpdateWindow.
        if (advanced)
            window = std::make_unique<TUpdate_form>(*link);
        else
            window = std::make_unique<TMCU_std_fm>(*link);
    }
    QString write(const char* name, const QByteArray& text)
    {
        // f closes when it goes out of scope, after its name has been taken for the return value.
        QFile f(home.filePath(QLatin1String(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    }
    // Runs the link and the update's wait until the MCU update has ended.
    bool run_mcu(int limit_ms = 8000)
    {
        // version_timer is ticked only once the kind has been accepted and while the link is off
        // line. The wait ends when the update stops running or after limit_ms.
        return pump_until([&] {
            tick(link->Tx_Witch);
            McuUpdate& u = window->mcu_update();
            if (u.kind_accepted() && !link->device_on_line())
                tick(u.version_timer);
            return !u.running();
        }, limit_ms);
    }
    // Runs the DSP code update and the window's progress timer until the result is shown.
    bool run_dsp()
    {
        // Runs up to 40 rounds. Each round pumps the link for at most 200 ms until it is on line
        // and idle, then ticks the update's Update_Timer and the window's wait_timer. The result
        // is true once wait_timer has been switched off.
        for (int i = 0; i < 40 && window->wait_timer->enabled(); ++i) {
            pump_until([&] {
                tick(link->Tx_Witch);
                return link->device_on_line() && link->engine().tx_queue().empty() && !link->engine().awaiting_ack;
            }, 200);
            tick(window->dsp_update().Update_Timer);
            tick(window->wait_timer);
        }
        return !window->wait_timer->enabled();
    }
    bool controls_enabled() const
    {
        // True only when all six file and update controls are enabled.
        return window->RzEdit1->isEnabled() && window->dsp_load_btn->isEnabled() && window->dsp_update_btn->isEnabled()
               && window->mcu_file_edit->isEnabled() && window->mcu_load_btn->isEnabled()
               && window->mcu_update_btn->isEnabled();
    }

    QTemporaryDir home;
    QByteArray old_home;
    std::unique_ptr<FirmwareUpdateWindow> window;
};
} // namespace

TEST_F(FirmwareWindowTest, VariantsNameTheirControlsAndDefaults)
{
    struct variant_case {
        bool advanced;
        const char* object;
        const char* edit;
        const char* load;
        const char* update;
        const char* file;
        FirmwareTarget target;
    };
    // Both variants share the window title and the dsp_update default, and differ in object names,
    // default MCU file and target.
    const variant_case cases[] = {
        {false, "MCU_std_fm", "RzEdit2_mcu", "mcu_load_btn", "mcu_update_btn", "mcu_update", FirmwareTarget::Standard},
        {true, "Update_form", "RzEdit_advan", "RB_load_Adv", "RB_adv_update", "update_advance", FirmwareTarget::Advanced},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object);
        make(c.advanced);
        EXPECT_EQ(window->objectName(), c.object);
        EXPECT_EQ(window->windowTitle(), "MCU Update ");
        EXPECT_EQ(window->mcu_file_edit->objectName(), c.edit);
        EXPECT_EQ(window->mcu_load_btn->objectName(), c.load);
        EXPECT_EQ(window->mcu_update_btn->objectName(), c.update);
        EXPECT_EQ(window->mcu_file_edit->text(), home.filePath(QLatin1String(c.file)));
        EXPECT_EQ(window->RzEdit1->text(), home.filePath("dsp_update"));
        EXPECT_EQ(window->firmware_target, c.target);
        EXPECT_TRUE(boxes.calls.empty()); // nothing is read at creation
    }
}

TEST_F(FirmwareWindowTest, McuUpdateWritesTheFileIntoTheLoadersFlash)
{
    // Writes 20 bytes at 0x8000 to the standard default file. No file is chosen, so the Update
    // button reads the default path.
    const QByteArray bytes = pattern(20, 1);
    write("mcu_update", mcu_text("@8000", bytes));
    make(false);
    QTest::mouseClick(window->mcu_update_btn, Qt::LeftButton);
    EXPECT_FALSE(controls_enabled());
    ASSERT_TRUE(run_mcu()) << boxes.describe();
    ASSERT_TRUE(boxes.saw("Firmware Update Successful")) << boxes.describe();
    EXPECT_EQ(boxes.calls.back().caption, "");
    EXPECT_EQ(sim().loader.flash(0x8000, 20), bytes);
    EXPECT_TRUE(controls_enabled());
    EXPECT_FALSE(link->scanner().Connect_Timer->enabled()); // probing waits until the window closes
    // Update again: the parsed file is written again without reading it.
    QFile::remove(home.filePath("mcu_update"));
    boxes.calls.clear();
    QTest::mouseClick(window->mcu_update_btn, Qt::LeftButton);
    ASSERT_TRUE(run_mcu()) << boxes.describe();
    EXPECT_TRUE(boxes.saw("Firmware Update Successful")) << boxes.describe();
    EXPECT_EQ(sim().loader.updates_completed, 2);
    window->close();
    EXPECT_TRUE(link->scanner().Connect_Timer->enabled());
    EXPECT_EQ(link->state(), LinkState::Probing) << "the windows that follow the link's state see it probe";
}

TEST_F(FirmwareWindowTest, DeviceOfTheOtherHardwareIsRefused)
{
    struct refusal_case {
        bool advanced_window;
        bool advanced_device;
        const char* file;
        const char* text;
    };
    // In a standard window the file other_name selects the advanced target, so a standard device
    // is refused with the standard wording. The same wording refuses a standard device under the
    // advanced window.
    const refusal_case cases[] = {
        {false, true, "mcu_update", "Device connected is the wrong version for this firmware."},
        {false, false, "other_name", "Device connected is the wrong standard version for this firmware."},
        {true, false, "update_advance", "Device connected is the wrong standard version for this firmware."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        boxes.calls.clear();
        sim().set_hardware(c.advanced_device);
        make(c.advanced_window);
        const QString path = write(c.file, mcu_text("@8000", pattern(4, 0)));
        // OpenDialog1 is replaced by a lambda, so the Load button takes this path without a
        // dialog.
        window->OpenDialog1 = [&] { return path; };
        QTest::mouseClick(window->mcu_load_btn, Qt::LeftButton);
        QTest::mouseClick(window->mcu_update_btn, Qt::LeftButton);
        ASSERT_TRUE(run_mcu()) << boxes.describe();
        ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
        EXPECT_EQ(boxes.calls[0].text, c.text);
        EXPECT_EQ(boxes.calls[0].caption, "Error");
        EXPECT_EQ(boxes.calls[0].icon, platform::MsgIcon::Warning);
        EXPECT_TRUE(window->update_refused);
        EXPECT_TRUE(controls_enabled());
        // The loader received nothing, so the refusal came before any flash frame.
        EXPECT_TRUE(sim().loader.received.empty());
        // The kind's reply completed the read that asked for it.
        EXPECT_EQ(link->access().marks.access_busy, 0);
        EXPECT_FALSE(link->access().cmdwait->enabled());
        ASSERT_TRUE(pump_until([&] {
            tick(link->Tx_Witch);
            return !link->Series_Comm->is_open();
        }));
        // The port is given back: nothing stays locked.
        EXPECT_FALSE(link->port_use().runs(PortOperation::McuUpdate));
        EXPECT_FALSE(link->rs232_ui_locked());
        EXPECT_TRUE(connect_window->on_RzBitBtn->isEnabled());
    }
}

TEST_F(FirmwareWindowTest, UnknownHardwareKindIsRefused)
{
    // Sets the simulator's MCU word 0x101E to 0x0091; the refusal quotes that value as 0091.
    sim().set_mcu_word(0x101E, 0x0091);
    write("mcu_update", mcu_text("@8000", pattern(4, 0)));
    make(false);
    QTest::mouseClick(window->mcu_update_btn, Qt::LeftButton);
    ASSERT_TRUE(run_mcu()) << boxes.describe();
    ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
    EXPECT_EQ(boxes.calls[0].text, "The device reports an unknown hardware kind (0091); the firmware was not written.");
    EXPECT_TRUE(controls_enabled());
    EXPECT_TRUE(sim().loader.received.empty());
}

TEST_F(FirmwareWindowTest, NoAnswerToTheKindRequestReleasesTheLink)
{
    // The simulator gives no answer to the kind request, so only version_timer can end the update.
    sim().faults.no_hardware_kind_answer = true;
    write("mcu_update", mcu_text("@8000", pattern(4, 0)));
    make(false);
    QTest::mouseClick(window->mcu_update_btn, Qt::LeftButton);
    McuUpdate& u = window->mcu_update();
    // Waits until the link is on line and idle and the last frame sent begins with F0, and only
    // then counts version_timer ticks.
    ASSERT_TRUE(pump_until([&] {
        tick(link->Tx_Witch);
        return link->device_on_line() && link->engine().tx_queue().empty() && !link->engine().awaiting_ack
               && !sent().empty() && uint8_t(sent().back()[0]) == 0xF0;
    })) << boxes.describe();
    // kVersionWaitTicks - 1 ticks show nothing, and the next tick ends the update with the failure
    // box.
    for (int i = 0; i < kVersionWaitTicks - 1; ++i)
        ASSERT_TRUE(tick(u.version_timer));
    EXPECT_TRUE(boxes.calls.empty());
    ASSERT_TRUE(tick(u.version_timer));
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, "Update not successful. Please try again. ");
    EXPECT_TRUE(controls_enabled());
    EXPECT_FALSE(u.running());
    ASSERT_TRUE(pump_until([&] {
        tick(link->Tx_Witch);
        return !link->Series_Comm->is_open();
    })) << "the link is released";
    // Exactly one D0 02 frame goes out while the link is released.
    EXPECT_EQ(count_sent(QByteArray::fromHex("D002")), 1);
    EXPECT_TRUE(link->scanner().Connect_Timer->enabled()) << "probing goes on";
}

TEST_F(FirmwareWindowTest, UpdateWhileOnLineIsRefusedByTheLink)
{
    write("mcu_update", mcu_text("@8000", pattern(4, 0)));
    make(false);
    ASSERT_TRUE(link->go_on_line(link->scanner().port_name()));
    ASSERT_TRUE(wait_on_line());
    QTest::mouseClick(window->mcu_update_btn, Qt::LeftButton);
    // The box appears only while events are pumped, so the test waits for its text.
    ASSERT_TRUE(pump_until([&] { return boxes.saw("Update not successful. Please try again. "); })) << boxes.describe();
    EXPECT_EQ(boxes.calls.back().caption, "Error");
    EXPECT_FALSE(window->mcu_update().running());
    EXPECT_TRUE(controls_enabled());
}

TEST_F(FirmwareWindowTest, ClearDataModeAndBackToNormal)
{
    make(false);
    // Clear mode changes the title, hides RzGroupBox3, blanks RzGroupBox4's title and points the
    // file edit at mcu_update_clr.
    window->set_clear_mode();
    EXPECT_EQ(window->windowTitle(), "MCU firmware reset");
    EXPECT_TRUE(window->RzGroupBox3->isHidden());
    EXPECT_EQ(window->RzGroupBox4->title(), "");
    EXPECT_EQ(window->mcu_file_edit->text(), home.filePath("mcu_update_clr"));
    EXPECT_EQ(window->Label4->text(), "You must to re-store DSP design to the processor \n after resetting the MCU firmware");
    // Showing the window reports the missing clear-mode file, and save_gallery stores the window
    // under firmware_update_clear.
    window->show();
    save_gallery(window.get(), QStringLiteral("firmware_update_clear"));
    // The missing default file is named once, at the opening.
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, "Can't open " + home.filePath("mcu_update_clr") + ": no such file.");
    // Closing leaves clear mode: the title, the group box, its Step 2 title and the normal default
    // file all come back.
    window->close();
    EXPECT_FALSE(window->clear_mode);
    EXPECT_EQ(window->windowTitle(), "Firmware update");
    EXPECT_FALSE(window->RzGroupBox3->isHidden());
    EXPECT_EQ(window->RzGroupBox4->title(), "Step 2");
    EXPECT_EQ(window->mcu_file_edit->text(), home.filePath("mcu_update"));
    EXPECT_EQ(boxes.calls.size(), 1u); // nothing at the close
    // With both default files present, showing the window again adds no box.
    write("mcu_update", "@8000\r\n");
    write("dsp_update", "1\r\n");
    window->show();
    save_gallery(window.get(), QStringLiteral("firmware_update"));
    EXPECT_EQ(boxes.calls.size(), 1u);
}

TEST_F(FirmwareWindowTest, RefusedDeviceInClearModeKeepsTheMode)
{
    // The device reports the advanced hardware, so the standard window refuses it.
    sim().set_hardware(true);
    write("mcu_update_clr", mcu_text("@8000", pattern(4, 0)));
    make(false);
    window->set_clear_mode();
    QTest::mouseClick(window->mcu_update_btn, Qt::LeftButton);
    ASSERT_TRUE(run_mcu());
    EXPECT_TRUE(boxes.saw("Device connected is the wrong version for this firmware."));
    // The refusal leaves clear mode, its title and its file as they were.
    EXPECT_TRUE(window->clear_mode);
    EXPECT_EQ(window->windowTitle(), "MCU firmware reset");
    EXPECT_EQ(window->mcu_file_edit->text(), home.filePath("mcu_update_clr"));
}

TEST_F(FirmwareWindowTest, McuFileErrorsAreShownAndTheControlsStay)
{
    struct file_case {
        const char* what;
        QByteArray text; // empty: no file
        const char* box_part;
    };
    // An empty text means no file is written, so the missing default is read. Refusals tied to a
    // line start with Line N:, while the no-data refusal, whose line is 0, has no prefix.
    const file_case cases[] = {
        {"missing", {}, "Can't open "},
        {"bad first line", "@0800\r\n01\r\n", "Line 1: The MCU file must begin"},
        {"bad pair", "@8000\r\n01 0Z\r\n", "Line 2: '0x0Z' is not a valid integer value"},
        {"tab after one digit", "@8000\r\n6\t1dad36\r\n", "Line 2: '0x6\\x09' is not a valid integer value"},
        {"one address digit", "@8000\r\n01\r\n@F\r\n02\r\n", "Line 3: The address line \"@F\" gives no address"},
        {"address lines only", "@8000\r\n@9000\r\nq\r\n", "The MCU file holds no data bytes."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.calls.clear();
        // The previous case's file is removed first, so each window reads only this case's text.
        QFile::remove(home.filePath("mcu_update"));
        if (!c.text.isEmpty())
            write("mcu_update", c.text);
        make(false);
        QTest::mouseClick(window->mcu_update_btn, Qt::LeftButton);
        ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
        EXPECT_TRUE(boxes.calls[0].text.startsWith(QLatin1String(c.box_part))) << qPrintable(boxes.calls[0].text);
        EXPECT_TRUE(controls_enabled());
        EXPECT_FALSE(window->mcu_update().running());
        EXPECT_FALSE(window->file_parsed);
        EXPECT_EQ(received(), 0u) << "nothing goes to the processor";
    }
}

TEST_F(FirmwareWindowTest, DspCodeFile)
{
    make(false);
    // Missing file.
    window->RzEdit1->setText(home.filePath("nothing"));
    QTest::mouseClick(window->dsp_update_btn, Qt::LeftButton);
    ASSERT_EQ(boxes.calls.size(), 1u);
    // A missing DSP file gets this wording, which differs from the MCU side's Can't open text.
    EXPECT_EQ(boxes.calls[0].text, "Can't fine " + home.filePath("nothing"));
    EXPECT_EQ(boxes.calls[0].caption, "Error");
    EXPECT_TRUE(controls_enabled());
    // A value over 16 bits names its line; nothing starts.
    window->RzEdit1->setText(write("dsp_big", "1\n70000\n"));
    QTest::mouseClick(window->dsp_update_btn, Qt::LeftButton);
    EXPECT_EQ(boxes.calls.back().text, "Line 2: The value 70000 does not fit a 16-bit DSP code word.");
    EXPECT_FALSE(window->wait_timer->enabled());
    // The chosen file is the one sent.
    const QString chosen = write("chosen", "1\r\n256\r\n-1\r\n");
    window->OpenDialog1 = [&] { return chosen; };
    QTest::mouseClick(window->dsp_load_btn, Qt::LeftButton);
    EXPECT_EQ(window->RzEdit1->text(), chosen);
    boxes.calls.clear();
    QTest::mouseClick(window->dsp_update_btn, Qt::LeftButton);
    EXPECT_FALSE(controls_enabled());
    ASSERT_TRUE(run_dsp());
    ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
    EXPECT_EQ(boxes.calls[0].text, "DSP update successful");
    EXPECT_EQ(sim().dsp_code, QByteArray::fromHex("01000001FFFF"));
    EXPECT_TRUE(controls_enabled());
    // The progress bar is back at 0 once the result has been shown.
    EXPECT_EQ(window->ProgressBar2->value(), 0);
    EXPECT_FALSE(link->Series_Comm->is_open());
}

TEST_F(FirmwareWindowTest, DspUpdateFailuresAreWordedOnce)
{
    struct failure_case {
        int sim_result;
        bool silent;
        const char* text;
    };
    // Result 0 gives the Failed wording and a silent simulator gives the NoConnection wording; one
    // window serves both cases.
    const failure_case cases[] = {
        {0, false, "Communication UNstable.\nPlease Click update to try again."},
        {-1, true, "Can't connect to device ."},
    };
    make(false);
    window->RzEdit1->setText(write("dsp", "5\n"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        boxes.calls.clear();
        sim().faults.dsp_update_result = c.sim_result;
        sim().faults.silent = c.silent;
        QTest::mouseClick(window->dsp_update_btn, Qt::LeftButton);
        ASSERT_TRUE(run_dsp());
        ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
        EXPECT_EQ(boxes.calls[0].text, c.text);
        EXPECT_EQ(boxes.calls[0].caption, "Error");
        EXPECT_TRUE(controls_enabled());
    }
}

TEST_F(FirmwareWindowTest, ClosingDuringATransferAsksFirst)
{
    write("mcu_update", mcu_text("@8000", pattern(40, 2)));
    // With the loader silent the transfer never completes, so it is still running when the window
    // is closed.
    sim().loader.faults.silent = true;
    make(false);
    window->show();
    QTest::mouseClick(window->mcu_update_btn, Qt::LeftButton);
    // Pumps the link, ticking version_timer as run_mcu does, until the transfer has started.
    ASSERT_TRUE(pump_until([&] {
        tick(link->Tx_Witch);
        McuUpdate& u = window->mcu_update();
        if (u.kind_accepted() && !link->device_on_line())
            tick(u.version_timer);
        return u.transfer().running();
    })) << boxes.describe();
    boxes.calls.clear();
    // The queued No answers the close question, so the window stays open and the update keeps the
    // port.
    boxes.answers.push_back(platform::MsgAnswer::No);
    window->close();
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].buttons, platform::MsgButtons::YesNo);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->mcu_update().transfer().running());
    EXPECT_TRUE(link->port_use().runs(PortOperation::McuUpdate));
    // While the update holds the port, going on line fails and the connect window's button stays
    // disabled.
    EXPECT_FALSE(link->go_on_line(link->scanner().port_name())) << "the update's port";
    EXPECT_FALSE(connect_window->on_RzBitBtn->isEnabled());
    window->close(); // Yes
    // The Yes close stops the update, its transfer and Timer1, gives back the port and the connect
    // button, and starts probing again.
    EXPECT_FALSE(link->port_use().runs(PortOperation::McuUpdate));
    EXPECT_FALSE(link->rs232_ui_locked());
    EXPECT_TRUE(connect_window->on_RzBitBtn->isEnabled());
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->mcu_update().running());
    EXPECT_FALSE(window->mcu_update().transfer().Timer1->enabled());
    EXPECT_TRUE(controls_enabled());
    EXPECT_TRUE(link->scanner().Connect_Timer->enabled());
    EXPECT_EQ(link->state(), LinkState::Probing);
}

TEST_F(FirmwareWindowTest, HiddenDspUpdateWindowSendsTheChosenFileAndProbesAgain)
{
    // The form is never shown; RzBitBtn1Click takes the file from OpenDialog1 and starts the
    // update at once.
    TRS232_Update_Form form(*link);
    const QString chosen = write("code", "7\n8\n");
    form.OpenDialog1 = [&] { return chosen; };
    form.RzBitBtn1Click();
    // Runs up to 20 rounds. Each pumps the link until it is on line and idle, then ticks
    // Update_Timer, and the rounds stop once the update no longer runs.
    for (int i = 0; i < 20 && form.update().running(); ++i) {
        pump_until([&] {
            tick(link->Tx_Witch);
            return link->device_on_line() && link->engine().tx_queue().empty() && !link->engine().awaiting_ack;
        }, 200);
        tick(form.update().Update_Timer);
    }
    EXPECT_EQ(form.update().state(), DspUpdateState::Done);
    // Values 7 and 8 arrive as 07 00 08 00.
    EXPECT_EQ(sim().dsp_code, QByteArray::fromHex("07000800"));
    EXPECT_TRUE(link->scanner().Connect_Timer->enabled());
    EXPECT_EQ(link->state(), LinkState::Probing);
}

TEST_F(FirmwareWindowTest, RefusedFirstLineBringsBackTheDefaultFileAndItsTarget)
{
    const QByteArray bytes = pattern(20, 4);
    write("mcu_update", mcu_text("@8000", bytes));
    const QString other = write("other_name", "@0800\r\n01\r\n");
    make(false);
    window->OpenDialog1 = [&] { return other; };
    QTest::mouseClick(window->mcu_load_btn, Qt::LeftButton);
    // Loading a file with neither of the standard variant's names switches the target to Advanced.
    EXPECT_EQ(window->firmware_target, FirmwareTarget::Advanced);
    QTest::mouseClick(window->mcu_update_btn, Qt::LeftButton);
    ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
    EXPECT_TRUE(boxes.calls[0].text.startsWith("Line 1: ")) << qPrintable(boxes.calls[0].text);
    // The window shows the default file again, and the target is that file's.
    EXPECT_EQ(window->mcu_file_edit->text(), home.filePath("mcu_update"));
    EXPECT_EQ(window->firmware_target, FirmwareTarget::Standard);
    boxes.calls.clear();
    // The second click reads the default file and writes it into the flash.
    QTest::mouseClick(window->mcu_update_btn, Qt::LeftButton);
    ASSERT_TRUE(run_mcu()) << boxes.describe();
    ASSERT_TRUE(boxes.saw("Firmware Update Successful")) << boxes.describe();
    EXPECT_EQ(sim().loader.flash(0x8000, 20), bytes);
}

TEST_F(FirmwareWindowTest, FilesThatAreNoRegularFilesAreNamedSo)
{
    const QString fifo = home.filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QDir(home.path()).mkdir("folder");
    const QString folder = home.filePath("folder");
    struct kind_case {
        QString path;
        const char* kind;
    };
    // A FIFO, /dev/zero and a folder are each offered first to the DSP path and then to the MCU
    // path.
    const kind_case cases[] = {{fifo, "a FIFO"}, {"/dev/zero", "a character device"}, {folder, "a folder"}};
    make(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const QString text = "Cannot open file \"" + c.path + "\". It is not a regular file (" + c.kind + ").";
        boxes.calls.clear();
        window->RzEdit1->setText(c.path);
        QTest::mouseClick(window->dsp_update_btn, Qt::LeftButton);
        ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
        EXPECT_EQ(boxes.calls[0].text, text);
        EXPECT_EQ(boxes.calls[0].caption, "Error");
        EXPECT_FALSE(window->wait_timer->enabled());
        window->OpenDialog1 = [&] { return c.path; };
        QTest::mouseClick(window->mcu_load_btn, Qt::LeftButton);
        QTest::mouseClick(window->mcu_update_btn, Qt::LeftButton);
        // The MCU side adds a second box with the same text and starts no update.
        ASSERT_EQ(boxes.calls.size(), 2u) << boxes.describe();
        EXPECT_EQ(boxes.calls[1].text, text);
        EXPECT_TRUE(controls_enabled());
        EXPECT_FALSE(window->mcu_update().running());
    }
    // Nothing reached the processor in any case.
    EXPECT_EQ(received(), 0u);
}

TEST_F(FirmwareWindowTest, DamagedKindReplyIsAskedAgain)
{
    const QByteArray bytes = pattern(20, 5);
    write("mcu_update", mcu_text("@8000", bytes));
    // With the reply for 0x101E damaged, the read F0 04 10 1E goes out twice, and the update still
    // writes the flash.
    sim().faults.damaged_reply_address = 0x101E;
    make(false);
    QTest::mouseClick(window->mcu_update_btn, Qt::LeftButton);
    ASSERT_TRUE(run_mcu()) << boxes.describe();
    ASSERT_TRUE(boxes.saw("Firmware Update Successful")) << boxes.describe();
    EXPECT_EQ(count_sent(QByteArray::fromHex("F004101E")), 2);
    EXPECT_EQ(sim().loader.flash(0x8000, 20), bytes);
}

TEST_F(FirmwareWindowTest, KindRepliesDamagedEveryTimeEndWithTheAccessTimeOut)
{
    write("mcu_update", mcu_text("@8000", pattern(4, 0)));
    make(false);
    QTest::mouseClick(window->mcu_update_btn, Qt::LeftButton);
    McuUpdate& u = window->mcu_update();
    // Every reply to the kind read is damaged; the reads that ask again stay within the
    // access's time-out, and the update ends with it (not 30 s later).
    int cmdwait_ticks = 0;
    // damaged_reply_address is set again on every round. cmdwait is ticked only while the link is
    // on line and idle, and ticks that fired are counted.
    ASSERT_TRUE(pump_until([&] {
        sim().faults.damaged_reply_address = 0x101E;
        tick(link->Tx_Witch);
        if (link->device_on_line() && link->engine().tx_queue().empty() && !link->engine().awaiting_ack
            && tick(link->access().cmdwait))
            ++cmdwait_ticks;
        return !u.running();
    }, 20000)) << boxes.describe();
    // The ticks stay within the on-line wait plus the reply wait plus two.
    EXPECT_LE(cmdwait_ticks, kOnLineWaitTicks + kReplyWaitTicks + 2);
    EXPECT_EQ(u.version_ticks(), 0) << "version_timer never ran";
    ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
    EXPECT_EQ(boxes.calls[0].text, "Update not successful. Please try again. ");
    // The first read and each of kAccessReasks repeats send F0 04 10 1E.
    EXPECT_EQ(count_sent(QByteArray::fromHex("F004101E")), 1 + kAccessReasks);
    EXPECT_TRUE(controls_enabled());
    ASSERT_TRUE(pump_until([&] {
        tick(link->Tx_Witch);
        return !link->Series_Comm->is_open();
    })) << "the link is released";
    // One D0 02 frame goes out and no loader frame does.
    EXPECT_EQ(count_sent(QByteArray::fromHex("D002")), 1);
    EXPECT_TRUE(sim().loader.received.empty());
    EXPECT_TRUE(link->scanner().Connect_Timer->enabled()) << "probing goes on";
}
