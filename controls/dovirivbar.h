#pragma once
// The fader: a thumb on a 119-pixel track drawn from the shared fader bitmaps, horizontal
// (190 x 23) or vertical (40 x 172), an edit box for the value text and, when the row is bound
// to an analogue input, a yellow channel badge. Dragging the thumb and the edit box raise
// OnChange; model setters do not.
#include "controls/control_common.h"
#include "controls/fader_math.h"
#include "controls/hit_test.h"

#include <QWidget>


using TzelOrientation = fader_orientation;

class TDovirivBar : public PanelWidget<QWidget> {
    Q_OBJECT
public:
    explicit TDovirivBar(QWidget* parent = nullptr);
    ~TDovirivBar() override;

    // Creates the edit box once and places it for the orientation.
    void create_edit();
    // Model side: shows a value clamped to the limits; no event.
    void SetCurValue(float v);
    // As SetCurValue, repainting only when the value moved by more than 0.001; no event.
    void set_user_value(float v);
    void SetMaxValue(float v);
    void SetMinValue(float v);
    void SetDigits(int n) { digits_ = n; }
    void SetDrag(bool on);
    void SetOrientation(TzelOrientation o);
    void ZelChange();

    float Position() const { return position_; }
    float Max() const { return max_; }
    float Min() const { return min_; }
    int Digits() const { return digits_; }
    TzelOrientation Orientation() const { return orientation_; }
    float scale() const { return scale_; }
    int thumb_position() const { return thumb_; }
    rect_s thumb_rect() const { return thumb_rect_; }
    bool dragging() const { return dragging_; }

    // ParamControl
    void set_cur_value(float v) override { SetCurValue(v); }
    void set_drag(bool on) override { SetDrag(on); }
    void set_external() override;

    ValueEditBox* edit_box() const { return edit_; }

    // Decimal digit of the parameter name; kept for the properties window.
    int name_digit = 0;

    void EditKeyPress();   // Enter in the edit box
    void edit_exit();      // the edit box loses the focus

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouse_down(QMouseEvent* e) override;
    void mouse_move(QMouseEvent* e) override;
    void mouse_up(QMouseEvent* e) override;

private:
    void place_thumb();
    void show_text();

    float position_ = 0.0f;
    float max_ = 3.23f;
    float min_ = 0.12f;
    int digits_ = 0;
    TzelOrientation orientation_ = TzelOrientation::Horizontal;
    float scale_ = 0.0f;
    bool dragging_ = false;
    rect_s thumb_rect_{3, 3, 28, 19};
    int press_coord_ = 0;
    int thumb_at_press_ = 0;
    int thumb_ = kFaderTrackStart;
    ValueEditBox* edit_ = nullptr;
};
