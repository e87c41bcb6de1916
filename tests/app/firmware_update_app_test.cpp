// The whole program with the processor simulator (and its MCU loader) on a pseudo-terminal: while
// the MCU firmware update of "Update " writes through the loader, nothing else of the program
// opens, probes or writes the port: "Data synchronize" and the other actions that would are
// disabled or refused with a message, and the transfer completes on its own.
#include "program_with_processor.h"
#include "support/module_type_ids.h"
#include "support/pump.h"

#include "app/msg_form.h"
#include "comm/link_session.h"
#include "comm/ui/connect_form.h"
#include "comm/ui/firmware_update_window.h"
#include "comm/ui/mcu_std_form.h"
#include "comm/ui/update_form.h"
#include "core/build_config.h"
#include "dsp/compile_driver.h"
#include "dsp/ui/dspd_form.h"
#include "platform/serial_port.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

QByteArray pattern(int n, int seed)
{
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b.append(char((i * 7 + seed) & 0xFF));
    return b;
}

QByteArray mcu_text(const QByteArray& bytes)
{
    QByteArray t = "@8000\r\n";
    for (qsizetype i = 0; i < bytes.size(); i += 16)
        t += bytes.mid(i, 16).toHex(' ').toUpper() + "\r\n";
    return t + "q\r\n";
}
} // namespace

class FirmwareUpdateProgram : public ProgramWithProcessor {
protected:
    FirmwareUpdateWindow* window()
    {
        if (build::mcu_update_variant() == 2)
            return shell.windows.Update_form;
        return shell.windows.MCU_std_fm;
    }
    // A compiled Input -> Output design, so that "Data synchronize" would go on line.
    void compile_a_design()
    {
        DspDesign& d = current_dsp_window()->design();
        dsp_node_s* in = d.add_module(kInputType, QByteArray(), false, 0, 20, 20);
        dsp_node_s* out = d.add_module(kOutputType, QByteArray(), false, 0, 300, 20);
        ASSERT_NE(in, nullptr);
        ASSERT_NE(out, nullptr);
        d.create_component_form(in, QByteArray());
        d.create_component_form(out, QByteArray());
        ASSERT_NE(d.connect(in, 0, out, 0), nullptr);
        d.design_changed(0);
        ctx.current_file_name = files.filePath("design.orv");
        QString error;
        ASSERT_EQ(compile_design(d, 1, nullptr, &error), 0) << error.toStdString();
        ASSERT_EQ(ctx.design_compiled(), 1);
    }
    // One turn of the program as its timers would run it: the link's frames, the update's
    // wait for off line, and the port probing whenever it is switched on.
    void turn()
    {
        LinkSession& l = link();
        l.clock().tick(l.Tx_Witch);
        McuUpdate& u = window()->mcu_update();
        if (u.kind_accepted() && !l.device_on_line())
            l.clock().tick(u.version_timer);
        l.clock().tick(l.scanner().Connect_Timer);
        l.clock().tick(l.scanner().Test_Timer);
    }
    QString status_log() const { return MSGForm->MSG_RzRichEdit->toPlainText(); }

    QTemporaryDir files;
};

TEST_F(FirmwareUpdateProgram, NothingElseReachesTheLoadersStreamWhileTheUpdateRuns)
{
    compile_a_design();
    FirmwareUpdateWindow* w = window();
    ASSERT_NE(w, nullptr);
    MainForm->UpdateMCU1->trigger();
    ASSERT_TRUE(w->isVisible());
    const QByteArray bytes = pattern(4096, 9);
    const QString path = files.filePath(QLatin1String(w->variant().normal_file));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(mcu_text(bytes));
    f.close();
    w->OpenDialog1 = [&] { return path; };
    w->mcu_load_btn->click();
    const bool store_was_enabled = MainForm->RzToolbarButton6->isEnabled();
    ASSERT_TRUE(Connect_Form->on_RzBitBtn->isEnabled());
    ASSERT_TRUE(MainForm->Open1->isEnabled());
    boxes.calls.clear();
    sim_pty->set_pace(115200); // the transfer takes as long as on a real line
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
