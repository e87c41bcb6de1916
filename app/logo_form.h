#pragma once
// The splash window shown while start-up creates the program's windows (the shell's
// `LogoForm`). Its 50 ms timer is enabled by the constructor; the first tick arrives once the
// message loop runs: it announces the end of the splash (the shell shows the main and status
// windows) and frees the splash.
#include <QWidget>

class QLabel;
class QProgressBar;

namespace platform {
class ClockTimer;
}

class TLogoForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 392;
    static constexpr int kClientHeight = 301;
    static constexpr int kTimerMs = 50;
    static constexpr int kProgressHeight = 20;

    explicit TLogoForm(QWidget* parent = nullptr);

    // Loads the splash picture, a Windows bitmap; false when the file is missing or is no
    // readable bitmap.
    bool load_picture(const QString& path);
    // Advances the progress bar by `percent`.
    void advance(int percent);
    // The single tick: stops the timer, announces `finished`, hides and frees the splash.
    // A tick that arrives while start-up still creates windows (it shows the splash early)
    // does nothing; the next one, in the message loop, acts.
    void Timer1Timer();
    // Start-up has created every window: the splash pauses a whole interval at its progress
    // (its count starts again), and the tick after the pause frees it.
    void set_startup_done();

    QLabel* Image1;
    QProgressBar* ProgressBar1;
    platform::ClockTimer* Timer1;

signals:
    // The splash ends: the main and status windows show; the splash is freed after this.
    void finished();

private:
    bool startup_done_ = false;
};
