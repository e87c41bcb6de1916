// Long label texts laid out whole once and drawn by the glyphs that show, against QPainter
// drawing the same text whole: fonts, styles, decorations and sizes, exposed whole or in strips;
// and the label fonts kept while a design's labels use them.
#include "designer/label_text.h"
#include "designer/panel_painter.h"
#include "platform/text8.h"
#include "support/counting_paint_device.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

QString text_for_layout(int n)
{
    static const QString base = QStringLiteral("WAVE AVA Tea To fix office affluent over the lazy dog € 5 ‰ Été\tYo LT ffi ");
    QString t;
    while (t.size() < n)
        t += base;
    return t.left(n);
}

QImage white_strip(QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

void use_text_pen(QPainter& p, const QFont& font)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setFont(font);
    p.setPen(QColor(20, 40, 160));
}

// The text drawn on a white strip with its baseline at (5, 5 + ascent): by QPainter whole, or
// from its layout exposure by exposure (strips `strip` pixels wide; 0 the whole at once).
QImage whole_text(const QFont& font, const QString& text, QSize size)
{
    QImage img = white_strip(size);
    QPainter p(&img);
    use_text_pen(p, font);
    p.drawText(QPoint(5, 5 + QFontMetrics(font).ascent()), text);
    return img;
}

QImage laid_out_text(const QFont& font, const laid_out_text_s& laid, QSize size, int strip)
{
    QImage img = white_strip(size);
    QPainter p(&img);
    use_text_pen(p, font);
    const int step = strip > 0 ? strip : size.width();
    for (int x = 0; x < size.width(); x += step) {
        const QRect exposed(x, 0, std::min(step, size.width() - x), size.height());
        p.save();
        p.setClipRect(exposed);
        draw_laid_out_text(p, laid, font, QPointF(5, 5 + QFontMetrics(font).ascent()), exposed);
        p.restore();
    }
    return img;
}

int first_column_differing(const QImage& a, const QImage& b)
{
    for (int x = 0; x < a.width(); ++x)
        for (int y = 0; y < a.height(); ++y)
            if (a.pixel(x, y) != b.pixel(x, y))
                return x;
    return -1;
}

} // namespace

// What QPainter::drawText of a whole text shows (kerning, ligatures, characters from the fonts
// that stand in, an underline, strike-out and overline without a break), in every font, style
// and size, is what the layout drawn by the glyphs that show shows, however it is exposed; its
// width is the text's as QFontMetrics measures it.
TEST(LaidOutText, draws_as_the_text_drawn_whole_in_every_font_style_and_size)
{
    const char* families[] = {"DejaVu Sans", "DejaVu Serif", "Nimbus Roman", "C059", "Droid Sans Fallback"};
    enum style { regular, bold, italic, underline, strike_out, overline, bold_italic_underline };
    for (const int length : {65, 140, 4096})
        for (const char* family : families)
            for (const int s : {regular, bold, italic, underline, strike_out, overline, bold_italic_underline})
                for (const int points : {6, 8, 11, 16}) {
                    if (length == 4096 && points != 8 && s != underline)
                        continue; // the longest in one size, and underlined in every size
                    QFont font(QString::fromLatin1(family));
                    font.setPointSize(points);
                    font.setBold(s == bold || s == bold_italic_underline);
                    font.setItalic(s == italic || s == bold_italic_underline);
                    font.setUnderline(s == underline || s == bold_italic_underline);
                    font.setStrikeOut(s == strike_out);
                    font.setOverline(s == overline);
                    const QString text = text_for_layout(length);
                    SCOPED_TRACE(QStringLiteral("%1 %2 pt, style %3, %4 characters").arg(family).arg(points).arg(s).arg(length).toStdString());
                    const laid_out_text_s laid = lay_out_text(font, text);
                    const int width = QFontMetrics(font).horizontalAdvance(text);
                    EXPECT_EQ(laid.width, width);
                    const QSize size(width + 10, QFontMetrics(font).height() + 10);
                    const QImage whole = whole_text(font, text, size);
                    for (const int strip : {0, 61, 250}) {
                        const int column = first_column_differing(laid_out_text(font, laid, size, strip), whole);
                        EXPECT_EQ(column, -1) << "strips of " << strip;
                    }
                }
}

// A paint draws the glyphs near what it paints only: of a text of 4096 characters, a strip of
// 100 pixels draws those that reach into it, wherever it lies.
TEST(LaidOutText, a_paint_draws_only_the_glyphs_near_what_it_paints)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(8);
    const laid_out_text_s laid = lay_out_text(font, text_for_layout(4096));
    ASSERT_GT(laid.width, 20000);
    for (const int left : {0, 15000, laid.width - 60}) {
        SCOPED_TRACE(left);
        const QRect strip(left, 0, 100, 30);
        CountingDevice device({laid.width + 10, 30});
        {
            QPainter p(&device);
            p.setClipRect(strip);
            draw_laid_out_text(p, laid, font, QPointF(5, 20), strip);
        }
        const QRectF& drawn = device.engine.text_bounds;
        ASSERT_FALSE(drawn.isNull()) << "the glyphs in the strip are drawn";
        // From the strip's start (or the text's) to its end (or the text's), within a glyph's reach.
        EXPECT_LT(drawn.left(), std::max(strip.left(), 5) + 20.0);
        EXPECT_GT(drawn.right(), std::min(strip.right(), laid.width) - 20.0);
        EXPECT_GT(drawn.left(), strip.left() - 60.0);
        EXPECT_LT(drawn.right(), strip.right() + 60.0);
    }
}

// A design's labels may each name a font of their own (up to a design's 4096 labels): the fonts
// were forgotten all at once at the 65th, and each forgotten font was made again at the next
// paint of its labels (a second a scroll step). Fonts asked for again are kept; past the
// cache's bound the least recently asked for goes first, the rest stay.
TEST(LabelFontsCache, keeps_the_fonts_in_use_and_drops_the_least_recently_used_past_its_bound)
{
    ASSERT_GE(LabelFonts::kKeep, size_t(kMaxDesignLabels)) << "every label of a design may have a font of its own";
    const auto look = [](int k) {
        label_look_s l;
        l.font_name = "Label Font " + QByteArray::number(k);
        l.font_style = 1 + k % 3;
        return l;
    };
    LaidOutLabels texts;
    LabelFonts fonts(texts, 200);
    std::vector<const label_font_s*> made;
    for (int k = 0; k < 200; ++k)
        made.push_back(&fonts.font(look(k)));
    EXPECT_EQ(fonts.size(), 200u);
    for (int k = 0; k < 200; ++k)
        EXPECT_EQ(&fonts.font(look(k)), made[size_t(k)]) << "font " << k << " kept, not made again";
    // One more: font 0, the least recently asked for, goes; the others stay.
    fonts.font(look(200));
    EXPECT_EQ(fonts.size(), 200u);
    for (int k = 1; k < 200; ++k)
        EXPECT_EQ(&fonts.font(look(k)), made[size_t(k)]) << "font " << k;
    EXPECT_EQ(fonts.font(look(0)).font.family(), QStringLiteral("Label Font 0"));
}
