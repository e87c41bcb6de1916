#include "designer/panel/panel_labels.h"

QSize label_bitmap_size(const label_text_measure& measure, const label_look_s& look, const QByteArray& text)
{
    const QSize t = measure.text_size(look, text);
    return {t.width() + kLabelBitmapMargin, t.height() + kLabelBitmapMargin};
}

label_drawing_s label_drawing(const panel_label_s& label)
{
    label_drawing_s d;
    d.size = label.bitmap;
    const label_look_s& look = label.look;
    d.box = look.frame_style == kLabelFramed || look.brush_colour == look.pen_colour;
    d.box_rect = {look.pen_width, look.pen_width, d.size.width() - 1, d.size.height() - 1};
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
    p.line_width_index = look.pen_width - 1;
    p.framed = look.frame_style == kLabelFramed;
    p.transparency = look.brush_colour == kClWhite && look.pen_colour == kClBlack;
    p.font_colour = look.font_colour;
    return p;
}
