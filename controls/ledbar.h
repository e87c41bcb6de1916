#pragma once
// The level meter: the lit part of an LED bar over its unlit background, both from the shared
// meter bitmaps, with scale labels. Display only: no change event. A module-window meter is
// vertical, 40 x 100, with value labels; a mirror meter (Monitor or group window) is 24 x 102
// or 102 x 24 with a raised frame and sign labels, and can be turned.
#include "controls/control_common.h"

#include <QImage>
#include <QWidget>

class TLedBar : public PanelWidget<QWidget> {
    Q_OBJECT
public:
    enum Orientation_t : int { Vertical = 0, Horizontal = 1 };
    // A vertical mirror meter's size (turned, its sides change places).
    static constexpr int kMirrorShort = 24;
    static constexpr int kMirrorLong = 102;

    explicit TLedBar(QWidget* parent = nullptr);
    ~TLedBar() override;

    // Shows a reading clamped to the limits; runs for every reading.
    void SetPosition(float v);
    void SetMaxValue(float v);
    void SetMinValue(float v);
    // Mirror meters only: turns the meter and rebuilds its background.
    void SetOrientation(Orientation_t o);

    float Position() const { return position_; }
    float MaxValue() const { return max_; }
    float MinValue() const { return min_; }
    Orientation_t Orientation() const { return orientation_; }
    float scale() const { return scale_; }
    // The composed picture (background with the lit part) that the meter shows.
    const QImage& current_bitmap() const { return current_; }

    // ParamControl
    void set_position(float v) override { SetPosition(v); }

    // Set by the creators of mirror meters before any other setter.
    bool mirror = false;
    // Unit text drawn right of a module-window meter's bar; "1" asks for the red zero mark.
    QString unit_text;
    QString zero_mark;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void update_curr_bmp();
    void draw_back_bmp();
    int long_side() const;

    float position_ = 0.0f;
    float max_ = 100.0f;
    float min_ = 0.0f;
    Orientation_t orientation_ = Vertical;
    float scale_ = 0.0f;
    int shown_length_ = -1; // lit length the current picture shows; -1 after a change of look
    bool min_set_ = false;
    bool max_set_ = false;
    QImage background_;
    const QImage* lit_ = nullptr;   // shared, never freed here
    QImage current_;
};
