/*
 * Turns pointer positions inside a group window into an edge code and a cursor, and turns a press
 * followed by a release into a new window geometry. hover sets edge_. press records the press
 * point and calls hover again before deciding whether a drag starts. release applies the offsets
 * for edge_, then clears both edge_ and the drag; cancel clears them without changing anything.
 * shift_objects and group_window_open_place are free helpers for the release and for opening a
 * window.
 */
#include "designer/panel/group_window_edges.h"

#include "core/document_reader.h"

#include <algorithm>

panel_cursor GroupEdgeState::hover(QPoint p, QSize window)
{
    const int x = p.x(), y = p.y(), w = window.width(), h = window.height();
    // With near = 4, x <= near is the same test as x < kEdgeHover.
    const int near = kEdgeHover - 1; // "x <= 4"
    // Corners are tested before sides, and bottom before top, so in a 100 x 80 window (97, 78) is
    // bottom-right and (50, 2) is top.
    if (x <= near && y <= near) {
        edge_ = edge_top_left;
        return panel_cursor::size_nwse;
    }
    if (x > w - kEdgeHover && y <= near) {
        edge_ = edge_top_right;
        return panel_cursor::size_nesw;
    }
    if (x > w - kEdgeHover && y > h - kEdgeHover) {
        edge_ = edge_bottom_right;
        return panel_cursor::size_nwse;
    }
    if (x < kEdgeHover && y > h - kEdgeHover) {
        edge_ = edge_bottom_left;
        return panel_cursor::size_nesw;
    }
    if (y > h - kEdgeHover) {
        edge_ = edge_bottom;
        return panel_cursor::size_ns;
    }
    if (y <= near) {
        edge_ = edge_top;
        return panel_cursor::size_ns;
    }
    if (x <= near) {
        edge_ = edge_left;
        return panel_cursor::size_we;
    }
    // Inside and off every edge, edge_ keeps its previous code.
    if (x <= w - kEdgeHover)
        return panel_cursor::arrow;
    edge_ = edge_right;
    return panel_cursor::size_we;
}

bool GroupEdgeState::press(QPoint p, QSize window, bool on_group_button, bool window_moving)
{
    press_point_ = p;
    if (window_moving || on_group_button)
        return false;
    // The side is the one under the press, as the last hover there found it: a hover may not
    // have come (a window manager that kept a menu's release leaves the moves with the grip).
    hover(p, window);
    const int x = p.x(), y = p.y();
    // The press band is 6 pixels, one wider than the hover band.
    if (x < kEdgePress || window.width() - x < kEdgePress || y < kEdgePress || window.height() - y < kEdgePress) {
        resizing_ = true;
        return true;
    }
    return false;
}

bool GroupEdgeState::release(QPoint p, window_geometry_s& g, PanelModel& model)
{
    if (!resizing_)
        return false;
    // The release point is in client coordinates of the window as it stood at the press, so for
    // the left and top edges x or y itself is how far the origin moves.
    const int x = p.x(), y = p.y(), px = press_point_.x(), py = press_point_.y();
    int shift_x = 0, shift_y = 0;
    switch (edge_) {
    case edge_bottom:
        g.height += y - py;
        shift_y = y - py;
        break;
    case edge_left:
        // Press at x 3, release at x -17: left moves by -17, width grows by 20, and the shifted
        // controls move right by 20.
        g.left += x;
        g.width += px - x;
        shift_x = px - x;
        break;
    case edge_bottom_left:
        g.left += x;
        g.height += y - py;
        g.width += px - x;
        break;
    case edge_right:
        g.width += x - px;
        shift_x = x - px;
        break;
    case edge_bottom_right:
        g.height += y - py;
        g.width += x - px;
        break;
    case edge_top:
        g.top += y;
        g.height += py - y;
        shift_y = py - y;
        break;
    case edge_top_left:
        g.top += y;
        g.left += x;
        g.height += py - y;
        g.width += px - x;
        break;
    case edge_top_right:
        g.top += y;
        g.height += py - y;
        g.width += x - px;
        break;
    default:
        break;
    }
    // Sizes are clamped first so that the place clamp uses the final width and height.
    g.width = std::clamp(g.width, kGroupWindowMin, kMaxGroupWindowSide);
    g.height = std::clamp(g.height, kGroupWindowMin, kMaxGroupWindowSide);
    g.left = std::clamp(g.left, -kMaxPanelCoordinate, kMaxPanelCoordinate - g.width);
    g.top = std::clamp(g.top, -kMaxPanelCoordinate, kMaxPanelCoordinate - g.height);
    if (shift_x || shift_y)
        shift_objects(model, shift_x, shift_y);
    resizing_ = false;
    edge_ = edge_none;
    return true;
}

void GroupEdgeState::cancel()
{
    resizing_ = false;
    edge_ = edge_none;
}

void shift_objects(PanelModel& model, int dx, int dy)
{
    // A control stops at the panel's end (the model keeps it there).
    std::vector<std::pair<panel_control_id, rect_s>> moved;
    // The moves are collected first and applied afterwards, so the list being read does not change
    // mid-loop.
    for (const panel_object_s& o : model.objects())
        if (o.rect.left <= 0 || o.rect.top <= 0)
            moved.push_back({o.control, offset_rect(o.rect, dx, dy)});
    for (const auto& [id, panel] : moved)
        model.set_object_client_rect(id, model.to_client(panel));
}

QPoint group_window_open_place(const window_geometry_s& stored, const QRect& screen)
{
    auto axis = [](int at, int start, int length) {
        // Screen left 0, width 1920: a stored left of 2000 opens at 50, while 1920 itself stays,
        // since the end counts as on screen.
        return at < start || at > start + length ? start + kOffScreenPlace : at;
    };
    return {axis(stored.left, screen.left(), screen.width()), axis(stored.top, screen.top(), screen.height())};
}
