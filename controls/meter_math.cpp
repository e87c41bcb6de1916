/*
 * Computes the numbers behind a level meter from the limits and the reading alone: pixels per
 * unit, lit length, zero-line position and scale labels. The meter widget recomputes the scale
 * when a limit changes and passes it to the length and zero-line functions.
 */
#include "controls/meter_math.h"

#include "core/value_text.h"

#include <algorithm>
#include <cmath>

float meter_scale(int long_side, float min, float max)
{
    float diff = max - min;
    if (diff == 0.0f) diff = 0.000001f;
    // Example: a 100-pixel side over 0..100 gives 1 pixel per unit; a zero difference gives a very
    // large scale instead of a division by zero.
    return float(long_side) / diff;
}

float meter_clamp(float v, float min, float max)
{
    if (v > max) return max;
    if (v < min) return min;
    return v;
}

int meter_lit_length(float position, float min, float scale)
{
    const float len = (position - min) * scale;
    if (!std::isfinite(len) || len <= 0.0f) return 0;
    // The cap keeps the int conversion from overflowing; NaN and infinity give 0.
    if (len > 1.0e6f) return 1000000;
    return int(std::trunc(len));
}

int meter_zero_line_v(int height, float min, float scale)
{
    // Example: height 100, min -50 and scale 1 give y = 50; a non-finite y gives -1.
    const float y = float(height) + min * scale;
    if (!std::isfinite(y)) return -1;
    return int(std::trunc(std::clamp(y, -1.0e6f, 1.0e6f)));
}

int meter_zero_line_h(float min, float scale)
{
    const float x = -min * scale;
    if (!std::isfinite(x)) return -1;
    return int(std::trunc(std::clamp(x, -1.0e6f, 1.0e6f)));
}

meter_labels_s meter_module_labels(float min, float max)
{
    meter_labels_s l;
    l.min_label = meter_value_text(min);
    const QString max_text = meter_value_text(max);
    if (max <= 0.0f) {
        l.max_label = max_text;
    } else if (max <= 1000.0f) {
        l.max_label = QStringLiteral("+") + max_text;
    } else {
        const qsizetype dot = max_text.indexOf(QLatin1Char('.'));
        l.max_label = (dot >= 0 ? max_text.left(dot) : max_text) + QStringLiteral("k");
        // This compares plain string order: a minimum label of "-10" or "0" gets the "+", while
        // "5" does not.
        if (!(l.min_label.compare(QStringLiteral("0")) > 0))
            l.max_label.prepend(QLatin1Char('+'));
    }
    return l;
}

meter_labels_s meter_mirror_labels(float min, float max)
{
    meter_labels_s l;
    if (min < 0.0f) {
        l.max_label = max >= 0.0f ? QStringLiteral("+") : QString();
        l.min_label = QStringLiteral("-");
    }
    return l;
}
