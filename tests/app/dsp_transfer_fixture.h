#pragma once
// The started program with the processor simulator on a pseudo-terminal, a DSP code update of
// the firmware window ("Update ", Step 1) under way: the code goes out at the line's real pace,
// frame by frame as the test turns the link's transmit timer, so that a test meets it under way
// and decides when it ends.
#include "firmware_update_fixture.h"
#include "support/pump.h"

#include "comm/dsp_code_update.h"
#include "comm/link_session.h"
#include "comm/ui/firmware_update_window.h"

#include <QAction>
#include <QByteArray>
#include <QFile>
#include <QTest>

#include <cstdint>

class DspTransferFixture : public FirmwareUpdateFixture {
protected:
    // A DSP code file of `words` words, and Step 1 pressed with it; the transfer runs until
    // some of its data frames reached the processor, which keeps its answers from then on
    // (sim().release_answers() lets the transfer go on).
    void start_dsp_transfer(int words)
    {
        QByteArray text;
        for (int i = 0; i < words; ++i)
            text += QByteArray::number((i * 37 + 5) & 0xFFFF) + "\r\n";
        const QString path = files.filePath(QStringLiteral("dsp_code"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        for (int i = 0; i < words; ++i) {
            const int w = (i * 37 + 5) & 0xFFFF;
            image.append(char(w & 0xFF));
            image.append(char(w >> 8));
        }
        // The transfer takes as long as on a real line, so that it is met under way.
        sim_pty->set_pace(115200);
        MainForm->UpdateMCU1->trigger();
        FirmwareUpdateWindow* w = window();
        ASSERT_TRUE(w->isVisible());
        w->OpenDialog1 = [path] { return path; };
        QTest::mouseClick(w->dsp_load_btn, Qt::LeftButton);
        QTest::mouseClick(w->dsp_update_btn, Qt::LeftButton);
        DspCodeUpdate& u = w->dsp_update();
        ASSERT_TRUE(u.running()) << boxes.describe();
        sim().hold_answers_when = [this] { return code_frames() >= 3; };
        // On line, the update's next two ticks queue the code; some of it goes out.
        ASSERT_TRUE(run_until([this] { return link().device_on_line(); })) << boxes.describe();
        link().clock().tick(u.Update_Timer);
        link().clock().tick(u.Update_Timer);
        ASSERT_TRUE(run_until([this] { return code_frames() >= 3; })) << boxes.describe();
        ASSERT_TRUE(u.running()) << code_frames() << " frames\n" << boxes.describe();
        ASSERT_EQ(end_marks(), 0u);
    }
    // The rest of the transfer and the processor's answer, then the window's progress tick.
    bool finish_dsp_transfer()
    {
        sim().release_answers();
        DspCodeUpdate& u = window()->dsp_update();
        if (!run_until([&u] { return !u.running(); }, 30000))
            return false;
        link().clock().tick(window()->wait_timer);
        return true;
    }
    size_t code_frames() const
    {
        size_t n = 0;
        for (const QByteArray& p : sent())
            n += !p.isEmpty() && uint8_t(p[0]) == 0xE6 ? 1 : 0;
        return n;
    }
    size_t end_marks() const { return count_sent(QByteArray::fromHex("E40201")); }

    // The code as the processor is to hold it, two bytes a word, low byte first.
    QByteArray image;
};
