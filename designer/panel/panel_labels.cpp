/*
 * Turns a panel label's look into what the window needs: the bitmap size (measured text plus a
 * margin), the drawing flags, and the starting state of the properties window. label_choice reads
 * a label through label_properties, and apply_label_choice writes a choice back.
 * apply_label_choice rebuilds the look, the shown text, the bitmap size and the rectangle in that
 * order, because each step reads the one before it.
 */
#include "designer/panel/panel_labels.h"

#include <algorithm>

const QByteArray& label_shown_text(const panel_label_s& label)
{
    // An empty replacement means there is none, so the edit box text is drawn instead;
    // apply_label_choice never stores a replacement equal to the text.
    return label.shown.isEmpty() ? label.text : label.shown;
}

QSize label_bitmap_size(const LabelTextMeasure& measure, const label_look_s& look, const QByteArray& text)
{
    const QSize t = measure.text_size(look, text);
    // Example: text measuring 40 x 12 gives a 50 x 22 bitmap.
    return {t.width() + kLabelBitmapMargin, t.height() + kLabelBitmapMargin};
}

label_drawing_s label_drawing(const panel_label_s& label) { return label_drawing(label, label.bitmap); }

label_drawing_s label_drawing(const panel_label_s& label, QSize size)
{
    label_drawing_s d;
    d.size = size;
    const label_look_s& look = label.look;
    d.fill = !look.clear_brush;
    d.box = look.frame_style == kLabelFramed || look.brush_colour == look.pen_colour;
    // A negative pen width counts as 0 and one above the maximum counts as the maximum, so the
    // box's top left is never negative.
    const int32_t pen = std::clamp(look.pen_width, 0, kMaxLabelLineWidth);
    // Example: pen 2 on a 50 x 22 bitmap gives a box from (2, 2) to (49, 21).
    d.box_rect = {pen, pen, d.size.width() - 1, d.size.height() - 1};
    return d;
}

label_properties_s label_properties(const panel_label_s& label)
{
    label_properties_s p;
    const label_look_s& look = label.look;
    p.colour = look.brush_colour;
    p.text = label.text;
    switch (look.font_style) {
    case kLabelRegular: p.font_style_index = 0; break;
    case kLabelBold: p.font_style_index = 1; break;
    case kLabelItalic: p.font_style_index = 2; break;
    default: p.font_style_index = -1; break;
    }
    // Pen width 1 is index 0; a pen width of 0 gives -1.
    p.line_width_index = look.pen_width - 1;
    p.framed = look.frame_style == kLabelFramed;
    // Transparency is read only from this colour pair, which is the pair apply_label_choice writes
    // for a transparent choice; clear_brush is not consulted.
    p.transparency = look.brush_colour == kClWhite && look.pen_colour == kClBlack;
    p.font_colour = look.font_colour;
    return p;
}

label_choice_s label_choice(const panel_label_s& label)
{
    const label_properties_s p = label_properties(label);
    label_choice_s c;
    if (!label.look.font_name.isEmpty())
        c.font_name = label.look.font_name;
    c.font_colour = p.font_colour;
    // Any style other than bold or italic, an unknown one included, shows as standard.
    c.standard_style = label.look.font_style != kLabelBold && label.look.font_style != kLabelItalic;
    c.style_kind = label.look.font_style == kLabelItalic ? 1 : 0;
    c.word = p.text;
    c.framed = p.framed;
    // A pen width of 0 (a transparent, unframed label) shows as 1.
    c.line_width = std::clamp(label.look.pen_width, 1, kMaxLabelLineWidth);
    c.transparent = p.transparency;
    c.bg_color = p.colour;
    return c;
}

void apply_label_choice(panel_label_s& label, const label_choice_s& c, const LabelTextMeasure& measure)
{
    const int32_t width = std::clamp(c.line_width, 1, kMaxLabelLineWidth);
    label_look_s look;
    look.font_name = c.font_name;
    look.font_colour = c.font_colour;
    look.font_style = c.standard_style ? kLabelRegular : c.style_kind == 1 ? kLabelItalic : kLabelBold;
    if (c.transparent) {
        look.brush_colour = kClWhite;
        look.pen_colour = kClBlack;
        look.clear_brush = true;
        // An unframed transparent label gets no pen at all.
        look.pen_width = c.framed ? width : 0;
    } else {
        look.brush_colour = c.bg_color;
        // Unframed, the pen takes the background colour, so label_drawing still draws its box
        // (brush colour equals pen colour) with no visible frame.
        look.pen_colour = c.framed ? kClBlack : c.bg_color;
        look.pen_width = c.framed ? width : 1;
    }
    look.frame_style = c.framed ? kLabelFramed : kLabelNoFrame;
    label.look = look;
    // Choosing the edit box's own text clears the replacement, and an empty word also stores
    // empty; in both cases the label shows its text.
    label.shown = c.word == label.text ? QByteArray() : c.word;
    // This must follow the two assignments above, because the size is measured with the new look
    // and the text just chosen.
    label.bitmap = label_bitmap_size(measure, look, label_shown_text(label));
    int left = label.rect.left, top = label.rect.top;
    // Example: width 3 moves a label at (10, 10) to (13, 13); widths 1 and 2 leave it where it is.
    if (width > 2) {
        left += width;
        top += width;
    }
    // The right and bottom edges follow the newly measured bitmap.
    label.rect = rect_at({left, top}, label.bitmap);
}
