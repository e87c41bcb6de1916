/*
 * Drives a handler from a precise QTimer whose timeouts are ignored while a manual TimerClock is
 * attached; that clock runs ticks itself through TimerClock::tick, and only for enabled timers.
 * Each real change of enablement or interval stops the QTimer and starts it afresh when it should
 * run.
 */
#include "platform/vcl_timer.h"

namespace platform {

bool TimerClock::tick(VclTimer* timer) const
{
    if (!timer || !timer->enabled())
        return false;
    timer->tick();
    return true;
}

VclTimer::VclTimer(QObject* parent, int interval_ms, bool enabled, const TimerClock* clock)
    : QObject(parent), clock_(clock), interval_(interval_ms)
{
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (!clock_ || !clock_->manual())
            tick();
    });
    set_enabled(enabled);
}

void VclTimer::restart()
{
    timer_.stop();
    // An interval of 0 or less leaves the timer stopped; an interval of 1 runs at kFastInterval.
    if (enabled_ && interval_ > 0)
        timer_.start(interval_ <= 1 ? kFastInterval : interval_);
}

void VclTimer::set_enabled(bool on)
{
    if (on == enabled_)
        return;
    enabled_ = on;
    restart();
}

void VclTimer::set_interval(int ms)
{
    if (ms == interval_)
        return;
    interval_ = ms;
    restart();
}

void VclTimer::tick()
{
    if (handler_)
        handler_();
}

} // namespace platform
