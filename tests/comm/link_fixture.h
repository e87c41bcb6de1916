#pragma once
// A fresh link object with its windows against the processor simulator on a pseudo-terminal:
// the real serial port, the real engine, the simulator answering from the other side, the
// shell's wiring showing the link's messages. Timers run only when a test ticks them; the
// event loop carries the bytes.
#include "support/link_quiet.h"
#include "support/pump.h"
#include "app/link_window_wiring.h"
#include "app/msgbx_form.h"
#include "comm/link_session.h"
#include "comm/ui/com_form.h"
#include "comm/ui/connect_form.h"
#include "tools/procsim/procsim_pty.h"

#include <algorithm>
#include "platform/serial_port.h"
#include "platform/clock_timer.h"
#include "support/msgbox_recorder.h"
#include "support/clock_ticks.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

// Payload (code and data) of a whole frame.
inline QByteArray payload_of(const QByteArray& f) { return f.mid(3, f.size() - 4); }

class LinkFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim_pty = std::make_unique<ProcSimPty>();
        ASSERT_TRUE(sim_pty->open()) << qPrintable(sim_pty->error_text());
        set_ports({sim_pty->device_path()});
        link = std::make_unique<LinkSession>();
        link->clock().set_manual(true);
        link->access().set_access_start_delay_ms(0);
        connect_window = std::make_unique<TConnect_Form>(*link);
        link_window = std::make_unique<TCOM_Form>(*link);
        windows.com = link_window.get();
        windows.dialogs = &dialogs;
        make_windows();
        shell = std::make_unique<LinkWindowWiring>(*link, windows);
        link->start();
        ASSERT_EQ(link->scanner().port_name(), sim_pty->device_path());
    }
    void TearDown() override
    {
        shell.reset();
        link_window.reset();
        connect_window.reset();
        link.reset();
        qunsetenv("TESSALY_PORTS");
    }
    // Windows of the shell a fixture adds before the link is wired.
    virtual void make_windows() {}
    static void set_ports(const QStringList& ports) { qputenv("TESSALY_PORTS", ports.join(':').toLocal8Bit()); }

    ProcSim& sim() { return sim_pty->sim(); }
    size_t received() const { return sim_pty->sim().received.size(); }
    bool wait_received(size_t n) { return pump_until([&] { return received() >= n; }); }
    bool tick(platform::ClockTimer* t) { return link->clock().tick(t); }
    bool wait_on_line() { return pump_until([this] { return link->device_on_line(); }); }
    // Runs the event loop, sending queued frames, until done or the limit.
    bool run_until(const std::function<bool()>& done, int limit_ms = 5000)
    {
        return pump_until([&] {
            link->clock().tick(link->Tx_Witch);
            return done();
        }, limit_ms);
    }
    // No frame queued or waiting for its acknowledgement.
    bool link_idle() const { return link->engine().tx_queue().empty() && !link->engine().awaiting_ack; }
    // The probe finds the processor on its port; the probe's frame is not counted.
    void identify()
    {
        ASSERT_TRUE(tick(link->scanner().Connect_Timer));
        ASSERT_TRUE(pump_until([this] { return link->scanner().probe_handle->bytes_available() >= 9; }));
        ASSERT_TRUE(tick_while_running(link->clock(), link->scanner().Test_Timer)) << "the probe did not end";
        sim().received.clear();
    }
    // Every frame the simulator got, as payloads.
    std::vector<QByteArray> payloads() const
    {
        std::vector<QByteArray> out;
        for (const QByteArray& f : sim_pty->sim().received)
            out.push_back(payload_of(f));
        return out;
    }
    // Every frame the program sent except its acknowledgements, as payloads.
    std::vector<QByteArray> sent() const
    {
        std::vector<QByteArray> out;
        for (const QByteArray& p : payloads())
            if (uint8_t(p[0]) != 0xC0)
                out.push_back(p);
        return out;
    }
    int count_sent(const QByteArray& p) const
    {
        const auto s = sent();
        return int(std::count(s.begin(), s.end(), p));
    }

    std::unique_ptr<ProcSimPty> sim_pty;
    MsgBoxRecorder boxes;
    std::unique_ptr<LinkSession> link;
    std::unique_ptr<TConnect_Form> connect_window;
    std::unique_ptr<TCOM_Form> link_window;
    StatusDialogOwner dialogs;
    link_windows_s windows;
    std::unique_ptr<LinkWindowWiring> shell;
};
