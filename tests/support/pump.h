#pragma once
// Event-loop waits of the tests: each runs until a condition holds, never for a set time.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

// Runs the event loop until the condition holds (bytes travel through the kernel); false when
// it still does not after limit_ms.
inline bool pump_until(const std::function<bool()>& done, int limit_ms = 5000)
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

// Delivers everything posted so far, and what those deliveries post in turn: queued calls,
// message boxes opened from the event loop, deferred layouts.
inline void deliver_posted()
{
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}
