#pragma once
// A timer with the class library's semantics: enabling a running timer keeps its count,
// changing the interval of a running timer restarts it. Intervals of 1 ms run every 16 ms.
// Tests call tick() to run the handler without waiting.
#include <QObject>
#include <QTimer>
#include <functional>

namespace platform {

class VclTimer : public QObject {
    Q_OBJECT
public:
    static constexpr int kFastInterval = 16; // what a 1 ms interval really runs at

    explicit VclTimer(QObject* parent = nullptr, int interval_ms = 1000, bool enabled = false);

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
    std::function<void()> handler_;
    int interval_;
    bool enabled_ = false;
};

} // namespace platform
