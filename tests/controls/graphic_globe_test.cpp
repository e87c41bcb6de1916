// Shared control bitmaps: loading from the program folder, failures naming the file, the
// drawn switch faces, the selector zones and the inclusive hit test.
#include "controls/graphic_globe.h"
#include "controls/canvas_rules.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Points the program folder at another folder for the life of the object.
class ProgramDirOverride {
public:
    // Keeps the variable's current value before replacing it, so the destructor can write it back
    // when the object goes out of scope.
    explicit ProgramDirOverride(const QString& dir) : old_(qgetenv("TESSALY_HOME"))
    {
        // Everything loaded while the object lives is looked up under dir, converted to the local
        // 8-bit encoding as environment values must be.
        qputenv("TESSALY_HOME", dir.toLocal8Bit());
    }
    ~ProgramDirOverride() { qputenv("TESSALY_HOME", old_); }

private:
    QByteArray old_;
};

// Builds a throwaway program folder holding a copy of every file in the source tree's data/bmps. A
// test can then delete or spoil one file without touching the real set.
void copy_bmps(const QString& to)
{
    // mkpath creates bmps and any missing parents; without it every QFile::copy below would fail
    // for lack of a target folder.
    QDir().mkpath(to + "/bmps");
    const QString from = QString::fromLocal8Bit(TESSALY_SOURCE_DIR) + "/data/bmps/";
    // QDir::Files lists plain files only, so the "." and ".." entries and any subfolders are not
    // copied.
    for (const QString& f : QDir(from).entryList(QDir::Files))
        QFile::copy(from + f, to + "/bmps/" + f);
}

} // namespace

// A rect is left, top, right, bottom, and all four edges count as inside.
TEST(pt_in_rect, bounds_are_inclusive)
{
    struct row_s {
        rect_s r;
        int x, y;
        bool in;
    };
    // Traced on {5, 4, 89, 22}: (89, 22) is in, one step right or down is out. A zero rect holds
    // its single point, and a reversed rect (3, 3, 1, 1) holds nothing.
    const row_s rows[] = {
        {{5, 4, 89, 22}, 5, 4, true},    {{5, 4, 89, 22}, 89, 22, true},
        {{5, 4, 89, 22}, 90, 22, false}, {{5, 4, 89, 22}, 89, 23, false},
        {{5, 4, 89, 22}, 4, 10, false},  {{5, 4, 89, 22}, 10, 3, false},
        {{0, 0, 0, 0}, 0, 0, true},      {{3, 3, 1, 1}, 2, 2, false},
    };
    for (const row_s& r : rows)
        EXPECT_EQ(pt_in_rect(r.r, r.x, r.y), r.in) << r.x << "," << r.y;
    // With inclusive edges a zone covers right - left + 1 columns. So 85 * 19 hits in the 100 x 40
    // grid means 85 columns by 19 rows; with the right edge at 89 (next test), the left edge is at
    // 5.
    int count = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x) count += pt_in_rect(radio_zone_bypass, x, y);
    EXPECT_EQ(count, 85 * 19);
}

TEST(pt_in_rect, selector_zones_touch_without_overlap)
{
    // Column 89 ends the bypass zone and column 90 starts the ttl_in zone, so the two touch with
    // no shared column.
    EXPECT_TRUE(pt_in_rect(radio_zone_bypass, 89, 10));
    EXPECT_FALSE(pt_in_rect(radio_zone_ttl_in, 89, 10));
    EXPECT_TRUE(pt_in_rect(radio_zone_ttl_in, 90, 10));
    EXPECT_FALSE(pt_in_rect(radio_zone_bypass, 90, 10));
    // Row 18 belongs to neither compact zone across the whole 80-pixel width of the compact panel.
    // Bypass reaches row 17 and ttl_in starts at row 19.
    for (int x = 0; x < 80; ++x) {
        EXPECT_FALSE(pt_in_rect(radio_zone_bypass_compact, x, 18));
        EXPECT_FALSE(pt_in_rect(radio_zone_ttl_in_compact, x, 18));
    }
    EXPECT_TRUE(pt_in_rect(radio_zone_bypass_compact, 2, 17));
    EXPECT_TRUE(pt_in_rect(radio_zone_ttl_in_compact, 2, 19));
}

TEST(control_bitmaps, load_every_bitmap_from_the_program_folder)
{
    // The current folder must not matter.
    const QString cwd = QDir::currentPath();
    // Moves the current folder to an empty temporary one, so any lookup relative to the current
    // folder would find nothing.
    QTemporaryDir elsewhere;
    QDir::setCurrent(elsewhere.path());
    QString error;
    ASSERT_TRUE(load_control_bitmaps(&error)) << error.toStdString();
    // Restored before elsewhere is destroyed at the end of the test.
    QDir::setCurrent(cwd);
    EXPECT_TRUE(control_bitmaps_loaded());

    struct size_s {
        control_bitmap_id id;
        int w, h;
    };
    const size_s sizes[] = {
        {bmp_meter_lit_v, 10, 102},        {bmp_meter_back_v, 10, 102},
        {bmp_meter_lit_h, 102, 10},        {bmp_meter_back_h, 102, 10},
        {bmp_lamp_off, 20, 20},            {bmp_lamp_on0, 20, 20},
        {bmp_lamp_on1, 20, 20},            {bmp_lamp_on2, 20, 20},
        {bmp_fader_track_h, 150, 23},      {bmp_fader_thumb_h, 25, 16},
        {bmp_fader_track_v, 19, 150},      {bmp_fader_thumb_v, 16, 25},
        {bmp_selector_dot, 10, 10},        {bmp_switch_face_up, 35, 20},
        {bmp_switch_face_down, 35, 20},    {bmp_selector_panel_full, 200, 46},
        {bmp_selector_panel_compact, 80, 36},
    };
    for (const size_s& s : sizes) {
        const QImage& b = control_bitmap(s.id);
        EXPECT_EQ(b.size(), QSize(s.w, s.h)) << s.id;
    }
    // Transparent bitmaps lose their key colour (the bottom-left pixel), the others keep it.
    EXPECT_EQ(qAlpha(control_bitmap(bmp_lamp_off).pixel(0, 19)), 0);
    // Corner pixel transparent but centre opaque, so only the key colour was cleared, not the
    // whole lamp.
    EXPECT_EQ(qAlpha(control_bitmap(bmp_lamp_on0).pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(control_bitmap(bmp_lamp_on0).pixel(10, 10)), 255);
    EXPECT_EQ(qAlpha(control_bitmap(bmp_fader_thumb_h).pixel(12, 8)), 255);
    EXPECT_EQ(qAlpha(control_bitmap(bmp_meter_back_v).pixel(0, 101)), 255);

    // The panel texts are written into the panels: dark pixels where "Bypass" stands.
    auto dark_in = [](const QImage& img, QRect r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) n += qGray(img.pixel(x, y)) < 100;
        return n;
    };
    EXPECT_GT(dark_in(control_bitmap(bmp_selector_panel_full), QRect(23, 7, 30, 12)), 10);
    EXPECT_GT(dark_in(control_bitmap(bmp_selector_panel_full), QRect(109, 7, 30, 12)), 10);
    EXPECT_GT(dark_in(control_bitmap(bmp_selector_panel_compact), QRect(18, 19, 30, 12)), 10);

    // After freeing, lookups give null images. The reload with a null error pointer leaves the set
    // loaded for the tests that follow.
    free_control_bitmaps();
    EXPECT_FALSE(control_bitmaps_loaded());
    EXPECT_TRUE(control_bitmap(bmp_lamp_on0).isNull());
    ASSERT_TRUE(load_control_bitmaps(nullptr));
}

TEST(control_bitmaps, missing_or_broken_file_names_its_path)
{
    const char* victims[] = {"volumn_fg.bmp", "imled_on2.bmp", "radio.bmp",
                             "radio_panel_moniter1.bmp"};
    // Each victim gets a fresh folder, so the junk file written for one victim never affects the
    // next.
    for (const char* victim : victims) {
        QTemporaryDir home;
        copy_bmps(home.path());
        const QString path = home.path() + "/bmps/" + victim;
        ASSERT_TRUE(QFile::remove(path));
        {
            ProgramDirOverride o(home.path());
            QString error;
            EXPECT_FALSE(load_control_bitmaps(&error)) << victim;
            EXPECT_TRUE(error.contains(path)) << error.toStdString();
            // A failed load leaves nothing loaded, checked here on one id.
            EXPECT_FALSE(control_bitmaps_loaded());
            EXPECT_TRUE(control_bitmap(bmp_meter_lit_v).isNull());
            // Junk in place of the file is reported the same way.
            QFile junk(path);
            ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
            // The junk starts with the two bitmap signature bytes, so the loader must reject it on
            // decoding, not on the signature alone.
            junk.write("BM not really a bitmap");
            junk.close();
            error.clear();
            EXPECT_FALSE(load_control_bitmaps(&error)) << victim;
            EXPECT_TRUE(error.contains(path)) << error.toStdString();
        }
    }
    ASSERT_TRUE(load_control_bitmaps(nullptr));
}

TEST(control_bitmaps, switch_faces_follow_the_drawing)
{
    struct face_s {
        bool down;
        QColor lamp;
    };
    const face_s faces[] = {{false, canvas::clRed}, {true, canvas::clRed},
                            {false, QColor(0, 200, 100)}, {true, QColor(0, 200, 100)}};
    for (const face_s& f : faces) {
        const QImage img = draw_switch_face(35, 20, f.lamp, f.down);
        ASSERT_EQ(img.size(), QSize(35, 20));
        // Pressed faces draw the dark outline lines in white and the lamp in its dark shade.
        const QColor dark = f.down ? canvas::clWhite : canvas::clBlack;
        const QColor lamp = f.down ? canvas::dark_shade(f.lamp) : f.lamp;
        // outer frame: white left/top up to one before the corners, black bottom/right
        EXPECT_EQ(img.pixelColor(0, 0), canvas::clWhite);
        EXPECT_EQ(img.pixelColor(0, 18), canvas::clWhite);
        EXPECT_EQ(img.pixelColor(32, 0), canvas::clWhite);
        EXPECT_EQ(img.pixelColor(33, 0), canvas::clBtnFace);   // line stops before (33, 0)
        EXPECT_EQ(img.pixelColor(0, 19), canvas::clBlack);
        EXPECT_EQ(img.pixelColor(33, 19), canvas::clBlack);
        EXPECT_EQ(img.pixelColor(34, 19), canvas::clBlack);
        EXPECT_EQ(img.pixelColor(34, 1), canvas::clBlack);
        EXPECT_EQ(img.pixelColor(34, 0), canvas::clBtnFace);   // stops before (34, 0)
        EXPECT_EQ(img.pixelColor(2, 2), canvas::clBtnFace);
        // inner frame: the lamp rectangle (6, 4, 28, 15) covers 6..27 x 4..14, and its outline
        // lies over the inner lines except (6, 15)..(27, 15) and (28, 5)..(28, 15)
        EXPECT_EQ(img.pixelColor(6, 4), lamp);
        EXPECT_EQ(img.pixelColor(27, 14), lamp);
        EXPECT_EQ(img.pixelColor(15, 9), lamp);
        EXPECT_EQ(img.pixelColor(15, 15), dark);
        EXPECT_EQ(img.pixelColor(28, 10), dark);
        EXPECT_EQ(img.pixelColor(28, 4), canvas::clBtnFace);   // stops before (28, 4)
        EXPECT_EQ(img.pixelColor(29, 10), canvas::clBtnFace);
    }
    EXPECT_EQ(canvas::dark_shade(canvas::clRed), QColor(127, 0, 0));
    EXPECT_EQ(canvas::dark_shade(QColor(0, 200, 100)), QColor(0, 72, 0));
    ASSERT_TRUE(load_control_bitmaps(nullptr));
    // The loaded up face must equal a freshly drawn red face pixel for pixel.
    EXPECT_EQ(control_bitmap(bmp_switch_face_up), draw_switch_face(35, 20, canvas::clRed, false));
    // In the down face the lamp is the dark shade of red, (127, 0, 0).
    EXPECT_EQ(control_bitmap(bmp_switch_face_down).pixelColor(15, 9), QColor(127, 0, 0));
}

TEST(canvas_rules, colour_numbers_are_blue_green_red)
{
    struct row_s {
        uint32_t n;
        QColor c;
    };
    // The lowest byte is red and the highest blue. 0xFF7DBE gives red 0xBE = 190, green 0x7D = 125
    // and blue 0xFF = 255. Each row is checked in both directions.
    const row_s rows[] = {{0x0000FF, QColor(255, 0, 0)}, {0xFF0000, QColor(0, 0, 255)},
                          {0x00FF00, QColor(0, 255, 0)}, {0xFF7DBE, QColor(190, 125, 255)},
                          {0x7FFF7F, QColor(127, 255, 127)}};
    for (const row_s& r : rows) {
        EXPECT_EQ(canvas::color(r.n), r.c);
        EXPECT_EQ(canvas::color_number(r.c), r.n);
    }
}

TEST(installation_pictures, sizes_and_formats)
{
    struct row_s {
        const char* file;
        const char* format;
        int w, h;
    };
    const row_s rows[] = {{"bmps/startup.bmp", "bmp", 400, 300}, {"bmps/about.bmp", "bmp", 48, 48},
                          {"bmps/Cpu_bmp.Ico", "ico", 32, 32}, {"bmps/g_move.bmp", "bmp", 10, 10},
                          {"05.bmp", "bmp", 34, 34}};
    for (const row_s& r : rows) {
        // Paths are relative to the program folder, not to the current folder.
        const QString path = platform::program_file(r.file);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << r.file;
        // Six bytes are enough for the icon header: three 16-bit little-endian words.
        const QByteArray head = f.read(6);
        if (QByteArray(r.format) == "bmp") {
            // Every BMP file starts with the two bytes "BM".
            EXPECT_EQ(head.left(2), QByteArray("BM")) << r.file;
        } else {
            // Reserved 0, type 1 for icon, one image.
            EXPECT_EQ(head, QByteArray("\x00\x00\x01\x00\x01\x00", 6)) << r.file;   // one icon
        }
        // The format is passed explicitly, so decoding does not depend on the file's extension,
        // including the mixed-case ".Ico".
        QImageReader reader(path, r.format);
        const QImage img = reader.read();
        ASSERT_FALSE(img.isNull()) << r.file << " " << reader.errorString().toStdString();
        EXPECT_EQ(img.size(), QSize(r.w, r.h)) << r.file;
    }
}
