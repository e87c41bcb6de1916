#pragma once
// Pictures named by documents and users (knob faces, panel pictures): read through
// read_regular_file, so a FIFO, a device or an oversized file is refused instead of read.
#include <QImage>
#include <QString>

namespace platform {

// Largest picture file read (a 4096 x 4096 bitmap of 32-bit pixels).
constexpr qint64 kMaxPictureFileBytes = 64LL * 1024 * 1024 + 1024;

// Reads a picture file (format: a format name such as "BMP", or null to guess it). On failure
// returns false with a null image and, when error is given, a sentence naming the file.
bool read_picture_file(const QString& path, QImage& image, QString* error = nullptr, const char* format = nullptr);

} // namespace platform
