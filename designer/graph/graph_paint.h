#pragma once
// Drawing of the graph and EQ windows straight into their off-screen images, by the rules the
// windows are designed with: a line drawn to a point stops before that point; a dotted pen
// sets every other pixel; colour numbers are blue * 65536 + green * 256 + red. Pixels outside
// the image are skipped, so a curve far off the plot costs nothing and never writes out of
// bounds. Text goes through QPainter in the stand-in fonts of platform/fonts.h.
#include "controls/graph/graph_rows.h"

#include <QFont>
#include <QImage>
#include <QRgb>
#include <QString>

#include <cstdint>
#include <vector>

namespace graph_paint {

// Makes `dst` a copy of `src`, reusing dst's pixels when it has the same size and format and
// is not shared (a redraw then allocates nothing).
void copy_into(QImage& dst, const QImage& src);

// Opaque colour of a colour number.
QRgb rgb_of(uint32_t colour_number);

// Line from (x1, y1) to (x2, y2) in one-pixel steps, the end point left out.
void line(QImage& img, int x1, int y1, int x2, int y2, QRgb colour);
// The same with every other pixel set, beginning with the first.
void dotted_line(QImage& img, int x1, int y1, int x2, int y2, QRgb colour);
// A curve given by one row per column from column x0: segments from each column to the next.
void curve(QImage& img, int x0, const std::vector<int32_t>& rows, QRgb colour);
// The cells x1..x2-1 by y1..y2-1 filled.
void fill(QImage& img, int x1, int y1, int x2, int y2, QRgb colour);
// Outline of the cells x1..x2-1 by y1..y2-1 with a one-pixel pen.
void frame(QImage& img, int x1, int y1, int x2, int y2, QRgb colour);
// Outline of the same rectangle with a pen `width` pixels wide, centred on the outline (a pen
// of 2 covers one pixel outside and the outline itself).
void wide_frame(QImage& img, int x1, int y1, int x2, int y2, QRgb colour, int width);
// Draws `src` with its top-left corner at (x, y); fully transparent pixels are left out.
void blit(QImage& dst, int x, int y, const QImage& src);
// Text with the top-left corner of its cell at (x, y), no background.
void text(QImage& img, int x, int y, const QString& s, const QFont& font, QRgb colour);

// Text sizes in a font, for the label places of the graph models.
class FontMeasure final : public TextMeasure {
public:
    explicit FontMeasure(const QFont& font);
    int width(const QString& text) const override;
    int height(const QString& text) const override;

private:
    QFont font_;
};

} // namespace graph_paint
