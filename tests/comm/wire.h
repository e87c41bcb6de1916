#pragma once
// The frame engine wired straight to the simulator core, without a port: what the engine
// writes reaches the simulator, and what the simulator answers is held until deliver()
// so that a test decides when a receive event happens. Timers are flags; a test runs a
// timer step only when the flag says the timer is running.
#include "comm/commands.h"
#include "comm/frame_engine.h"
#include "tools/procsim/procsim_core.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

struct Wire : LinkHost {
    FrameEngine engine{*this};
    ProcSim sim;
    QByteArray pending;               // simulator output not yet delivered
    std::vector<QByteArray> written;  // every frame the engine wrote
    std::map<LinkTimer, bool> timers;
    std::vector<QByteArray> dispatched;
    int failed = 0;
    int closed = 0;
    int on_line_calls = 0;
    bool on_line = false; // the engine declared the processor on line
    int no_preset_notices = 0;
    QStringList log;

    Wire()
    {
        sim.output = [this](const QByteArray& b) { pending.append(b); };
        engine.set_frame_log_on(true);
    }
    void link_write(const QByteArray& b) override
    {
        written.push_back(b);
        sim.feed(b);
    }
    void link_timer(LinkTimer t, bool on) override { timers[t] = on; }
    void link_log(const QString& l) override { log << l; }
    void link_on_line() override
    {
        ++on_line_calls;
        on_line = true;
    }
    void link_no_preset() override { ++no_preset_notices; }
    void link_failed(LinkFailure) override
    {
        ++failed;
        engine.reset();
    }
    void link_closed(uint8_t) override
    {
        ++closed;
        engine.reset();
    }
    void link_dispatch(const QByteArray& r) override { dispatched.push_back(r); }

    bool running(LinkTimer t) const
    {
        auto it = timers.find(t);
        return it != timers.end() && it->second;
    }
    // One receive event with everything the simulator has answered so far.
    void deliver()
    {
        const QByteArray b = pending;
        pending.clear();
        if (!b.isEmpty())
            engine.receive(b);
    }
    // Delivers until the simulator has nothing more to say.
    void settle()
    {
        for (int i = 0; i < 100 && !pending.isEmpty(); ++i)
            deliver();
    }
    QByteArray last_written() const { return written.empty() ? QByteArray() : written.back(); }
};
