/*
 * Implements the two-arrow stepper. A left press on either half of the widget steps the position
 * by one through click_down or click_up, which raise on_changing with the direction, or none at an
 * end. pressed_ records which half is held so paintEvent draws that half sunken until any release
 * clears it. set_position clamps to 0..100 and raises nothing.
 */
#include "controls/up_down.h"

#include "controls/canvas_rules.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include <algorithm>

namespace {
constexpr int kMin = 0;
constexpr int kMax = 100;
} // namespace

TUpDown::TUpDown(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("UpDown1"));
    resize(35, 7);
}

void TUpDown::set_position(int p)
{
    // Clamped silently with no event; for example, 150 becomes 100 and -3 becomes 0.
    position_ = std::clamp(p, kMin, kMax);
}

void TUpDown::click_up()
{
    // A disabled stepper neither steps nor reports.
    if (!isEnabled()) return;
    updown_direction d = updown_direction::none;
    if (position_ < kMax) {
        ++position_;
        d = updown_direction::up;
    }
    // The event fires even when nothing moved; at 100, click_up reports none and the position
    // stays at 100.
    if (on_changing) on_changing(d);
}

void TUpDown::click_down()
{
    if (!isEnabled()) return;
    updown_direction d = updown_direction::none;
    if (position_ > kMin) {
        --position_;
        d = updown_direction::down;
    }
    if (on_changing) on_changing(d);
}

void TUpDown::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // At the default width of 35, half is 17: the left arrow spans x 0..17 and the right arrow
    // spans 17..35.
    const int w = width(), h = height(), half = w / 2;
    const QColor arrow = isEnabled() ? canvas::clBlack : canvas::clBtnShadow;
    for (int side = 0; side < 2; ++side) {
        const int x0 = side == 0 ? 0 : half;
        const int x1 = side == 0 ? half : w;
        // The held half swaps its white and shadow edges, which draws it sunken.
        const bool down = pressed_ == (side == 0 ? -1 : 1);
        canvas::rectangle(p, x0, 0, x1, h, canvas::clBtnFace, canvas::clBtnFace);
        canvas::polyline(p, {{x0, h - 1}, {x0, 0}, {x1 - 1, 0}}, down ? canvas::clBtnShadow : canvas::clWhite);
        canvas::polyline(p, {{x0, h - 1}, {x1 - 1, h - 1}, {x1 - 1, -1}}, down ? canvas::clWhite : canvas::clBtnShadow);
        const int cx = (x0 + x1) / 2, cy = h / 2;
        // At the default height of 7, s is 2, giving a triangle about 4 pixels wide around the
        // centre; very low heights keep s at least 1.
        const int s = std::max(1, h / 2 - 1);
        QPolygon tri;
        if (side == 0) tri << QPoint(cx - s, cy) << QPoint(cx + s - 1, cy - s) << QPoint(cx + s - 1, cy + s);
        else tri << QPoint(cx + s - 1, cy) << QPoint(cx - s, cy - s) << QPoint(cx - s, cy + s);
        p.setPen(arrow);
        p.setBrush(arrow);
        p.drawPolygon(tri);
    }
}

void TUpDown::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) return;
    // The middle column belongs to the right arrow; with width 35, x = 17 steps up.
    const bool right = e->position().x() >= width() / 2;
    pressed_ = right ? 1 : -1;
    update();
    if (right) click_up();
    else click_down();
}

void TUpDown::mouseReleaseEvent(QMouseEvent*)
{
    // Any button's release clears the held half, including a button whose press was ignored.
    pressed_ = 0;
    update();
}
