#include "app/window_layout.h"

#include "app/main_form.h"
#include "app/startup_windows.h"
#include "core/ui/window_frames.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QWidget>

#include <algorithm>

namespace {
// Beside its title a title bar holds the window icon and three buttons (minimise, maximise,
// close), each about as wide as the bar is high, and some padding.
constexpr int kTitleBarFurniture = 4 * kAssumedTitleBar + 16;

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

int title_bar_width(const QString& title)
{
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + kTitleBarFurniture;
}

void WindowPlacer::follow_title(QWidget* w) const
{
    if (!w || !w->isWindow() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)
        return;
    const QString title = w->windowTitle();
    if (w->accessibleName() != title)
        w->setAccessibleName(title);
    if (!is_placed_window(w) || title.isEmpty() || w->windowFlags().testFlag(Qt::FramelessWindowHint))
        return;
    const int needed = title_bar_width(title) - window_frame_margins(w).left() - window_frame_margins(w).right();
    if (w->width() >= needed)
        return;
    if (w->minimumWidth() == w->maximumWidth()) {
        w->setFixedWidth(needed);
    } else if (!w->layout()) {
        // A window laid out by hand (a module window that scrolls) keeps the title's width.
        w->setMinimumWidth(needed);
        w->setMaximumWidth(std::max(w->maximumWidth(), needed));
        w->resize(needed, w->height());
    } else {
        w->resize(std::min(needed, w->maximumWidth()), w->height());
    }
}

bool WindowPlacer::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto* w = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::WindowTitleChange)
        follow_title(w);
    if (event->type() == QEvent::Show) {
        follow_title(w);
        fit(w);
    }
    return QObject::eventFilter(watched, event);
}
