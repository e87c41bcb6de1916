#pragma once
// Runs the event loop until the condition holds (bytes travel through the kernel); false when
// it still does not after limit_ms.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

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
