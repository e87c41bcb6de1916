/*
 * Maps colours to and from a packed number with red in the low byte, and draws lines, rectangles,
 * ellipses, polygons and text with antialiasing off and exact pixel ends. The rectangle and
 * ellipse helpers take corners x1,y1 to x2,y2 with the right and bottom edges exclusive, and draw
 * nothing when that box is empty. The helpers that set a pen, brush or font save and restore the
 * painter, so the caller's settings survive. keyed_transparent makes the colour-keyed background
 * of a bitmap see-through.
 */
#include "controls/canvas_rules.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>

#include <cstdlib>

namespace canvas {

QColor color(uint32_t number)
{
    // Red is the low byte: 0x0000FF gives pure red and 0xFF0000 gives pure blue. The top byte is
    // ignored.
    return QColor(int(number & 0xFF), int((number >> 8) & 0xFF), int((number >> 16) & 0xFF));
}

uint32_t color_number(const QColor& c)
{
    return uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16);
}

QColor dark_shade(const QColor& c)
{
    // Each channel loses 128, floored at 0: (200, 100, 255) becomes (72, 0, 127).
    auto d = [](int v) { return v > 128 ? v - 128 : 0; };
    return QColor(d(c.red()), d(c.green()), d(c.blue()));
}

void line(QPainter& p, QPoint from, QPoint to, const QColor& colour, int width)
{
    // Nothing is drawn, because the end point is always left out.
    if (from == to) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    if (width <= 1) {
        // Bresenham, every point but the last.
        p.setPen(QPen(colour, 1));
        int x = from.x(), y = from.y();
        // Since dy is negative, a single error sum steps both axes. Example: (0,0) to (3,1) plots
        // (0,0), (1,0) and (2,1), then stops on reaching (3,1) without plotting it.
        const int dx = std::abs(to.x() - x), dy = -std::abs(to.y() - y);
        const int sx = x < to.x() ? 1 : -1, sy = y < to.y() ? 1 : -1;
        int err = dx + dy;
        while (x != to.x() || y != to.y()) {
            p.drawPoint(x, y);
            const int e2 = 2 * err;
            if (e2 >= dy) { err += dy; x += sx; }
            if (e2 <= dx) { err += dx; y += sy; }
        }
    } else {
        // A wide pen: end one pixel short of the end point along the line.
        const QPointF a(from), b(to);
        const QPointF d = b - a;
        const double len = std::hypot(d.x(), d.y());
        // The line is cut one pixel short along its direction, and one of length 1 or less
        // collapses to its start.
        const QPointF end = len > 1 ? b - d / len : a;
        p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(a, end);
    }
    p.restore();
}

void polyline(QPainter& p, std::initializer_list<QPoint> points, const QColor& colour,
              int width)
{
    const QPoint* prev = nullptr;
    for (const QPoint& pt : points) {
        // Each segment leaves out its end point, where the next segment starts, so only the last
        // point of the run goes undrawn.
        if (prev) line(p, *prev, pt, colour, width);
        prev = &pt;
    }
}

void rectangle(QPainter& p, int x1, int y1, int x2, int y2, const QColor& pen,
               const QColor& brush)
{
    // With the right and bottom edges exclusive, (0,0,10,5) fills 10 by 5 pixels and outlines
    // pixels 0..9 by 0..4.
    if (x2 <= x1 || y2 <= y1) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), brush);
    p.setPen(QPen(pen, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
    p.restore();
}

void frame_rectangle(QPainter& p, int x1, int y1, int x2, int y2, const QColor& pen)
{
    if (x2 <= x1 || y2 <= y1) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(pen, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
    p.restore();
}

void ellipse(QPainter& p, int x1, int y1, int x2, int y2, const QColor& pen,
             const QColor& brush)
{
    if (x2 <= x1 || y2 <= y1) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(pen, 1));
    p.setBrush(brush);
    p.drawEllipse(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
    p.restore();
}

void polygon(QPainter& p, std::initializer_list<QPoint> points, const QColor& colour)
{
    // The fill is drawn without a pen. line() then outlines every edge, starting from the last
    // vertex to close the shape, so each vertex is drawn as the start of an edge.
    if (points.size() == 0) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(points.begin(), int(points.size()));
    p.restore();
    // The outline passes through every vertex.
    const QPoint* prev = points.end() - 1;
    for (const QPoint& pt : points) {
        line(p, *prev, pt, colour, 1);
        prev = &pt;
    }
}

void text_out(QPainter& p, int x, int y, const QString& text, const QFont& font,
              const QColor& colour)
{
    p.save();
    p.setFont(font);
    p.setPen(colour);
    const QFontMetrics fm(font);
    // y is the top of the text, and the ascent turns it into the baseline that drawText takes.
    p.drawText(QPoint(x, y + fm.ascent()), text);
    p.restore();
}

int text_width(const QFont& font, const QString& text)
{
    return QFontMetrics(font).horizontalAdvance(text);
}

QFont default_font()
{
    QFont f;
    f.setPointSize(8);
    return f;
}

QFont badge_font()
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(6);
    return f;
}

QImage keyed_transparent(const QImage& bitmap)
{
    if (bitmap.isNull()) return bitmap;
    QImage out = bitmap.convertToFormat(QImage::Format_ARGB32);
    // The key is the bottom-left pixel with alpha forced opaque. Every pixel of that colour,
    // whatever its alpha, becomes fully transparent, and a null image is returned unchanged.
    const QRgb key = out.pixel(0, out.height() - 1) | 0xFF000000u;
    for (int y = 0; y < out.height(); ++y) {
        // Reading a row as QRgb holds because the image was converted to ARGB32 above.
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((row[x] | 0xFF000000u) == key) row[x] = 0;
    }
    return out;
}

} // namespace canvas
