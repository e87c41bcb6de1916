#include "platform/picture_file.h"

#include "platform/native_files.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cstdlib>

namespace platform {

namespace {

// How much of a file's start tells its size in the formats pictures come in.
constexpr qint64 kPictureHeadBytes = 64 * 1024;

// The pixels a picture decodes to on each side, as its headers tell. A bitmap stored top-down
// declares a negative height, which decodes to as many rows as its magnitude; the reader tells
// an unknown size as -1 x -1.
struct declared_s {
    bool known = false;
    int64_t width = 0, height = 0;
    // The bytes end before the header that tells the size.
    bool cut_short = false;
};

declared_s declared_of(QSize size)
{
    if (size == QSize())
        return {};
    return {true, std::abs(int64_t(size.width())), std::abs(int64_t(size.height()))};
}

uint32_t little_endian(const QByteArray& bytes, qsizetype at, int size)
{
    uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | uint8_t(bytes[at + i]);
    return v;
}

const QByteArray kPngSignature("\x89PNG\r\n\x1A\n", 8);

// The size the first image of an icon or cursor decodes to when it is a PNG, which may be any
// size whatever the icon's directory declares (a bitmap image is at most 256 a side).
declared_s icon_image_size(const QByteArray& bytes, declared_s directory)
{
    constexpr qsizetype kFirstEntryOffset = 6 + 12; // where the first image's data lies
    constexpr qsizetype kPngHeader = 8 + 25;        // signature and IHDR
    const qsizetype at = bytes.size() >= kFirstEntryOffset + 4 ? little_endian(bytes, kFirstEntryOffset, 4) : 0;
    if (at == 0 || at + kPngHeader > bytes.size()) {
        directory.cut_short = true;
        return directory;
    }
    if (bytes.mid(at, kPngSignature.size()) != kPngSignature)
        return directory;
    QByteArray png = bytes.mid(at);
    QBuffer buffer(&png);
    buffer.open(QIODevice::ReadOnly);
    return declared_of(QImageReader(&buffer, "png").size());
}

// The size a picture's bytes decode to, from their headers. QImageReader tells what a format's
// header declares, and two containers decode past it: an icon or cursor decodes its first image,
// a PNG of any size whatever the directory says, and a GIF decodes to its logical screen
// (a side of it that is 0 takes the first frame's), however small its first frame.
declared_s decoded_size(QByteArray& bytes, const char* format)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    declared_s size = declared_of(QImageReader(&buffer, format ? QByteArray(format) : QByteArray()).size());
    if (!size.known)
        return size;
    // The handler that reads it is the one of the format given when the content is that format,
    // else the one of the content's format.
    QBuffer content_buffer(&bytes);
    content_buffer.open(QIODevice::ReadOnly);
    const QByteArray content = QImageReader::imageFormat(&content_buffer);
    if (content == "ico" || content == "cur")
        return icon_image_size(bytes, size);
    if (content == "gif") {
        if (const uint32_t w = little_endian(bytes, 6, 2))
            size.width = w;
        if (const uint32_t h = little_endian(bytes, 8, 2))
            size.height = h;
    }
    return size;
}

bool too_large(const QString& path, const declared_s& declared, int max_side, QString* error)
{
    if (!declared.known || (declared.width <= max_side && declared.height <= max_side))
        return false;
    if (error)
        *error = QStringLiteral("Cannot load the picture \"%1\": it declares %2 x %3 pixels; at most %4 x %4 "
                                "are read.")
                     .arg(path)
                     .arg(declared.width)
                     .arg(declared.height)
                     .arg(max_side);
    return true;
}

// The image readers' allocation limit (one for the process) while a picture is decoded.
class AllocationLimit {
public:
    explicit AllocationLimit(qint64 bytes) : kept_(QImageReader::allocationLimit())
    {
        QImageReader::setAllocationLimit(static_cast<int>(std::max<qint64>(1, (bytes + (1 << 20) - 1) >> 20)));
    }
    ~AllocationLimit() { QImageReader::setAllocationLimit(kept_); }
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;

private:
    int kept_;
};

// The widest pixels a reader decodes to (64-bit colour, from a PNG of 16 bits a channel).
constexpr qint64 kMostBytesPerPixel = 8;

} // namespace

bool read_picture_size(const QString& path, QSize& size, QString* error, int max_side)
{
    size = QSize();
    QByteArray head;
    if (!read_regular_file_start(path, kMaxPictureFileBytes, kPictureHeadBytes, head, error)) return false;
    declared_s declared = decoded_size(head, nullptr);
    if (declared.cut_short && head.size() == kPictureHeadBytes) {
        // The header that tells the size lies further in: the whole file is read.
        if (!read_regular_file(path, kMaxPictureFileBytes, head, error)) return false;
        declared = decoded_size(head, nullptr);
    }
    if (!declared.known) {
        // The start tells no size: the whole file is read, and decoded when its header tells none.
        QImage image;
        if (!read_picture_file(path, image, error, nullptr, max_side)) return false;
        declared = declared_of(image.size());
    }
    if (too_large(path, declared, max_side, error)) return false;
    size = QSize(int(declared.width), int(declared.height));
    return true;
}

bool read_picture_file(const QString& path, QImage& image, QString* error, const char* format, int max_side)
{
    image = QImage();
    QByteArray bytes;
    if (!read_regular_file(path, kMaxPictureFileBytes, bytes, error)) return false;
    // The size the headers tell is checked before any pixel is decoded.
    const declared_s declared = decoded_size(bytes, format);
    if (too_large(path, declared, max_side, error)) return false;
    // Decoding allocates no more than that size needs (nor than the largest picture read), so a
    // format whose headers tell less than it decodes to fails instead.
    qint64 most_bytes = qint64(max_side) * max_side * 4;
    if (declared.known)
        most_bytes = std::min(most_bytes, declared.width * declared.height * kMostBytesPerPixel);
    const AllocationLimit limit(most_bytes);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format ? QByteArray(format) : QByteArray());
    image = reader.read();
    if (image.isNull()) {
        if (error) *error = QStringLiteral("Cannot load the picture \"%1\": %2.").arg(path, reader.errorString());
        return false;
    }
    if (image.width() > max_side || image.height() > max_side) {
        if (error)
            *error = QStringLiteral("Cannot load the picture \"%1\": it decodes to %2 x %3 pixels; at most %4 x %4 "
                                    "are read.")
                         .arg(path)
                         .arg(image.width())
                         .arg(image.height())
                         .arg(max_side);
        image = QImage();
        return false;
    }
    return true;
}

} // namespace platform
