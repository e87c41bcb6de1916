// The check button (TSCheckButton).
#include "controls/scheck_button.h"

#include "controls/graphic_globe.h"
#include "controls/canvas_rules.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {
// The popup items of every control of this kind.
const popup_layout_s kPopupItems{{{"Copy"}, {"TTL_In", channel_ttl_in, "C&", 32}, {"TTL_Out", channel_ttl_out, "C&", 32}, {"Delete"}}};
} // namespace

TSCheckButton::TSCheckButton(QWidget* parent) : PanelWidget<QWidget>(parent)
{
    setObjectName(QStringLiteral("SCheckButton"));
    // Sized before the faces are built, since init_back_bmps draws them at the current width and
    // height.
    resize(35, 20);
    build_popup(kPopupItems);
    init_back_bmps();
}

TSCheckButton::~TSCheckButton() = default;

void TSCheckButton::init_back_bmps()
{
    // The faces are fixed bitmaps of the size and colour at the time of the call; after a resize
    // or SetColor they stay stale until this runs again.
    up_face_ = switch_face(width(), height(), color_, false);
    down_face_ = switch_face(width(), height(), color_, true);
}

void TSCheckButton::SetColor(const QColor& c)
{
    color_ = c;
    update();
}

void TSCheckButton::SetDown(bool on)
{
    down_ = on;
    show_labels();
    update();
}

void TSCheckButton::SetDrag(bool on)
{
    // Disabling also forgets a press in progress, so the release that follows does not spring a
    // momentary button back.
    if (on == allow_drag_) return;
    allow_drag_ = on;
    if (!on) pressed_here_ = false;
    update();
}

void TSCheckButton::RePaint()
{
    show_labels();
    update();
}

void TSCheckButton::BtnChange()
{
    if (OnChange) OnChange(this);
}

namespace {
// The label's background colour (the class library's label colour).
void set_label_colour(QLabel* label, const QColor& c)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, c);
    label->setPalette(pal);
    label->setAutoFillBackground(true);
}
} // namespace

void TSCheckButton::show_labels()
{
    // With either label missing, nothing is shown or hidden.
    if (!up_label || !down_label) return;
    if (!down_) {
        set_label_colour(down_label, canvas::clBtnShadow);
        down_label->hide();
        set_label_colour(up_label, canvas::clBtnFace);
        up_label->show();
    } else {
        set_label_colour(up_label, canvas::clBtnFace);
        up_label->hide();
        set_label_colour(down_label, canvas::clBtnShadow);
        down_label->show();
    }
}

void TSCheckButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The face is drawn unscaled at the origin, so it must match the widget size.
    p.drawImage(0, 0, down_ ? down_face_ : up_face_);
    // The TTL-in badge sits at x 0 and the TTL-out badge at x 24, both at y 12.
    draw_badge(p, channel_ttl_in, badge_ttl_in_colour, 0, 12);
    draw_badge(p, channel_ttl_out, badge_ttl_out_colour, 24, 12);
}

void TSCheckButton::mouse_down(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !allow_drag_) return;
    pressed_here_ = true;
    bool changed = false;
    // Mode 0 flips on every press. Mode 1 only sets an up button; a press on a down button is
    // still taken but changes nothing. Any other mode changes nothing on press.
    if (mode == 0) {
        down_ = !down_;
        changed = true;
    } else if (mode == 1 && !down_) {
        down_ = true;
        changed = true;
    }
    if (!changed) return;
    show_labels();
    update();
    // OnChange runs after the state and labels are already updated, so the handler reads the new
    // state.
    BtnChange();
}

// A momentary button springs back only after a press it took itself, so a button made
// inert (bound to a TTL input, or in edit mode) is not released by a click.
void TSCheckButton::mouse_up(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) return;
    // The press flag is read and cleared first, so each press can cause at most one release.
    const bool took_press = pressed_here_;
    pressed_here_ = false;
    if (!took_press || !allow_drag_) return;
    // Release works in any mode. For example, a mode 0 momentary button goes from up to down on
    // press and back to up on release, raising OnChange twice; if the press made it up, the
    // release does nothing.
    if (momentary == 1 && down_) {
        down_ = false;
        show_labels();
        update();
        BtnChange();
    }
}
