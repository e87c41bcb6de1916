#pragma once
// Picture files made byte by byte: Windows bitmaps whose headers declare any size (a negative
// height is a bitmap stored top-down, its first row the picture's top), with the pixels given or
// not; icons whose directory declares one size and whose image is another picture file; GIFs
// whose logical screen and first frame differ.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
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

// A PNG of width x height pixels of one colour (one bit a pixel): small whatever its size.
inline QByteArray one_colour_png(int width, int height)
{
    QImage img(width, height, QImage::Format_Mono);
    img.fill(1);
    QByteArray b;
    QBuffer buffer(&b);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return b;
}

// An icon file (type 1, or 2 for a cursor) of one image whose directory entry declares
// width x height (each 1 to 255; 0 stands for 256), the image being `image`'s bytes (a PNG or a
// bitmap's info header and pixels).
inline QByteArray icon_holding(const QByteArray& image, int type = 1, uint8_t width = 16, uint8_t height = 16)
{
    QByteArray b(6 + 16, '\0');
    const auto put = [&b](int at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    put(2, uint32_t(type), 2);
    put(4, 1, 2); // one image
    b[6] = char(width);
    b[7] = char(height);
    put(10, 1, 2);  // planes (a cursor's hot spot x)
    put(12, 32, 2); // bits per pixel (hot spot y)
    put(14, uint32_t(image.size()), 4);
    put(18, uint32_t(b.size()), 4); // the image right behind the directory
    return b + image;
}

// A GIF whose logical screen is screen_width x screen_height and whose one frame, at (0, 0), is
// frame_width x frame_height (two colours, a few pixels of data).
inline QByteArray gif_of_screen(uint16_t screen_width, uint16_t screen_height, uint16_t frame_width,
                                uint16_t frame_height)
{
    QByteArray b("GIF89a");
    const auto put16 = [&b](uint16_t v) {
        b += char(v & 0xFF);
        b += char(v >> 8);
    };
    put16(screen_width);
    put16(screen_height);
    b += char(0x80); // a global colour table of two colours
    b += QByteArray(2, '\0');
    b += QByteArray("\x00\x00\x00\xFF\xFF\xFF", 6);
    b += char(0x2C); // the frame
    put16(0);
    put16(0);
    put16(frame_width);
    put16(frame_height);
    b += char(0);
    b += QByteArray("\x02\x02\x4C\x01\x00\x3B", 6); // code size, one block of data, end
    return b;
}
