#pragma once
// Words of a DSP image as the tests read and patch them (little-endian, by word index).
#include "platform/binio.h"

#include <QByteArray>
#include <cstdint>

inline constexpr int kParamStart = 19 + 768; // word index of the module headers in a DSP image

inline uint16_t word_at(const QByteArray& b, qsizetype k)
{
    return platform::get_u16le(reinterpret_cast<const uint8_t*>(b.constData()) + 2 * k);
}

inline void put_word(QByteArray& b, qsizetype k, uint16_t v)
{
    platform::set_u16le(reinterpret_cast<uint8_t*>(b.data()) + 2 * k, v);
}
