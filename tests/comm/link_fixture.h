#pragma once
// The link windows against the processor simulator on a pseudo-terminal: the real
// serial port, the real engine, the simulator answering from the other side. Timers run
// only when a test ticks them; the event loop carries the bytes.
#include "comm/address_access.h"
#include "comm/ui/com_form.h"
#include "comm/ui/connect_form.h"
#include "comm/link_state.h"
#include "tools/procsim/procsim_pty.h"
#include "comm/request_queue.h"
#include "core/globe.h"
#include "platform/serial_port.h"
#include "platform/vcl_timer.h"
#include "support/msgbox_recorder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

// Runs the event loop until the condition holds (bytes travel through the kernel).
inline bool pump_until(const std::function<bool()>& done, int limit_ms = 3000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > limit_ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Payload (code and data) of a whole frame.
inline QByteArray payload_of(const QByteArray& f) { return f.mid(3, f.size() - 4); }

class LinkFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim_pty = std::make_unique<ProcSimPty>();
        ASSERT_TRUE(sim_pty->open()) << qPrintable(sim_pty->error_text());
        set_ports({sim_pty->device_path()});
        TCOM_Form::start_with_manual_clock = true;
        Connect_Form = new TConnect_Form;
        COM_Form = new TCOM_Form;
        link_control().start_delay_ms = 0;
        comm_interface_reset_clients();
        rs232_clear_access_state();
        ASSERT_EQ(Connect_Form->port_name, sim_pty->device_path());
    }
    void TearDown() override
    {
        delete COM_Form;
        delete Connect_Form;
        COM_Form = nullptr;
        Connect_Form = nullptr;
        TCOM_Form::start_with_manual_clock = false;
        comm_interface_reset_clients();
        rs232_clear_access_state();
        device_on_line = 0;
        background_operation = link_was_on_line = link_opened_for_operation = 0;
        qunsetenv("TESSALY_PORTS");
    }
    static void set_ports(const QStringList& ports) { qputenv("TESSALY_PORTS", ports.join(':').toLocal8Bit()); }

    ProcSim& sim() { return sim_pty->sim(); }
    size_t received() const { return sim_pty->sim().received.size(); }
    bool wait_received(size_t n) { return pump_until([&] { return received() >= n; }); }
    bool tick(platform::VclTimer* t) { return COM_Form->tick(t); }
    // Every frame the simulator got, as payloads.
    std::vector<QByteArray> payloads() const
    {
        std::vector<QByteArray> out;
        for (const QByteArray& f : sim_pty->sim().received)
            out.push_back(payload_of(f));
        return out;
    }

    std::unique_ptr<ProcSimPty> sim_pty;
    MsgBoxRecorder boxes;
};
