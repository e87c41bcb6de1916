/*
 * Software drawing routines that write pixels straight into 32-bit QImages: single pixels, solid
 * or dotted Bresenham lines, polyline curves, fills, frames, alpha-keyed copies, and text through
 * a QPainter. Line drawing first rejects a segment that lies wholly past one edge, then clamps its
 * ends near the image, then walks it pixel by pixel with a bounds check on each pixel. Colours
 * arrive as packed numbers, which rgb_of turns into QRgb. Rows are read as QRgb, so every image
 * passed in must hold four bytes per pixel.
 */
#include "designer/graph/graph_paint.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace graph_paint {

namespace {

inline void put(QImage& img, int x, int y, QRgb colour)
{
    // Pixels outside the image are dropped, so callers may pass any coordinates.
    if (x < 0 || y < 0 || x >= img.width() || y >= img.height())
        return;
    reinterpret_cast<QRgb*>(img.scanLine(y))[x] = colour;
}

// Bresenham from (x1, y1) toward (x2, y2), the end point left out; `step` 2 sets every other
// pixel.
void walk(QImage& img, int x1, int y1, int x2, int y2, QRgb colour, int step)
{
    int x = x1, y = y1;
    const int dx = std::abs(x2 - x), dy = -std::abs(y2 - y);
    const int sx = x < x2 ? 1 : -1, sy = y < y2 ? 1 : -1;
    int err = dx + dy;
    int n = 0;
    // A line far outside the image is cut short: nothing of it can be visible past this.
    const long limit = 4L * (img.width() + img.height()) + 8;
    while ((x != x2 || y != y2) && n < limit) {
        // With step 2, pixels 0, 2, 4 and so on of the walk are set.
        if (n % step == 0)
            put(img, x, y, colour);
        ++n;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// A segment whose both ends lie far beyond one edge cannot touch the image.
bool outside(const QImage& img, int x1, int y1, int x2, int y2)
{
    return (x1 < 0 && x2 < 0) || (y1 < 0 && y2 < 0) || (x1 >= img.width() && x2 >= img.width()) ||
           (y1 >= img.height() && y2 >= img.height());
}

// Holds a coordinate near the image so that Bresenham's walk stays short; the part of the
// line inside the image keeps its slope closely enough for a one-pixel curve.
int near(int v, int size)
{
    // For a width of 100, x is held to -202 through 302.
    return std::clamp(v, -2 * size - 2, 3 * size + 2);
}

} // namespace

void copy_into(QImage& dst, const QImage& src)
{
    // dst's own buffer is reused by memcpy only when size, format and row stride match and dst
    // shares its data with no other image. Otherwise a deep copy is made, so writing into dst
    // never alters another image.
    if (dst.size() != src.size() || dst.format() != src.format() || !dst.isDetached() ||
        dst.bytesPerLine() != src.bytesPerLine()) {
        dst = src.copy();
        return;
    }
    std::memcpy(dst.bits(), src.constBits(), size_t(src.sizeInBytes()));
}

QRgb rgb_of(uint32_t n)
{
    // The low byte is red, the next green and the third blue: 0x0000FF gives qRgb(255, 0, 0).
    return qRgb(int(n & 0xFF), int((n >> 8) & 0xFF), int((n >> 16) & 0xFF));
}

void line(QImage& img, int x1, int y1, int x2, int y2, QRgb colour)
{
    if (outside(img, x1, y1, x2, y2))
        return;
    walk(img, near(x1, img.width()), near(y1, img.height()), near(x2, img.width()),
         near(y2, img.height()), colour, 1);
}

void dotted_line(QImage& img, int x1, int y1, int x2, int y2, QRgb colour)
{
    if (outside(img, x1, y1, x2, y2))
        return;
    walk(img, near(x1, img.width()), near(y1, img.height()), near(x2, img.width()),
         near(y2, img.height()), colour, 2);
}

void curve(QImage& img, int x0, const std::vector<int32_t>& rows, QRgb colour)
{
    // rows[i] is the y of column x0 + i, and each pair of neighbours is joined. Because walk
    // leaves out the end point, the last point is never set. Fewer than two rows draw nothing.
    for (size_t i = 1; i < rows.size(); ++i)
        line(img, x0 + int(i) - 1, rows[i - 1], x0 + int(i), rows[i], colour);
}

void fill(QImage& img, int x1, int y1, int x2, int y2, QRgb colour)
{
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, img.width());
    y2 = std::min(y2, img.height());
    for (int y = y1; y < y2; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        // std::max keeps the range empty when x2 ends up left of x1.
        std::fill(row + x1, row + std::max(x1, x2), colour);
    }
}

void frame(QImage& img, int x1, int y1, int x2, int y2, QRgb colour)
{
    // Ends are exclusive; an empty or inverted rectangle draws nothing.
    if (x2 <= x1 || y2 <= y1)
        return;
    for (int x = x1; x < x2; ++x) {
        put(img, x, y1, colour);
        put(img, x, y2 - 1, colour);
    }
    for (int y = y1; y < y2; ++y) {
        put(img, x1, y, colour);
        put(img, x2 - 1, y, colour);
    }
}

void wide_frame(QImage& img, int x1, int y1, int x2, int y2, QRgb colour, int width)
{
    // Width 3 draws frames at offsets -1, 0 and 1, one pixel outward and one inward. A width below
    // 1 draws the single frame.
    const int before = width / 2;
    for (int k = 0; k < std::max(1, width); ++k) {
        const int d = k - before;
        frame(img, x1 + d, y1 + d, x2 - d, y2 - d, colour);
    }
}

void blit(QImage& dst, int x, int y, const QImage& src)
{
    for (int sy = 0; sy < src.height(); ++sy) {
        const int dy = y + sy;
        if (dy < 0 || dy >= dst.height())
            continue;
        const QRgb* s = reinterpret_cast<const QRgb*>(src.constScanLine(sy));
        QRgb* d = reinterpret_cast<QRgb*>(dst.scanLine(dy));
        for (int sx = 0; sx < src.width(); ++sx) {
            const int dx = x + sx;
            // Only alpha 0 is skipped; every other pixel is written fully opaque, whatever its
            // alpha.
            if (dx >= 0 && dx < dst.width() && qAlpha(s[sx]) != 0)
                d[dx] = s[sx] | 0xFF000000u;
        }
    }
}

void text(QImage& img, int x, int y, const QString& s, const QFont& font, QRgb colour)
{
    QPainter p(&img);
    p.setFont(font);
    p.setPen(QColor::fromRgb(colour));
    const QFontMetrics fm(font);
    // y is the top of the text; the font's ascent moves it down to the baseline.
    p.drawText(QPoint(x, y + fm.ascent()), s);
}

FontMeasure::FontMeasure(const QFont& font) : font_(font) {}

int FontMeasure::width(const QString& text) const
{
    return QFontMetrics(font_).horizontalAdvance(text);
}

int FontMeasure::height(const QString&) const
{
    // The height is the font's line height, whatever the string.
    return QFontMetrics(font_).height();
}

} // namespace graph_paint
