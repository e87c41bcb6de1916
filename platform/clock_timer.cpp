/*
 * Runs a handler on each QTimer timeout unless the timer's clock is manual, in which case only
 * tick() runs it. Enabling and interval changes both go through restart().
 */
#include "platform/clock_timer.h"

namespace platform {

bool TimerClock::tick(ClockTimer* timer) const
{
    if (!timer || !timer->enabled())
        return false;
    timer->tick();
    return true;
}

ClockTimer::ClockTimer(QObject* parent, int interval_ms, bool enabled, const TimerClock* clock)
    : QObject(parent), clock_(clock), interval_(interval_ms)
{
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (!clock_ || !clock_->manual())
            tick();
    });
    set_enabled(enabled);
}

void ClockTimer::restart()
{
    timer_.stop();
    // An interval of 0 or less leaves the timer stopped; an interval of 1 runs at kFastInterval.
    if (enabled_ && interval_ > 0)
        timer_.start(interval_ <= 1 ? kFastInterval : interval_);
}

void ClockTimer::set_enabled(bool on)
{
    // Enabling a timer that is already enabled returns here, so its running count goes on.
    if (on == enabled_)
        return;
    enabled_ = on;
    restart();
}

void ClockTimer::set_interval(int ms)
{
    if (ms == interval_)
        return;
    interval_ = ms;
    restart();
}

void ClockTimer::tick()
{
    if (handler_)
        handler_();
}

} // namespace platform
