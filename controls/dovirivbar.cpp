// The fader (TDovirivBar).
#include "controls/dovirivbar.h"

#include "controls/graphic_globe.h"
#include "controls/knob_math.h"
#include "controls/canvas_rules.h"
#include "core/value_text.h"
#include "core/value_word.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// The popup items of every control of this kind.
const popup_layout_s kPopupItems{{{"&Copy"}, {"&Analog", channel_analog, "VR&", 32}, {"Delete"}, {"Vertical"}, {"Horizontal"}}};
} // namespace

namespace {
// Widget sizes per orientation; SetOrientation resizes between them.
constexpr QSize kHorizontalSize(190, 23);
constexpr QSize kVerticalSize(40, 172);
// Edit box size; create_edit places it at (152, 1) horizontally or (1, 152) vertically.
constexpr int kEditWidth = 40;
constexpr int kEditHeight = 21;
} // namespace

TDovirivBar::TDovirivBar(QWidget* parent) : PanelWidget<QWidget>(parent)
{
    setObjectName(QStringLiteral("DovirivBar"));
    // Starts at the horizontal size, matching the default orientation_.
    resize(kHorizontalSize);
    // The scale exists from the start, so that a drag before the limits are set cannot divide
    // by zero.
    scale_ = fader_scale(min_, max_);
    build_popup(kPopupItems);
}

TDovirivBar::~TDovirivBar() = default;

void TDovirivBar::create_edit()
{
    if (!edit_) {
        // The box reads the drag permission and limits live through these callbacks; the value
        // callback shows its value through set_user_value and then raises OnChange.
        edit_ = new ValueEditBox(this, {[this] { return allow_drag_; }, [this] { return min_; }, [this] { return max_; },
                                        [this](float v) {
                                            set_user_value(v);
                                            ZelChange();
                                        }});
        // The box follows the drag permission from the start, as SetDrag keeps it later.
        edit_->setEnabled(allow_drag_);
        edit_->show();
        // Fills the new box with the current value text.
        show_text();
    }
    // Placement runs on every call, so an orientation change moves an existing box.
    if (orientation_ == TzelOrientation::Horizontal)
        edit_->setGeometry(152, 1, kEditWidth, kEditHeight);
    else
        edit_->setGeometry(1, 152, kEditWidth, kEditHeight);
}

void TDovirivBar::place_thumb()
{
    // Thumb pixel and hit rectangle are recomputed together from the value, limits and digits.
    thumb_ = fader_thumb_position(position_, min_, digits_, scale_, orientation_);
    thumb_rect_ = fader_thumb_rect(thumb_, orientation_);
}

void TDovirivBar::show_text()
{
    if (!edit_) return;
    edit_->show_value(fader_value_text(position_, digits_));
}

void TDovirivBar::SetCurValue(float v)
{
    // Clamps to the limits before placing the thumb, and always repaints.
    position_ = constrain_value(v, max_, min_);
    place_thumb();
    show_text();
    update();
}

void TDovirivBar::set_user_value(float v)
{
    const float old = position_;
    position_ = constrain_value(v, max_, min_);
    place_thumb();
    show_text();
    // A move from 1.0 to 1.0005 updates the thumb and text but does not repaint.
    if (std::fabs(position_ - old) > 0.001f) update();
}

void TDovirivBar::SetMaxValue(float v)
{
    max_ = v;
    // Only the scale is rebuilt; position_ and the thumb keep their pixel until a value or
    // orientation is set.
    scale_ = fader_scale(min_, max_);
}

void TDovirivBar::SetMinValue(float v)
{
    min_ = v;
    scale_ = fader_scale(min_, max_);
}

void TDovirivBar::SetDrag(bool on)
{
    // Repaints only on a real change, but the edit box and drag state are updated on every call.
    if (on != allow_drag_) {
        allow_drag_ = on;
        update();
    }
    if (edit_) edit_->setEnabled(on);
    // Turning drag off ends a drag under way, so further moves are ignored.
    if (!on) dragging_ = false;
}

void TDovirivBar::SetOrientation(TzelOrientation o)
{
    if (o != orientation_) {
        orientation_ = o;
        // A new orientation resizes the widget and places the thumb on the other axis.
        resize(o == TzelOrientation::Horizontal ? kHorizontalSize : kVerticalSize);
        place_thumb();
    }
    update();
    // Every orientation call also makes the edit box on first use and places it.
    create_edit();
}

void TDovirivBar::set_external()
{
    // Repaints only when row_channel reports an analogue channel for this control.
    if (row_channel(channel_analog) != 0) update();
}

void TDovirivBar::ZelChange()
{
    // With OnChange unset, changes are reported to nobody.
    if (OnChange) OnChange(this);
}

void TDovirivBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (orientation_ == TzelOrientation::Horizontal) {
        // The horizontal thumb moves along x at y 3, the vertical along y at x 10, matching
        // fader_thumb_rect.
        p.drawImage(0, 0, control_bitmap(bmp_fader_track_h));
        p.drawImage(thumb_, 3, control_bitmap(bmp_fader_thumb_h));
        draw_badge(p, channel_analog, badge_analog_colour, 138, 14);
    } else {
        p.drawImage(9, 0, control_bitmap(bmp_fader_track_v));
        p.drawImage(10, thumb_, control_bitmap(bmp_fader_thumb_v));
        draw_badge(p, channel_analog, badge_analog_colour, 21, 141);
    }
}

void TDovirivBar::mouse_down(QMouseEvent* e)
{
    const int x = int(e->position().x()), y = int(e->position().y());
    // A drag starts only on the left button, with drag allowed and the press inside the thumb
    // rectangle; any press repaints.
    if (e->button() == Qt::LeftButton && allow_drag_ && pt_in_rect(thumb_rect_, x, y)) {
        dragging_ = true;
        // The press coordinate and thumb pixel are kept so the thumb shifts by the mouse's offset
        // rather than jumping to it.
        press_coord_ = orientation_ == TzelOrientation::Horizontal ? x : y;
        thumb_at_press_ = thumb_;
    }
    update();
}

void TDovirivBar::mouse_move(QMouseEvent* e)
{
    if (!dragging_) return;
    const int coord = orientation_ == TzelOrientation::Horizontal ? int(e->position().x())
                                                                  : int(e->position().y());
    // Thumb at 50, press at 60, move to 80 gives 70; the result stays within 3..122.
    const int p = std::clamp(coord - press_coord_ + thumb_at_press_, kFaderTrackStart,
                             kFaderTrackEnd);
    // The value of the thumb's pixel, on the grid of the decimals.
    position_ = constrain_value(value_on_grid(fader_value_from_thumb(p, min_, scale_, orientation_), digits_), max_, min_);
    // With decimals the thumb follows the mouse pixel; without, it snaps to the whole-unit pixel
    // of the new value.
    if (digits_ != 0) thumb_ = p;
    else thumb_ = fader_thumb_position(position_, min_, 0, scale_, orientation_);
    thumb_rect_ = fader_thumb_rect(thumb_, orientation_);
    show_text();
    update();
    // Raised on every move of a drag, even when the value did not change.
    ZelChange();
}

void TDovirivBar::mouse_up(QMouseEvent*)
{
    // Any release ends the drag, whatever the button.
    dragging_ = false;
}

void TDovirivBar::EditKeyPress()
{
    // Both key paths do nothing until create_edit has made the box.
    if (edit_)
        edit_->enter();
}

void TDovirivBar::edit_exit()
{
    if (edit_)
        edit_->leave();
}
