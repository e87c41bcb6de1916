// The level meter (TLedBar).
#include "controls/ledbar.h"

#include "controls/graphic_globe.h"
#include "controls/meter_math.h"
#include "controls/canvas_rules.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
// The popup items of every control of this kind.
const popup_layout_s kPopupItems{{{"&Copy"}, {"Delete"}, {"Vertical"}, {"Horizontal"}}};
} // namespace

namespace {
constexpr QSize kModuleSize(40, 100);
constexpr int kMirrorLong = TLedBar::kMirrorLong;
constexpr int kMirrorShort = TLedBar::kMirrorShort;
constexpr int kLabelMargin = 40;   // background is this much wider than the bar
} // namespace

TLedBar::TLedBar(QWidget* parent) : PanelWidget<QWidget>(parent)
{
    setObjectName(QStringLiteral("LedBar"));
    resize(kModuleSize);
    lit_ = &control_bitmap(bmp_meter_lit_v);
    const QImage& back = control_bitmap(bmp_meter_back_v);
    background_ = QImage(lit_->width() + kLabelMargin, std::max(lit_->height(), 1),
                         QImage::Format_RGB32);
    background_.fill(canvas::clBtnFace);
    {
        QPainter p(&background_);
        p.drawImage(0, 0, back);
    }
    // The scale exists from the start (100 pixels for 0..100), so that a meter whose limits
    // stay at their initial values still lights.
    scale_ = meter_scale(height(), min_, max_);
    build_popup(kPopupItems);
    update_curr_bmp();
}

TLedBar::~TLedBar() = default;

int TLedBar::long_side() const
{
    return orientation_ == Vertical ? height() : width();
}

void TLedBar::SetPosition(float v)
{
    position_ = meter_clamp(v, min_, max_);
    // Only the lit length shows: a value that lights as much as the picture shows needs no
    // new picture (meters report many times a second).
    if (meter_lit_length(position_, min_, scale_) == shown_length_)
        return;
    update_curr_bmp();
}

void TLedBar::SetMaxValue(float v)
{
    if (v == max_) return;
    max_ = v;
    scale_ = meter_scale(long_side(), min_, max_);
    max_set_ = true;
    draw_back_bmp();
}

void TLedBar::SetMinValue(float v)
{
    if (v == min_) return;
    min_ = v;
    scale_ = meter_scale(long_side(), min_, max_);
    min_set_ = true;
    draw_back_bmp();
}

void TLedBar::SetOrientation(Orientation_t o)
{
    if (!mirror) return;
    orientation_ = o;
    resize(o == Vertical ? QSize(kMirrorShort, kMirrorLong) : QSize(kMirrorLong, kMirrorShort));
    const int w = width(), h = height();
    background_ = QImage(w, h, QImage::Format_RGB32);
    background_.fill(canvas::clBtnFace);
    {
        QPainter p(&background_);
        canvas::polyline(p, {{0, h - 2}, {0, 0}, {w - 2, 0}}, canvas::clWhite);
        canvas::polyline(p, {{0, h - 1}, {w - 1, h - 1}, {w - 1, 0}}, canvas::clBlack);
        if (o == Vertical) {
            lit_ = &control_bitmap(bmp_meter_lit_v);
            p.drawImage(0, 0, control_bitmap(bmp_meter_back_v));
        } else {
            lit_ = &control_bitmap(bmp_meter_lit_h);
            p.drawImage(1, 0, control_bitmap(bmp_meter_back_h));
        }
    }
    draw_back_bmp();
    update_curr_bmp();
}

// Background, then the lit bitmap's cells of the lit part (only where the lit bitmap has
// pixels), then paint.
void TLedBar::update_curr_bmp()
{
    current_ = background_.copy();
    const int len = meter_lit_length(position_, min_, scale_);
    shown_length_ = len;
    QRect lit_rect;
    if (orientation_ == Vertical)
        lit_rect = QRect(QPoint(0, height() - len), QPoint(width() - 1, height() - 1));
    else
        lit_rect = QRect(QPoint(0, 0), QPoint(len - 1, height() - 1));
    if (len > 0 && lit_ && !lit_->isNull()) {
        lit_rect = lit_rect.intersected(lit_->rect()).intersected(current_.rect());
        if (!lit_rect.isEmpty()) {
            QPainter p(&current_);
            p.drawImage(lit_rect.topLeft(), *lit_, lit_rect);
        }
    }
    // A picture that covers the whole meter hides what lies under it: the window under the
    // meter is then not painted again with each new value.
    setAttribute(Qt::WA_OpaquePaintEvent, current_.width() >= width() && current_.height() >= height());
    update();
}

void TLedBar::draw_back_bmp()
{
    shown_length_ = -1;
    if (!min_set_ || !max_set_) return;
    QPainter p(&background_);
    const QFont font = canvas::default_font();
    const int w = width(), h = height();
    const int bh = background_.height();
    const bool marked = zero_mark == QStringLiteral("1");
    if (!mirror) {
        const meter_labels_s l = meter_module_labels(min_, max_);
        const int y = meter_zero_line_v(h, min_, scale_);
        if (min_ < 0.0f && y > 15 && marked) {
            canvas::polygon(p, {{15, y - 2}, {12, y}, {15, y + 2}}, canvas::clRed);
            const QString zero = QStringLiteral("0");
            canvas::text_out(p, w - canvas::text_width(font, zero) - 5, y - 6, zero, font);
        }
        canvas::text_out(p, 12, 0, l.max_label, font);
        canvas::text_out(p, 12, bh - 12, l.min_label, font);
        canvas::text_out(p, w - canvas::text_width(font, unit_text) - 5, bh / 2 - 5, unit_text, font);
    } else {
        const meter_labels_s l = meter_mirror_labels(min_, max_);
        if (orientation_ == Vertical) {
            const int y = meter_zero_line_v(h, min_, scale_);
            if (min_ < 0.0f && y > 15 && marked)
                canvas::polygon(p, {{15, y - 2}, {12, y}, {15, y + 2}}, canvas::clRed);
            canvas::text_out(p, w - canvas::text_width(font, l.max_label) - 5, 2, l.max_label, font);
            canvas::text_out(p, w - canvas::text_width(font, l.min_label) - 7, bh - 12, l.min_label,
                          font);
        } else {
            const int x = meter_zero_line_h(min_, scale_);
            if (min_ < 0.0f && x > 15 && marked)
                canvas::polygon(p, {{x - 2, 15}, {x, 12}, {x + 2, 15}}, canvas::clRed);
            canvas::text_out(p, w - canvas::text_width(font, l.max_label) - 5, 10, l.max_label, font);
            canvas::text_out(p, canvas::text_width(font, l.min_label), 10, l.min_label, font);
        }
    }
    update();
}

void TLedBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, current_);
}
