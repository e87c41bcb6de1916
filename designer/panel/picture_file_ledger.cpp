/*
 * Keeps the running pixel total of the design's picture files, each file counted once by the width
 * times height of its decoded size.
 */
#include "designer/panel/picture_file_ledger.h"

#include "core/document_reader.h"

namespace {
int64_t pixels_of(QSize size) { return size.isValid() ? int64_t(size.width()) * size.height() : 0; }
} // namespace

bool PictureFileLedger::fits(const QString& file, QSize size) const
{
    return pixels_with(file, size) <= kMaxDesignPictureFilePixels;
}

int64_t PictureFileLedger::pixels_with(const QString& file, QSize size) const
{
    return holds(file) ? pixels_ : pixels_ + pixels_of(size);
}

void PictureFileLedger::add(const QString& file, QSize size)
{
    // An empty file name is never counted.
    if (file.isEmpty() || holds(file))
        return;
    const int64_t n = pixels_of(size);
    files_.insert(file, n);
    pixels_ += n;
}
