// The bitmaps every panel control shares and the equaliser band markers.
#include "controls/graphic_globe.h"

#include "controls/canvas_rules.h"
#include "platform/paths.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <map>
#include <tuple>

#include <array>

namespace {

// Pairs a shared bitmap slot with its file under the program folder; transparent marks files whose
// key colour is made transparent after loading.
struct bitmap_file_s {
    control_bitmap_id id;
    const char* file;
    bool transparent;
};

// Files of the bitmaps loaded from the installation, in load order.
constexpr std::array<bitmap_file_s, 15> bitmap_files{{
    {bmp_meter_lit_v, "bmps/volumn_fg.bmp", false},
    {bmp_meter_back_v, "bmps/volumn_bg.bmp", false},
    {bmp_meter_lit_h, "bmps/volumn_ver_fg.bmp", false},
    {bmp_meter_back_h, "bmps/volumn_ver_bg.bmp", false},
    {bmp_lamp_off, "bmps/imled_off.bmp", true},
    {bmp_lamp_on0, "bmps/imled_on0.bmp", true},
    {bmp_lamp_on1, "bmps/imled_on1.bmp", true},
    {bmp_lamp_on2, "bmps/imled_on2.bmp", true},
    {bmp_fader_track_h, "bmps/zelbar_bg.bmp", true},
    {bmp_fader_thumb_h, "bmps/zelbar_fg.bmp", true},
    {bmp_fader_track_v, "bmps/zelbar_ver_bg.bmp", true},
    {bmp_fader_thumb_v, "bmps/zelbar_ver_fg.bmp", true},
    {bmp_selector_dot, "bmps/radio.bmp", true},
    {bmp_selector_panel_full, "bmps/radio_panel_normal2.bmp", false},
    {bmp_selector_panel_compact, "bmps/radio_panel_moniter1.bmp", false},
}};

// Indexed by control_bitmap_id; entries stay null until a load succeeds and are emptied again by
// free_control_bitmaps.
std::array<QImage, bmp_count> bitmaps;
bool loaded = false;
// Drawn push-switch faces by size, colour and state; a handful in a design (colours repeat).
constexpr size_t kMaxSwitchFaces = 256;
// Keyed by width, height, lamp RGBA and state, so controls asking for the same face share one
// drawing.
std::map<std::tuple<int, int, QRgb, bool>, QImage> switch_faces;
std::array<QImage, eq_marker_count> eq_markers;
// Returned by reference for out-of-range ids, so the returned reference stays valid.
const QImage null_image;

struct panel_text_s {
    int x, y;
    const char* text;
};

// Pixel positions of the texts written onto each selector panel bitmap after it is loaded.
constexpr std::array<panel_text_s, 3> full_panel_texts{{
    {23, 7, "Bypass"}, {53, 28, "Mute"}, {109, 7, "TTL in"}}};
constexpr std::array<panel_text_s, 2> compact_panel_texts{{
    {18, 3, "Bypass"}, {18, 19, "TTL in"}}};

// Checks existence first so a missing file and an unreadable one give different error sentences;
// on success the image is stored as 32-bit RGB.
bool read_bitmap(const QString& path, QImage* out, QString* error)
{
    if (!QFileInfo::exists(path)) {
        if (error) *error = QStringLiteral("Cannot open file \"%1\". The file does not exist.").arg(path);
        return false;
    }
    QImageReader reader(path, "BMP");
    QImage img = reader.read();
    if (img.isNull()) {
        if (error)
            *error = QStringLiteral("Cannot read bitmap file \"%1\": %2.")
                         .arg(path, reader.errorString());
        return false;
    }
    *out = img.convertToFormat(QImage::Format_RGB32);
    return true;
}

void write_texts(QImage& panel, const panel_text_s* texts, size_t n)
{
    QPainter p(&panel);
    const QFont font = canvas::default_font();
    for (size_t i = 0; i < n; ++i)
        canvas::text_out(p, texts[i].x, texts[i].y, QString::fromLatin1(texts[i].text), font);
}

} // namespace

// Example at 35 x 20: lw is 23 and lh is 12, so the inner frame runs from (6, 4) to (28, 15) and
// the lamp rectangle is given the same corners.
QImage draw_switch_face(int width, int height, const QColor& lamp, bool down)
{
    const int w = width, h = height;
    const int lw = w - 12, lh = h - 8;
    // A zero or negative size still makes a 1 x 1 image, though the drawing coordinates come from
    // the raw sizes.
    QImage img(w > 0 ? w : 1, h > 0 ? h : 1, QImage::Format_RGB32);
    img.fill(canvas::clBtnFace);
    QPainter p(&img);
    using canvas::clBlack;
    using canvas::clWhite;
    canvas::polyline(p, {{0, h - 2}, {0, 0}, {w - 2, 0}}, clWhite);
    canvas::polyline(p, {{0, h - 1}, {w - 1, h - 1}, {w - 1, 0}}, clBlack);
    canvas::rectangle(p, 1, 1, w - 2, h - 2, canvas::clBtnFace, canvas::clBtnFace);
    // Pressing swaps the inner frame's light and dark edges and darkens the lamp, so the face
    // looks sunken.
    const QColor light = down ? clBlack : clWhite;
    const QColor dark = down ? clWhite : clBlack;
    canvas::polyline(p, {{6, lh + 2}, {6, 4}, {lw + 4, 4}}, light);
    canvas::polyline(p, {{6, lh + 3}, {lw + 5, lh + 3}, {lw + 5, 4}}, dark);
    const QColor c = down ? canvas::dark_shade(lamp) : lamp;
    canvas::rectangle(p, 6, 4, lw + 5, lh + 3, c, c);
    return img;
}

QImage switch_face(int width, int height, const QColor& lamp, bool down)
{
    const auto key = std::make_tuple(width, height, lamp.rgba(), down);
    const auto it = switch_faces.find(key);
    if (it != switch_faces.end())
        return it->second;
    // When the cache is full it is emptied whole; faces already returned are separate QImage
    // values and stay usable.
    if (switch_faces.size() >= kMaxSwitchFaces)
        switch_faces.clear();
    return switch_faces.emplace(key, draw_switch_face(width, height, lamp, down)).first->second;
}

bool load_control_bitmaps(QString* error)
{
    // Freeing first means a failed load leaves nothing loaded rather than the previous set.
    free_control_bitmaps();
    // Images go into a local array and replace the shared ones only after every file has loaded.
    std::array<QImage, bmp_count> fresh;
    for (const bitmap_file_s& f : bitmap_files) {
        QImage img;
        if (!read_bitmap(platform::program_file(QString::fromLatin1(f.file)), &img, error))
            return false;
        // fresh is indexed by id, so the file list's order does not have to match the enum's.
        fresh[f.id] = f.transparent ? canvas::keyed_transparent(img) : img;
    }
    // The two mute-switch faces and the panel texts are made after the files, the texts on the
    // panel images just loaded.
    fresh[bmp_switch_face_up] = draw_switch_face(35, 20, canvas::clRed, false);
    fresh[bmp_switch_face_down] = draw_switch_face(35, 20, canvas::clRed, true);
    write_texts(fresh[bmp_selector_panel_full], full_panel_texts.data(), full_panel_texts.size());
    write_texts(fresh[bmp_selector_panel_compact], compact_panel_texts.data(),
                compact_panel_texts.size());
    bitmaps = std::move(fresh);
    loaded = true;
    return true;
}

void free_control_bitmaps()
{
    for (QImage& b : bitmaps) b = QImage();
    switch_faces.clear();
    loaded = false;
}

bool control_bitmaps_loaded()
{
    return loaded;
}

const QImage& control_bitmap(control_bitmap_id id)
{
    // Out-of-range ids get the static null image, so the reference never points outside the array.
    if (id < 0 || id >= bmp_count) return null_image;
    return bitmaps[id];
}

QString control_bitmap_file(control_bitmap_id id)
{
    // Drawn faces have no entry in the file list, so they fall through to an empty string.
    for (const bitmap_file_s& f : bitmap_files)
        if (f.id == id) return QString::fromLatin1(f.file);
    return QString();
}

QImage draw_eq_marker(eq_marker_id id)
{
    const bool bandwidth = id == eq_bw_marker_lime || id == eq_bw_marker_grey;
    const QColor lime(0, 255, 0);
    const QColor grey(238, 238, 238);
    // Bandwidth markers are 9 x 5 outlines and the others 11 x 6 filled triangles; an id without a
    // case stays plain white.
    QImage img(bandwidth ? 9 : 11, bandwidth ? 5 : 6, QImage::Format_RGB32);
    img.fill(canvas::clWhite);
    {
        QPainter p(&img);
        switch (id) {
        case eq_marker_red: canvas::polygon(p, {{0, 0}, {10, 0}, {5, 5}}, canvas::clRed); break;
        case eq_marker_lime: canvas::polygon(p, {{0, 0}, {10, 0}, {5, 5}}, lime); break;
        case eq_marker_grey: canvas::polygon(p, {{0, 0}, {10, 0}, {5, 5}}, grey); break;
        case eq_bw_marker_lime:
        case eq_bw_marker_grey: {
            const QColor c = id == eq_bw_marker_lime ? lime : grey;
            canvas::polyline(p, {{0, 0}, {8, 0}, {4, 4}, {0, 0}}, c);
            break;
        }
        default: break;
        }
    }
    return canvas::keyed_transparent(img);
}

void create_eq_markers()
{
    for (int i = 0; i < eq_marker_count; ++i)
        eq_markers[size_t(i)] = draw_eq_marker(eq_marker_id(i));
}

void free_eq_markers()
{
    for (QImage& m : eq_markers) m = QImage();
}

QImage eq_marker(eq_marker_id id)
{
    if (id < 0 || id >= eq_marker_count) return QImage();
    const QImage& shared = eq_markers[size_t(id)];
    // A marker drawn here because the shared set is empty is not stored, so each such call draws
    // it again.
    return shared.isNull() ? draw_eq_marker(id) : shared;
}
