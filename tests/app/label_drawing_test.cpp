// Labels as the started program draws them on its panels, against the same text drawn whole by
// QPainter: every length, in several fonts and styles, whole or exposed piece by piece, the
// frame as wide as the text + 10.
#include "app_fixture.h"
#include "support/file_bytes.h"
#include "support/gallery.h"

#include "controls/canvas_rules.h"
#include "core/doc/document.h"
#include "core/doc/document_commands.h"
#include "designer/image_form.h"
#include "designer/panel_painter.h"
#include "designer/panel_widgets.h"
#include "platform/native_files.h"
#include "platform/text8.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRgb>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>

namespace {

// Text with kerning pairs, ligatures, accents, a tab and characters some fonts lack, in 8-bit
// bytes.
QByteArray label_text_of_length(int n, int salt)
{
    static const QByteArray base = "WAVE AVA Tea To fix office affluent over the lazy dog \x80" " 5 \x89 \xC9t\xE9\tYo LT ffi ";
    QByteArray t;
    for (int i = 0; t.size() < n; ++i)
        t += base.mid((i * 7 + salt) % base.size()) + QByteArray::number(i);
    return t.left(n);
}

struct label_case_s {
    QByteArray font_name; // empty: the program's font
    int32_t style = kLabelRegular;
    int length = 0;
    char not_drawn = 0; // when set: the byte after every 16th character and as the last one
    int32_t frame_style = kLabelNoFrame;
    int32_t pen_width = 0;
    uint32_t brush = kClWhite, pen = kClBlack, font_colour = kClBlack;
};

// A label as QPainter draws it whole onto a band of the panel (client coordinates): its box as
// its look has one, the bitmap as wide as its text + 10, the text whole at (5, 5).
void draw_label_whole(QPainter& p, const panel_label_s& l)
{
    const QFont font = label_font(l.look);
    const QFontMetrics metrics(font);
    const QString text = platform::from_8bit(label_shown_text(l));
    const QSize size(metrics.horizontalAdvance(text) + kLabelBitmapMargin, metrics.height() + kLabelBitmapMargin);
    panel_label_s sized = l;
    sized.bitmap = size;
    const label_drawing_s d = label_drawing(sized);
    p.save();
    p.setClipRect(QRect(QPoint(l.rect.left, l.rect.top), size), Qt::IntersectClip);
    p.translate(l.rect.left, l.rect.top);
    if (d.box) {
        QPen pen(colour_of(l.look.pen_colour));
        pen.setWidth(std::max(1, l.look.pen_width));
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(l.look.pen_width > 0 ? pen : QPen(Qt::NoPen));
        p.setBrush(d.fill ? QBrush(colour_of(l.look.brush_colour)) : QBrush(Qt::NoBrush));
        p.drawRect(QRect(d.box_rect.left, d.box_rect.top, d.box_rect.right - d.box_rect.left - 1,
                         d.box_rect.bottom - d.box_rect.top - 1));
    }
    p.setFont(font);
    p.setPen(colour_of(l.look.font_colour));
    p.drawText(QPoint(kLabelTextInset, kLabelTextInset + metrics.ascent()), text);
    p.restore();
}

// The band `band` of the panel (client coordinates), painted by `paint` exposure by exposure:
// strips `strip` pixels wide (0: the whole band at once).
template <typename Paint>
QImage band_image(const QRect& band, int strip, Paint paint)
{
    QImage img(band.size(), QImage::Format_RGB32);
    img.fill(canvas::clBtnFace);
    QPainter p(&img);
    p.translate(-band.topLeft());
    p.setRenderHint(QPainter::Antialiasing, false);
    const int step = strip > 0 ? strip : band.width();
    for (int x = band.left(); x <= band.right(); x += step) {
        const QRect exposed(x, band.top(), std::min(step, band.right() + 1 - x), band.height());
        p.save();
        p.setClipRect(exposed);
        paint(p, exposed);
        p.restore();
    }
    return img;
}

// The first column where two images differ, or -1.
int first_different_column(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 0;
    for (int x = 0; x < a.width(); ++x)
        for (int y = 0; y < a.height(); ++y)
            if (a.pixel(x, y) != b.pixel(x, y))
                return x;
    return -1;
}

// Pixels of two images of one size that differ by more than their edges' shading may (a channel
// by more than 96 of 255): where a glyph, a stroke or a box is drawn in one only.
struct strong_differences_s {
    int pixels = 0;
    int first_column = -1;
};
strong_differences_s strong_differences(const QImage& a, const QImage& b)
{
    strong_differences_s out;
    for (int x = 0; x < a.width(); ++x)
        for (int y = 0; y < a.height(); ++y) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int most = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                       std::abs(qBlue(p) - qBlue(q))});
            if (most > 96) {
                ++out.pixels;
                if (out.first_column < 0)
                    out.first_column = x;
            }
        }
    return out;
}
// At most so many such pixels are taken for shading.
constexpr int kShadingPixels = 2;

class LabelDrawingProgram : public StartedProgram {
protected:
    void SetUp() override
    {
        StartedProgram::SetUp();
        finish_splash();
        ASSERT_TRUE(dir.isValid());
        MainForm->documents().hooks().file_dialog = [this](const file_dialog_request_s&) { return answer; };
    }

    // A design of one label per case, one below the other 40 pixels apart, each with the
    // rectangle the program gives its text, opened with File > Open; the Monitor window shown.
    TImageForm* open_labels(const std::vector<label_case_s>& cases)
    {
        design_document_s d;
        for (size_t k = 0; k < cases.size(); ++k) {
            const label_case_s& c = cases[k];
            label_record_s l;
            l.left = l.rect_left = 20;
            l.top = l.rect_top = 20 + 40 * int32_t(k);
            l.width = 60;
            l.height = 13;
            l.text = label_text_of_length(c.length, int(k));
            if (c.not_drawn) {
                for (int i = 16; i < c.length; i += 17)
                    l.text[i] = c.not_drawn;
                l.text[c.length - 1] = c.not_drawn;
            }
            l.font_name = c.font_name;
            l.font_style = c.style;
            l.frame_style = c.frame_style;
            l.pen_width = c.pen_width;
            l.brush_colour = int32_t(c.brush);
            l.pen_colour = int32_t(c.pen);
            l.font_colour = int32_t(c.font_colour);
            label_look_s look;
            look.font_name = c.font_name;
            look.font_style = c.style;
            const QFontMetrics metrics(label_font(look));
            l.rect_right = l.rect_left + metrics.horizontalAdvance(platform::from_8bit(l.text)) + kLabelBitmapMargin;
            l.rect_bottom = l.rect_top + metrics.height() + kLabelBitmapMargin;
            d.monitor.labels.push_back(l);
        }
        const QString path = dir.filePath(QStringLiteral("labels.orv"));
        QString error;
        EXPECT_TRUE(save_file_bytes(path, write_design_document(d), &error)) << error.toStdString();
        answer = path;
        EXPECT_TRUE(MainForm->documents().file_open()) << boxes.describe();
        EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
        MainForm->ShowImageControlWindow1->trigger();
        return MainForm->monitor_window();
    }

    // Each label of the Monitor window as its painting draws it (whole, and exposed in strips of
    // 97 and 333 pixels) against the same label drawn whole: the same pixels, or (`shaded`) the
    // same but for the shading of a few pixels.
    void expect_drawn_whole(TImageForm* m, const std::vector<label_case_s>& cases, bool shaded = false)
    {
        const PanelModel& model = m->editor().model();
        ASSERT_EQ(model.labels().size(), cases.size());
        for (size_t k = 0; k < cases.size(); ++k) {
            const label_case_s& c = cases[k];
            const panel_label_s& l = model.labels()[k];
            SCOPED_TRACE(QStringLiteral("label %1: font \"%2\", style %3, %4 characters, frame style %5, pen %6, "
                                        "byte 0x%7")
                             .arg(k + 1)
                             .arg(QString::fromLatin1(c.font_name))
                             .arg(c.style)
                             .arg(c.length)
                             .arg(c.frame_style)
                             .arg(c.pen_width)
                             .arg(uint8_t(c.not_drawn), 2, 16, QLatin1Char('0'))
                             .toStdString());
            const QRect band(0, l.rect.top - 8, l.rect.right + 20, 40);
            const QImage whole = band_image(band, 0, [&](QPainter& p, const QRect&) { draw_label_whole(p, l); });
            for (const int strip : {0, 97, 333}) {
                const QImage drawn = band_image(band, strip, [&](QPainter& p, const QRect& exposed) {
                    m->widgets().paint(p, exposed, canvas::clBtnFace);
                });
                int column = -1;
                if (shaded) {
                    ASSERT_EQ(drawn.size(), whole.size());
                    const strong_differences_s d = strong_differences(drawn, whole);
                    EXPECT_LE(d.pixels, kShadingPixels) << "strips of " << strip << ": differs from x "
                                                        << d.first_column + band.left();
                    column = d.pixels > kShadingPixels ? d.first_column : -1;
                } else {
                    column = first_different_column(drawn, whole);
                    EXPECT_EQ(column, -1) << "strips of " << strip << ": differs at x " << column + band.left();
                }
                if (column >= 0 && !saved_difference) {
                    saved_difference = true;
                    drawn.copy(std::max(0, column - 200), 0, 400, band.height()).save(gallery_dir() + QStringLiteral("/label_drawn.png"));
                    whole.copy(std::max(0, column - 200), 0, 400, band.height()).save(gallery_dir() + QStringLiteral("/label_whole.png"));
                }
            }
        }
    }

    QTemporaryDir dir;
    QString answer;
    bool saved_difference = false;
};

// The cases of one length: each font in each style, framed or not, filled, transparent or not.
std::vector<label_case_s> label_cases(std::initializer_list<QByteArray> fonts, std::initializer_list<int> lengths)
{
    std::vector<label_case_s> out;
    int n = 0;
    for (const int length : lengths)
        for (const QByteArray& font : fonts)
            for (const int32_t style : {kLabelRegular, kLabelBold, kLabelItalic}) {
                label_case_s c;
                c.font_name = font;
                c.style = style;
                c.length = length;
                switch (n++ % 3) {
                case 0: break;                                                   // plain, white behind
                case 1: c.frame_style = kLabelFramed, c.pen_width = 1 + n % 5; break; // black frame
                case 2: c.brush = c.pen = 0xC0FFC0, c.pen_width = 1, c.font_colour = 0x800000; break; // filled box
                }
                out.push_back(c);
            }
    return out;
}

// The cases of 65 and 140 characters in each of `fonts`, each with a soft hyphen, then CR, LF
// and FF after every 16th character and as the last one.
std::vector<label_case_s> cases_with_characters_not_drawn(std::initializer_list<QByteArray> fonts)
{
    std::vector<label_case_s> cases;
    for (const char not_drawn : {'\xAD', '\r', '\n', '\f'}) {
        std::vector<label_case_s> some = label_cases(fonts, {65, 140});
        for (label_case_s& c : some)
            c.not_drawn = not_drawn;
        cases.insert(cases.end(), some.begin(), some.end());
    }
    return cases;
}

// Each label of the Monitor window framed at its text's width + 10, as QFontMetrics measures the
// text whole.
void expect_frames_as_wide_as_their_text(TImageForm* m)
{
    const PanelModel& model = m->editor().model();
    for (size_t k = 0; k < model.labels().size(); ++k) {
        const panel_label_s& l = model.labels()[k];
        const QFontMetrics metrics(label_font(l.look));
        EXPECT_EQ(m->widgets().label_size(l.id).width(),
                  metrics.horizontalAdvance(platform::from_8bit(l.text)) + kLabelBitmapMargin)
            << "label " << k + 1;
    }
}

} // namespace

// Labels longer than 64 characters were drawn in pieces of 64 placed by the sum of their
// characters' widths, each piece shaped whole: a gap after every 64th character ("WAVE AVA
// Te  To fi"), and a frame up to 9 pixels wider than the text. A label now looks as its text
// drawn whole, in every font and style, however its panel is exposed, its frame at the text's
// width + 10; labels of 64 characters or fewer are drawn as before.
TEST_F(LabelDrawingProgram, labels_of_every_length_look_as_their_text_drawn_whole)
{
    const std::vector<label_case_s> cases =
        label_cases({"", "DejaVu Serif", "Nimbus Roman", "C059", "Nimbus Sans Narrow", "Droid Sans Fallback"},
                    {1, 20, 64, 65, 140});
    TImageForm* m = open_labels(cases);
    ASSERT_NE(m, nullptr);
    expect_drawn_whole(m, cases);
}

TEST_F(LabelDrawingProgram, labels_of_the_longest_text_look_as_their_text_drawn_whole)
{
    const std::vector<label_case_s> cases =
        label_cases({"", "DejaVu Serif", "Droid Sans Fallback"}, {int(kMaxPanelText)});
    TImageForm* m = open_labels(cases);
    ASSERT_NE(m, nullptr);
    expect_drawn_whole(m, cases);

    // The Monitor window scrolled into the middle of the first: what shows is the text drawn whole.
    m->resize(640, 300);
    QCoreApplication::processEvents();
    auto* scroll = m->findChild<QScrollArea*>(QStringLiteral("PanelScroll"));
    ASSERT_NE(scroll, nullptr);
    scroll->horizontalScrollBar()->setValue(12345);
    const int at = scroll->horizontalScrollBar()->value();
    ASSERT_GT(at, 10000);
    const QImage shown = scroll->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const panel_label_s& l = m->editor().model().labels()[0];
    const QRect band(at, 0, shown.width(), l.rect.top + 30);
    const QImage whole = band_image(band, 0, [&](QPainter& p, const QRect&) { draw_label_whole(p, l); });
    EXPECT_EQ(first_different_column(shown.copy(0, 0, band.width(), band.height()), whole), -1);
    save_gallery(m, QStringLiteral("monitor_long_label"));
}

// Characters a painter does not draw (a soft hyphen, CR, LF, FF) moved the glyphs after them by
// about a character in labels longer than 64 characters, in fonts that draw some characters
// from a font that stands in (54 of 80 such labels in a run), and a label ending in a soft
// hyphen showed a hyphen and got a frame 4 to 7 pixels wider than its text + 10. Such labels
// look as their text drawn whole.
TEST_F(LabelDrawingProgram, labels_with_characters_not_drawn_look_as_their_text_drawn_whole)
{
    for (const char* family : {"DejaVu Math TeX Gyre", "Droid Sans Fallback"})
        ASSERT_TRUE(QFontDatabase::hasFamily(QString::fromLatin1(family)))
            << family << " is not installed (fonts-dejavu-extra, fonts-droid-fallback)";
    const std::vector<label_case_s> cases =
        cases_with_characters_not_drawn({"DejaVu Math TeX Gyre", "Droid Sans Fallback", ""});
    TImageForm* m = open_labels(cases);
    ASSERT_NE(m, nullptr);
    expect_drawn_whole(m, cases);
    expect_frames_as_wide_as_their_text(m);
}

// In a symbol-encoded font the byte 0xAD is a glyph of its own (an arrow in "Standard Symbols
// PS"), which a painter draws: a label of more than 64 characters ending in it lost its last
// glyph (54 of 3,024 labels tried), as the rule that a soft hyphen ending a text shows nothing
// took it for one. Such labels look as their text drawn whole, with their CR, LF and FF too.
TEST_F(LabelDrawingProgram, labels_in_a_symbol_font_look_as_their_text_drawn_whole)
{
    ASSERT_TRUE(QFontDatabase::hasFamily(QStringLiteral("Standard Symbols PS")))
        << "Standard Symbols PS is not installed (fonts-urw-base35)";
    const std::vector<label_case_s> cases = cases_with_characters_not_drawn({"Standard Symbols PS"});
    TImageForm* m = open_labels(cases);
    ASSERT_NE(m, nullptr);
    expect_drawn_whole(m, cases, true);
    expect_frames_as_wide_as_their_text(m);
}
