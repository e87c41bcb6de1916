#pragma once
// A started program whose one serial port is the processor simulator on a pseudo-terminal (the
// processor this build works with); the link's timers run only when a test ticks them.
#include "app_fixture.h"
#include "comm/link_session.h"
#include "support/pump.h"
#include "tools/procsim/procsim_pty.h"

#include <functional>
#include <memory>

class ProgramWithProcessor : public StartedProgram {
protected:
    void SetUp() override
    {
        sim_pty = std::make_unique<ProcSimPty>();
        ASSERT_TRUE(sim_pty->open()) << qPrintable(sim_pty->error_text());
        sim().set_hardware(build_has_advanced_hardware());
        qputenv("TESSALY_PORTS", sim_pty->device_path().toLocal8Bit());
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
        qunsetenv("TESSALY_PORTS");
    }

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

    std::unique_ptr<ProcSimPty> sim_pty;
};
