#pragma once
// A design as the retrieve and deployment tests compare it: modules by type and position, wires
// by the types of their ends and their pins. Sorted lists of them compare whatever the order.
#include <compare>
#include <cstdint>

struct placed_s {
    int32_t type;
    int32_t x, y;
    auto operator<=>(const placed_s&) const = default;
};
struct wired_s {
    int32_t source, output, destination, input;
    auto operator<=>(const wired_s&) const = default;
};
