#pragma once
// The rectangle of four int32 bounds and the inclusive point-in-rectangle test that every
// control, graph window and panel window uses for its hit tests.
#include <cstdint>

struct rect_s {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// True when left <= x <= right and top <= y <= bottom (all four bounds inclusive).
inline bool pt_in_rect(const rect_s& rect, int x, int y)
{
    return rect.left <= x && x <= rect.right && rect.top <= y && y <= rect.bottom;
}
