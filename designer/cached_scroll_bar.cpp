/*
 * A scroll bar that, while idle, paints from a cached pixmap and redraws that pixmap through the
 * style only when something it depends on changes. look_of gathers those inputs, and paintEvent
 * compares them with the set it last painted. While hovered or pressed, or when the style's bars
 * are transient, QScrollBar paints itself.
 */
#include "designer/cached_scroll_bar.h"

#include <QApplication>
#include <QPainter>

CachedScrollBar::CachedScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {}

CachedScrollBar::look_s CachedScrollBar::look_of(const QStyleOptionSlider& opt) const
{
    look_s l;
    l.size = size();
    l.ratio = devicePixelRatioF();
    l.state = int(opt.state);
    l.minimum = opt.minimum;
    l.maximum = opt.maximum;
    l.position = opt.sliderPosition;
    l.value = opt.sliderValue;
    l.single_step = opt.singleStep;
    l.page_step = opt.pageStep;
    l.upside_down = opt.upsideDown;
    l.palette_key = opt.palette.cacheKey();
    l.style = style();
    return l;
}

void CachedScrollBar::paintEvent(QPaintEvent* e)
{
    // Hover and press highlight a part of the bar (known only to QScrollBar); a bar that comes
    // and goes (transient) keeps its own painting.
    if (underMouse() || isSliderDown() || QApplication::mouseButtons() != Qt::NoButton
        || style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this)) {
        QScrollBar::paintEvent(e);
        return;
    }
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    // All parts are drawn and none active, which is the idle look that the cache holds.
    opt.subControls = QStyle::SC_All;
    opt.activeSubControls = QStyle::SC_None;
    const look_s look = look_of(opt);
    if (painting_.isNull() || !(look == painted_)) {
        painting_ = QPixmap(size() * look.ratio);
        painting_.setDevicePixelRatio(look.ratio);
        painting_.fill(Qt::transparent);
        QPainter p(&painting_);
        style()->drawComplexControl(QStyle::CC_ScrollBar, &opt, &p, this);
        painted_ = look;
        ++style_paintings_;
    }
    QPainter p(this);
    p.drawPixmap(0, 0, painting_);
}
