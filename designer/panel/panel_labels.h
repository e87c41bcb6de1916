#pragma once
// Text labels of a panel window as arithmetic: the size of a label's bitmap (its text measured
// through the window's font metrics, plus 10), how the bitmap is drawn, the edit box sizes, and
// what the label properties window is filled with. Plain code, no widgets.
#include "designer/panel/panel_model.h"

#include <QByteArray>
#include <QSize>

// Measures text for labels; the window supplies it (font metrics of its platform).
class label_text_measure {
public:
    virtual ~label_text_measure() = default;
    // Width and height of `text` in the font of `look` (its name and style, at the default
    // size of a new bitmap's font).
    virtual QSize text_size(const label_look_s& look, const QByteArray& text) const = 0;
};

// A new label's edit box: 60 x 18, font size 8, no border.
inline constexpr int kLabelEditWidth = 60;
inline constexpr int kLabelEditHeight = 18;
inline constexpr int kLabelEditFontSize = 8;
// The rendered bitmap is this much wider and higher than its text; the text starts at
// (kLabelTextInset, kLabelTextInset).
inline constexpr int kLabelBitmapMargin = 10;
inline constexpr int kLabelTextInset = 5;
// Enter sizes the edit box to 6 pixels per character and the font size + 5 high.
inline constexpr int kLabelEditCharWidth = 6;

// The bitmap size of a label: its text size + 10 on each axis.
QSize label_bitmap_size(const label_text_measure& measure, const label_look_s& look, const QByteArray& text);

// How the window draws a label's bitmap.
struct label_drawing_s {
    QSize size;
    bool box = false;   // a rectangle from (pen width, pen width) to (width - 1, height - 1) with
                        // the pen and filled with the brush (framed, or brush colour = pen colour)
    rect_s box_rect;
    QPoint text_at{kLabelTextInset, kLabelTextInset};
};
label_drawing_s label_drawing(const panel_label_s& label);

// What the label properties window shows for a label (filled before it is shown).
struct label_properties_s {
    uint32_t colour = 0;             // `Edit1` colour and `RzColorPicker1`: the brush colour
    QByteArray text;                 // `Edit2`
    int font_style_index = -1;       // `font_styleCombo`: 0 standard, 1 bold, 2 italic; -1 unchanged
    int line_width_index = 0;        // `line_w_Combo`: pen width - 1
    bool framed = false;             // `fram_Radio` checked, else `non_Radio`
    bool transparency = false;       // `RzBitBtn1` down: brush clWhite and pen black
    uint32_t font_colour = 0;        // `Font_ColorCombo`
};
label_properties_s label_properties(const panel_label_s& label);
