#pragma once
// The picture files a design shows, on the Monitor window and in every group window (those not
// made yet included), each counted once by the pixels its decoded bitmap has however many
// pictures show it: together at most kMaxDesignPictureFilePixels. Plain code, no widgets.
#include <QHash>
#include <QSize>
#include <QString>

#include <cstdint>

class PictureFileLedger {
public:
    // Whether the design shows `file` already.
    bool holds(const QString& file) const { return files_.contains(file); }
    // Whether the design may show `file`, decoded at `size`, too: one it shows already, or
    // one with which its files stay within kMaxDesignPictureFilePixels.
    bool fits(const QString& file, QSize size) const;
    // The pixels the design's files come to with `file` of `size` (counted once).
    int64_t pixels_with(const QString& file, QSize size) const;
    // Counts a file (once).
    void add(const QString& file, QSize size);
    int64_t pixels() const { return pixels_; }

private:
    QHash<QString, int64_t> files_;
    int64_t pixels_ = 0;
};
