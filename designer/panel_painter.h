#pragma once
// Painting of a panel window (the Monitor window, a group window) from its model: the bitmaps
// of its pictures (as decoded, drawn scaled to their rectangles), its labels (painted from their
// text and look, only what shows), the label text measure, and the paint steps in order: background,
// pictures, frames, labels, the dotted resize rectangle, the handles and the rubber band. The
// placed controls are child widgets and paint themselves over it.
#include "designer/panel/panel_labels.h"
#include "designer/panel/panel_model.h"
#include "designer/panel/picture_file_ledger.h"

#include <QColor>
#include <QFont>
#include <QImage>

#include <array>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

class QPainter;

// The font a label is drawn in: its font name (empty: the program's font), its style, at the
// size of a new bitmap's font (8 points), whatever size the label had before.
QFont label_font(const label_look_s& look);
// Colour number (blue x 65536 + green x 256 + red) as a colour, and back.
QColor colour_of(uint32_t number);
uint32_t colour_number(const QColor& c);

// A label font and what its texts are laid out with: the advance of each of the 256 characters
// of an 8-bit text, the line height and ascent. A text longer than kLabelTextPiece characters is
// drawn in pieces of that many, each at the sum of the advances before it, so that painting a
// part of it lays out only the pieces that show.
inline constexpr int kLabelTextPiece = 64;
struct label_font_s {
    QFont font;
    std::array<qreal, 256> advance{};
    int height = 0;
    int ascent = 0;
};
// The label fonts met so far, by name and style (forgotten all at once past 64 of them).
class LabelFonts {
public:
    const label_font_s& font(const label_look_s& look);
    // The width of a text: as the font measures it up to kLabelTextPiece characters, else the
    // sum of its characters' advances (rounded up).
    int text_width(const label_font_s& f, const QByteArray& text) const;

private:
    std::map<std::pair<QByteArray, int32_t>, label_font_s> fonts_;
};

// Measures label texts with the fonts labels are drawn in.
class FontLabelMeasure : public LabelTextMeasure {
public:
    QSize text_size(const label_look_s& look, const QByteArray& text) const override;

private:
    mutable LabelFonts fonts_;
};

// Paints a label whose bitmap's top left is `at` (client coordinates), as its rendered bitmap
// shows it (transparent, the box of its look when it has one, the text at (5, 5)), only within
// `area` and the bitmap's rectangle: nothing is laid out of a text piece that does not show.
void paint_label(QPainter& p, const panel_label_s& label, QPoint at, const QRect& area, LabelFonts& fonts);
// What a picture whose file cannot be found or read shows at `target`: a grey face with a frame
// and a cross, painted directly (clipped to what the painter paints).
void paint_missing_picture(QPainter& p, const QRect& target);

class PanelBitmaps {
public:
    // A picture's bitmap as decoded from `file` (shared with every picture of the file); it is
    // drawn at its rectangle's size, scaled as it is painted.
    void set_picture(int32_t id, const QImage& loaded, const QString& file);
    // A picture whose file is missing or refused: it shows the placeholder and holds no bitmap.
    void set_placeholder(int32_t id);
    // The decoded bitmap of a picture (a null image for a placeholder); null when unknown.
    const QImage* loaded(int32_t id) const;
    // Paints a picture at `target` (client coordinates): its bitmap when drawn at its own size;
    // else scaled, from a kept copy when that is small (shared_pictures::stretched), otherwise
    // as it is painted, clipped to what shows; the placeholder for a picture without a bitmap.
    void paint_picture(QPainter& p, int32_t id, const QRect& target);
    // The fonts its labels are painted in (labels keep no bitmap).
    LabelFonts& label_fonts() { return label_fonts_; }
    // The pixels of the largest bitmap kept for painting its pictures: the stretched copies of
    // their last paint (shared with other panels); the decoded files aside. Placeholders keep none.
    int64_t largest_made_pixels() const;
    // Counts the files of its pictures' decoded bitmaps into `files`.
    void count_files(PictureFileLedger& files) const;
    // Forgets the bitmaps of pictures the model no longer has.
    void prune(const PanelModel& model);
    void clear();

private:
    struct picture_s {
        QImage loaded;    // null: the placeholder
        QString file;     // the file it was decoded from
        QSize drawn_size; // the size of its last paint
    };
    std::unordered_map<int32_t, picture_s> pictures_;
    LabelFonts label_fonts_;
};

// Paints the panel: the background in `face`, then the steps of `ops` (client coordinates).
void paint_panel(QPainter& p, const QRect& area, const QColor& face, const std::vector<paint_op_s>& ops,
                 const PanelModel& model, PanelBitmaps& bitmaps);
