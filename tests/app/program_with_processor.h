#pragma once
// A started program whose one serial port is the processor simulator on a pseudo-terminal (the
// processor this build works with); the link's timers run only when a test ticks them.
#include "app_fixture.h"
#include "comm/link_session.h"
#include "comm/link_sync.h"
#include "comm/retrieve_steps.h"
#include "comm/store_steps.h"
#include "comm/table_store.h"
#include "core/ui/fm_preset_form.h"
#include "support/as_user.h"
#include "support/link_quiet.h"
#include "support/pump.h"
#include "support/clock_ticks.h"
#include "tools/procsim/procsim_pty.h"

#include <QComboBox>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

class ProgramWithProcessor : public StartedProgram {
protected:
    void SetUp() override
    {
        sim_pty = std::make_unique<ProcSimPty>();
        ASSERT_TRUE(sim_pty->open()) << qPrintable(sim_pty->error_text());
        sim().set_hardware(build_has_advanced_hardware());
        QString ports = sim_pty->device_path();
        if (attach_second_processor()) {
            // Offered after the first: the first stays the port remembered at the start.
            second_pty = std::make_unique<ProcSimPty>();
            ASSERT_TRUE(second_pty->open()) << qPrintable(second_pty->error_text());
            second_pty->sim().set_hardware(build_has_advanced_hardware());
            ports += QLatin1Char(':') + second_pty->device_path();
        }
        qputenv("TESSALY_PORTS", ports.toLocal8Bit());
        StartedProgram::SetUp();
        finish_splash();
        link().clock().set_manual(true);
        link().access().set_access_start_delay_ms(0);
        ASSERT_EQ(link().scanner().port_name(), sim_pty->device_path());
    }
    void TearDown() override
    {
        StartedProgram::TearDown();
        sim_pty.reset();
        second_pty.reset();
        qunsetenv("TESSALY_PORTS");
    }
    // A second processor simulator on a pseudo-terminal of its own (second_pty), offered as
    // the second port.
    virtual bool attach_second_processor() const { return false; }

    LinkSession& link() { return shell.link; }
    ProcSim& sim() { return sim_pty->sim(); }
    // Pumps events, sending queued frames, until done or the limit.
    bool run_until(const std::function<bool()>& done, int limit_ms = 5000)
    {
        return pump_until([&] {
            link().clock().tick(link().Tx_Witch);
            return done();
        }, limit_ms);
    }

    // On line for operation: the control radio on, the processor on line, no synchronisation
    // running.
    bool in_sync()
    {
        return shell.panel_actions.control_radio_checked() && shell.link.device_on_line()
               && !shell.link.sync().in_progress();
    }
    // Every frame the program sent except its acknowledgements, as payloads.
    std::vector<QByteArray> sent() const
    {
        std::vector<QByteArray> out;
        for (const QByteArray& f : sim_pty->sim().received)
            if (uint8_t(f[3]) != 0xC0)
                out.push_back(f.mid(3, f.size() - 4));
        return out;
    }
    size_t count_sent(const QByteArray& p) const
    {
        const auto s = sent();
        return size_t(std::count(s.begin(), s.end(), p));
    }
    // Switches the program's preset slot off line: the slot picked in the preset window's list.
    void switch_slot(int slot)
    {
        ASSERT_TRUE(as_user::pick_by_click(Fm_preset->RzCB_preset, slot));
        ASSERT_EQ(ctx.current_preset_slot(), slot);
    }
    // The compiled tables of the open design put into a slot of the processor, stored; with
    // `differing`, one word of the DSP table differs (the processor holds another preset).
    void put_in_processor(int slot, bool differing = false)
    {
        QByteArray dsp, mcu;
        shell.link_design.build_dsp_table(&dsp);
        shell.link_design.build_mcu_table(&mcu);
        if (differing)
            dsp[38] = char(dsp[38] ^ 0x01);
        sim().presets[size_t(slot)] = ProcSim::Preset{dsp, mcu, {}, true};
        sim().apply_preset_system_words();
    }
    // The probe finds the processor on its port (where a retrieve or store off line looks).
    void identify()
    {
        ASSERT_TRUE(link().clock().tick(link().scanner().Connect_Timer));
        ASSERT_TRUE(pump_until([this] { return link().scanner().probe_handle->bytes_available() >= 9; }));
        ASSERT_TRUE(tick_while_running(link().clock(), link().scanner().Test_Timer)) << "the probe did not end";
    }
    // The store window's ticks, each once the link has done what the step waits for, until the
    // store ended.
    void run_store_steps(StoreSteps& steps)
    {
        for (int i = 0; i < 40 && steps.running(); ++i) {
            if (steps.waiting_for_link)
                run_until([this] { return link().device_on_line(); }, 1000);
            else if (steps.checking_versions)
                run_until([this] { return link().sync().versions_complete() != 0; }, 1000);
            else if (steps.storing_dsp)
                run_until([this] { return !link().table_store().sending(StoreTable::Dsp); }, 3000);
            else if (steps.storing_mcu)
                run_until([this] { return !link().table_store().sending(StoreTable::Mcu); }, 3000);
            link().clock().tick(steps.Timer1);
        }
        ASSERT_FALSE(steps.running());
    }
    // ReStore_Timer ticks, each once the link has done its part, until the retrieve ended.
    void run_retrieve_steps()
    {
        RetrieveSteps& r = *shell.retrieve;
        for (int i = 0; i < 60 && r.running(); ++i) {
            run_until([this] { return link().engine().tx_queue().empty() && !link().engine().awaiting_ack; }, 300);
            run_until([this] {
                const table_upload_s& u = link().sync().upload();
                return !u.dsp_upload_running && !u.mcu_upload_running;
            }, 300);
            wait_link_quiet(link(), 300);
            link().clock().tick(r.ReStore_Timer);
        }
        ASSERT_FALSE(r.running());
    }

    std::unique_ptr<ProcSimPty> sim_pty;
    std::unique_ptr<ProcSimPty> second_pty;
};
