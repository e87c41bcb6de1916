// The pin block (TBRIXParent): a module symbol with its pins.
#include "controls/brix_parent.h"

#include "controls/canvas_rules.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QPolygon>

#include <algorithm>

namespace {
constexpr int kPinPitch = 14;
constexpr int kPinSide = 10;
const QColor kNewPin(255, 255, 0);
} // namespace

TBRIXParent::TBRIXParent(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BRIXParent"));
    // The block starts with one yellow pin on each side. update_shape then sizes it from these
    // counts and the default width of 60.
    left_colors_.fill(kNewPin, 1);
    right_colors_.fill(kNewPin, 1);
    popup_ = new QMenu(this);
    popup_->addAction(QStringLiteral("&Set_properties"));
    popup_->addAction(QStringLiteral("Delete"));
    update_shape();
}

void TBRIXParent::SetMainColor(const QColor& c)
{
    if (c == main_color_) return;
    main_color_ = c;
    update();
}

void TBRIXParent::SetFrameColor(const QColor& c)
{
    if (c == frame_color_) return;
    frame_color_ = c;
    update();
}

void TBRIXParent::SetLeftPinCount(int n)
{
    // A negative count is taken as 0. Growing appends yellow pins and shrinking drops the last
    // ones, so the colours already set are kept.
    left_colors_.resize(std::max(0, n), kNewPin);
    update_shape();
}

void TBRIXParent::SetRightPinCount(int n)
{
    right_colors_.resize(std::max(0, n), kNewPin);
    update_shape();
}

void TBRIXParent::SetBottomPinCount(int n)
{
    // Negative or unchanged counts are ignored, whereas the left and right setters always reshape.
    if (n < 0 || n == bottom_count_) return;
    bottom_count_ = n;
    update_shape();
    update();
}

void TBRIXParent::SetMainWidth(int w)
{
    if (w < 0) return;
    main_width_ = w;
    update_shape();
    update();
}

void TBRIXParent::SetCaptionText(const QString& t)
{
    if (t == caption_) return;
    caption_ = t;
    update();
}

void TBRIXParent::SetTextLeft(int x)
{
    if (x < 0) return;
    text_left_ = x;
    update();
}

void TBRIXParent::SetTextTop(int y)
{
    if (y < 0) return;
    text_top_ = y;
    update();
}

void TBRIXParent::SetPin_Number(bool on)
{
    if (on == view_number_) return;
    view_number_ = on;
    update();
}

QRect TBRIXParent::body_rect() const
{
    // A 10-pixel strip is left out of the body on each side that has pins, and at the bottom when
    // there are bottom pins. The frame colour shows in those strips.
    const int x0 = left_colors_.isEmpty() ? 0 : kPinSide;
    const int x1 = right_colors_.isEmpty() ? width() : width() - kPinSide;
    const int y1 = bottom_count_ > 0 ? height() - kPinSide : height();
    return QRect(QPoint(x0, 0), QPoint(x1 - 1, y1 - 1));
}

void TBRIXParent::update_shape()
{
    int w = main_width_;
    if (!left_colors_.isEmpty()) w += kPinSide;
    if (!right_colors_.isEmpty()) w += kPinSide;
    // The height is 14 per pin on the longer side, and never less than two pins' worth. Bottom
    // pins add 10, and 5 more is always added. Example: 3 left pins, 1 right pin, 1 bottom pin and
    // width 60 give w = 80 and h = 42 + 10 + 5 = 57.
    int h = kPinPitch * std::max({int(left_colors_.size()), int(right_colors_.size()), 2});
    if (bottom_count_ > 0) h += kPinSide;
    h += 5;
    // This must come before body_rect, which reads width() and height().
    resize(w, h);

    QRegion r(body_rect());
    for (int i = 0; i < left_colors_.size(); ++i)
        r += QRegion(QPolygon({QPoint(0, kPinPitch * i + 1), QPoint(6, kPinPitch * i + 7),
                               QPoint(0, kPinPitch * i + 13)}));
    for (int i = 0; i < right_colors_.size(); ++i)
        r += QRegion(QPolygon({QPoint(w - 6, kPinPitch * i + 1), QPoint(w, kPinPitch * i + 7),
                               QPoint(w - 6, kPinPitch * i + 13)}));
    const int l = left_colors_.isEmpty() ? 0 : kPinSide;
    // Bottom pins start past the left strip, 14 apart, and point down to the bottom edge.
    for (int i = 0; i < bottom_count_; ++i)
        r += QRegion(QPolygon({QPoint(kPinPitch * i + l + 1, h - 6),
                               QPoint(kPinPitch * i + l + 7, h),
                               QPoint(kPinPitch * i + l + 13, h - 6)}));
    region_ = r;
    // The mask limits both painting and mouse hits to the body and the triangles.
    setMask(region_);
}

void TBRIXParent::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The frame colour is filled first, and the body then covers its part, so only the pin strips
    // keep the frame colour.
    p.fillRect(rect(), frame_color_);
    p.fillRect(body_rect(), main_color_);
    QFont small(QStringLiteral("Arail"));
    small.setPointSize(6);
    if (view_number_) {
        auto number = [&](int x, int y, int n) {
            const QString t = QString::number(n);
            p.fillRect(QRect(x, y, canvas::text_width(small, t), QFontMetrics(small).height()),
                       QColor(255, 255, 0));
            canvas::text_out(p, x, y, t, small);
        };
        for (int i = 0; i < right_colors_.size(); ++i)
            number(width() - (i < 9 ? 20 : 24), kPinPitch * i + 1, i + 1);
        for (int i = 0; i < left_colors_.size(); ++i)
            number(i < 9 ? 15 : 14, kPinPitch * i + 1, i + 1);
    }
    const QFont f = canvas::default_font();
    // The caption is drawn last, on the main colour, so it covers any pin number under it.
    p.fillRect(QRect(text_left_, text_top_, canvas::text_width(f, caption_),
                     QFontMetrics(f).height()),
               main_color_);
    canvas::text_out(p, text_left_, text_top_, caption_, f);
}

QString TBRIXParent::PointToPin(const QPoint& parent_point) const
{
    // Converts the point to the block's own coordinates.
    const int x = parent_point.x() - pos().x();
    const int y = parent_point.y() - pos().y();
    auto pin_at = [y](int count) {
        // Only rows 2..12 of each 14-pixel slot count, so a point between pins gives -1. Example:
        // y = 30 lies in 30..40, which is pin 2.
        for (int i = 0; i < count; ++i)
            if (kPinPitch * i + 2 <= y && y <= kPinPitch * i + 12) return i;
        return -1;
    };
    // Only the outer 6 pixels on each side are tested. Bottom pins are never reported, and the pin
    // number starts at 0 while the painted numbers start at 1.
    if (x <= 6) {
        const int i = pin_at(int(left_colors_.size()));
        if (i >= 0) return QStringLiteral("L") + QString::number(i);
    } else if (x >= width() - 6) {
        const int i = pin_at(int(right_colors_.size()));
        if (i >= 0) return QStringLiteral("R") + QString::number(i);
    }
    return QStringLiteral("0");
}

void TBRIXParent::contextMenuEvent(QContextMenuEvent* e)
{
    popup_->popup(e->globalPos());
}
