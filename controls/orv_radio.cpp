// The selector (TOrv_radio): bypass or a TTL input channel, with mute.
#include "controls/orv_radio.h"

#include "controls/graphic_globe.h"
#include "controls/canvas_rules.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace {
// The popup items of every control of this kind.
const popup_layout_s kPopupItems{{{"&Copy"}, {"Delete"}}};
} // namespace

namespace {
constexpr int kChannels = 8;
// Selection 0 is bypass and channel n is selection n + 1, so selection 5 shows as index 3, which
// is ch4. Selection 1 picks no channel and draws no dot.
constexpr int kFirstChannelSelection = 2;   // selection of channel 1
} // namespace

TOrv_radio::TOrv_radio(QWidget* parent) : PanelWidget<QWidget>(parent)
{
    setObjectName(QStringLiteral("Orv_radio"));
    build_popup(kPopupItems);
}

TOrv_radio::~TOrv_radio() = default;

void TOrv_radio::init_rb(int type)
{
    panel_type_ = type;
    // The list is made once; later calls only resize it and show or hide it.
    if (!channel_list_) {
        // A fixed list of the eight channels: no text can be typed, so no choice outside
        // them (which would route the output to the mute code) can be made.
        channel_list_ = new QComboBox(this);
        channel_list_->setObjectName(QStringLiteral("CB_ch"));
        channel_list_->setEditable(false);
        for (int i = 1; i <= kChannels; ++i)
            channel_list_->addItem(QStringLiteral("ch") + QString::number(i));
        channel_list_->setCurrentIndex(0);
        QFont f = channel_list_->font();
        f.setPointSize(8);
        channel_list_->setFont(f);
        connect(channel_list_, &QComboBox::activated, this, [this](int i) { CB_ch_change(i); });
    }
    QSize size(35, 20);
    // Type 0 is the full panel and type 1 the compact one; any other type, or a missing panel
    // bitmap, keeps the size at 35 x 20.
    if (type == 0) size = control_bitmap(bmp_selector_panel_full).size();
    else if (type == 1) size = control_bitmap(bmp_selector_panel_compact).size();
    if (size.isEmpty()) size = QSize(35, 20);
    resize(size);
    if (type == 0) {
        channel_list_->setGeometry(105, 22, 90, 21);
        // The full panel's list is usable only while dragging is allowed.
        channel_list_->setEnabled(allow_drag_);
        channel_list_->show();
    } else {
        channel_list_->hide();
    }
    update_curr_bm();
}

int TOrv_radio::channel_index() const
{
    // Returns 0 when there is no list, and -1 when SetCurValue named a channel beyond the list.
    return channel_list_ ? channel_list_->currentIndex() : 0;
}

void TOrv_radio::SetCurValue(float v)
{
    position_ = v;
    const selector_state_s s = selector_unpack(v);
    selection_ = s.selection;
    mute_ = s.mute;
    routing_ = s.routing;
    // Bypass and selection 1 leave the list on its last channel. A value set from outside raises
    // no OnChange.
    if (selection_ > 1 && channel_list_) {
        const int index = selection_ - kFirstChannelSelection;
        channel_list_->setCurrentIndex(index < channel_list_->count() ? index : -1);
    }
    update_curr_bm();
}

void TOrv_radio::SetDrag(bool on)
{
    allow_drag_ = on;
    if (panel_type_ == 0 && channel_list_) channel_list_->setEnabled(on);
}

void TOrv_radio::run_start()
{
    if (panel_type_ == 0 && channel_list_) channel_list_->setEnabled(false);
}

void TOrv_radio::run_stop()
{
    if (panel_type_ == 0 && channel_list_) channel_list_->setEnabled(true);
}

void TOrv_radio::RadioChange()
{
    if (OnChange) OnChange(this);
}

void TOrv_radio::clear_popup()
{
    highlight_shown_ = false;
    update();
}

void TOrv_radio::CB_ch_change(int index)
{
    // Takes only indices 0..7 from the list's own activated signal. The pick stores the channel,
    // repacks position_ with the current mute and raises OnChange.
    if (index < 0 || index >= kChannels) return;
    selection_ = index + kFirstChannelSelection;
    update_curr_bm();
    routing_ = selector_routing(selection_, mute_);
    position_ = set_value(selection_, mute_, routing_);
    RadioChange();
}

void TOrv_radio::update_curr_bm()
{
    // A muted control shows the pressed face. The panel bitmap is copied first, so the marks go on
    // this control's picture and never on the shared bitmap.
    const QImage& face = control_bitmap(mute_ ? bmp_switch_face_down : bmp_switch_face_up);
    const QImage& dot = control_bitmap(bmp_selector_dot);
    if (panel_type_ == 0) {
        panel_ = control_bitmap(bmp_selector_panel_full).copy();
        if (!panel_.isNull()) {
            QPainter p(&panel_);
            if (selection_ == 0) p.drawImage(10, 9, dot);
            else if (selection_ >= 2) p.drawImage(95, 9, dot);
            p.drawImage(8, 23, face);
        }
    } else if (panel_type_ == 1) {
        panel_ = control_bitmap(bmp_selector_panel_compact).copy();
        if (!panel_.isNull()) {
            QPainter p(&panel_);
            if (selection_ == 0) p.drawImage(5, 6, dot);
            else if (selection_ >= 2) p.drawImage(5, 22, dot);
            // Compact panels show the channel number, for example "(3)" for ch3, and "(0)" while
            // no channel is selected.
            const QString text = QStringLiteral("(") + QString::number(channel_index() + 1) +
                                 QStringLiteral(")");
            canvas::text_out(p, 54, 18, text, canvas::default_font());
        }
    } else {
        panel_ = face.copy();
    }
    update();
}

void TOrv_radio::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, panel_);
    // Zone 2 frames the mute button and zone 1 the selector row; zone 0, which non-full panels
    // set, frames nothing.
    if (highlight_shown_) {
        if (highlighted_zone_ == 2) canvas::frame_rectangle(p, 8, 23, 43, 43, canvas::clRed);
        else if (highlighted_zone_ == 1) canvas::frame_rectangle(p, 5, 4, 190, 22, canvas::clRed);
    }
}

void TOrv_radio::toggle_mute()
{
    if (mute_) {
        mute_ = 0;
        // Unmuting sets routing back to the selection (for example 3 for ch2), while muting routes
        // to 1.
        routing_ = selection_;
    } else {
        mute_ = 1;
        routing_ = 1;
    }
    update_curr_bm();
}

void TOrv_radio::choose(int32_t selection)
{
    // Only stores and redraws; the caller packs position_ and raises OnChange.
    selection_ = selection;
    routing_ = selector_routing(selection_, mute_);
    update_curr_bm();
}

void TOrv_radio::mouse_down(QMouseEvent* e)
{
    // A control that does not allow dragging ignores every click, right clicks included.
    if (!allow_drag_) return;
    const int x = int(e->position().x()), y = int(e->position().y());
    if (e->button() == Qt::RightButton) {
        highlighted_zone_ = 0;
        // A right click marks the zone under the pointer until clear_popup removes the mark.
        if (panel_type_ == 0) highlighted_zone_ = pt_in_rect(radio_zone_mute, x, y) ? 2 : 1;
        highlight_shown_ = true;
        update();
        return;
    }
    if (e->button() != Qt::LeftButton) return;
    bool acted = true;
    if (panel_type_ == 0) {
        // A click in the TTL zone takes the channel shown in the list, and does nothing while no
        // channel is selected.
        if (pt_in_rect(radio_zone_bypass, x, y)) choose(0);
        else if (pt_in_rect(radio_zone_mute, x, y)) toggle_mute();
        else if (pt_in_rect(radio_zone_ttl_in, x, y) && channel_index() >= 0)
            choose(channel_index() + kFirstChannelSelection);
        else acted = false;
    } else if (panel_type_ == 1) {
        if (pt_in_rect(radio_zone_bypass_compact, x, y)) choose(0);
        else if (pt_in_rect(radio_zone_ttl_in_compact, x, y) && channel_index() >= 0)
            choose(channel_index() + kFirstChannelSelection);
        else acted = false;
    } else {
        // Other panel types are only the switch face, so a click anywhere on them toggles mute.
        toggle_mute();
    }
    if (!acted) return;
    // Only a click that hit a zone packs the new state and raises OnChange.
    position_ = set_value(selection_, mute_, routing_);
    RadioChange();
}
