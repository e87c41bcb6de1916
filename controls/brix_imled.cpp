// The lamp (TBrix_imled).
#include "controls/brix_imled.h"

#include "controls/graphic_globe.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
// The popup items of every control of this kind.
const popup_layout_s kPopupItems{{{"&Copy"}, {"&TTL_Out", channel_ttl_out, "C&", 32}, {"Delete"}}};
} // namespace

TBrix_imled::TBrix_imled(QWidget* parent) : PanelWidget<QWidget>(parent)
{
    setObjectName(QStringLiteral("Brix_imled"));
    resize(20, 20);
    build_popup(kPopupItems);
}

TBrix_imled::~TBrix_imled() = default;

void TBrix_imled::SetChecked(bool on)
{
    if (on == checked_) return;
    checked_ = on;
    update();
}

void TBrix_imled::SetType(int t)
{
    type_ = t;
    update();
}

void TBrix_imled::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // An unchecked lamp always shows the off bitmap. A checked lamp whose type lies outside 0..2
    // draws no lamp bitmap, only the badge.
    if (!checked_) {
        p.drawImage(0, 0, control_bitmap(bmp_lamp_off));
    } else if (type_ >= 0 && type_ <= 2) {
        // Indexed by type_, so the range test above keeps the index inside these three entries.
        static constexpr control_bitmap_id lit[3] = {bmp_lamp_on0, bmp_lamp_on1, bmp_lamp_on2};
        p.drawImage(0, 0, control_bitmap(lit[type_]));
    }
    // Drawn last, at (10, 12), so the badge lies over the lamp in either state.
    draw_badge(p, channel_ttl_out, badge_ttl_out_colour, 10, 12);
}
