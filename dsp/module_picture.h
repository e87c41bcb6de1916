#pragma once
// The geometry of a placed module's picture: the title lines (the catalogue title split at
// "*", then the instance line "(n)"), the size, and the canvas rectangles of the pin places.
// The design window draws the pictures (dsp/ui/module_pictures.h); the widths of the title
// lines come from the caller's text measure (the design's services measure with the window's
// font).
#include <QByteArray>

#include <cstdint>
#include <functional>

struct dsp_node_s;

inline constexpr int kTitleLinePitch = 13; // pixels between title lines
inline constexpr int kTitleMargin = 48;    // width beyond the widest title line

// Width in pixels of one title line.
using title_measure = std::function<int(const QByteArray& text)>;

// Title lines, width (widest line + 48), height (the pin rows, the minimum height or the title
// lines, whichever is most) and the pin places of a module whose pins are read. `title` is the
// catalogue title with its stars.
void layout_module_picture(dsp_node_s& m, const QByteArray& title, int32_t min_height, const title_measure& measure);
// Recomputes the canvas rectangles of the module's pin places from x, y and width.
void place_module_pins(dsp_node_s& m);
