/*
 * Paints a panel window. paint_panel fills the background, then walks the ops in order: pictures
 * go to PanelBitmaps and labels to paint_label, while frames, handles, the dotted rectangle and
 * the band are drawn as one-pixel outlines. LabelFonts keeps label fonts with their line metrics
 * in a list ordered by last use, plus a map into that list, and drops the least recently used font
 * when full. It hands text widths and layouts to the shared LaidOutLabels. PanelBitmaps keeps each
 * picture's decoded bitmap, file and last painted size, which feed painting, largest_made_pixels
 * and the file ledger.
 */
#include "designer/panel_painter.h"

#include "controls/shared_pictures.h"
#include "platform/text8.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr int kLabelFontPoints = 8;
// A label's bitmap is its font's line + 10 high, and no font's line at kLabelFontPoints is near
// 54 pixels (they are 13 to 20): labels whose top is this far above what is painted are not
// looked at.
constexpr int kMaxLabelBitmapHeight = 64;
const QColor kFrameColour(255, 0, 0);
const QColor kHandleColour(0, 0, 0);
const QColor kMissingFace(200, 200, 200);
const QColor kMissingCross(160, 0, 0);

// The outline of a rectangle drawn from (l, t) to (r, b) as the platform draws one: the
// right and bottom sides one pixel inside.
void outline(QPainter& p, const rect_s& r)
{
    // drawRect with a one-pixel pen covers width + 1 pixels, hence the - 1: left 0 and right 10
    // outline pixels 0 to 9. An inverted rectangle draws nothing.
    const int w = r.right - r.left - 1, h = r.bottom - r.top - 1;
    if (w < 0 || h < 0)
        return;
    p.drawRect(QRect(r.left, r.top, w, h));
}

// A label's bitmap in font `f`: its text's size + 10 (the width kept, LaidOutLabels::width).
QSize bitmap_size(LabelFonts& fonts, const label_font_s& f, const QByteArray& text)
{
    return {fonts.text_width(f, text) + kLabelBitmapMargin, f.height + kLabelBitmapMargin};
}

} // namespace

QFont label_font(const label_look_s& look)
{
    // Starts from the application font. The family changes only for a non-empty name, and any
    // style other than bold or italic draws plain.
    QFont f = QApplication::font();
    if (!look.font_name.isEmpty())
        f.setFamily(platform::from_8bit(look.font_name));
    f.setPointSize(kLabelFontPoints);
    f.setBold(look.font_style == kLabelBold);
    f.setItalic(look.font_style == kLabelItalic);
    return f;
}

QColor colour_of(uint32_t number)
{
    // The low byte is red: 0x0000FF is pure red and 0xFF0000 is pure blue, and the top byte is
    // ignored.
    return QColor(int(number & 0xFF), int((number >> 8) & 0xFF), int((number >> 16) & 0xFF));
}

uint32_t colour_number(const QColor& c)
{
    return uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16);
}

const label_font_s& LabelFonts::font(const label_look_s& look)
{
    const key_s key{look.font_name, look.font_style};
    // A hit moves its entry to the front with splice, which keeps every list iterator held in
    // index_ valid.
    if (const auto it = index_.find(key); it != index_.end()) {
        fonts_.splice(fonts_.begin(), fonts_, it->second);
        return fonts_.front().second;
    }
    // Eviction happens before insertion, so the list never grows past keep_.
    if (fonts_.size() >= keep_) {
        index_.erase(fonts_.back().first);
        fonts_.pop_back();
    }
    label_font_s f;
    f.font = label_font(look);
    // The NUL byte separates the name from the style, so a name ending in digits cannot make two
    // looks share a key.
    f.key = look.font_name + '\0' + QByteArray::number(look.font_style);
    const QFontMetrics metrics(f.font);
    f.height = metrics.height();
    f.ascent = metrics.ascent();
    fonts_.emplace_front(key, std::move(f));
    index_.emplace(key, fonts_.begin());
    return fonts_.front().second;
}

QSize FontLabelMeasure::text_size(const label_look_s& look, const QByteArray& text) const
{
    // fonts_ is mutable so that this const measure can still create and cache fonts.
    const label_font_s& f = fonts_.font(look);
    return {fonts_.text_width(f, text), f.height};
}

QSize label_size(const panel_label_s& label, LabelFonts& fonts)
{
    return bitmap_size(fonts, fonts.font(label.look), label_shown_text(label));
}

void paint_label(QPainter& p, const panel_label_s& label, QPoint at, const QRect& area, LabelFonts& fonts)
{
    // Its font and text are looked up only when the label may show: its rows, as high as any
    // label font's line, reach into the area and it begins before the area's end.
    if (at.y() > area.bottom() || at.y() + kMaxLabelBitmapHeight <= area.top() || at.x() > area.right())
        return;
    const label_look_s& look = label.look;
    const label_font_s& f = fonts.font(look);
    const QByteArray& text = label_shown_text(label);
    const label_drawing_s d = label_drawing(label, bitmap_size(fonts, f, text));
    const QRect bounds(at, d.size);
    const QRect shown = bounds.intersected(area);
    if (d.size.width() <= 0 || d.size.height() <= 0 || shown.isEmpty())
        return;
    p.save();
    // IntersectClip keeps any clip the caller set.
    p.setClipRect(shown, Qt::IntersectClip);
    p.translate(at);
    if (d.box) {
        QPen pen(colour_of(look.pen_colour));
        pen.setWidth(std::max(1, look.pen_width));
        pen.setJoinStyle(Qt::MiterJoin);
        // Only a positive pen width outlines the box.
        p.setPen(look.pen_width > 0 ? pen : QPen(Qt::NoPen));
        if (d.fill)
            p.setBrush(colour_of(look.brush_colour));
        else
            p.setBrush(Qt::NoBrush);
        outline(p, d.box_rect);
    }
    p.setFont(f.font);
    p.setPen(colour_of(look.font_colour));
    // drawText takes a baseline, so the ascent is added to the text's top.
    const QPoint baseline(d.text_at.x(), d.text_at.y() + f.ascent);
    // Short texts are drawn in one call. Longer ones use the kept layout, with the shown area
    // moved into label coordinates so that only glyphs reaching it are drawn.
    if (text.size() <= LaidOutLabels::kDrawnWhole)
        p.drawText(baseline, platform::from_8bit(text));
    else
        draw_laid_out_text(p, fonts.texts().text(f.font, f.key, text), f.font, baseline, shown.translated(-at));
    p.restore();
}

void paint_missing_picture(QPainter& p, const QRect& target)
{
    if (target.isEmpty())
        return;
    p.fillRect(target, kMissingFace);
    p.setPen(kMissingCross);
    p.setBrush(Qt::NoBrush);
    const int l = target.left(), t = target.top(), r = target.right(), b = target.bottom();
    // The - 1 keeps the frame inside target, as outline does.
    p.drawRect(l, t, target.width() - 1, target.height() - 1);
    p.drawLine(l, t, r, b);
    p.drawLine(l, b, r, t);
}

void PanelBitmaps::set_picture(int32_t id, const QImage& loaded, const QString& file)
{
    // A new bitmap starts with no drawn size.
    pictures_[id] = {loaded, file, {}};
}

// A placeholder holds a null image, so loaded returns a pointer to it and paint_picture draws the
// cross.
void PanelBitmaps::set_placeholder(int32_t id) { pictures_[id] = {}; }

const QImage* PanelBitmaps::loaded(int32_t id) const
{
    const auto it = pictures_.find(id);
    return it == pictures_.end() ? nullptr : &it->second.loaded;
}

void PanelBitmaps::paint_picture(QPainter& p, int32_t id, const QRect& target)
{
    if (target.isEmpty())
        return;
    const auto it = pictures_.find(id);
    if (it == pictures_.end() || it->second.loaded.isNull()) {
        paint_missing_picture(p, target);
        return;
    }
    picture_s& pic = it->second;
    // This size is recorded before drawing, and it is what largest_made_pixels later looks up.
    pic.drawn_size = target.size();
    if (pic.loaded.size() == target.size()) {
        p.drawImage(target.topLeft(), pic.loaded);
        return;
    }
    const QImage copy = shared_pictures::stretched(pic.loaded, target.size());
    if (!copy.isNull())
        p.drawImage(target.topLeft(), copy);
    else
        p.drawImage(target, pic.loaded); // scaled as it is painted, only what shows
}

int64_t PanelBitmaps::largest_made_pixels() const
{
    int64_t most = 0;
    for (const auto& [id, pic] : pictures_) {
        // Each picture is looked up at its last painted size, and the largest result wins.
        const QImage copy = shared_pictures::kept_stretched(pic.loaded, pic.drawn_size);
        most = std::max(most, int64_t(copy.width()) * std::max(0, copy.height()));
    }
    return most;
}

void PanelBitmaps::count_files(PictureFileLedger& files) const
{
    for (const auto& [id, pic] : pictures_)
        if (!pic.loaded.isNull())
            files.add(pic.file, pic.loaded.size());
}

void PanelBitmaps::prune(const PanelModel& model)
{
    // A bitmap is kept only while the model still returns a picture for its id.
    std::erase_if(pictures_, [&](const auto& p) { return !model.picture(p.first); });
}

void PanelBitmaps::clear()
{
    pictures_.clear();
}

void paint_panel(QPainter& p, const QRect& area, const QColor& face, const std::vector<paint_op_s>& ops,
                 const PanelModel& model, PanelBitmaps& bitmaps)
{
    p.fillRect(area, face);
    // Antialiasing is turned off so that the one-pixel outlines land on whole pixels.
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const paint_op_s& op : ops) {
        // The brush is reset for each op, so every outline stays hollow.
        p.setBrush(Qt::NoBrush);
        switch (op.kind) {
        case paint_kind::picture: {
            // Nothing of a picture outside the area painted is drawn.
            const QRect target(op.rect.left, op.rect.top, rect_width(op.rect), rect_height(op.rect));
            if (target.intersects(area))
                bitmaps.paint_picture(p, op.item, target);
            break;
        }
        case paint_kind::frame:
            p.setPen(QPen(kFrameColour, 1, Qt::SolidLine));
            outline(p, op.rect);
            break;
        case paint_kind::label:
            // Nothing of a label outside the area painted is laid out.
            if (const panel_label_s* l = model.label(op.item))
                paint_label(p, *l, QPoint(op.rect.left, op.rect.top), area, bitmaps.label_fonts());
            break;
        case paint_kind::dotted_rect:
            p.setPen(QPen(kHandleColour, 1, Qt::DotLine));
            outline(p, op.rect);
            break;
        case paint_kind::handle:
            p.setPen(QPen(kHandleColour, 1, Qt::SolidLine));
            outline(p, op.rect);
            break;
        case paint_kind::band: {
            // The band from its start to its end corner, whichever way it was drawn.
            const rect_s r{std::min(op.rect.left, op.rect.right), std::min(op.rect.top, op.rect.bottom),
                           std::max(op.rect.left, op.rect.right), std::max(op.rect.top, op.rect.bottom)};
            p.setPen(QPen(kFrameColour, 1, Qt::SolidLine));
            outline(p, r);
            break;
        }
        }
    }
}
