#pragma once
// Stand-ins for the fonts the windows are designed with. The designs name fonts of another
// platform ("MS Sans Serif", "Arial") in points at 96 pixels per inch; here each named font
// becomes one installed family, sized in pixels so that a window looks the same whatever the
// screen's resolution. Every window that asks for a designed font gets it from here, so the
// choice is made in one place.
#include <QFont>
#include <QString>

namespace platform {

// The stand-in of a designed font: `family` as the design names it, `points` its size in
// points (8 points are 11 pixels). An unknown family gets the stand-in of "MS Sans Serif".
QFont designed_font(const QString& family, int points);

// The family that stands in for a designed family.
QString stand_in_family(const QString& family);

// Pixels of a point size at 96 pixels per inch, rounded: 8 -> 11, 6 -> 8.
int points_to_pixels(int points);

} // namespace platform
