#pragma once
// Pictures compared as they show: decoded, pixel by pixel, every channel (alpha too) within a
// level or two, colours weighted by their alpha (a colour a few levels off where a pixel is
// nearly transparent shows no more than alpha lets it). Anti-aliased drawing with gradients comes out a level apart here and there when
// the raster engine takes other instruction paths (another processor), so the bytes of one
// picture drawn on two machines may differ while nobody could see it.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPoint>
#include <algorithm>
#include <cstdlib>
#include <string>

// Levels per channel by which two drawings of one picture may differ.
constexpr int kPictureLevels = 2;

// The picture of encoded bytes in `format` ("BMP", "ICO"), in the pixel format it was stored
// in; null when they cannot be read.
inline QImage decode_picture(const QByteArray& bytes, const char* format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    return reader.read();
}

// The picture encoded in `format`, as the generator writes it.
inline QByteArray encode_picture(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

// Empty when the two encoded pictures show the same: files of one size and pictures of one
// size whose channels (premultiplied by alpha) differ by at most `levels` at every pixel. Else
// what differs.
inline std::string picture_difference(const QByteArray& expected, const QByteArray& actual, const char* format,
                                      int levels = kPictureLevels)
{
    const QImage a = decode_picture(expected, format).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = decode_picture(actual, format).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (a.isNull() || b.isNull())
        return std::string(a.isNull() ? "the first" : "the second") + " picture cannot be read";
    if (a.size() != b.size())
        return "sizes differ: " + std::to_string(a.width()) + " x " + std::to_string(a.height()) + " and "
               + std::to_string(b.width()) + " x " + std::to_string(b.height());
    int pixels = 0;
    int worst = 0;
    QPoint worst_at;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int d = std::max({std::abs(qAlpha(p) - qAlpha(q)), std::abs(qRed(p) - qRed(q)),
                                    std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
            if (d > worst) {
                worst = d;
                worst_at = QPoint(x, y);
            }
            pixels += d > levels ? 1 : 0;
        }
    }
    if (pixels > 0)
        return std::to_string(pixels) + " pixels differ by more than " + std::to_string(levels)
               + " levels (the most, " + std::to_string(worst) + ", at " + std::to_string(worst_at.x()) + ","
               + std::to_string(worst_at.y()) + ")";
    if (expected.size() != actual.size())
        return "the files differ in size: " + std::to_string(expected.size()) + " and "
               + std::to_string(actual.size()) + " bytes";
    return {};
}
