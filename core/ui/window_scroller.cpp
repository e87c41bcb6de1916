#include "core/ui/window_scroller.h"

#include "core/ui/window_frames.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>

namespace {
constexpr const char* kName = "WindowScroller";
constexpr int kLeastMargin = 4;
constexpr int kMostMargin = 10;
constexpr int kScrollStep = 20;

QScrollBar* make_bar(Qt::Orientation o, QWidget* window, const char* name)
{
    auto* bar = new QScrollBar(o, window);
    bar->setObjectName(QLatin1String(name));
    return bar;
}

// The controls the bars move: the window's own child widgets, not windows of their own.
bool is_control(const QWidget* w, const QScrollBar* h, const QScrollBar* v)
{
    return !w->isWindow() && w != h && w != v;
}
} // namespace

WindowScroller::WindowScroller(QWidget* window, const QSize& content)
    : QObject(window), window_(window), content_(content.expandedTo(QSize(1, 1)))
{
    setObjectName(QLatin1String(kName));
    window->setMinimumSize(content_.boundedTo(kLeastSize));
    window->setMaximumSize(content_);
    window->resize(content_);
    window->installEventFilter(this);
}

WindowScroller::~WindowScroller()
{
    delete horizontal_.data();
    delete vertical_.data();
}

WindowScroller* WindowScroller::of(const QWidget* window)
{
    return window ? window->findChild<WindowScroller*>(QLatin1String(kName), Qt::FindDirectChildrenOnly) : nullptr;
}

bool WindowScroller::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window_)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
        arrange();
    // The wheel over the window (and over controls that leave it) moves the vertical bar.
    if (event->type() == QEvent::Wheel && vertical_ && vertical_->isVisible()) {
        QCoreApplication::sendEvent(vertical_, event);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void WindowScroller::make_bars()
{
    if (horizontal_ && vertical_)
        return;
    horizontal_ = make_bar(Qt::Horizontal, window_, "WindowScroller_h");
    vertical_ = make_bar(Qt::Vertical, window_, "WindowScroller_v");
    for (QScrollBar* bar : {horizontal_.data(), vertical_.data()}) {
        bar->setSingleStep(kScrollStep);
        bar->hide();
    }
    connect(horizontal_, &QScrollBar::valueChanged, this, [this](int x) { scroll_to(QPoint(x, offset_.y())); });
    connect(vertical_, &QScrollBar::valueChanged, this, [this](int y) { scroll_to(QPoint(offset_.x(), y)); });
}

void WindowScroller::arrange()
{
    if (arranging_)
        return;
    QSize size = window_->size();
    if (!horizontal_ && size.width() >= content_.width() && size.height() >= content_.height())
        return; // all shows: no bars yet
    arranging_ = true;
    make_bars();
    const int bar_w = vertical_->sizeHint().width();
    const int bar_h = horizontal_->sizeHint().height();
    bool need_v = size.height() < content_.height();
    // A vertical bar takes room beside the controls: the window widens for it where the
    // screen has room, so that no horizontal bar is needed for it alone.
    if (need_v && size.width() < content_.width() + bar_w) {
        window_->setMaximumSize((content_ + QSize(bar_w, 0)).expandedTo(window_->minimumSize()));
        const int wanted = content_.width() + bar_w;
        const QRect area = available_screen_area(window_);
        const QRect frame = window_frame(window_);
        const int room = area.width() - frame.width(); // beside the window, left and right
        const int width = std::min(wanted, size.width() + std::max(0, room));
        if (width > size.width()) {
            window_->resize(width, size.height());
            size = window_->size();
            // Moved left as far as its new right edge would leave the screen.
            const int over = window_frame(window_).right() - area.right();
            if (over > 0)
                move_window_frame(window_, window_frame(window_).topLeft() - QPoint(over, 0));
        }
    }
    bool need_h = size.width() < content_.width() + (need_v ? bar_w : 0);
    if (need_h && !need_v)
        need_v = size.height() < content_.height() + bar_h;
    const QSize view(size.width() - (need_v ? bar_w : 0), size.height() - (need_h ? bar_h : 0));
    // Never beyond what the controls need, nor below the least size others gave the window (its
    // title's width).
    window_->setMaximumSize((content_ + QSize(need_v ? bar_w : 0, need_h ? bar_h : 0)).expandedTo(window_->minimumSize()));

    horizontal_->setRange(0, std::max(0, content_.width() - view.width()));
    horizontal_->setPageStep(std::max(1, view.width()));
    vertical_->setRange(0, std::max(0, content_.height() - view.height()));
    vertical_->setPageStep(std::max(1, view.height()));
    horizontal_->setGeometry(0, view.height(), view.width(), bar_h);
    vertical_->setGeometry(view.width(), 0, bar_w, view.height());
    horizontal_->setVisible(need_h);
    vertical_->setVisible(need_v);
    horizontal_->raise();
    vertical_->raise();
    scroll_to(QPoint(need_h ? horizontal_->value() : 0, need_v ? vertical_->value() : 0));
    arranging_ = false;
}

void WindowScroller::scroll_to(const QPoint& offset)
{
    const QPoint delta = offset - offset_;
    if (delta.isNull())
        return;
    offset_ = offset;
    for (QWidget* c : window_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (is_control(c, horizontal_.data(), vertical_.data()))
            c->move(c->pos() - delta);
}

void fit_window_to_controls(QWidget* window)
{
    if (!window)
        return;
    WindowScroller* scroller = WindowScroller::of(window);
    QRect bounds;
    for (QWidget* c : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!c->isWindow() && !(scroller && (c == scroller->horizontal() || c == scroller->vertical())))
            bounds = bounds.united(c->geometry().translated(scroller ? scroller->offset() : QPoint()));
    // The right and bottom margins mirror the left and top ones, within 4 to 10 pixels, so that
    // no control ends at the window's edge.
    const int right = std::clamp(bounds.left(), kLeastMargin, kMostMargin);
    const int bottom = std::clamp(bounds.top(), kLeastMargin, kMostMargin);
    const QSize content(std::max(bounds.right() + 1 + right, 1), std::max(bounds.bottom() + 1 + bottom, 1));
    delete scroller;
    new WindowScroller(window, content);
}
