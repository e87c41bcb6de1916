#include "app/window_layout.h"

#include "app/main_form.h"
#include "app/startup_windows.h"
#include "core/ui/window_frames.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace {
// Windows that carry a frame and a place of their own (not popups, tool tips, splash screens).
bool is_placed_window(const QWidget* w)
{
    if (!w->isWindow())
        return false;
    const Qt::WindowType type = w->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

// Shrinks one extent toward its minimum so that it fits `room`.
int fitted_extent(int extent, int room, int minimum)
{
    return extent > room ? std::max(room, minimum) : extent;
}
} // namespace

QRect fitted_window_frame(QRect frame, const QRect& area, int top_limit, const QSize& min_frame)
{
    const int top = std::max(area.top(), top_limit);
    const int room_height = area.bottom() - top + 1;
    frame.setWidth(fitted_extent(frame.width(), area.width(), min_frame.width()));
    frame.setHeight(fitted_extent(frame.height(), room_height, min_frame.height()));
    if (frame.right() > area.right())
        frame.moveRight(area.right());
    if (frame.left() < area.left())
        frame.moveLeft(area.left());
    if (frame.bottom() > area.bottom())
        frame.moveBottom(area.bottom());
    if (frame.top() < top)
        frame.moveTop(top);
    return frame;
}

WindowPlacer::WindowPlacer(const startup_windows_s& windows, QObject* parent) : QObject(parent), windows_(windows) {}

int WindowPlacer::top_limit_for(const QWidget* w) const
{
    const QRect area = available_screen_area(w);
    const QWidget* main = windows_.MainForm;
    if (!main || w == main || !main->isVisible())
        return area.top();
    return std::max(area.top(), window_frame(main).bottom() + 1);
}

void WindowPlacer::fit(QWidget* w) const
{
    if (!w || !is_placed_window(w))
        return;
    const QRect frame = window_frame(w);
    const QMargins margins = window_frame_margins(w);
    const QSize min_frame = w->minimumSize().grownBy(margins);
    const QRect fitted = fitted_window_frame(frame, available_screen_area(w), top_limit_for(w), min_frame);
    if (fitted != frame)
        set_window_frame(w, fitted);
}

bool WindowPlacer::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType())
        fit(static_cast<QWidget*>(watched));
    return QObject::eventFilter(watched, event);
}
