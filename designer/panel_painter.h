#pragma once
// Painting of a panel window (the Monitor window, a group window) from its model: the bitmaps
// of its pictures (as loaded, and stretched to their rectangles) and of its labels (rendered
// from their text and look), the label text measure, and the paint steps in order: background,
// pictures, frames, labels, the dotted resize rectangle, the handles and the rubber band. The
// placed controls are child widgets and paint themselves over it.
#include "designer/panel/panel_labels.h"
#include "designer/panel/panel_model.h"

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
// What a picture whose file cannot be found shows, at the size of its rectangle.
QImage missing_picture_image(QSize size);

class PanelBitmaps {
public:
    // A picture's bitmap as loaded; its drawn bitmap follows its rectangle's size.
    void set_picture(int32_t id, const QImage& loaded);
    const QImage* loaded(int32_t id) const;
    // The loaded bitmap stretched to `size`; every stretch starts from the loaded bitmap.
    const QImage& drawn(int32_t id, QSize size);
    // The label's rendered bitmap, rendered again when its text, look or size changed.
    const QImage& label(const panel_label_s& label);
    // Forgets the bitmaps of pictures and labels the model no longer has.
    void prune(const PanelModel& model);
    void clear();

private:
    struct picture_s {
        QImage loaded;
        QImage drawn;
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
