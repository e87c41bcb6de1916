#include "platform/picture_file.h"

#include "platform/native_files.h"

#include <QBuffer>
#include <QImageReader>

namespace platform {

bool read_picture_file(const QString& path, QImage& image, QString* error, const char* format)
{
    image = QImage();
    QByteArray bytes;
    if (!read_regular_file(path, kMaxPictureFileBytes, bytes, error)) return false;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format ? QByteArray(format) : QByteArray());
    image = reader.read();
    if (image.isNull()) {
        if (error) *error = QStringLiteral("Cannot load the picture \"%1\": %2.").arg(path, reader.errorString());
        return false;
    }
    return true;
}

} // namespace platform
