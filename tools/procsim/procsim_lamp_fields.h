#pragma once
// The lamp fields the processor's real-time functions write (written by tools/gen_library
// from the module library's tables): function number, word of its parameter block, bits.
// Every other bit of a parameter block holds what the design wrote.
#include <array>
#include <cstdint>

struct procsim_lamp_field_s {
    uint16_t function;
    uint16_t word;
    uint16_t mask;
};

inline constexpr std::array<procsim_lamp_field_s, 10> procsim_lamp_fields = {{
    {360, 5, 0x0002},
    {361, 7, 0x0002},
    {362, 7, 0x0002},
    {370, 7, 0x0002},
    {371, 5, 0x0004},
    {372, 6, 0x0002},
    {380, 18, 0x0800},
    {381, 34, 0x0800},
    {382, 51, 0x0008},
    {383, 67, 0x0008},
}};
