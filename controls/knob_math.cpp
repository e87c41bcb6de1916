/*
 * Maps knob values to face angles and drag points back to values, in radians clockwise from
 * straight up. knob_mark_angle and the two point functions place the mark. knob_pointer_angle
 * feeds KnobDragTracker::move, and the angle that move returns goes to knob_value_from_angle. The
 * tracker keeps its last angle, direction and end stop between calls.
 */
#include "controls/knob_math.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
constexpr int kFaceCentre = 17;
constexpr int kInnerRadius = 17 - 34 / 6;   // 12
constexpr int kOuterRadius = 17 - 34 / 32;  // 16
} // namespace

float constrain_value(float v, float max, float min)
{
    if (v < min) return min;
    if (v > max) return max;
    return v;
}

float knob_mark_angle(float position, float min, float max)
{
    const float range = max - min;
    if (range == 0.0f || !std::isfinite(range)) return -kKnobHalfSweep;
    // Example: position 50 with min 0 and max 100 gives 50 x 4.6 / 100 - 2.3 = 0, the mark
    // straight up.
    const float theta = (position - min) * kKnobSweep / range - kKnobHalfSweep;
    return std::isfinite(theta) ? theta : -kKnobHalfSweep;
}

QPoint knob_line_end(float theta)
{
    // Screen y grows downward, hence the minus on the cosine: theta 0 gives (17, 1), the top of
    // the face.
    return QPoint(int(std::floor(kFaceCentre + kOuterRadius * std::sin(theta))),
                  int(std::floor(kFaceCentre - kOuterRadius * std::cos(theta))));
}

QPoint knob_dot_centre(float theta)
{
    return QPoint(int(std::floor(kFaceCentre + kInnerRadius * std::sin(theta))),
                  int(std::floor(kFaceCentre - kInnerRadius * std::cos(theta))));
}

float knob_pointer_angle(int x, int y, int cx, int cy)
{
    float r = std::hypot(float(cx - x), float(cy - y));
    // The tiny radius avoids a division by zero; a point on the centre then takes the last branch
    // and gives -pi + 2.3.
    if (r == 0.0f) r = 0.0001f;
    float theta;
    // The raw angle spans -pi..pi: the upper half gives -pi/2..pi/2, the lower right adds pi and
    // the lower left subtracts it, so a point straight left gives -pi/2.
    if (y < cy)
        theta = std::asin(std::clamp(float(x - cx) / r, -1.0f, 1.0f));
    else if (x > cx)
        theta = std::asin(std::clamp(float(cx - x) / r, -1.0f, 1.0f)) + kPi;
    else
        theta = std::asin(std::clamp(float(cx - x) / r, -1.0f, 1.0f)) - kPi;
    return theta + kKnobHalfSweep;
}

bool knob_compute_direction(float d)
{
    // A jump below -pi is a clockwise crossing of the bottom, where the raw angle wraps.
    return (d > 0.0f && d < kPi) || d < -kPi;
}

float knob_value_from_angle(float a, float min, float max)
{
    return a * (1.0f / kKnobSweep) * (max - min) + min;
}

float knob_arrow_step(int digits)
{
    // Example: digits 2 gives 0.01, while a negative count truncates to 0 and gives a step of 1.
    const double p = std::trunc(std::pow(10.0, digits));
    return p > 0 ? float(1.0 / p) : 1.0f;
}

std::optional<float> KnobDragTracker::move(float a)
{
    std::optional<float> set_from;
    const float d = a - last_angle_;
    if (d != 0.0f) {
        last_direction_ = knob_compute_direction(d);
        const bool clockwise = last_direction_;
        // While free, crossing past Max clockwise or past Min counter-clockwise sets the hold, and
        // the crossing angle is still returned once.
        if (last_angle_ <= kKnobSweep && a > kKnobSweep) {
            if (end_stop_ == 0 && clockwise) {
                end_stop_ = 2;
                set_from = a;
            }
        } else if (last_angle_ >= 0.0f && a < 0.0f) {
            if (end_stop_ == 0 && !clockwise) {
                end_stop_ = 1;
                set_from = a;
            }
        }
        // A hold ends only when the pointer comes back over the same end in the other direction;
        // that angle is then returned.
        if (end_stop_ == 2 && !clockwise && last_angle_ > kKnobSweep && a <= kKnobSweep)
            end_stop_ = 0;
        else if (end_stop_ == 1 && clockwise && last_angle_ < 0.0f && a >= 0.0f)
            end_stop_ = 0;
        if (end_stop_ == 0) set_from = a;
    }
    last_angle_ = a;
    return set_from;
}
