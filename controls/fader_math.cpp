/*
 * Converts between fader values and pixels of the 3..122 thumb track, with the vertical track
 * inverted, and formats the value text. fader_scale is computed once per limit change and passed
 * to both mapping functions, so they agree on pixels per unit.
 */
#include "controls/fader_math.h"

#include "core/value_text.h"

#include <cmath>

float fader_scale(float min, float max)
{
    float diff = max - min;
    // Limits 0 and 119 give 1 pixel per unit; equal limits use 0.00001 so the division stays
    // finite.
    if (diff == 0.0f) diff = 0.00001f;
    return float(kFaderTrackLength) / diff;
}

int fader_thumb_position(float position, float min, int digits, float scale,
                         fader_orientation o)
{
    float delta = position - min;
    // Without decimals the thumb moves in whole units: 2.7 above min is placed as 2.
    if (digits == 0) delta = std::trunc(delta);
    const float offset = delta * scale;
    // A non-finite offset parks the thumb at the Min end of either orientation.
    if (!std::isfinite(offset))
        return o == fader_orientation::Horizontal ? kFaderTrackStart : kFaderTrackEnd;
    if (o == fader_orientation::Horizontal) return int(std::trunc(offset + kFaderTrackStart));
    return int(std::trunc(kFaderTrackEnd - offset));
}

rect_s fader_thumb_rect(int thumb, fader_orientation o)
{
    if (o == fader_orientation::Horizontal) return rect_s{thumb, 3, thumb + 25, 19};
    return rect_s{10, thumb, 26, thumb + 25};
}

float fader_value_from_thumb(int p, float min, float scale, fader_orientation o)
{
    // A zero scale maps every pixel to min.
    if (scale == 0.0f) return min;
    if (o == fader_orientation::Horizontal) return float(p - kFaderTrackStart) / scale + min;
    return float(kFaderTrackEnd - p) / scale + min;
}

QString fader_value_text(float position, int digits)
{
    if (digits == 0) {
        const double t = std::trunc(double(position));
        // An infinite or NaN value shows as 0.
        if (!std::isfinite(t)) return QStringLiteral("0");
        return QString::number(static_cast<long long>(t));
    }
    return fixed_text(position, 4, digits);
}
