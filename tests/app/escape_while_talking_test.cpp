// Escape in the windows without a Cancel or Close button that talk to the processor, in the
// whole program against the processor simulator: while a DSP code update, an MCU update, a 3rd
// Party store, a VR calibration request or a version check runs, Escape leaves the window open
// and the work running, and asks nothing (the window's own close rules are not reached); once
// the work has ended, Escape closes the window.
#include "firmware_update_fixture.h"
#include "support/clock_ticks.h"
#include "support/link_quiet.h"
#include "support/pump.h"

#include "comm/link_session.h"
#include "comm/third_party_store.h"
#include "comm/third_party_table.h"
#include "comm/version_check.h"
#include "comm/vr_calibration.h"
#include "comm/ui/fm_amx_form.h"
#include "comm/ui/getver_form.h"
#include "comm/ui/rs232_adj_form.h"
#include "platform/serial_port.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {
enum class talking_window { vr_calibration, version_check, third_party_store, dsp_code_update, mcu_update };

struct talking_window_case_s {
    const char* name;
    talking_window window;
};

void PrintTo(const talking_window_case_s& c, std::ostream* os) { *os << c.name; }
} // namespace

class EscapeWhileTalking : public FirmwareUpdateFixture,
                           public ::testing::WithParamInterface<talking_window_case_s> {
protected:
    // Escape from the keyboard: to the window's focus widget, or to the window itself when
    // nothing in it has the focus (its controls are disabled while it works).
    static void press_escape(QWidget* window)
    {
        QApplication::setActiveWindow(window);
        QCoreApplication::processEvents();
        QWidget* f = QApplication::focusWidget();
        QTest::keyClick(f && window->isAncestorOf(f) ? f : window, Qt::Key_Escape);
        deliver_posted();
    }

    // One window at work: how it starts, whether the work still runs, and the program's run
    // until the work has ended (false: it did not end).
    struct work_s {
        QWidget* window = nullptr;
        std::function<bool()> talking;
        std::function<bool()> finish;
    };

    work_s start(talking_window which)
    {
        switch (which) {
        case talking_window::vr_calibration: return start_vr_minimum();
        case talking_window::version_check: return start_version_check();
        case talking_window::third_party_store: return start_third_party_store();
        case talking_window::dsp_code_update: return start_dsp_code_update();
        case talking_window::mcu_update: return start_mcu_update();
        }
        return {};
    }

    work_s start_vr_minimum()
    {
        MainForm->VRadjust1->trigger();
        TRS232_adj_Fm* form = shell.windows.RS232_adj_Fm;
        VrCalibration& vr = form->calibration();
        QTest::mouseClick(form->RzBitBtn1, Qt::LeftButton); // "Minimum"
        return {form, [&vr] { return vr.busy(); }, [this, &vr] {
                    link().clock().tick(vr.Timer1);
                    return run_until([&] { return !vr.busy() && !link().Series_Comm->is_open(); });
                }};
    }

    work_s start_version_check()
    {
        MainForm->VerCheck1->trigger();
        TGetVer_Form* form = shell.windows.GetVer_Form;
        VersionCheck& check = form->check();
        QTest::mouseClick(form->RzBitBtn1, Qt::LeftButton); // "Check"
        return {form, [&check] { return check.running(); }, [this, &check] {
                    if (!run_until([this] { return link().sync().versions_complete() != 0; }))
                        return false;
                    if (!tick_while_running(link().clock(), check.Timer1))
                        return false;
                    return run_until([this] { return !link().Series_Comm->is_open(); }) && !check.running();
                }};
    }

    work_s start_third_party_store()
    {
        compile_a_design();
        TFm_amx* amx = shell.windows.Fm_amx;
        MainForm->MI_3rd_control->trigger();
        ThirdPartyTable& table = amx->table();
        for (int g = 1; g < table.row_count(); ++g)
            if (table.has_selection(g) && table.click_select(g) == ThirdPartyTable::click_result::selected)
                break;
        EXPECT_GT(table.address_count(), 0);
        QTest::mouseClick(amx->Bt_store, Qt::LeftButton);
        return {amx, [&table] { return table.storing(); }, [this, &table] {
                    for (int i = 0; i < 40 && table.storing(); ++i) {
                        run_until([this] { return link().engine().tx_queue().empty() && !link().engine().awaiting_ack; },
                                  300);
                        wait_link_quiet(link(), 300);
                        link().clock().tick(link().third_party_store().third_party_Timer);
                    }
                    return !table.storing();
                }};
    }

    work_s start_dsp_code_update()
    {
        MainForm->UpdateMCU1->trigger(); // "Update "
        FirmwareUpdateWindow* w = window();
        QTest::mouseClick(w->dsp_update_btn, Qt::LeftButton); // Step 1's "Update", the default file
        DspCodeUpdate& u = w->dsp_update();
        return {w, [&u] { return u.running(); }, [this, w, &u] {
                    for (int i = 0; i < 40 && u.running(); ++i) {
                        pump_until([&] {
                            link().clock().tick(link().Tx_Witch);
                            return !u.running() || (link().device_on_line() && link().engine().tx_queue().empty()
                                                    && !link().engine().awaiting_ack);
                        }, 300);
                        if (u.running())
                            link().clock().tick(u.Update_Timer);
                    }
                    link().clock().tick(w->wait_timer); // the result's message
                    return !u.running() && boxes.saw("DSP update successful");
                }};
    }

    work_s start_mcu_update()
    {
        compile_a_design();
        open_window_with_file(firmware_bytes(1024, 5));
        FirmwareUpdateWindow* w = window();
        QTest::mouseClick(w->mcu_update_btn, Qt::LeftButton);
        McuUpdate& u = w->mcu_update();
        return {w, [&u] { return u.running(); }, [this, &u] {
                    return pump_until([&] {
                               turn_timers();
                               return !u.running();
                           }, 30000)
                           && boxes.saw("Firmware Update Successful");
                }};
    }

    // Escape while the work runs: the window stays, the work goes on, nothing is asked.
    void escape_changes_nothing(const work_s& work, const char* when)
    {
        SCOPED_TRACE(when);
        const size_t boxes_before = boxes.calls.size();
        press_escape(work.window);
        EXPECT_TRUE(work.window->isVisible()) << "Escape closed the window";
        EXPECT_TRUE(work.talking()) << "Escape ended the work";
        EXPECT_EQ(boxes.calls.size(), boxes_before) << boxes.describe();
    }
};

TEST_P(EscapeWhileTalking, EscapeWaitsForTheWorkThenClosesTheWindow)
{
    const work_s work = start(GetParam().window);
    ASSERT_NE(work.window, nullptr);
    ASSERT_TRUE(work.window->isVisible());
    ASSERT_TRUE(work.talking()) << boxes.describe();
    escape_changes_nothing(work, "at the start");
    if (GetParam().window == talking_window::mcu_update) {
        // Again while the loader is being written: it keeps its answers meanwhile.
        sim().hold_answers_when = [this] { return sim().loader.active(); };
        ASSERT_TRUE(pump_until([&] {
            turn_timers();
            return sim().loader.active() || !work.talking();
        })) << boxes.describe();
        ASSERT_TRUE(sim().loader.active()) << boxes.describe();
        escape_changes_nothing(work, "during the transfer");
        sim().release_answers();
    }

    ASSERT_TRUE(work.finish()) << boxes.describe();
    ASSERT_TRUE(work.window->isVisible());
    press_escape(work.window);
    EXPECT_FALSE(work.window->isVisible()) << "idle again, Escape closes the window";
}

INSTANTIATE_TEST_SUITE_P(Windows, EscapeWhileTalking,
                         ::testing::Values(talking_window_case_s{"VrCalibration", talking_window::vr_calibration},
                                           talking_window_case_s{"VersionCheck", talking_window::version_check},
                                           talking_window_case_s{"ThirdPartyStore", talking_window::third_party_store},
                                           talking_window_case_s{"DspCodeUpdate", talking_window::dsp_code_update},
                                           talking_window_case_s{"McuUpdate", talking_window::mcu_update}),
                         [](const ::testing::TestParamInfo<talking_window_case_s>& info) {
                             return std::string(info.param.name);
                         });
