/*
 * Appends integers and floats to a QByteArray low byte first and reads them back from raw
 * pointers. ByteReader walks a buffer with a cursor and checks each read against the bytes left.
 * Once a read fails the reader stays failed: every later read returns zero or empty and the cursor
 * stops, so a caller can read a whole record and check ok() once.
 */
#pragma once
// Little-endian binary helpers shared by every codec. ByteReader never reads past its
// buffer: a short read sets its error flag and yields zeros.
#include <QByteArray>
#include <cstdint>
#include <cstring>

namespace platform {

inline void put_u8(QByteArray& out, uint8_t v) { out.append(static_cast<char>(v)); }
inline void put_u16le(QByteArray& out, uint16_t v)
{
    // Low byte first: 0x1234 appends 0x34, then 0x12.
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>(v >> 8));
}
inline void put_u32le(QByteArray& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}
inline void put_i32le(QByteArray& out, int32_t v) { put_u32le(out, static_cast<uint32_t>(v)); }
inline void put_f32le(QByteArray& out, float v)
{
    uint32_t u;
    // Copies the float's bit pattern rather than converting its value.
    std::memcpy(&u, &v, 4);
    put_u32le(out, u);
}
inline void put_bytes(QByteArray& out, const void* p, int n) { out.append(static_cast<const char*>(p), n); }

inline uint16_t get_u16le(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t get_u32le(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void set_u16le(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

class ByteReader {
public:
    explicit ByteReader(const QByteArray& data) : data_(data) {}

    bool ok() const { return ok_; }
    qsizetype pos() const { return pos_; }
    qsizetype remaining() const { return data_.size() - pos_; }
    bool at_end() const { return pos_ >= data_.size(); }
    // Marks the reader failed (for checks by the caller, e.g. a count out of range).
    void fail() { ok_ = false; }

    // A negative count also fails, and once ok_ is false every call fails even where bytes remain.
    bool need(qsizetype n)
    {
        if (!ok_ || n < 0 || remaining() < n) {
            ok_ = false;
            return false;
        }
        return true;
    }
    uint8_t u8()
    {
        if (!need(1)) return 0;
        return static_cast<uint8_t>(data_[pos_++]);
    }
    uint16_t u16()
    {
        if (!need(2)) return 0;
        uint16_t v = get_u16le(reinterpret_cast<const uint8_t*>(data_.constData() + pos_));
        pos_ += 2;
        return v;
    }
    uint32_t u32()
    {
        if (!need(4)) return 0;
        uint32_t v = get_u32le(reinterpret_cast<const uint8_t*>(data_.constData() + pos_));
        pos_ += 4;
        return v;
    }
    // Reinterprets the four bytes, so 0xFFFFFFFF reads as -1.
    int32_t i32() { return static_cast<int32_t>(u32()); }
    float f32()
    {
        uint32_t u = u32();
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    }
    QByteArray bytes(qsizetype n)
    {
        if (!need(n)) return {};
        QByteArray b = data_.mid(pos_, n);
        pos_ += n;
        return b;
    }
    // On failure dst is not written and the cursor stays where it was.
    bool read_into(void* dst, qsizetype n)
    {
        if (!need(n)) return false;
        std::memcpy(dst, data_.constData() + pos_, static_cast<size_t>(n));
        pos_ += n;
        return true;
    }

private:
    // Only a reference: the QByteArray must outlive the reader.
    const QByteArray& data_;
    qsizetype pos_ = 0;
    bool ok_ = true;
};

} // namespace platform
