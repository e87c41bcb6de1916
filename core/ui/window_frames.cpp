/*
 * Computes window frames that include a title bar even before the window system reports one, and
 * places windows by them. set_window_frame and move_window_frame turn a frame back into client
 * geometry through the same margins, and place_beside tries four touching positions against the
 * screen's available area.
 */
#include "core/ui/window_frames.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {
// Used only when neither the window's screen nor a primary screen exists.
constexpr QRect kFallbackScreen(0, 0, 1024, 768);
}

QMargins window_frame_margins(const QWidget* w)
{
    if (!w || !w->isWindow() || w->windowFlags().testFlag(Qt::FramelessWindowHint))
        return {};
    const QRect f = w->frameGeometry();
    const QRect g = w->geometry();
    const QMargins reported(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
    // A reported title bar is taller than the side borders.
    if (reported.top() > std::max(reported.left(), reported.right()))
        return reported;
    return QMargins(std::max(reported.left(), kAssumedBorder), std::max(reported.top(), kAssumedTitleBar),
                    std::max(reported.right(), kAssumedBorder), std::max(reported.bottom(), kAssumedBorder));
}

QRect window_frame(const QWidget* w)
{
    return w ? w->geometry().marginsAdded(window_frame_margins(w)) : QRect();
}

void set_window_frame(QWidget* w, const QRect& frame)
{
    if (!w)
        return;
    // The same margins window_frame adds are removed here, so window_frame(w) then equals `frame`.
    const QRect client = frame.marginsRemoved(window_frame_margins(w));
    w->setGeometry(client);
}

void move_window_frame(QWidget* w, const QPoint& top_left)
{
    if (!w)
        return;
    set_window_frame(w, QRect(top_left, window_frame(w).size()));
}

QRect available_screen_area(const QWidget* w)
{
    QScreen* s = w ? w->screen() : nullptr;
    if (!s)
        s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : kFallbackScreen;
}

void centre_window_frame(QWidget* w, const QRect& around)
{
    if (!w)
        return;
    QRect frame = window_frame(w);
    frame.moveCenter(around.center());
    move_window_frame(w, frame.topLeft());
}

void place_beside(QWidget* w, const QWidget* parent)
{
    if (!w || !parent)
        return;
    const QRect p = window_frame(parent);
    const QSize size = window_frame(w).size();
    const QRect area = available_screen_area(parent);
    const QPoint candidates[] = {
        {p.right() + 1, p.top()},
        {p.left() - size.width(), p.top()},
        {p.left(), p.bottom() + 1},
        {p.left(), p.top() - size.height()},
    };
    QPoint at = candidates[0];
    bool fits = false;
    for (const QPoint& c : candidates) {
        // Along the side it touches, the frame may slide to stay on the screen.
        QRect r(c, size);
        if (r.bottom() > area.bottom())
            r.moveBottom(area.bottom());
        if (r.top() < area.top())
            r.moveTop(area.top());
        // Only candidates starting at or left of the parent's left edge may slide left; the
        // right-hand candidate is never pulled back over the parent.
        if (r.right() > area.right() && c.x() <= p.left())
            r.moveRight(area.right());
        // The first candidate inside the area and clear of the parent wins, in the order right,
        // left, below, above.
        if (area.contains(r) && !r.intersects(p)) {
            at = r.topLeft();
            fits = true;
            break;
        }
    }
    if (!fits)
        at = QPoint(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - size.width() + 1)),
                    std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - size.height() + 1)));
    move_window_frame(w, at);
}
