#include "platform/picture_file.h"

#include "platform/native_files.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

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

// The format of a picture's bytes, by their content.
QByteArray content_format(QByteArray& bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader::imageFormat(&buffer);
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
    const QByteArray content = content_format(bytes);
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

// The widest pixels a reader decodes to (64-bit colour, from a PNG of 16 bits a channel).
constexpr qint64 kMostBytesPerPixel = 8;

// The most memory decoding one picture may take, its decoder's own buffers counted: a picture
// max_side pixels a side of the widest pixels.
qint64 decoding_bound(int max_side) { return qint64(max_side) * max_side * kMostBytesPerPixel; }

// What a JPEG's segments tell before any of it is decoded.
struct jpeg_layout_s {
    int scans = 0;          // its scans, counted up to one more than kMaxJpegScans
    qint64 pixels = 0;      // of its frame
    // The coefficients its decoder keeps for the whole picture beside its pixels, for a
    // progressive picture or one of several scans (two bytes for each of a component's samples,
    // its blocks rounded up to whole units).
    qint64 coefficient_bytes = 0;
};

bool frame_marker(uint8_t m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }
bool progressive_frame(uint8_t m) { return m == 0xC2 || m == 0xC6 || m == 0xCA || m == 0xCE; }

// The coefficient bytes of a frame's components (its segment's body), as a decoder allocates
// them: each component's blocks rounded up to whole sampling units, 64 coefficients of 2 bytes
// a block.
qint64 coefficient_bytes(const uint8_t* frame, qsizetype size)
{
    if (size < 6)
        return 0;
    const qint64 height = (frame[1] << 8) | frame[2], width = (frame[3] << 8) | frame[4];
    const int components = int(std::min<qsizetype>(frame[5], (size - 6) / 3));
    const auto sampling = [&](int c, int shift) { return std::clamp((frame[6 + 3 * c + 1] >> shift) & 0x0F, 1, 4); };
    int most_h = 1, most_v = 1;
    for (int c = 0; c < components; ++c) {
        most_h = std::max(most_h, sampling(c, 4));
        most_v = std::max(most_v, sampling(c, 0));
    }
    const auto round_up = [](qint64 v, qint64 unit) { return (v + unit - 1) / unit * unit; };
    qint64 bytes = 0;
    for (int c = 0; c < components; ++c) {
        const int h = sampling(c, 4), v = sampling(c, 0);
        const qint64 across = round_up((width * h + most_h * 8 - 1) / (most_h * 8), h);
        const qint64 down = round_up((height * v + most_v * 8 - 1) / (most_v * 8), v);
        bytes += across * down * 64 * 2;
    }
    return bytes;
}

// A JPEG's segments walked as its decoder walks them: from marker to marker, a segment skipped by
// its length, what lies between segments (a scan's data) skipped up to the next marker; the walk
// ends at the end of the image or of the bytes, or past the most scans read.
jpeg_layout_s jpeg_layout(const QByteArray& bytes)
{
    jpeg_layout_s out;
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype at = 2; // behind the start of the image
    bool progressive = false, framed = false;
    int frame_components = 0, first_scan_components = 0;
    qint64 coefficients = 0;
    while (out.scans <= kMaxJpegScans) {
        // The next marker: an FF (after any bytes), fill FFs, then a byte other than 0 (FF 00 is
        // data).
        uint8_t marker = 0;
        while (at < n && marker == 0) {
            const void* ff = std::memchr(b + at, 0xFF, size_t(n - at));
            if (!ff)
                break;
            at = static_cast<const uint8_t*>(ff) - b + 1;
            while (at < n && b[at] == 0xFF)
                ++at;
            if (at < n)
                marker = b[at++];
        }
        if (marker == 0 || marker == 0xD8 || marker == 0xD9)
            break; // the end of the bytes or of the image (a second start is refused by the decoder)
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01)
            continue; // restart markers carry no segment
        if (at + 2 > n)
            break;
        const int length = (b[at] << 8) | b[at + 1];
        if (length < 2)
            break;
        const uint8_t* body = b + at + 2;
        const qsizetype body_size = std::min<qsizetype>(length - 2, n - at - 2);
        if (frame_marker(marker) && !framed && body_size >= 6) {
            framed = true;
            progressive = progressive_frame(marker);
            frame_components = body[5];
            out.pixels = qint64((body[1] << 8) | body[2]) * ((body[3] << 8) | body[4]);
            coefficients = coefficient_bytes(body, body_size);
        } else if (marker == 0xDA) {
            if (out.scans == 0 && body_size >= 1)
                first_scan_components = body[0];
            ++out.scans;
        }
        at += length;
    }
    // A decoder keeps the coefficients of the whole picture unless one scan holds all of it.
    if (progressive || out.scans > 1 || first_scan_components < frame_components)
        out.coefficient_bytes = coefficients;
    return out;
}

// Whether decoding a picture's bytes (of the content format `content`, declaring `declared`)
// takes more than its bounds: for a JPEG, more scans than kMaxJpegScans, or its pixels and the
// coefficients its decoder keeps more than decoding_bound. Told from its segments before any
// of it is decoded.
bool decoding_too_large(const QString& path, const QByteArray& bytes, const QByteArray& content,
                        const declared_s& declared, int max_side, QString* error)
{
    if (content != "jpeg")
        return false;
    const jpeg_layout_s jpeg = jpeg_layout(bytes);
    if (jpeg.scans > kMaxJpegScans) {
        if (error)
            *error = QStringLiteral("Cannot load the picture \"%1\": it holds more than %2 scans; at most %2 are read.")
                         .arg(path)
                         .arg(kMaxJpegScans);
        return true;
    }
    // Its pixels decode to 32 bits each.
    const qint64 pixels = declared.known ? declared.width * declared.height : jpeg.pixels;
    const qint64 takes = pixels * 4 + jpeg.coefficient_bytes;
    if (takes <= decoding_bound(max_side))
        return false;
    constexpr qint64 kMiB = 1024 * 1024;
    if (error)
        *error = QStringLiteral("Cannot load the picture \"%1\": decoding it takes %2 MiB; at most %3 MiB are taken by "
                                "a picture.")
                     .arg(path)
                     .arg((takes + kMiB - 1) / kMiB)
                     .arg(decoding_bound(max_side) / kMiB);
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
    // What its decoding takes, as far as what was read tells.
    if (decoding_too_large(path, head, content_format(head), declared, max_side, error)) return false;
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
    // So are the scans and the memory its decoding takes.
    if (decoding_too_large(path, bytes, content_format(bytes), declared, max_side, error)) return false;
    // Decoding allocates no more than that size needs at the widest pixels (nor than the largest
    // picture read so), so a format whose headers tell less than it decodes to fails instead.
    qint64 most_bytes = decoding_bound(max_side);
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
    // Pixels of 16 bits a channel are kept in 32 bits as every other picture's, converted where
    // they lie.
    if (image.depth() > 32) {
        const QImage::Format kept = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
        image = std::move(image).convertToFormat(kept);
    }
    return true;
}

} // namespace platform
