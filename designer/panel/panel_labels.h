#pragma once
// Text labels of a panel window as arithmetic: the size of a label's bitmap (its text measured
// through the window's font metrics, plus 10), how the bitmap is drawn, the edit box sizes, and
// what the label properties window is filled with. Plain code, no widgets.
#include "core/document_reader.h"
#include "designer/panel/panel_model.h"

#include <QByteArray>
#include <QSize>

// Measures text for labels; the window supplies it (font metrics of its platform).
class LabelTextMeasure {
public:
    virtual ~LabelTextMeasure() = default;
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

// A label text at most this long is drawn whole at every paint; a longer one is laid out once,
// when its label first shows, and drawn by the part that shows.
inline constexpr qsizetype kShortLabelText = 64;

// The text a label's bitmap shows: its replacement text, else its edit box's text.
const QByteArray& label_shown_text(const panel_label_s& label);

// The bitmap size of a label: its text size + 10 on each axis.
QSize label_bitmap_size(const LabelTextMeasure& measure, const label_look_s& look, const QByteArray& text);

// How the window draws a label's bitmap.
struct label_drawing_s {
    QSize size;
    bool fill = true;   // the box is filled with the brush (not for a clear brush)
    bool box = false;   // a rectangle from (pen width, pen width) to (width - 1, height - 1) with
                        // the pen and filled with the brush (framed, or brush colour = pen colour)
    rect_s box_rect;
    QPoint text_at{kLabelTextInset, kLabelTextInset};
};
label_drawing_s label_drawing(const panel_label_s& label);
// The same with a bitmap of `size` (the label's text measured where it is painted).
label_drawing_s label_drawing(const panel_label_s& label, QSize size);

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

// What the label properties window holds when "Ok" is pressed.
inline constexpr int32_t kMaxLabelLineWidth = kMaxLabelPenWidth;
struct label_choice_s {
    QByteArray font_name = "Arial";   // `font_name`
    uint32_t font_colour = kClBlack;   // `Font_ColorCombo`
    bool standard_style = true;        // `font_styleCombo` shows "standard"
    int32_t style_kind = 0;            // otherwise the style: 0 bold, 1 italic
    QByteArray word;                   // `Edit2`: empty keeps the label's text
    bool framed = true;                // "Frame" checked, else "Non-frame"
    int32_t line_width = 1;            // 1 to 5
    bool transparent = false;          // "Transparency" down
    uint32_t bg_color = 0;             // `bg_color`
    bool operator==(const label_choice_s&) const = default;
};

// The choice the properties window starts from for a label: its font name (when it has one),
// font colour and style, its text, frame, frame width (at least 1), transparency and brush colour.
label_choice_s label_choice(const panel_label_s& label);

// "Ok": the label is rendered anew with the choice. Its look is the font, colour and style
// chosen and the frame and background of the choice; it shows `word` (when not empty) while its
// edit box keeps its text; its bitmap is the shown text's size + 10. A frame width above 2 moves
// the label right and down by that width first. (On a panel the model then places the label,
// keeping it there: PanelEditor::apply_label_properties.)
void apply_label_choice(panel_label_s& label, const label_choice_s& choice, const LabelTextMeasure& measure);
