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

// The picture of a file (32-bit RGB), at most platform::kMaxPictureSide pixels on either
// side as its header declares (a larger one is refused before decoding). A null image and a
// sentence naming the file when it cannot be had.
QImage panel_picture(const QString& path, QString* error = nullptr);

// A knob face read as a Windows bitmap, cut to the part a knob shows (kKnobFaceShown at most),
// 32-bit ARGB with its background (the file's bottom-left pixel's colour) see-through; at most
// kMaxKnobFaceSide pixels on either side as its header declares. A null image when it cannot
// be had; the reason goes to the debug log once per file.
QImage knob_face(const QString& path);

// Forgets every picture no control holds any more (they are read again when asked for).
void release_unused();
// Decoded pictures kept now (tests).
int kept_count();

} // namespace shared_pictures
