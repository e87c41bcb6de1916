#pragma once
// Frames of top-level windows as the window manager will draw them. Until a window has been
// mapped and decorated, Qt reports a frame without a title bar (frameGeometry() equals
// geometry() or nearly); placing such a window by that frame puts its title bar off screen or
// over the window above it. These helpers use the reported frame when it holds a title bar and
// otherwise assume one of kAssumedTitleBar pixels, so a layout made before the windows are
// decorated leaves room for every title bar.
#include <QMargins>
#include <QRect>

class QWidget;

// Height assumed for a title bar the window system has not reported yet, and width assumed for
// the other borders then.
inline constexpr int kAssumedTitleBar = 30;
inline constexpr int kAssumedBorder = 4;

// Margins between a window's frame and its client area: the reported ones when they hold a
// title bar, else at least kAssumedTitleBar on top and kAssumedBorder on the other sides.
// None for a widget that is not a window or a frameless window.
QMargins window_frame_margins(const QWidget* w);
// The window's frame: its client geometry grown by window_frame_margins.
QRect window_frame(const QWidget* w);
// Places the window so that window_frame(w) becomes `frame` (the client size follows).
void set_window_frame(QWidget* w, const QRect& frame);
// Moves the window so that window_frame(w) starts at `top_left`; its size stays.
void move_window_frame(QWidget* w, const QPoint& top_left);
// The available geometry of the screen the window is on (the primary screen when none).
QRect available_screen_area(const QWidget* w);
// Moves a window so that its frame is centred on `around` (its size stays).
void centre_window_frame(QWidget* w, const QRect& around);
// Places a window (a dialog) beside another one, its frame touching the other's: on its right,
// else on its left, else below it, else above it, whichever fits the screen's available area
// first (the right side moved into the area when none fits); never over it where there is room.
void place_beside(QWidget* w, const QWidget* parent);
