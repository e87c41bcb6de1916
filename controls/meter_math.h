#pragma once
// Value logic of the level meter: scale, lit extent and the scale labels. Plain code.
#include <QString>

// Pixels per unit: long side / (max - min), 0.000001 in place of a zero difference.
float meter_scale(int long_side, float min, float max);
// Position clamped to [min, max] (max wins when the limits cross).
float meter_clamp(float v, float min, float max);
// Lit length in pixels of a position: trunc((position - min) x scale), at least 0.
int meter_lit_length(float position, float min, float scale);
// Zero line of a vertical meter (trunc(height + min x scale)) and of a horizontal one
// (trunc(-min x scale)).
int meter_zero_line_v(int height, float min, float scale);
int meter_zero_line_h(float min, float scale);

struct meter_labels_s {
    QString max_label;
    QString min_label;
};
// Labels of a module-window meter: the minimum's value text; the maximum's value text, with
// "+" for 0 < max <= 1000 and, above 1000, cut before its "." and followed by "k" (with "+"
// unless the minimum label compares greater than "0").
meter_labels_s meter_module_labels(float min, float max);
// Labels of a mirror meter: "+" / "-" signs when min < 0 ("+" only when max >= 0), else none.
meter_labels_s meter_mirror_labels(float min, float max);
