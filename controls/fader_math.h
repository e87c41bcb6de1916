#pragma once
// Value logic of the fader: the scale of its 119-pixel track, the thumb position of a value,
// the value of a thumb position and the value text. Plain code, no widgets.
#include "controls/hit_test.h"

#include <QString>

// Thumb positions of the track: Min at 3 and Max at 122 when horizontal, Max at 3 and Min at
// 122 when vertical.
inline constexpr int kFaderTrackStart = 3;
inline constexpr int kFaderTrackEnd = 122;
inline constexpr int kFaderTrackLength = kFaderTrackEnd - kFaderTrackStart;   // 119

enum class fader_orientation : int { Vertical = 0, Horizontal = 1 };

// Pixels per unit: 119 / (max - min), 0.00001 in place of a zero difference.
float fader_scale(float min, float max);
// Thumb position (x horizontal, y vertical) of a value; digits 0 moves it in whole units.
int fader_thumb_position(float position, float min, int digits, float scale,
                         fader_orientation o);
// Thumb hit rectangle, bounds inclusive: (x, 3, x + 25, 19) or (10, y, 26, y + 25).
rect_s fader_thumb_rect(int thumb, fader_orientation o);
// Value of a thumb position p (3..122).
float fader_value_from_thumb(int p, float min, float scale, fader_orientation o);
// Value text: digits 0 the truncated integer part; otherwise 4 significant digits and
// `digits` decimals.
QString fader_value_text(float position, int digits);
