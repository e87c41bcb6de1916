#pragma once
// The DSP function numbers the processor runs: written by tools/gen_library from the
// module library's function tables (data/Data/dsp_functions.txt lists them with what
// they do). A stored DSP table whose command lists name any other number is refused.
#include <array>
#include <cstdint>

inline constexpr std::array<uint16_t, 92> procsim_rt_function_numbers = {
    1, 2, 3, 10, 11, 12, 13, 14, 15, 16, 17, 20,
    21, 22, 30, 31, 32, 33, 34, 35, 40, 41, 42, 50,
    60, 61, 70, 71, 72, 80, 81, 90, 100, 300, 301, 302,
    303, 304, 305, 306, 307, 310, 311, 312, 313, 314, 315, 316,
    317, 320, 321, 322, 323, 324, 325, 326, 327, 330, 331, 332,
    333, 334, 335, 336, 337, 340, 341, 342, 343, 344, 345, 346,
    347, 350, 351, 352, 360, 361, 362, 363, 370, 371, 372, 373,
    380, 381, 382, 383, 390, 391, 392, 393,
};
inline constexpr std::array<uint16_t, 41> procsim_nrt_function_numbers = {
    120, 121, 122, 130, 131, 132, 133, 134, 135, 140, 141, 142,
    150, 160, 161, 170, 171, 172, 180, 181, 190, 200, 450, 451,
    452, 460, 461, 462, 463, 470, 471, 472, 473, 480, 481, 482,
    483, 490, 491, 492, 493,
};
