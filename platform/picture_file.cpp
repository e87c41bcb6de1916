#include "platform/picture_file.h"

#include "platform/native_files.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

namespace platform {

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
    const QSize declared = reader.size();
    if (declared.isValid() && (declared.width() > max_side || declared.height() > max_side)) {
        if (error)
            *error = QStringLiteral("Cannot load the picture \"%1\": it declares %2 x %3 pixels; at most %4 x %4 "
                                    "are read.")
                         .arg(path)
                         .arg(declared.width())
                         .arg(declared.height())
                         .arg(max_side);
        return false;
    }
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
