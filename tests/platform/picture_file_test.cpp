// Picture files named by documents and users are bounded by the size their header declares
// before a pixel is decoded, however the bitmap stores its rows.
#include "platform/picture_file.h"
#include "support/bitmap_bytes.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
