#pragma once
// A text laid out whole in one line, as QPainter::drawText lays it out (shaped once: kerning,
// ligatures, the fonts that stand in for characters the font lacks, the direction of the
// application), kept as its glyph runs, so that a paint draws only the glyphs that reach into
// what it paints; and the label texts so laid out, kept while they are painted.
#include "designer/panel/panel_labels.h"

#include <QByteArray>
#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

class QPainter;

struct laid_out_text_s {
    QList<QGlyphRun> runs;    // left to right; glyph x from the text's start, y from its line's top
    std::vector<std::pair<qreal, qreal>> run_x; // where each run begins and ends (a tab after it not included)
    qreal ascent = 0;         // the line's baseline below its top
    int width = 0;            // the text's advance, rounded as QFontMetrics::horizontalAdvance measures it
    qsizetype glyphs = 0;
};

// Lays out `text` in `font` in one line, as QPainter::drawText(point, text) does.
laid_out_text_s lay_out_text(const QFont& font, const QString& text);

// Draws a laid out text as QPainter::drawText(baseline, text) draws it in `font` with the
// painter's pen: its glyphs, then the underline, strike-out and overline the font has. Only
// the glyphs that may reach into `area` (painter coordinates) are drawn.
void draw_laid_out_text(QPainter& p, const laid_out_text_s& text, const QFont& font, QPointF baseline,
                        const QRectF& area);

namespace laid_out_labels {

// Label texts at most this long are drawn whole at each paint (QPainter::drawText); longer
// ones are laid out once and kept.
inline constexpr qsizetype kDrawnWhole = kShortLabelText;
// What is kept together: the glyphs of the texts laid out (20 bytes each) and the characters of
// the short texts measured; the least recently asked for go first.
inline constexpr int64_t kKeepGlyphs = 1024 * 1024;

// The width of a label text (8-bit, as labels hold it) in `font`, whose name and style
// `font_key` tells, as QFontMetrics::horizontalAdvance measures the text whole; measured, or
// laid out when longer than kDrawnWhole, when first asked for and kept (shared by every panel
// window) while there is room.
int width(const QFont& font, const QByteArray& font_key, const QByteArray& text);
// A label text longer than kDrawnWhole laid out, the same way; valid until the next call.
const laid_out_text_s& text(const QFont& font, const QByteArray& font_key, const QByteArray& text);
// The glyphs of the texts laid out kept now.
int64_t kept_glyphs();
// Forgets every text (they are measured and laid out again when asked for).
void clear();

} // namespace laid_out_labels
