#pragma once
// A timer with the class library's semantics: enabling a running timer keeps its count,
// changing the interval of a running timer restarts it. Intervals of 1 ms run every 16 ms.
// Tests call tick() to run the handler without waiting.
#include <QObject>
#include <QTimer>
#include <functional>

namespace platform {

class ClockTimer;

// The clock a group of timers runs on: the real one, or a manual one (tests) on which an
// expiry runs a handler only through tick(). The timers of the link and of its clients share
// the link's clock.
class TimerClock {
public:
    void set_manual(bool manual) { manual_ = manual; }
    bool manual() const { return manual_; }
    // Runs one expiry of an enabled timer (on either clock); false when it is stopped.
    bool tick(ClockTimer* timer) const;

private:
    bool manual_ = false;
};

class ClockTimer : public QObject {
    Q_OBJECT
public:
    static constexpr int kFastInterval = 16; // what a 1 ms interval really runs at

    // A timer on a clock (which outlives it) runs its handler on expiry only while that
    // clock is not manual.
    explicit ClockTimer(QObject* parent = nullptr, int interval_ms = 1000, bool enabled = false,
                      const TimerClock* clock = nullptr);

    void set_enabled(bool on);
    bool enabled() const { return enabled_; }
    void set_interval(int ms);
    int interval() const { return interval_; }
    // Milliseconds to the next expiry (-1 when stopped).
    int remaining_ms() const { return timer_.remainingTime(); }
    void set_handler(std::function<void()> h) { handler_ = std::move(h); }

    // Runs the handler once, as an expiry does.
    void tick();

private:
    void restart();

    QTimer timer_;
    const TimerClock* clock_;
    std::function<void()> handler_;
    int interval_;
    bool enabled_ = false;
};

} // namespace platform
