#pragma once
// Milliseconds of a clock that only runs forward (for the wrong-password throttle).
#include <QtGlobal>

#include <chrono>

inline qint64 monotonic_ms()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
