#pragma once
// A group window has no sizing border: its edges are dragged inside its client area. This is
// the arithmetic of that: which edge a pointer is on (and the cursor there), whether a press
// starts an edge drag, what the release does to the window's place and size, and which placed
// controls move with it. Points are the window's client coordinates. Plain code.
#include "core/globe.h"
#include "designer/panel/panel_model.h"
#include "designer/panel/resize_handles.h"

#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstdint>

// A group window never gets smaller than kGroupWindowMin a side (core/globe.h).
// The pointer is on an edge within 5 pixels of it; a press within 6 pixels starts an edge drag.
inline constexpr int kEdgeHover = 5;
inline constexpr int kEdgePress = 6;

// Edge codes.
enum group_edge : int32_t {
    edge_none = 0,
    edge_bottom = 1,
    edge_left = 2,
    edge_bottom_left = 3,
    edge_right = 4,
    edge_bottom_right = 5,
    edge_top = 8,
    edge_top_left = 10,
    edge_top_right = 12,
};

struct window_geometry_s {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const window_geometry_s&) const = default;
};

// Tracks the edge drag of one group window.
class GroupEdgeState {
public:
    // A move while no edge drag runs: sets the edge code from the pointer (kept when the pointer
    // is inside, off every edge) and returns the cursor to show.
    panel_cursor hover(QPoint p, QSize window);
    // A press: records the press point; within 6 pixels of an edge (and not on a group button,
    // not while the window is moved by its grip) an edge drag starts. True when it started.
    bool press(QPoint p, QSize window, bool on_group_button = false, bool window_moving = false);
    // The release: the window's new place and size by the edge code, at least 50 x 50 and at
    // most kMaxGroupWindowSide a side, within the window coordinates (+-32767); a side
    // (codes 1, 2, 4, 8) also moves the controls whose left or top is 0 or less by what it
    // gained, a corner moves none. Returns false (nothing changed) when no edge drag ran.
    // The drag and the edge code end.
    bool release(QPoint p, window_geometry_s& geometry, PanelModel& model);
    // A menu took the release: the drag and the edge code end, nothing changes.
    void cancel();

    int32_t edge() const { return edge_; }
    bool resizing() const { return resizing_; }
    QPoint press_point() const { return press_point_; }

private:
    int32_t edge_ = edge_none;
    bool resizing_ = false;
    QPoint press_point_;
};

// Moves every placed control that lies outside the window's top or left edge (its left or top
// is 0 or less) by `dx`, `dy`, as far as the panel coordinates reach; the others stay.
void shift_objects(PanelModel& model, int dx, int dy);

// A group window opens at its stored place, except on an axis where the place lies off the
// screen (before its start or beyond its width or height): there it opens 50 pixels in.
inline constexpr int kOffScreenPlace = 50;
QPoint group_window_open_place(const window_geometry_s& stored, const QRect& screen);
