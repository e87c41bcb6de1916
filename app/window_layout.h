#pragma once
// Keeps the program's windows where a user can reach them: every window that shows is fitted
// into the available geometry of its screen with room for its title bar, and every window but
// the main window stays clear of the main window's menu and tool bars. Windows that already
// fit keep the place their own code gave them. Every top-level window is at least as wide as
// its title and carries its caption as its accessible name, so screen readers and scripted
// checks find it.
#include <QObject>
#include <QRect>
#include <QSize>

class QWidget;
struct startup_windows_s;

// The frame a window of frame `frame` takes inside `area` with its top at `top_limit` or
// below: moved in, and shrunk toward `min_frame` when it is larger than the room.
QRect fitted_window_frame(QRect frame, const QRect& area, int top_limit, const QSize& min_frame);

// The width a window's frame needs to show its whole title: the title in the title bar's font
// (the application's font, bold) beside the window icon and three title buttons.
int title_bar_width(const QString& title);

class WindowPlacer : public QObject {
    Q_OBJECT
public:
    // Works for the shell's windows (the main window is read from `windows` as it shows).
    explicit WindowPlacer(const startup_windows_s& windows, QObject* parent = nullptr);

    // Fits one top-level window (nothing for popups, tool tips and child widgets).
    void fit(QWidget* w) const;
    // Names a top-level window by its caption and widens it to its title.
    void follow_title(QWidget* w) const;
    // The lowest frame top allowed to windows other than the main window: below the main
    // window's frame while it shows, else the top of the available geometry.
    int top_limit_for(const QWidget* w) const;

protected:
    // Fits every window as it is shown.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const startup_windows_s& windows_;
};
