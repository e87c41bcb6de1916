#pragma once
// Drawing with the classic canvas rules the control pictures are specified in, on a QPainter:
// - colour numbers are blue * 65536 + green * 256 + red;
// - a line drawn to a point stops before that point (a polyline leaves out its last point);
// - rectangle (x1, y1, x2, y2) covers x1..x2-1 and y1..y2-1, outlined with the pen and filled
//   with the brush;
// - text is placed by the top-left corner of its cell;
// - a "transparent" bitmap does not draw pixels of its bottom-left pixel's colour.
// Every control of controls/ draws through these helpers, so the rules live in one place.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <initializer_list>

class QPainter;

namespace canvas {

// Colour from a colour number (blue * 65536 + green * 256 + red).
QColor color(uint32_t number);
// Colour number of a colour.
uint32_t color_number(const QColor& c);

inline const QColor clRed(255, 0, 0);
inline const QColor clBlack(0, 0, 0);
inline const QColor clWhite(255, 255, 255);
inline const QColor clYellow(255, 255, 0);
inline const QColor clBtnFace(240, 240, 240);
inline const QColor clBtnShadow(160, 160, 160);

// The darker shade of a lamp colour: each byte c becomes c - 128 when c > 128, else 0.
QColor dark_shade(const QColor& c);

// Line from `from` to `to`, `to` left out; pen width 1 plots single pixels, wider pens
// draw a line of that width up to one pixel before `to`.
void line(QPainter& p, QPoint from, QPoint to, const QColor& colour, int width = 1);
// Polyline through the points; every corner is drawn, the last point is left out.
void polyline(QPainter& p, std::initializer_list<QPoint> points, const QColor& colour,
              int width = 1);
// Rectangle (x1, y1, x2, y2): fill x1..x2-1 by y1..y2-1 with `brush`, outline the same cells
// with a pen of width 1 in `pen`.
void rectangle(QPainter& p, int x1, int y1, int x2, int y2, const QColor& pen,
               const QColor& brush);
// Outline of the rectangle (x1, y1, x2, y2) with a clear brush: cells x1..x2-1 by y1..y2-1.
void frame_rectangle(QPainter& p, int x1, int y1, int x2, int y2, const QColor& pen);
// Filled ellipse inside the rectangle (x1, y1, x2, y2) (same cell rule).
void ellipse(QPainter& p, int x1, int y1, int x2, int y2, const QColor& pen,
             const QColor& brush);
// Filled polygon, pen and brush one colour.
void polygon(QPainter& p, std::initializer_list<QPoint> points, const QColor& colour);
// Text with the top-left corner of its cell at (x, y), no background.
void text_out(QPainter& p, int x, int y, const QString& text, const QFont& font,
              const QColor& colour = clBlack);
// Width of a text in pixels.
int text_width(const QFont& font, const QString& text);

// The canvas's default font (size 8) and the badge font ("Arial" size 6).
QFont default_font();
QFont badge_font();

// A copy with every pixel of the bottom-left pixel's colour made fully transparent.
QImage keyed_transparent(const QImage& bitmap);

} // namespace canvas
