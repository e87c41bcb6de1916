/*
 * Draws four 20 x 20 lamp pictures and paints the one that matches a status LED's state: off, or
 * one of three lit colours. The pictures live in a function-local static array that every LED
 * shares. Each widget keeps only its on flag and colour type, and paintEvent turns these into an
 * index into the array.
 */
#include "controls/led.h"

#include "controls/canvas_rules.h"

#include <QPainter>
#include <QRadialGradient>

#include <array>

namespace {

constexpr int kSize = 20;

// A lamp on a white ground (24 bits per pixel); the white corner is the transparent colour.
QImage draw_lamp(const QColor& colour, bool lit)
{
    QImage img(kSize, kSize, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(96, 96, 96), 1));
    p.setBrush(QColor(176, 176, 176));
    p.drawEllipse(QRect(1, 1, 17, 17));
    QRadialGradient g(QPointF(8, 7), 8);
    if (lit) {
        g.setColorAt(0, colour.lighter(170));
        g.setColorAt(0.5, colour);
        g.setColorAt(1, colour.darker(160));
    } else {
        g.setColorAt(0, QColor(200, 200, 200));
        g.setColorAt(1, QColor(110, 110, 110));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QRect(3, 3, 14, 14));
    p.end();
    return canvas::keyed_transparent(img);
}

const std::array<QImage, 4>& pictures()
{
    // Built on the first call only; later calls return the same array.
    static const std::array<QImage, 4> all = {
        draw_lamp(QColor(), false), draw_lamp(QColor(230, 20, 20), true),
        draw_lamp(QColor(20, 200, 40), true), draw_lamp(QColor(255, 140, 0), true)};
    return all;
}

} // namespace

const QImage& TLed::picture(int index)
{
    static const QImage none;
    return (index >= 0 && index < 4) ? pictures()[size_t(index)] : none;
}

TLed::TLed(QWidget* parent) : QWidget(parent)
{
    resize(kSize, kSize);
    // Forces the shared pictures to be drawn at construction rather than at the first paint.
    pictures();
}

void TLed::SetChecked(bool on)
{
    if (on == checked_) return;
    checked_ = on;
    update();
}

void TLed::SetType(int t)
{
    type_ = t;
    update();
}

void TLed::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // When on, type t shows picture t + 1, and a type outside 0..2 draws nothing.
    if (!checked_) p.drawImage(0, 0, picture(0));
    else if (type_ >= 0 && type_ <= 2) p.drawImage(0, 0, picture(type_ + 1));
}
