#pragma once
// Value logic of the knob: clamping, the angle of the mark, the pointer angle of a drag with
// its end stops, and the arrow step. Plain code, no widgets.
#include <QPoint>

#include <optional>

// Sweep of the knob in radians; Min lies at -kKnobHalfSweep, Max at +kKnobHalfSweep.
inline constexpr float kKnobSweep = 4.6f;
inline constexpr float kKnobHalfSweep = 2.3f;

// min when v < min, else max when v > max, else v.
float constrain_value(float v, float max, float min);

// Angle of the mark, radians clockwise from straight up. A zero range puts the mark at Min.
float knob_mark_angle(float position, float min, float max);
// End of the line mark (radius 16) and centre of the dot mark (radius 12) on the 34 x 34 face.
QPoint knob_line_end(float theta);
QPoint knob_dot_centre(float theta);

// Pointer angle a of a drag point (x, y') around the turning centre (cx, cy): 0 at the Min end,
// 4.6 at the Max end, below 0 or above 4.6 in the dead zone at the bottom (-0.8416..5.4416).
float knob_pointer_angle(int x, int y, int cx, int cy);
// Clockwise (true) when 0 < d < pi or d < -pi.
bool knob_compute_direction(float d);
// Value of a pointer angle (before clamping).
float knob_value_from_angle(float a, float min, float max);
// Arrow step: 1 / trunc(10 ^ digits).
float knob_arrow_step(int digits);

// Follows the pointer angle over a drag and holds the value at an end once the pointer has
// passed it into the dead zone, until it comes back over the same end.
class KnobDragTracker {
public:
    // Processes one pointer angle; returns the angle to set the value from, or nothing.
    std::optional<float> move(float a);
    // Mouse release: the end stop is cleared; the last angle is kept.
    void release() { end_stop_ = 0; }

    float last_angle() const { return last_angle_; }
    bool last_direction() const { return last_direction_; }
    int end_stop() const { return end_stop_; }   // 0 free, 1 held at Min, 2 held at Max

private:
    float last_angle_ = 0.0f;
    bool last_direction_ = false;
    int end_stop_ = 0;
};
