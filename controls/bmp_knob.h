#pragma once
// The knob: a face picture with a turning mark, an edit box with the value text below it, a pair
// of step arrows and, when the row is bound to an analogue input, a yellow channel badge.
// Dragging, the arrows and the edit box raise OnChange; model setters do not.
#include "controls/control_common.h"
#include "controls/knob_math.h"

#include <QImage>
#include <QStringList>
#include <QWidget>

class TUpDown;
enum class updown_direction;

enum TBMarkStyle : int { msBLine = 0, msBCircle = 1 };

class TBMPKnob : public PanelWidget<QWidget> {
    Q_OBJECT
public:
    explicit TBMPKnob(QWidget* parent = nullptr);
    ~TBMPKnob() override;

    // Model side: shows a value clamped to the limits; no event.
    void SetCurValue(float v);
    // User side: as SetCurValue, then OnChange (also when the value did not change).
    void set_user_value(float v);
    void SetMaxValue(float v);
    void SetMinValue(float v);
    void SetDigits(int n) { digits_ = n; }
    void SetDrag(bool on);
    void SetTickColor(const QColor& c);
    void SetMarkStyle(TBMarkStyle s);
    void KnobChange();

    float Position() const { return position_; }
    float Max() const { return max_; }
    float Min() const { return min_; }
    int Digits() const { return digits_; }
    QColor TickColor() const { return tick_color_; }
    TBMarkStyle MarkStyle() const { return mark_style_; }

    // ParamControl
    void set_cur_value(float v) override { SetCurValue(v); }
    void set_drag(bool on) override { SetDrag(on); }
    void set_external() override;

    ValueEditBox* edit_box() const { return edit_; }
    TUpDown* up_down() const { return up_down_; }

    // Face pictures: index into the copy of the picture list; the entry "0" means the default
    // face. An index outside the list, a missing or unreadable file show a plain face.
    int picture_index = 0;
    QStringList picture_list;
    QString default_face_path;

    // The steps of the mouse, the arrows and the edit box (tests and the handlers call them).
    void UpdatePosition(int x, int y);
    void UpDown_Changing(updown_direction d);
    void DoUp();
    void DoDown();
    void EditKeyPress();   // Enter in the edit box
    void edit_exit();      // the edit box loses the focus

    const KnobDragTracker& drag_tracker() const { return tracker_; }
    // The face picture as the knob keeps it (shared with every knob of the same file; null
    // before the first paint or with an empty picture list).
    const QImage& face_picture() const { return face_; }
    bool dragging() const { return dragging_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouse_down(QMouseEvent* e) override;
    void mouse_move(QMouseEvent* e) override;
    void mouse_up(QMouseEvent* e) override;

private:
    void show_text();
    float read_back() const;
    const QImage& face();

    float position_ = 1.11f;
    float max_ = 3.23f;
    float min_ = 0.12f;
    int digits_ = 0;
    QColor tick_color_{255, 0, 0};
    TBMarkStyle mark_style_ = msBLine;

    bool dragging_ = false;
    KnobDragTracker tracker_;
    int press_x_ = 0;
    int press_y_ = 0;
    bool last_arrow_up_ = false;

    ValueEditBox* edit_ = nullptr;
    TUpDown* up_down_ = nullptr;

    QString face_path_;   // path of the face shown
    QImage face_;         // shared, cut to what the knob shows
    bool face_loaded_ = false;
};
