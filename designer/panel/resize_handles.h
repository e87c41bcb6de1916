#pragma once
// The eight resize handles around a picture: where they stand, which one a point hits, the
// cursor over each, and what dragging and releasing handle n does to the target rectangle.
// Rectangles and points are panel coordinates. Plain code, no widgets.
#include "controls/hit_test.h"

#include <QPoint>

#include <array>

// Handles are numbered 1 to 8: 1 top left, 2 left, 3 bottom left, 4 top right, 5 right,
// 6 bottom right, 7 top, 8 bottom.
inline constexpr int kHandleCount = 8;
// Half the side of a handle square: handle n is (cx - 3, cy - 3) to (cx + 3, cy + 3).
inline constexpr int kHandleHalf = 3;
// A picture is grabbed by a press up to this many pixels outside it.
inline constexpr int kPictureGrabMargin = 3;
// A side dragged across the opposite side is put this far from it on release.
inline constexpr int kMinResizeGap = 10;

enum class panel_cursor : int {
    arrow,      // crDefault
    size_nwse,  // crSizeNWSE
    size_we,    // crSizeWE
    size_nesw,  // crSizeNESW
    size_ns,    // crSizeNS
};

// Centre of handle n (1..8) of `frame`; the middles truncate toward zero.
QPoint handle_centre(const rect_s& frame, int n);
// The eight handle squares, index n - 1 for handle n.
std::array<rect_s, kHandleCount> handle_rects(const rect_s& frame);
// First handle (1..8) whose square contains `p` (edges included); 0 for none.
int handle_at(const rect_s& frame, QPoint p);
// Cursor over handle n; the arrow for 0.
panel_cursor handle_cursor(int n);

// The target rectangle while handle n is dragged to `p`: the sides of handle n follow the
// point, the others stay (the rectangle may be turned inside out meanwhile).
rect_s drag_handle(const rect_s& target, int n, QPoint p);
// The target rectangle after handle n is released at `p`. A side dragged across the opposite
// side is put 10 pixels from it; a side released exactly on the opposite side is put 1 pixel
// from it, so a picture never gets a zero width or height.
rect_s release_handle(const rect_s& target, int n, QPoint p);
