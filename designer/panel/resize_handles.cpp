/*
 * Places the eight handles on the frame's corners and side midpoints, builds their squares,
 * hit-tests them in handle order and picks each one's sizing cursor. drag_handle and
 * release_handle move only the sides that handle n owns to the pointer. A drag may turn the
 * rectangle inside out. A release puts a crossed side kMinResizeGap away, and keep_apart moves one
 * that landed on its opposite side.
 */
#include "designer/panel/resize_handles.h"

QPoint handle_centre(const rect_s& frame, int n)
{
    // Middles are offset from the left or top edge: left 10 and right 15 give 10 + 5 / 2 = 12.
    const int x1 = frame.left, x2 = frame.right, xm = (frame.right - frame.left) / 2 + frame.left;
    const int y1 = frame.top, y2 = frame.bottom, ym = (frame.bottom - frame.top) / 2 + frame.top;
    switch (n) {
    case 1: return {x1, y1};
    case 2: return {x1, ym};
    case 3: return {x1, y2};
    case 4: return {x2, y1};
    case 5: return {x2, ym};
    case 6: return {x2, y2};
    case 7: return {xm, y1};
    case 8: return {xm, y2};
    default: return {};
    }
}

std::array<rect_s, kHandleCount> handle_rects(const rect_s& frame)
{
    std::array<rect_s, kHandleCount> out{};
    for (int n = 1; n <= kHandleCount; ++n) {
        const QPoint c = handle_centre(frame, n);
        out[size_t(n - 1)] = {c.x() - kHandleHalf, c.y() - kHandleHalf, c.x() + kHandleHalf, c.y() + kHandleHalf};
    }
    return out;
}

int handle_at(const rect_s& frame, QPoint p)
{
    const std::array<rect_s, kHandleCount> rects = handle_rects(frame);
    // On a frame narrower than a handle the squares overlap, and the lowest numbered handle wins.
    for (int n = 1; n <= kHandleCount; ++n)
        if (pt_in_rect(rects[size_t(n - 1)], p.x(), p.y()))
            return n;
    return 0;
}

panel_cursor handle_cursor(int n)
{
    switch (n) {
    // Opposite corners share a diagonal cursor: 1 and 6 run top left to bottom right, and 3 and 4
    // run the other way.
    case 1: case 6: return panel_cursor::size_nwse;
    case 2: case 5: return panel_cursor::size_we;
    case 3: case 4: return panel_cursor::size_nesw;
    case 7: case 8: return panel_cursor::size_ns;
    default: return panel_cursor::arrow;
    }
}

rect_s drag_handle(const rect_s& target, int n, QPoint p)
{
    rect_s r = target;
    const int x = p.x(), y = p.y();
    switch (n) {
    case 1: r.left = x; r.top = y; break;
    case 2: r.left = x; break;
    case 3: r.left = x; r.bottom = y; break;
    case 4: r.top = y; r.right = x; break;
    case 5: r.right = x; break;
    case 6: r.right = x; r.bottom = y; break;
    case 7: r.top = y; break;
    case 8: r.bottom = y; break;
    default: break;
    }
    return r;
}

namespace {
// A side that ended on its opposite side is moved one pixel away from it.
void keep_apart(rect_s& r, bool moved_low_x, bool moved_low_y, bool moved_high_x, bool moved_high_y)
{
    // Callers pass true only for the sides their handle moved, low meaning left or top, so the
    // side the user dragged is the one moved.
    if (r.left == r.right) {
        if (moved_low_x)
            r.left = r.right - 1;
        else if (moved_high_x)
            r.right = r.left + 1;
    }
    if (r.top == r.bottom) {
        if (moved_low_y)
            r.top = r.bottom - 1;
        else if (moved_high_y)
            r.bottom = r.top + 1;
    }
}
} // namespace

rect_s release_handle(const rect_s& target, int n, QPoint p)
{
    rect_s r = target;
    const int x = p.x(), y = p.y();
    const int l = r.left, t = r.top, rt = r.right, b = r.bottom;
    switch (n) {
    case 1:
        // Crossing either side moves both: with left 0, top 0, right 100 and bottom 80, a release
        // at (150, 20) gives left 90 and top 70.
        if (x > rt || y > b) { r.left = rt - kMinResizeGap; r.top = b - kMinResizeGap; }
        else { r.left = x; r.top = y; }
        keep_apart(r, true, true, false, false);
        break;
    case 2:
        // A release exactly at the right side leaves left equal to right, and keep_apart then sets
        // left to right - 1.
        r.left = x > rt ? rt - kMinResizeGap : x;
        keep_apart(r, true, false, false, false);
        break;
    case 3:
        if (x > rt || y < t) { r.left = rt - kMinResizeGap; r.bottom = t + kMinResizeGap; }
        else { r.left = x; r.bottom = y; }
        keep_apart(r, true, false, false, true);
        break;
    case 4:
        if (x < l || y > b) { r.top = b - kMinResizeGap; r.right = l + kMinResizeGap; }
        else { r.top = y; r.right = x; }
        keep_apart(r, false, true, true, false);
        break;
    case 5:
        r.right = x < l ? l + kMinResizeGap : x;
        keep_apart(r, false, false, true, false);
        break;
    case 6:
        if (x < l || y < t) { r.right = l + kMinResizeGap; r.bottom = t + kMinResizeGap; }
        else { r.right = x; r.bottom = y; }
        keep_apart(r, false, false, true, true);
        break;
    case 7:
        r.top = y > b ? b - kMinResizeGap : y;
        keep_apart(r, false, true, false, false);
        break;
    case 8:
        r.bottom = y < t ? t + kMinResizeGap : y;
        keep_apart(r, false, false, false, true);
        break;
    default:
        break;
    }
    return r;
}
