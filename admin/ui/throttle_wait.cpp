/*
 * Holds a confirm button disabled for as long as the wrong-password throttle asks, then gives it
 * back. make_retry_timer builds one stopped timer per window. hold_while_throttled, called after a
 * try, disables the button and starts that timer with the rest of the wait.
 */
#include "admin/ui/throttle_wait.h"

#include "admin/accounts.h"
#include "platform/clock_timer.h"

#include <QPushButton>

#include <chrono>

long long monotonic_ms()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

platform::ClockTimer* make_retry_timer(QWidget* owner, QPushButton* button)
{
    auto* timer = new platform::ClockTimer(owner, LoginThrottle::kFirstDelayMs, false);
    timer->setObjectName(QStringLiteral("Retry_Timer"));
    timer->set_handler([timer, button] {
        timer->set_enabled(false);
        button->setEnabled(true);
    });
    return timer;
}

void hold_while_throttled(const LoginThrottle& throttle, QPushButton* button, platform::ClockTimer* timer)
{
    // A wait of zero or less means no hold, and the button keeps whatever state it has.
    const qint64 wait = throttle.wait_ms(monotonic_ms());
    if (wait <= 0)
        return;
    button->setEnabled(false);
    timer->set_interval(static_cast<int>(wait));
    timer->set_enabled(true);
}
