#pragma once
// Zoom arithmetic of the tool palette: one zoom step on the picture that has the resize
// handles, and the percentage the palette's size combo shows for a ratio. Plain code.
#include "controls/hit_test.h"

#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>

// `zoom_action` of the palette.
enum class zoom_action : int32_t {
    loaded_size = 0, // "Original Size"
    magnify = 1,
    reduce = 2,
    percentage = 3,  // the combo's percentage
    full_window = 4, // "Full screen"
};

// Ratio to combo text: 0 < r <= 0.26 "25%", 0.26 < r <= 0.6 "50%", 0.6 < r < 1 "75%",
// r = 1 "100%", 1 < r <= 2 "200%", 2 < r <= 3 "300%", 3 < r <= 4 "400%"; nothing otherwise.
std::optional<QString> percent(float r);

// The combo's percentage items and the factor of one ("200%" -> 2.0); nothing for a text that
// is not a number followed by "%".
inline constexpr const char* kZoomItems[] = {"25%", "50%", "75%", "100%", "200%", "300%", "400%"};
std::optional<float> zoom_factor_of(const QString& item);

struct zoom_step_s {
    zoom_action action = zoom_action::loaded_size; // the action in force (0 when off a step)
    rect_s target;              // the target rectangle after the step
    bool stretch = false;       // the picture is stretched to `target` and repainted
    bool ended = false;         // the whole zoom ends here (for the remaining windows too)
    QSize size;                 // `zoom_size`, when the step sets it
    std::optional<QString> combo; // what the combo shows now, when the step sets it
};

// One zoom step on a picture whose loaded bitmap is `loaded`, its handles around `target`
// (panel coordinates). `factor` is the combo's percentage / 100, `visible` the window's
// visible area in panel coordinates. A target whose width is not at a zoom step of the
// loaded width (W0 - 3q .. W0, 2 W0 .. 4 W0, q = W0 / 4) turns the action into 0. A picture
// loaded with no size is left alone.
zoom_step_s zoom_step(zoom_action action, float factor, QSize loaded, const rect_s& target,
                      const rect_s& visible);
