#pragma once
// Ticks of a timer on a manual clock, bounded: a timer that never stops fails the test instead
// of holding it in a loop.
#include "platform/clock_timer.h"

// Ticks `timer` on `clock` for as long as it runs, at most `max_ticks` times; false when it
// still runs after them.
inline bool tick_while_running(const platform::TimerClock& clock, platform::ClockTimer* timer, int max_ticks = 1000)
{
    for (int i = 0; i < max_ticks; ++i)
        if (!clock.tick(timer))
            return true;
    return false;
}
