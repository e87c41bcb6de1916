#include "controls/shared_pictures.h"

#include "controls/canvas_rules.h"

#include "platform/debug_log.h"
#include "platform/native_files.h"
#include "platform/picture_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <tuple>

namespace {

enum class use { panel, knob };

// What tells a file's content apart without reading it.
struct stamp_s {
    bool exists = false;
    long long size = 0;
    long long mtime_ns = 0;
    bool operator==(const stamp_s&) const = default;
};

stamp_s stamp_of(const QString& path)
{
    struct stat st {};
    if (::stat(platform::path_bytes(path).constData(), &st) != 0)
        return {};
    return {true, static_cast<long long>(st.st_size),
            static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

struct entry_s {
    stamp_s stamp;
    QImage image;  // null when the file could not be had
    QString error; // why
};

// Decoded pictures by use and path; entries no control holds are dropped once there are many.
constexpr size_t kKeepUnheld = 64;
std::map<std::tuple<use, QString>, entry_s> pictures;

void drop_unheld()
{
    for (auto it = pictures.begin(); it != pictures.end();)
        it = it->second.image.isDetached() || it->second.image.isNull() ? pictures.erase(it) : std::next(it);
}

const entry_s& lookup(use kind, const QString& path)
{
    const auto key = std::make_tuple(kind, path);
    const stamp_s now = stamp_of(path);
    auto it = pictures.find(key);
    if (it != pictures.end() && it->second.stamp == now)
        return it->second;
    if (it == pictures.end() && pictures.size() >= kKeepUnheld)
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

void release_unused() { drop_unheld(); }

int kept_count() { return static_cast<int>(pictures.size()); }

} // namespace shared_pictures
