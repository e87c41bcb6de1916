// The knob (TBMPKnob).
#include "controls/bmp_knob.h"

#include "controls/up_down.h"
#include "controls/canvas_rules.h"
#include "core/value_text.h"
#include "core/value_word.h"
#include "controls/shared_pictures.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace {
// The popup items of every control of this kind.
const popup_layout_s kPopupItems{{{"&Copy"}, {"&Analog", channel_analog, "VR&", 32}, {"Delete"}}};
} // namespace

namespace {

constexpr int kWidth = 41;
constexpr int kHeight = 57;
constexpr int kFaceSize = 34;
constexpr int kFaceX = 3;          // the face is drawn at (3, 0)
constexpr int kBadgeX = 25;        // badge on the face
constexpr int kBadgeY = 27;
constexpr int kDragShift = 12;     // press and move points are taken 12 pixels lower

// Face shown when the picture cannot be had: button face with a plain dial outline.
QImage plain_face()
{
    QImage img(kFaceSize, kFaceSize, QImage::Format_RGB32);
    img.fill(canvas::clBtnFace);
    QPainter p(&img);
    canvas::ellipse(p, 1, 1, kFaceSize - 1, kFaceSize - 1, canvas::clBtnShadow, canvas::clBtnFace);
    return img;
}

} // namespace

TBMPKnob::TBMPKnob(QWidget* parent) : PanelWidget<QWidget>(parent)
{
    setObjectName(QStringLiteral("BMPKnob"));
    resize(kWidth, kHeight);

    edit_ = new ValueEditBox(this, {[this] { return allow_drag_; }, [this] { return min_; }, [this] { return max_; },
                                    [this](float v) { set_user_value(v); }});
    edit_->setGeometry(0, 41, 41, 16);

    up_down_ = new TUpDown(this);
    up_down_->setGeometry(3, 34, 35, 7);
    up_down_->on_changing = [this](updown_direction d) { UpDown_Changing(d); };

    build_popup(kPopupItems);
}

TBMPKnob::~TBMPKnob() = default;

void TBMPKnob::show_text()
{
    edit_->show_value(knob_value_text(position_, digits_));
}

void TBMPKnob::SetCurValue(float v)
{
    position_ = constrain_value(v, max_, min_);
    show_text();
    update();
}

void TBMPKnob::set_user_value(float v)
{
    SetCurValue(v);
    KnobChange();
}

void TBMPKnob::SetMaxValue(float v)
{
    max_ = v;
    update();
}

void TBMPKnob::SetMinValue(float v)
{
    min_ = v;
    update();
}

void TBMPKnob::SetDrag(bool on)
{
    if (on != allow_drag_) {
        allow_drag_ = on;
        update();
    }
    edit_->setEnabled(on);
    up_down_->setEnabled(on);
    if (!on) dragging_ = false;
}

void TBMPKnob::SetTickColor(const QColor& c)
{
    if (c == tick_color_) return;
    tick_color_ = c;
    update();
}

void TBMPKnob::SetMarkStyle(TBMarkStyle s)
{
    if (s == mark_style_) return;
    mark_style_ = s;
    update();
}

void TBMPKnob::set_external()
{
    if (row_channel(channel_analog) != 0) update();
}

void TBMPKnob::KnobChange()
{
    if (OnChange) OnChange(this);
}

// ---- drawing -------------------------------------------------------------------------------

const QImage& TBMPKnob::face()
{
    static const QImage none;
    if (picture_list.isEmpty()) return none;
    QString path = default_face_path;
    if (picture_index >= 0 && picture_index < picture_list.size()) {
        const QString& entry = picture_list.at(picture_index);
        if (entry != QStringLiteral("0")) path = entry;
    }
    if (!face_loaded_ || path != face_path_) {
        face_path_ = path;
        face_loaded_ = true;
        // Decoded once per file and shared by every knob that shows it, cut to what a knob
        // shows, its background see-through. A face that cannot be had (missing, no regular
        // file, too large) is drawn plain.
        face_ = shared_pictures::knob_face(path);
        if (face_.isNull()) face_ = canvas::keyed_transparent(plain_face());
    }
    return face_;
}

void TBMPKnob::paintEvent(QPaintEvent*)
{
    const QImage& picture = face();
    if (picture.isNull()) return;
    // The face, then the mark and the badge over it, both cut at the face's edge.
    QPainter p(this);
    p.drawImage(kFaceX, 0, picture);
    p.setClipRect(QRect(kFaceX, 0, picture.width(), picture.height()));
    p.translate(kFaceX, 0);
    const float theta = knob_mark_angle(position_, min_, max_);
    if (mark_style_ == msBLine) {
        canvas::line(p, QPoint(17, 17), knob_line_end(theta), tick_color_, 2);
    } else {
        const QPoint c = knob_dot_centre(theta);
        canvas::ellipse(p, c.x() - 3, c.y() - 3, c.x() + 3, c.y() + 3, tick_color_, tick_color_);
    }
    draw_badge(p, channel_analog, badge_analog_colour, kBadgeX, kBadgeY);
}

// ---- mouse ---------------------------------------------------------------------------------

void TBMPKnob::mouse_down(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) return;
    press_x_ = int(e->position().x());
    press_y_ = int(e->position().y()) + kDragShift;
    if (allow_drag_) dragging_ = true;
}

void TBMPKnob::mouse_move(QMouseEvent* e)
{
    if (!dragging_) return;
    const int x = int(e->position().x());
    const int y = int(e->position().y()) + kDragShift;
    if (x != press_x_ && y != press_y_) UpdatePosition(x, y);
}

void TBMPKnob::mouse_up(QMouseEvent*)
{
    dragging_ = false;
    tracker_.release();
}

void TBMPKnob::UpdatePosition(int x, int y)
{
    const float a = knob_pointer_angle(x, y, width() / 2, height() / 2);
    if (const std::optional<float> from = tracker_.move(a))
        set_user_value(value_on_grid(knob_value_from_angle(*from, min_, max_), digits_));
}

// ---- arrows --------------------------------------------------------------------------------

float TBMPKnob::read_back() const
{
    return text_to_value(QString::number(double(position_), 'g', 9));
}

void TBMPKnob::UpDown_Changing(updown_direction d)
{
    if (!allow_drag_) return;
    const float v = read_back();
    const bool in_range = v >= min_ && v <= max_;
    switch (d) {
    case updown_direction::up:
        if (in_range) {
            DoUp();
            last_arrow_up_ = true;
        }
        break;
    case updown_direction::down:
        if (in_range) {
            DoDown();
            last_arrow_up_ = false;
        }
        break;
    case updown_direction::none:
        if (last_arrow_up_) DoUp();
        else DoDown();
        break;
    }
}

// A step lands on the grid of the decimals: the sum in floats lies a little beside it.
void TBMPKnob::DoUp()
{
    set_user_value(value_on_grid(read_back() + knob_arrow_step(digits_), digits_));
}

void TBMPKnob::DoDown()
{
    set_user_value(value_on_grid(read_back() - knob_arrow_step(digits_), digits_));
}

// ---- edit box ------------------------------------------------------------------------------

void TBMPKnob::EditKeyPress()
{
    edit_->enter();
}

void TBMPKnob::edit_exit()
{
    edit_->leave();
}
