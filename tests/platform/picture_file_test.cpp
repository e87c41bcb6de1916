// Picture files named by documents and users are bounded by the size their header declares
// before a pixel is decoded, however the bitmap stores its rows, and by the size they decode to
// where a container's header declares less than it holds.
#include "platform/picture_file.h"
#include "support/bitmap_bytes.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

QString write_picture_file(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return {};
    return path;
}

} // namespace

// A bitmap stored top-down declares a negative height: the size check took it for no size at
// all, and a file of 1,030 bytes declaring 16 x -1,000,000 decoded to 16 x 1,000,000 pixels
// (61 MiB). It is refused by its rows' count before decoding, naming the file, as a panel
// picture and as a knob face; its size is told without decoding it.
TEST(PictureFiles, a_top_down_bitmap_beyond_the_bound_is_refused_before_decoding)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = write_picture_file(dir, QStringLiteral("tall.bmp"), bmp_declaring(16, -1000000, 1030));
    ASSERT_FALSE(path.isEmpty());
    const QString refusal = QStringLiteral("Cannot load the picture \"%1\": it declares 16 x 1000000 pixels; at most %2 x %2 "
                                           "are read.");

    QImage image;
    QString error;
    EXPECT_FALSE(platform::read_picture_file(path, image, &error)) << image.width() << " x " << image.height();
    EXPECT_TRUE(image.isNull());
    EXPECT_EQ(error.toStdString(), refusal.arg(path).arg(platform::kMaxPictureSide).toStdString());

    EXPECT_FALSE(platform::read_picture_file(path, image, &error, "BMP", 1024));
    EXPECT_EQ(error.toStdString(), refusal.arg(path).arg(1024).toStdString());

    QSize size;
    EXPECT_FALSE(platform::read_picture_size(path, size, &error)) << size.width() << " x " << size.height();
    EXPECT_EQ(error.toStdString(), refusal.arg(path).arg(platform::kMaxPictureSide).toStdString());

    // Wide the other way: 1,000,000 columns of one row stored top-down.
    const QString wide = write_picture_file(dir, QStringLiteral("wide.bmp"), bmp_declaring(1000000, -1, 1030));
    EXPECT_FALSE(platform::read_picture_file(wide, image, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("declares 1000000 x 1 pixels"))) << error.toStdString();
}

// A bitmap stored top-down within the bound reads as it shows: its first row on top, at its size.
TEST(PictureFiles, a_top_down_bitmap_within_the_bound_reads_top_row_first)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = write_picture_file(dir, QStringLiteral("rows.bmp"),
                                            top_down_bmp(5, {Qt::red, Qt::green, Qt::blue}));
    QImage image;
    QString error;
    ASSERT_TRUE(platform::read_picture_file(path, image, &error)) << error.toStdString();
    ASSERT_EQ(image.size(), QSize(5, 3));
    EXPECT_EQ(image.pixelColor(2, 0), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(2, 1), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::blue));
    QSize size;
    ASSERT_TRUE(platform::read_picture_size(path, size, &error)) << error.toStdString();
    EXPECT_EQ(size, QSize(5, 3));
    // At the bound itself: 4096 rows.
    const QString tall = write_picture_file(dir, QStringLiteral("tall_bound.bmp"), bmp_declaring(1, -4096, 54 + 4 * 4096));
    ASSERT_TRUE(platform::read_picture_size(tall, size, &error)) << error.toStdString();
    EXPECT_EQ(size, QSize(1, 4096));
    ASSERT_TRUE(platform::read_picture_file(tall, image, &error)) << error.toStdString();
    EXPECT_EQ(image.size(), QSize(1, 4096));
}

// An icon (or cursor) decodes its first image, which may be a PNG of any size whatever the
// icon's directory declares, and a GIF decodes to its logical screen however small its first
// frame: files of either declaring 16 x 16 (or 256 x 256) were read at the larger size they hold,
// an icon of 16 x 1,000,000 pixels among them. The size told is the size a file decodes to, and a
// file beyond the bound is refused before it is decoded; as a knob face (read as a bitmap) a GIF
// is read by its content and bounded so, and an icon is no bitmap.
TEST(PictureFiles, a_container_is_told_and_bounded_by_the_size_it_decodes_to)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QSize decodes;
        bool icon = true;
    };
    const Case cases[] = {
        {"an icon holding a PNG of 16 x 1000000", icon_holding(one_colour_png(16, 1000000)), {16, 1000000}},
        {"a cursor holding a PNG of 16 x 1000000", icon_holding(one_colour_png(16, 1000000), 2), {16, 1000000}},
        {"an icon declaring 256 x 256 holding a PNG of 5000 x 10", icon_holding(one_colour_png(5000, 10), 1, 0, 0),
         {5000, 10}},
        {"an icon holding a PNG of 4096 x 4096", icon_holding(one_colour_png(4096, 4096)), {4096, 4096}},
        {"an icon holding a PNG of 20 x 30", icon_holding(one_colour_png(20, 30)), {20, 30}},
        {"a GIF of a 5000 x 10 screen, its frame 16 x 16", gif_of_screen(5000, 10, 16, 16), {5000, 10}, false},
        {"a GIF of a 4000 x 10 screen, its frame 16 x 16", gif_of_screen(4000, 10, 16, 16), {4000, 10}, false},
        {"a GIF of a 0 x 10 screen, its frame 30 x 20", gif_of_screen(0, 10, 30, 20), {30, 10}, false},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write_picture_file(dir, QStringLiteral("picture.bmp"), c.bytes);
        ASSERT_FALSE(path.isEmpty());
        const auto refusal = [&](int most) {
            return QStringLiteral("Cannot load the picture \"%1\": it declares %2 x %3 pixels; at most %4 x %4 are read.")
                .arg(path)
                .arg(c.decodes.width())
                .arg(c.decodes.height())
                .arg(most)
                .toStdString();
        };
        const int side = std::max(c.decodes.width(), c.decodes.height());
        QSize size;
        QImage image;
        QString error;
        if (side > platform::kMaxPictureSide) {
            EXPECT_FALSE(platform::read_picture_size(path, size, &error)) << size.width() << " x " << size.height();
            EXPECT_EQ(error.toStdString(), refusal(platform::kMaxPictureSide));
            EXPECT_FALSE(platform::read_picture_file(path, image, &error)) << image.width() << " x " << image.height();
            EXPECT_EQ(error.toStdString(), refusal(platform::kMaxPictureSide));
        } else {
            ASSERT_TRUE(platform::read_picture_size(path, size, &error)) << error.toStdString();
            EXPECT_EQ(size, c.decodes);
            ASSERT_TRUE(platform::read_picture_file(path, image, &error)) << error.toStdString();
            EXPECT_EQ(image.size(), c.decodes);
        }
        const bool face = platform::read_picture_file(path, image, &error, "BMP", 1024);
        if (c.icon) {
            EXPECT_FALSE(face) << image.width() << " x " << image.height();
            EXPECT_TRUE(image.isNull());
        } else if (side > 1024) {
            EXPECT_FALSE(face) << image.width() << " x " << image.height();
            EXPECT_EQ(error.toStdString(), refusal(1024));
        } else {
            EXPECT_TRUE(face) << error.toStdString();
            EXPECT_EQ(image.size(), c.decodes);
        }
    }
}
