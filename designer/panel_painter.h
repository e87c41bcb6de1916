#pragma once
// Painting of a panel window (the Monitor window, a group window) from its model: the bitmaps
// of its pictures (as decoded, drawn scaled to their rectangles), its labels (painted from their
// text and look, only what shows; designer/label_text), the label fonts and text measure, and
// the paint steps in order: background, pictures, frames, labels, the dotted resize rectangle,
// the handles and the rubber band. The placed controls are child widgets and paint themselves
// over it.
#include "core/document_reader.h"
#include "designer/label_text.h"
#include "designer/panel/panel_labels.h"
#include "designer/panel/panel_model.h"
#include "designer/panel/picture_file_ledger.h"

#include <QColor>
#include <QFont>
#include <QImage>

#include <algorithm>
#include <list>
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

// A label font and its line: height and ascent. `key` tells its name and style apart (the
// laid out texts are kept by it).
struct label_font_s {
    QFont font;
    QByteArray key;
    int height = 0;
    int ascent = 0;
};
// The label fonts met so far, by name and style: at most kKeep of them, as many as a design
// has labels, so that the fonts its labels use stay met; past that the least recently asked
// for goes first.
// Their texts are measured and laid out in `texts`, which outlives them.
class LabelFonts {
public:
    static constexpr size_t kKeep = size_t(kMaxDesignLabels);
    explicit LabelFonts(LaidOutLabels& texts, size_t keep = kKeep) : texts_(texts), keep_(std::max<size_t>(1, keep)) {}
    // The font of a look, made when first asked for; valid until kKeep other fonts are asked for.
    const label_font_s& font(const label_look_s& look);
    // The width of a text in a font, as QFontMetrics::horizontalAdvance measures it whole, kept
    // (LaidOutLabels::width).
    int text_width(const label_font_s& f, const QByteArray& text) { return texts_.width(f.font, f.key, text); }
    LaidOutLabels& texts() { return texts_; }
    size_t size() const { return fonts_.size(); }

private:
    using key_s = std::pair<QByteArray, int32_t>;
    using entry_s = std::pair<key_s, label_font_s>;
    LaidOutLabels& texts_;
    size_t keep_;
    std::list<entry_s> fonts_; // the most recently asked for first
    std::map<key_s, std::list<entry_s>::iterator> index_;
};

// Measures label texts with the fonts labels are drawn in.
class FontLabelMeasure : public LabelTextMeasure {
public:
    explicit FontLabelMeasure(LaidOutLabels& texts) : fonts_(texts) {}
    QSize text_size(const label_look_s& look, const QByteArray& text) const override;

private:
    mutable LabelFonts fonts_;
};

// The size a label is painted at: its shown text measured in its font + 10.
QSize label_size(const panel_label_s& label, LabelFonts& fonts);
// Paints a label whose bitmap's top left is `at` (client coordinates), as its rendered bitmap
// shows it (transparent, the box of its look when it has one, the text at (5, 5) as drawn
// whole), only within `area` and the bitmap's rectangle, the bitmap as large as its text
// measured in its font + 10. A text longer than LaidOutLabels::kDrawnWhole is laid out whole
// when it first shows (and kept), and only its glyphs that reach into `area` are drawn; a label
// that does not show looks up no font and lays out nothing.
void paint_label(QPainter& p, const panel_label_s& label, QPoint at, const QRect& area, LabelFonts& fonts);
// What a picture whose file cannot be found or read shows at `target`: a grey face with a frame
// and a cross, painted directly (clipped to what the painter paints).
void paint_missing_picture(QPainter& p, const QRect& target);

class PanelBitmaps {
public:
    // Its labels' texts are measured and laid out in `texts`, which outlives it.
    explicit PanelBitmaps(LaidOutLabels& texts) : label_fonts_(texts) {}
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
