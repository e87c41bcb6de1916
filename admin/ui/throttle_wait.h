#pragma once
// The wait the wrong-password throttle imposes on a window's confirm button: the button is
// disabled for the rest of the wait and a timer gives it back.
class LoginThrottle;
class QPushButton;
class QWidget;

namespace platform {
class ClockTimer;
}

// Milliseconds of a clock that only runs forward.
long long monotonic_ms();

// A stopped timer owned by `owner` whose tick stops it and enables `button` again.
platform::ClockTimer* make_retry_timer(QWidget* owner, QPushButton* button);

// While the throttle makes the next try wait: `button` disabled, `timer` set to the rest of the
// wait and started. Nothing otherwise.
void hold_while_throttled(const LoginThrottle& throttle, QPushButton* button, platform::ClockTimer* timer);
