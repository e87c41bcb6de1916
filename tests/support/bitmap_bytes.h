#pragma once
// Windows bitmaps made byte by byte: headers that declare any size (a negative height is a
// bitmap stored top-down, its first row the picture's top), with the pixels given or not.
#include <QByteArray>
#include <QColor>
#include <QList>

#include <cstdint>

// A 24-bit uncompressed bitmap of `size` bytes whose header declares width x height pixels;
// the pixels are the zeros that fill the rest (far fewer than declared, when it is small).
inline QByteArray bmp_declaring(int32_t width, int32_t height, int size)
{
    QByteArray b(size, '\0');
    const auto put32 = [&b](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, uint32_t(size));
    put32(10, 54); // the pixels behind the two headers
    put32(14, 40); // BITMAPINFOHEADER
    put32(18, uint32_t(width));
    put32(22, uint32_t(height));
    b[26] = 1;     // planes
    b[28] = 24;    // bits per pixel
    put32(34, uint32_t(size - 54));
    return b;
}

// A 24-bit bitmap stored top-down (its height negative): `rows` colours, the first the top
// row, each row `width` pixels of its colour.
inline QByteArray top_down_bmp(int width, const QList<QColor>& rows)
{
    const int stride = (width * 3 + 3) / 4 * 4;
    QByteArray b = bmp_declaring(width, -int32_t(rows.size()), 54 + stride * int(rows.size()));
    for (int y = 0; y < rows.size(); ++y)
        for (int x = 0; x < width; ++x) {
            char* px = b.data() + 54 + y * stride + x * 3;
            px[0] = char(rows[y].blue());
            px[1] = char(rows[y].green());
            px[2] = char(rows[y].red());
        }
    return b;
}
