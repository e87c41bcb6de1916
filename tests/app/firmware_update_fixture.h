#pragma once
// The started program with the processor simulator on a pseudo-terminal, its MCU firmware
// window ("Update ") at hand: a compiled design, an MCU file the window loads, and one turn of
// the timers an update runs on.
#include "program_with_processor.h"
#include "support/module_type_ids.h"
#include "support/pump.h"

#include "app/msg_form.h"
#include "comm/link_session.h"
#include "comm/ui/firmware_update_window.h"
#include "comm/ui/mcu_std_form.h"
#include "comm/ui/update_form.h"
#include "core/build_config.h"
#include "dsp/compile_driver.h"
#include "dsp/ui/dspd_form.h"

#include <QAction>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

class FirmwareUpdateFixture : public ProgramWithProcessor {
protected:
    // `n` bytes of firmware, a pattern that starts at `seed`.
    static QByteArray firmware_bytes(int n, int seed)
    {
        QByteArray b;
        for (int i = 0; i < n; ++i)
            b.append(char((i * 7 + seed) & 0xFF));
        return b;
    }
    // An MCU file of one segment at 0x8000 holding `bytes`.
    static QByteArray mcu_file_text(const QByteArray& bytes)
    {
        QByteArray t = "@8000\r\n";
        for (qsizetype i = 0; i < bytes.size(); i += 16)
            t += bytes.mid(i, 16).toHex(' ').toUpper() + "\r\n";
        return t + "q\r\n";
    }

    FirmwareUpdateWindow* window()
    {
        if (build::mcu_update_variant() == 2)
            return shell.windows.Update_form;
        return shell.windows.MCU_std_fm;
    }
    McuUpdate& update() { return window()->mcu_update(); }
    // A compiled Input -> Output design in the open slot (`input` its input), so that "Data
    // synchronize" would go on line.
    void compile_a_design()
    {
        DspDesign& d = current_dsp_window()->design();
        input = d.add_module(kInputType, QByteArray(), false, 0, 20, 20);
        dsp_node_s* out = d.add_module(kOutputType, QByteArray(), false, 0, 300, 20);
        ASSERT_NE(input, nullptr);
        ASSERT_NE(out, nullptr);
        d.create_component_form(input, QByteArray());
        d.create_component_form(out, QByteArray());
        ASSERT_NE(d.connect(input, 0, out, 0), nullptr);
        d.design_changed(0);
        ctx.current_file_name = files.filePath("design.orv");
        QString error;
        ASSERT_EQ(compile_design(d, 1, nullptr, &error), 0) << error.toStdString();
        ASSERT_EQ(ctx.design_compiled(), 1);
    }
    // "Update " opens the window and its MCU Load button takes a file of `bytes` (named as the
    // window's own default file, so that its target is the build's hardware).
    void open_window_with_file(const QByteArray& bytes)
    {
        MainForm->UpdateMCU1->trigger();
        FirmwareUpdateWindow* w = window();
        ASSERT_TRUE(w->isVisible());
        const QString path = files.filePath(QLatin1String(w->variant().normal_file));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(mcu_file_text(bytes));
        f.close();
        w->OpenDialog1 = [path] { return path; };
        w->mcu_load_btn->click();
    }
    // A compiled design and an MCU file of `bytes`, Step 2 pressed: the transfer runs, and the
    // simulator keeps its loader's answers from the transfer's first frame on, so that the
    // transfer stays under way until the test lets it go on (sim().release_answers()).
    void start_mcu_transfer(const QByteArray& bytes)
    {
        compile_a_design();
        open_window_with_file(bytes);
        McuUpdate& u = update();
        sim().hold_answers_when = [&u] { return u.transfer().running(); };
        QTest::mouseClick(window()->mcu_update_btn, Qt::LeftButton);
        ASSERT_TRUE(pump_until([&] {
            turn_timers();
            return u.transfer().running() || !u.running();
        })) << boxes.describe();
        ASSERT_TRUE(u.transfer().running()) << boxes.describe();
    }
    // One turn of the program as its timers would run it: the link's frames, the update's wait
    // for off line, and the port probing whenever it is switched on.
    void turn_timers()
    {
        LinkSession& l = link();
        l.clock().tick(l.Tx_Witch);
        McuUpdate& u = update();
        if (u.kind_accepted() && !l.device_on_line())
            l.clock().tick(u.version_timer);
        l.clock().tick(l.scanner().Connect_Timer);
        l.clock().tick(l.scanner().Test_Timer);
    }
    QString status_log() const { return MSGForm->MSG_RzRichEdit->toPlainText(); }

    QTemporaryDir files;
    dsp_node_s* input = nullptr;
};
