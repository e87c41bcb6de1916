/*
 * Turns a panel model's pictures and labels into document records and back. Saving copies each
 * picture's path and drawn rectangle, and each label's edit box (as left, top, width, height),
 * text, look and drawn rectangle; `clear_brush` and `shown` are not written. Loading goes through
 * the model's own add and set calls, so every stored rectangle is kept on the panel the same way
 * an edit would keep it. A loaded label then takes the size of its kept rectangle as its bitmap.
 */
#include "designer/panel/panel_records.h"

#include "core/value_word.h"

#include <algorithm>

picture_record_s picture_record(const panel_picture_s& picture)
{
    picture_record_s r;
    r.path = picture.path;
    r.left = picture.rect.left;
    r.top = picture.rect.top;
    r.right = picture.rect.right;
    r.bottom = picture.rect.bottom;
    return r;
}

label_record_s label_record(const panel_label_s& label)
{
    label_record_s r;
    r.top = label.edit.top;
    r.left = label.edit.left;
    r.width = rect_width(label.edit);
    r.height = rect_height(label.edit);
    r.text = label.text;
    r.font_name = label.look.font_name;
    // The colour number's bits are written unchanged into the record's signed field; reading casts
    // them back.
    r.brush_colour = static_cast<int32_t>(label.look.brush_colour);
    r.pen_width = label.look.pen_width;
    r.pen_colour = static_cast<int32_t>(label.look.pen_colour);
    r.font_colour = static_cast<int32_t>(label.look.font_colour);
    r.frame_style = label.look.frame_style;
    r.font_style = label.look.font_style;
    r.rect_left = label.rect.left;
    r.rect_top = label.rect.top;
    r.rect_right = label.rect.right;
    r.rect_bottom = label.rect.bottom;
    return r;
}

std::vector<picture_record_s> picture_records(const PanelModel& model)
{
    std::vector<picture_record_s> out;
    for (const panel_picture_s& p : model.pictures())
        out.push_back(picture_record(p));
    return out;
}

std::vector<label_record_s> label_records(const PanelModel& model)
{
    std::vector<label_record_s> out;
    for (const panel_label_s& l : model.labels())
        out.push_back(label_record(l));
    return out;
}

int32_t add_picture_record(PanelModel& model, const picture_record_s& record, QSize loaded_size)
{
    // The picture is first placed at its loaded size with the stored top left, then drawn at the
    // stored rectangle. For example, stored (10,20,110,70) with a 200x100 bitmap is placed at
    // (10,20,210,120), then set to (10,20,110,70), so the stored stretch wins.
    const int32_t id = model.add_picture(record.path, loaded_size, {record.left, record.top});
    model.set_picture_rect(id, {record.left, record.top, record.right, record.bottom});
    return id;
}

int32_t add_label_record(PanelModel& model, const label_record_s& record)
{
    const int32_t id = model.add_label(
        {record.left, record.top, sum_clamped(record.left, record.width), sum_clamped(record.top, record.height)});
    panel_label_s* l = model.label(id);
    l->text = record.text;
    l->look.font_name = record.font_name;
    l->look.font_style = record.font_style;
    l->look.brush_colour = static_cast<uint32_t>(record.brush_colour);
    // A negative stored frame width becomes 0, and one above kMaxLabelLineWidth becomes that
    // bound.
    l->look.pen_width = std::clamp(record.pen_width, 0, kMaxLabelLineWidth);
    l->look.pen_colour = static_cast<uint32_t>(record.pen_colour);
    l->look.font_colour = static_cast<uint32_t>(record.font_colour);
    l->look.frame_style = record.frame_style;
    model.set_label_rect(id, {record.rect_left, record.rect_top, record.rect_right, record.rect_bottom});
    // Measured where it is painted: until it is rendered again, its bitmap is the rectangle saved
    // with it (a design of labels in thousands of fonts opens without looking up one).
    l->bitmap = QSize(rect_width(l->rect), rect_height(l->rect));
    // `add_label` shows the edit box; a label read from a document is hidden so that its bitmap is
    // painted.
    l->edit_visible = false;
    return id;
}
