#pragma once
// Painting of a panel window (the Monitor window, a group window) from its model: the bitmaps
// of its pictures (as decoded, drawn scaled to their rectangles) and of its labels (rendered
// from their text and look), the label text measure, and the paint steps in order: background,
// pictures, frames, labels, the dotted resize rectangle, the handles and the rubber band. The
// placed controls are child widgets and paint themselves over it.
#include "designer/panel/panel_labels.h"
#include "designer/panel/panel_model.h"
#include "designer/panel/picture_file_ledger.h"

#include <QColor>
#include <QFont>
#include <QImage>

#include <unordered_map>
#include <vector>

class QPainter;

// The font a label is drawn in: its font name (empty: the program's font), its style, at the
// size of a new bitmap's font (8 points), whatever size the label had before.
QFont label_font(const label_look_s& look);
// Colour number (blue x 65536 + green x 256 + red) as a colour, and back.
QColor colour_of(uint32_t number);
uint32_t colour_number(const QColor& c);

// Measures label texts with the fonts labels are drawn in.
class FontLabelMeasure : public LabelTextMeasure {
public:
    QSize text_size(const label_look_s& look, const QByteArray& text) const override;
};

// A label's rendered bitmap: transparent, the box of its look when it has one, the text at (5, 5).
QImage render_label(const panel_label_s& label);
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
    // The label's rendered bitmap, rendered again when its text, look or size changed.
    const QImage& label(const panel_label_s& label);
    // The pixels of the largest bitmap kept for painting its pictures: the stretched copies of
    // their last paint (shared with other panels); the decoded files aside. Placeholders keep none.
    int64_t largest_made_pixels() const;
    // Counts the files of its pictures' decoded bitmaps into `files`.
    void count_files(PictureFileLedger& files) const;
    // Forgets the bitmaps of pictures and labels the model no longer has.
    void prune(const PanelModel& model);
    void clear();

private:
    struct picture_s {
        QImage loaded;    // null: the placeholder
        QString file;     // the file it was decoded from
        QSize drawn_size; // the size of its last paint
    };
    struct label_s {
        QByteArray text;
        label_look_s look;
        QSize size;
        QImage image;
    };
    std::unordered_map<int32_t, picture_s> pictures_;
    std::unordered_map<int32_t, label_s> labels_;
};

// Paints the panel: the background in `face`, then the steps of `ops` (client coordinates).
void paint_panel(QPainter& p, const QRect& area, const QColor& face, const std::vector<paint_op_s>& ops,
                 const PanelModel& model, PanelBitmaps& bitmaps);
