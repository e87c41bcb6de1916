#pragma once
// A text laid out whole in one line, as QPainter::drawText lays it out (shaped once: kerning,
// ligatures, the fonts that stand in for characters the font lacks, the direction of the
// application), kept as its glyph runs, so that a paint draws only the glyphs that reach into
// what it paints; and the label texts so laid out, kept while they are painted.
#include "designer/panel/panel_labels.h"

#include <QByteArray>
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <list>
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

// The label texts of the panel windows measured, and laid out whole when longer than
// kDrawnWhole, each when first asked for, by font and text; kept, shared by every panel window,
// while there is room. The shell owns one for the run.
class LaidOutLabels {
public:
    // Label texts at most this long are drawn whole at each paint (QPainter::drawText); longer
    // ones are laid out once and kept.
    static constexpr qsizetype kDrawnWhole = kShortLabelText;
    // What is kept together: the glyphs of the texts laid out (20 bytes each) and the characters
    // of the short texts measured; the least recently asked for go first.
    static constexpr int64_t kKeepGlyphs = 1024 * 1024;

    // The width of a label text (8-bit, as labels hold it) in `font`, whose name and style
    // `font_key` tells, as QFontMetrics::horizontalAdvance measures the text whole.
    int width(const QFont& font, const QByteArray& font_key, const QByteArray& text);
    // A label text longer than kDrawnWhole laid out; valid until the next call.
    const laid_out_text_s& text(const QFont& font, const QByteArray& font_key, const QByteArray& text);
    // The glyphs of the texts laid out kept now.
    int64_t kept_glyphs() const { return kept_laid_out_; }
    // Forgets every text (they are measured and laid out again when asked for).
    void clear();

private:
    using key_s = std::pair<QByteArray, QByteArray>; // font key, text
    struct entry_s {
        key_s key;
        laid_out_text_s text; // a short text: its width only
        int64_t cost = 0;     // its glyphs, or a short text's characters
    };
    const laid_out_text_s& find_or_make(const QFont& font, const QByteArray& font_key, const QByteArray& bytes);

    std::list<entry_s> kept_; // the most recently asked for first
    QHash<key_s, std::list<entry_s>::iterator> index_;
    int64_t kept_cost_ = 0;
    int64_t kept_laid_out_ = 0;
};
