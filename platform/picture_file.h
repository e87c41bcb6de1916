#pragma once
// Pictures named by documents and users (knob faces, panel pictures): read through
// read_regular_file, so a FIFO, a device or an oversized file is refused instead of read, and
// refused before decoding when their headers declare more pixels than their use allows, or
// when their decoding would take more scans or memory than a picture of that use may. What a
// picture declares is the size it decodes to: an icon's or cursor's first image (a PNG in one
// may be any size whatever the icon's directory says), a GIF's logical screen.
#include <QImage>
#include <QString>

namespace platform {

// Largest picture file read (a 4096 x 4096 bitmap of 32-bit pixels).
constexpr qint64 kMaxPictureFileBytes = 64LL * 1024 * 1024 + 1024;
// Largest picture a header may declare, on either side: what a panel picture may be drawn at.
constexpr int kMaxPictureSide = 4096;
// Most scans a JPEG is read with: far more than encoders write (a progressive picture of colours
// has 10 scans, one of four components 18), as a decoder goes through the whole picture in each.
constexpr int kMaxJpegScans = 256;

// Reads a picture file (format: a format name such as "BMP", or null to guess it; a file whose
// content is another format is read as that). A picture whose headers declare more than max_side
// pixels on a side is refused without being decoded, and so is a JPEG of more than
// kMaxJpegScans scans or whose decoding takes more than a picture of max_side a side at 8 bytes
// a pixel (its pixels and the coefficients its decoder keeps counted); decoding allocates no
// more than the declared size needs at 8 bytes a pixel, and a picture that decodes to more than
// max_side a side all the same is refused. A picture of 16 bits a channel comes at 32 bits a
// pixel. On failure returns false with a null image and, when error is given, a sentence naming
// the file (and the bound it passes).
bool read_picture_file(const QString& path, QImage& image, QString* error = nullptr, const char* format = nullptr,
                       int max_side = kMaxPictureSide);

// The size a picture file's header declares, read from its start without decoding it (the
// whole file is decoded only for a format whose size the start does not tell). False, with a
// sentence naming the file, for a file read_picture_file would refuse: not a readable picture,
// declaring more than max_side pixels on a side, or a JPEG whose decoding takes more than
// read_picture_file allows, as far as its start tells.
bool read_picture_size(const QString& path, QSize& size, QString* error = nullptr, int max_side = kMaxPictureSide);

} // namespace platform
