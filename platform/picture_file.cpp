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

// The pixels a header declares on each side. A bitmap stored top-down declares a negative
// height, which decodes to as many rows as its magnitude; the reader tells an unknown size as -1 x -1.
struct declared_s {
    bool known = false;
    int64_t width = 0, height = 0;
};

declared_s declared_of(QSize size)
{
    if (size == QSize())
        return {};
    return {true, std::abs(int64_t(size.width())), std::abs(int64_t(size.height()))};
}

// The size the bytes of a picture declare.
declared_s declared_size(QByteArray& bytes, const char* format)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format ? QByteArray(format) : QByteArray());
    return declared_of(reader.size());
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

} // namespace

bool read_picture_size(const QString& path, QSize& size, QString* error, int max_side)
{
    size = QSize();
    QByteArray head;
    if (!read_regular_file_start(path, kMaxPictureFileBytes, kPictureHeadBytes, head, error)) return false;
    declared_s declared = declared_size(head, nullptr);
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
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format ? QByteArray(format) : QByteArray());
    // The header's size is checked before any pixel is decoded; a format that declares none is
    // held by the allocation limit instead.
    if (too_large(path, declared_of(reader.size()), max_side, error)) return false;
    const qint64 most_bytes = qint64(max_side) * max_side * 4;
    reader.setAllocationLimit(static_cast<int>(std::max<qint64>(1, (most_bytes + (1 << 20) - 1) >> 20)));
    image = reader.read();
    if (image.isNull()) {
        if (error) *error = QStringLiteral("Cannot load the picture \"%1\": %2.").arg(path, reader.errorString());
        return false;
    }
    return true;
}

} // namespace platform
