#pragma once
// Keeps the program's windows where a user can reach them: a window opens where its description
// says, else centred on the window it comes from; every window that shows is fitted into the
// available geometry of its screen with room for its title bar, and every window but the main
// window stays clear of the main window's menu and tool bars. Windows that already
// fit keep the place their own code gave them. Every top-level window is at least as wide as
// its title and carries its caption as its accessible name, so screen readers and scripted
// checks find it.
#include <QObject>
#include <QRect>
#include <QSize>

class QWidget;
struct startup_windows_s;

// Where a window opens when its description says so: centred on the screen, or centred on the
// main window (a bar across the top of the screen: centred in the room below it).
enum class described_place { none, screen_centre, main_window_centre };
// The described place of a window, by its object name.
described_place described_place_of(const QString& object_name);

// The frame a window of frame `frame` takes inside `area` with its top at `top_limit` or
// below: moved in, and shrunk toward `min_frame` when it is larger than the room.
QRect fitted_window_frame(QRect frame, const QRect& area, int top_limit, const QSize& min_frame);

// The width a window's frame needs to show its whole title: the title in the title bar's font
// (the application's font, bold and a fifth larger, as window managers draw titles) beside the
// window icon and three title buttons.
int title_bar_width(const QString& title);

class WindowPlacer : public QObject {
    Q_OBJECT
public:
    // Works for the shell's windows (the main window is read from `windows` as it shows).
    explicit WindowPlacer(const startup_windows_s& windows, QObject* parent = nullptr);

    // Fits one top-level window (nothing for popups, tool tips and child widgets).
    void fit(QWidget* w) const;
    // Names a top-level window by its caption and, while it shows, widens it to its title (a
    // hidden window is measured when it shows: only the title it shows with counts).
    void follow_title(QWidget* w) const;
    // The lowest frame top allowed to windows other than the main window: below the main
    // window's frame while it shows, else the top of the available geometry.
    int top_limit_for(const QWidget* w) const;
    // The frame a window is centred on when it opens centred on `parent`: the parent's frame,
    // or for the main window (a bar across the top) the room below it down to the screen's
    // bottom.
    QRect centre_area_of(const QWidget* parent) const;
    // Places a window that opens: where its description says; else, the first time it opens
    // and when its own code gave it no place, centred on the window it comes from (its parent
    // window, else the main window).
    void place_opening(QWidget* w) const;
    // Places a message box that has taken the size of its text: as wide as the title bar of
    // its caption needs (an empty caption shows the application's name), centred on the window
    // it belongs to (centre_area_of; no window: the room below the main window), then fitted.
    void place_box(QWidget* box, const QWidget* owner) const;
    // Moves a window that opens under the always-on-top tool palette beside it (left, right,
    // below or above it, whichever is nearest and fits the screen); nothing for the windows
    // the palette stands among (works_with_palette) or when none of the places fits.
    void keep_clear_of_palette(QWidget* w) const;
    // The windows the program lays out around the palette: the main window, the palette
    // itself, the Monitor window and its group windows, the design windows, the component
    // tree, the status and preset windows.
    bool works_with_palette(const QWidget* w) const;
    // A dialog or tool window that does not stay on top and belongs to no window: it belongs
    // for the window system to the main window. (Left to the whole program, some window
    // managers keep it above every window of the program, those that stay on top included.)
    void belong_to_main_window(QWidget* w) const;

protected:
    // Fits every window as it is shown, and makes a dialog or tool window belong to the main
    // window (belong_to_main_window).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const startup_windows_s& windows_;
};
