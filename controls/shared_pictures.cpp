/*
 * Caches decoded picture files in a map keyed by use (panel or knob face) and path, and scaled
 * copies in a most-recently-used list keyed by the source's cache key and size. panel_picture and
 * knob_face both go through lookup, which checks each file's size and modification time before
 * reusing an entry, so each call stats the file. stretched fills the list, kept_stretched only
 * reads it, and release_unused empties the list and drops every map entry no control holds. All of
 * this is file-scope state shared by every caller.
 */
#include "controls/shared_pictures.h"

#include "controls/canvas_rules.h"

#include "platform/debug_log.h"
#include "platform/native_files.h"
#include "platform/picture_file.h"

#include <sys/stat.h>

#include <QPainter>

#include <algorithm>
#include <list>
#include <map>
#include <tuple>

namespace {

enum class use { panel, knob };

// What tells a file's content apart without reading it.
struct stamp_s {
    bool exists = false;
    long long size = 0;
    long long mtime_ns = 0;
    // A failed stat gives an all-default stamp, so a file that stays missing matches its cached
    // failure and is not read again until it appears.
    bool operator==(const stamp_s&) const = default;
};

stamp_s stamp_of(const QString& path)
{
    struct stat st {};
    if (::stat(platform::path_bytes(path).constData(), &st) != 0)
        return {};
    // Seconds and nanoseconds are combined so that a rewrite within the same second still changes
    // the stamp.
    return {true, static_cast<long long>(st.st_size),
            static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

struct entry_s {
    stamp_s stamp;
    QImage image;  // null when the file could not be had
    QString error; // why
};

// Decoded pictures by use and path; entries no control holds are dropped once there are many,
// or once they hold many pixels.
constexpr size_t kKeepUnheld = 64;
std::map<std::tuple<use, QString>, entry_s> pictures;

int64_t pixels_of(const QImage& image) { return int64_t(image.width()) * image.height(); }

// An image is detached when the map's copy is the only holder of its pixel data; a control holding
// a copy shares that data, so its entry counts as held. Failed reads (null images) always count as
// unheld.
bool unheld(const entry_s& e) { return e.image.isDetached() || e.image.isNull(); }

void drop_unheld()
{
    for (auto it = pictures.begin(); it != pictures.end();)
        it = unheld(it->second) ? pictures.erase(it) : std::next(it);
}

int64_t unheld_pixels()
{
    int64_t n = 0;
    for (const auto& [key, e] : pictures)
        if (unheld(e))
            n += pixels_of(e.image);
    return n;
}

// Stretched copies, by source and size, the most recently used first.
struct stretched_s {
    qint64 source = 0;
    QSize size;
    QImage image;
};
constexpr size_t kKeepStretchedCopies = 256;
std::list<stretched_s> stretched_copies;
int64_t stretched_total = 0;

std::list<stretched_s>::iterator find_stretched(const QImage& source, QSize size)
{
    const qint64 key = source.cacheKey();
    return std::find_if(stretched_copies.begin(), stretched_copies.end(),
                        [&](const stretched_s& s) { return s.source == key && s.size == size; });
}

const entry_s& lookup(use kind, const QString& path)
{
    const auto key = std::make_tuple(kind, path);
    const stamp_s now = stamp_of(path);
    auto it = pictures.find(key);
    // A changed stamp falls through and re-reads the file; insert_or_assign then replaces the
    // entry, and controls still holding the old image keep their own copy of its data.
    if (it != pictures.end() && it->second.stamp == now)
        return it->second;
    // Trimming happens only when a new key is added, and it drops every unheld entry, not just the
    // oldest: at 64 entries, or above 4096 x 4096 unheld pixels.
    if (it == pictures.end() && (pictures.size() >= kKeepUnheld || unheld_pixels() > shared_pictures::kKeepUnheldPixels))
        drop_unheld();
    entry_s e;
    e.stamp = now;
    QImage image;
    const bool read = kind == use::knob
                          ? platform::read_picture_file(path, image, &e.error, "BMP", shared_pictures::kMaxKnobFaceSide)
                          : platform::read_picture_file(path, image, &e.error);
    if (read) {
        // A knob face's background (the file's bottom-left pixel's colour) lets the panel show.
        if (kind == use::knob)
            image = canvas::keyed_transparent(image).copy(
                0, 0, std::min(image.width(), shared_pictures::kKnobFaceShown.width()),
                std::min(image.height(), shared_pictures::kKnobFaceShown.height()));
        e.image = kind == use::knob ? image : image.convertToFormat(QImage::Format_RGB32);
    } else if (kind == use::knob) {
        platform::debug_log(QStringLiteral("knob face: ") + e.error);
    }
    // Failures are stored too, with a null image and their reason. The returned reference points
    // into the map and stays valid only until the next lookup changes it, so callers copy the
    // image out right away.
    return pictures.insert_or_assign(key, std::move(e)).first->second;
}

} // namespace

namespace shared_pictures {

QImage panel_picture(const QString& path, QString* error)
{
    const entry_s& e = lookup(use::panel, path);
    if (e.image.isNull() && error)
        *error = e.error;
    return e.image;
}

QImage knob_face(const QString& path) { return lookup(use::knob, path).image; }

QImage stretched(const QImage& source, QSize size)
{
    // Sizes beyond the limit return null and are never stored, so such pictures are scaled again
    // on each paint.
    if (source.isNull() || size.isEmpty() || int64_t(size.width()) * size.height() > kMaxStretchedPixels)
        return {};
    auto it = find_stretched(source, size);
    if (it != stretched_copies.end()) {
        // A hit moves to the front in place, which marks it most recently used without copying the
        // image.
        stretched_copies.splice(stretched_copies.begin(), stretched_copies, it);
        return stretched_copies.front().image;
    }
    // Drawn as the painter draws the source scaled, so that a copy and a scaled paint agree.
    QImage copy(size, source.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    {
        QPainter p(&copy);
        // Source mode replaces the new, uninitialised bitmap's pixels rather than blending with
        // them, and carries the source's alpha over unchanged.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QRect(QPoint(0, 0), size), source);
    }
    const int64_t pixels = pixels_of(copy);
    // Copies are evicted from the back until the new one fits under the pixel budget and the count
    // limit. The loop ends on an empty list, so a copy within kMaxStretchedPixels is always
    // stored.
    while (!stretched_copies.empty()
           && (stretched_total + pixels > kKeepStretchedPixels || stretched_copies.size() >= kKeepStretchedCopies)) {
        stretched_total -= pixels_of(stretched_copies.back().image);
        stretched_copies.pop_back();
    }
    stretched_copies.push_front({source.cacheKey(), size, copy});
    stretched_total += pixels;
    return copy;
}

QImage kept_stretched(const QImage& source, QSize size)
{
    const auto it = find_stretched(source, size);
    // A lookup here does not change the recency order.
    return it == stretched_copies.end() ? QImage() : it->image;
}

void release_unused()
{
    drop_unheld();
    // Stretched copies are dropped even when controls still show them; those controls keep their
    // own shared copies.
    stretched_copies.clear();
    stretched_total = 0;
}

int kept_count() { return static_cast<int>(pictures.size()); }

int64_t stretched_pixels() { return stretched_total; }

} // namespace shared_pictures
