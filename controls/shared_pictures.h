#pragma once
// Picture files named by documents and users, decoded once per file and shared: every knob
// that shows the same face holds one small image, and every panel picture of one file, on the
// Monitor window and in every group window, holds the same decoded bitmap. A file is read
// again only when its size or modification time changed.
#include <QImage>
#include <QString>

namespace shared_pictures {

// The largest knob face a header may declare, on either side; a knob shows at most
// kKnobFaceShown of it.
inline constexpr int kMaxKnobFaceSide = 1024;
inline constexpr QSize kKnobFaceShown{38, 57};

// A picture drawn at another size than its file's is scaled as it is painted; a scaled copy is
// kept for the next paints only when it has at most kMaxStretchedPixels pixels, and the copies
// kept hold at most kKeepStretchedPixels together (4 MB and 32 MB of bitmaps).
inline constexpr int64_t kMaxStretchedPixels = 1024 * 1024;
inline constexpr int64_t kKeepStretchedPixels = 8 * kMaxStretchedPixels;
// Decoded panel pictures no control holds any more are kept, for a file shown again, while
// they hold at most this many pixels together (64 MB of bitmaps).
inline constexpr int64_t kKeepUnheldPixels = 4096 * 4096;

// The picture of a file (32-bit RGB), at most platform::kMaxPictureSide pixels on either
// side as its header declares (a larger one is refused before decoding). A null image and a
// sentence naming the file when it cannot be had.
QImage panel_picture(const QString& path, QString* error = nullptr);

// A knob face read as a Windows bitmap, cut to the part a knob shows (kKnobFaceShown at most),
// 32-bit ARGB with its background (the file's bottom-left pixel's colour) see-through; at most
// kMaxKnobFaceSide pixels on either side as its header declares. A null image when it cannot
// be had; the reason goes to the debug log once per file.
QImage knob_face(const QString& path);

// `source` scaled to `size` (nearest pixel, as a painter draws it scaled), shared by every
// picture of the same source drawn at the same size and kept for the next paints; the least
// recently used copies go first. A null image for a size of more than kMaxStretchedPixels
// pixels, which the caller draws scaled as it paints, clipped to what shows.
QImage stretched(const QImage& source, QSize size);
// The copy stretched() keeps of `source` at `size`, or a null image (nothing is made).
QImage kept_stretched(const QImage& source, QSize size);

// Forgets every picture no control holds any more (they are read again when asked for), and
// every stretched copy.
void release_unused();
// Decoded pictures kept now (tests).
int kept_count();
// The pixels of the stretched copies kept now (tests).
int64_t stretched_pixels();

} // namespace shared_pictures
