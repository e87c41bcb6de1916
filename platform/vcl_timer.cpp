#include "platform/vcl_timer.h"

namespace platform {

VclTimer::VclTimer(QObject* parent, int interval_ms, bool enabled)
    : QObject(parent), interval_(interval_ms)
{
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
    set_enabled(enabled);
}

void VclTimer::restart()
{
    timer_.stop();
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
