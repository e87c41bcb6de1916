// What painting a panel's pictures makes: a picture whose file is missing shows its
// placeholder (face, frame and cross) and a picture drawn at another size than its file's is
// scaled as it is painted, clipped to what shows; neither makes a bitmap of the size its
// rectangle declares (a 4096 x 4096 record once made a 64 MB bitmap, eight of them 552 MB).
#include "monitor_fixture.h"

#include "controls/canvas_rules.h"
#include "controls/shared_pictures.h"
#include "support/gallery.h"

#include <QScrollArea>

namespace montest {

namespace {

class PanelPictureMemoryTest : public MonitorTest {};

} // namespace

TEST_F(PanelPictureMemoryTest, placeholders_and_stretched_pictures_make_no_bitmap_of_their_declared_size)
{
    const QByteArray dot = QFile::encodeName(bitmap_file(QStringLiteral("dot.bmp"), {8, 8}, Qt::red));
    const QByteArray plate = QFile::encodeName(bitmap_file(QStringLiteral("plate.bmp"), {300, 200}, QColor(40, 90, 160)));
    struct Case {
        const char* name;
        const char* gallery;
        picture_record_s picture;
        std::vector<std::pair<QPoint, QColor>> shows; // panel points and their colours
    };
    const QColor face(200, 200, 200), cross(160, 0, 0);
    const Case cases[] = {
        {"a missing file declared 4096 x 4096", "panel_picture_missing",
         {"/nowhere/missing.bmp", 0, 0, 4096, 4096},
         {{{40, 20}, face}, {{0, 30}, cross}, {{30, 0}, cross}, {{30, 30}, cross}, {{500, 300}, face}}},
        {"an 8 x 8 file stretched to 4096 x 4096", "panel_picture_stretched",
         {dot, 60, 60, 4156, 4156},
         {{{59, 59}, canvas::clBtnFace}, {{60, 60}, Qt::red}, {{500, 300}, Qt::red}}},
        {"a 300 x 200 file stretched to 4096 x 4096 at a negative place", "panel_picture_stretched_negative",
         {plate, -2000, -1000, 2096, 3096},
         {{{0, 0}, QColor(40, 90, 160)}, {{500, 300}, QColor(40, 90, 160)}}},
    };
    monitor->resize(1000, 730);
    monitor->show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        monitor_section_s s;
        s.pictures = {c.picture};
        monitor->load_section(read_back(bytes_of(s)));
        boxes.calls.clear();
        ASSERT_EQ(model().pictures().size(), 1u);
        const QImage panel = panel_image();
        ASSERT_GE(panel.width(), 600);
        ASSERT_GE(panel.height(), 400);
        for (const auto& [at, colour] : c.shows)
            EXPECT_EQ(panel.pixelColor(at), colour) << at.x() << "," << at.y();
        EXPECT_LE(monitor->bitmaps().largest_made_pixels(), shared_pictures::kMaxStretchedPixels);
        save_gallery(monitor.get(), QString::fromLatin1(c.gallery));
    }
}

} // namespace montest

namespace montest {

// A picture drawn at another size than its file's shows as the file scaled to its rectangle
// pixel for pixel (nearest pixel), whether a small scaled copy is kept or it is scaled as it
// is painted: shrunk, enlarged a little, and enlarged beyond the size whose copy is kept.
TEST_F(PanelPictureMemoryTest, a_picture_drawn_at_another_size_shows_its_file_scaled_to_its_rectangle)
{
    QImage pattern(37, 23, QImage::Format_RGB32);
    for (int y = 0; y < pattern.height(); ++y)
        for (int x = 0; x < pattern.width(); ++x)
            pattern.setPixelColor(x, y, QColor(7 * x % 256, 11 * y % 256, (x * y) % 256));
    const QString path = files.filePath(QStringLiteral("pattern.bmp"));
    ASSERT_TRUE(pattern.save(path, "BMP"));
    monitor->resize(1000, 730);
    monitor->show();
    for (const QSize size : {QSize(20, 11), QSize(111, 69), QSize(1500, 1400)}) {
        SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
        monitor_section_s s;
        s.pictures = {{QFile::encodeName(path), 3, 4, 3 + size.width(), 4 + size.height()}};
        monitor->load_section(read_back(bytes_of(s)));
        const QImage panel = panel_image();
        const QImage want = pattern.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        const QRect shown = QRect(QPoint(3, 4), size).intersected(panel.rect());
        int differ = 0;
        for (int y = shown.top(); y <= shown.bottom(); ++y)
            for (int x = shown.left(); x <= shown.right(); ++x)
                if (panel.pixel(x, y) != want.pixel(x - 3, y - 4))
                    ++differ;
        EXPECT_EQ(differ, 0) << "of " << shown.width() * shown.height() << " pixels";
    }
}

} // namespace montest
