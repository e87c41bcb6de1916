#pragma once
// Picture files made byte by byte: Windows bitmaps whose headers declare any size (a negative
// height is a bitmap stored top-down, its first row the picture's top), with the pixels given or
// not; icons whose directory declares one size and whose image is another picture file; GIFs
// whose logical screen and first frame differ; PNGs of 16 bits a channel; JPEGs of any size and
// any number of scans, and JPEGs as an encoder writes them.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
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

// A PNG of width x height pixels of one colour, 16 bits a channel (with an alpha channel when
// the colour is not opaque).
inline QByteArray png_of_16_bits(int width, int height, const QColor& colour)
{
    QImage img(width, height, colour.alpha() == 255 ? QImage::Format_RGBX64 : QImage::Format_RGBA64);
    img.fill(colour);
    QByteArray b;
    QBuffer buffer(&b);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return b;
}

// A progressive JPEG declaring width x height pixels of `components` components (the first
// sampled `luma_sampling`, e.g. 0x11 full or 0x22 half resolution for the others; the others
// 0x11), holding `scans` scans without data: the first of the DC coefficients of every
// component, the others of the AC coefficients of one component each. A decoder reads it as
// damaged data (zeros) at the declared size, going through every block in every scan.
inline QByteArray progressive_jpeg_of_empty_scans(int width, int height, int components, uint8_t luma_sampling,
                                                  int scans)
{
    QByteArray b("\xFF\xD8", 2);
    const auto segment = [&b](uint8_t marker, const QByteArray& body) {
        const int length = int(body.size()) + 2;
        b += char(0xFF);
        b += char(marker);
        b += char(length >> 8);
        b += char(length & 0xFF);
        b += body;
    };
    segment(0xDB, QByteArray(1, '\0') + QByteArray(64, '\1')); // quantisation table 0: all ones
    QByteArray frame;
    frame += char(8);
    frame += char(height >> 8);
    frame += char(height & 0xFF);
    frame += char(width >> 8);
    frame += char(width & 0xFF);
    frame += char(components);
    for (int c = 0; c < components; ++c) {
        frame += char(c + 1);
        frame += char(c == 0 ? luma_sampling : 0x11);
        frame += char(0);
    }
    segment(0xC2, frame);
    // Huffman tables DC 0 and AC 0, each of one code of one bit for the symbol 0.
    QByteArray tables;
    for (const char table : {'\x00', '\x10'}) {
        tables += table;
        tables += char(1);
        tables += QByteArray(15, '\0');
        tables += char(0);
    }
    segment(0xC4, tables);
    QByteArray dc;
    dc += char(components);
    for (int c = 0; c < components; ++c) {
        dc += char(c + 1);
        dc += char(0);
    }
    dc += QByteArray(3, '\0'); // coefficients 0 to 0, no approximation
    segment(0xDA, dc);
    for (int k = 1; k < scans; ++k) {
        QByteArray ac;
        ac += char(1);
        ac += char(1 + k % components);
        ac += char(0);
        ac += char(1);  // coefficients 1
        ac += char(63); // to 63
        ac += char(0);
        segment(0xDA, ac);
    }
    b += "\xFF\xD9";
    return b;
}

// A picture written as an encoder writes a JPEG: progressive (in the ten scans encoders commonly
// write for colours) or not.
inline QByteArray jpeg_of(const QImage& image, bool progressive)
{
    QByteArray b;
    QBuffer buffer(&b);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(progressive);
    writer.setQuality(90);
    writer.write(image);
    return b;
}

// The start-of-scan markers of a JPEG's bytes (the scans of an encoder's file, whose data never
// holds the marker's bytes).
inline int jpeg_scan_markers(const QByteArray& jpeg)
{
    int n = 0;
    for (qsizetype i = jpeg.indexOf("\xFF\xDA"); i >= 0; i = jpeg.indexOf("\xFF\xDA", i + 2))
        ++n;
    return n;
}
