// Picture files named by documents and users are bounded by the size their header declares
// before a pixel is decoded, however the bitmap stores its rows, by the size they decode to
// where a container's header declares less than it holds, and by the scans and the memory
// their decoding takes.
#include "platform/picture_file.h"
#include "support/bitmap_bytes.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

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

namespace {

// The warnings the image decoders raise while it lives (a JPEG decoder warns of damaged data
// when it decodes a scan without data): what reached a decoder.
class DecoderWarnings {
public:
    DecoderWarnings() { previous_ = qInstallMessageHandler(&DecoderWarnings::record); }
    ~DecoderWarnings() { qInstallMessageHandler(previous_); }
    DecoderWarnings(const DecoderWarnings&) = delete;
    DecoderWarnings& operator=(const DecoderWarnings&) = delete;
    static QStringList& lines()
    {
        static QStringList recorded;
        return recorded;
    }

private:
    static void record(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        if (QByteArray(context.category ? context.category : "").startsWith("qt.gui.imageio"))
            lines() << message;
    }
    QtMessageHandler previous_ = nullptr;
};

} // namespace

// A JPEG may hold any number of scans, and a decoder goes through every block of the picture in
// each: one declaring 4096 x 4096 with 2,000 scans without data (20 KB) held the program 4.2 s,
// one of 200 KB 21-26 s, one at the file bound for hours. And a progressive JPEG keeps the
// coefficients of the whole picture while it decodes, which the bound on what decoding allocates
// did not count: 170 bytes declaring 4096 x 4096 took 177-209 MB. A JPEG of more scans than
// encoders write, or whose decoding takes more than a picture at the side bound of 64-bit pixels
// (the widest a reader decodes to), is refused naming the file and the bound before any of it is
// decoded (no decoder sees it: it raises none of the warnings that the same data within the
// bounds raises); JPEGs as encoders write them, progressive or not, open.
TEST(PictureFiles, a_jpeg_beyond_the_scans_or_memory_decoding_may_take_is_refused_before_decoding)
{
    constexpr int most = platform::kMaxJpegScans;
    struct Case {
        const char* name;
        QByteArray bytes;
        int max_side;
        const char* refusal; // empty: it opens
        bool warns = false;  // its decoding warns of damaged data
    };
    const QString scans_refusal = QStringLiteral("it holds more than %1 scans; at most %1 are read.").arg(most);
    const std::string scans = scans_refusal.toStdString();
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 40));
    const Case cases[] = {
        {"a progressive JPEG of 64 x 64 holding one scan more than the bound",
         progressive_jpeg_of_empty_scans(64, 64, 3, 0x11, most + 1), platform::kMaxPictureSide, scans.c_str()},
        {"a progressive JPEG of 64 x 64 holding as many scans as the bound",
         progressive_jpeg_of_empty_scans(64, 64, 3, 0x11, most), platform::kMaxPictureSide, "", true},
        {"a progressive JPEG of 64 x 64 holding one scan more than the bound, read with a bound of 1024 a side",
         progressive_jpeg_of_empty_scans(64, 64, 3, 0x11, most + 1), 1024, scans.c_str()},
        {"a progressive JPEG of 4096 x 4096 holding 20,000 scans (200 KB)",
         progressive_jpeg_of_empty_scans(4096, 4096, 3, 0x22, 20000), platform::kMaxPictureSide, scans.c_str()},
        {"a progressive JPEG of 170 bytes declaring 4096 x 4096, its colours at full resolution",
         progressive_jpeg_of_empty_scans(4096, 4096, 3, 0x11, 3), platform::kMaxPictureSide,
         "decoding it takes 160 MiB; at most 128 MiB are taken by a picture."},
        {"a progressive JPEG declaring 4096 x 4096 of four components",
         progressive_jpeg_of_empty_scans(4096, 4096, 4, 0x11, 4), platform::kMaxPictureSide,
         "decoding it takes 192 MiB; at most 128 MiB are taken by a picture."},
        {"a progressive JPEG declaring 1024 x 1024, its colours at full resolution, read with a bound of 1024 a side",
         progressive_jpeg_of_empty_scans(1024, 1024, 3, 0x11, 3), 1024,
         "decoding it takes 10 MiB; at most 8 MiB are taken by a picture."},
        {"a progressive JPEG declaring 1024 x 1024, its colours at half resolution, read with a bound of 1024 a side",
         progressive_jpeg_of_empty_scans(1024, 1024, 3, 0x22, 3), 1024, "", true},
        {"a progressive JPEG as an encoder writes it", jpeg_of(picture, true), platform::kMaxPictureSide, ""},
        {"a JPEG as an encoder writes it", jpeg_of(picture, false), platform::kMaxPictureSide, ""},
    };
    ASSERT_EQ(jpeg_scan_markers(cases[8].bytes), 10) << "an encoder's progressive JPEG of colours";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write_picture_file(dir, QStringLiteral("picture.jpg"), c.bytes);
        ASSERT_FALSE(path.isEmpty());
        const QString refusal = QStringLiteral("Cannot load the picture \"%1\": %2").arg(path, QString::fromLatin1(c.refusal));
        QImage image;
        QString error;
        DecoderWarnings::lines().clear();
        {
            const DecoderWarnings warnings;
            const bool read = platform::read_picture_file(path, image, &error, nullptr, c.max_side);
            if (*c.refusal) {
                EXPECT_FALSE(read) << image.width() << " x " << image.height();
                EXPECT_EQ(error.toStdString(), refusal.toStdString());
            } else {
                ASSERT_TRUE(read) << error.toStdString();
                const int side = int(std::sqrt(double(image.width()) * image.height()));
                EXPECT_TRUE(image.size() == QSize(300, 200) || image.size() == QSize(side, side));
            }
        }
        if (*c.refusal) {
            EXPECT_TRUE(DecoderWarnings::lines().isEmpty()) << "decoded: " << DecoderWarnings::lines().join(' ').toStdString();
        } else {
            EXPECT_EQ(!DecoderWarnings::lines().isEmpty(), c.warns) << DecoderWarnings::lines().join(' ').toStdString();
        }
        if (c.max_side == platform::kMaxPictureSide) {
            // Its size is told as it is read: refused so.
            QSize size;
            const bool told = platform::read_picture_size(path, size, &error);
            EXPECT_EQ(told, !*c.refusal) << error.toStdString();
            if (*c.refusal) {
                EXPECT_EQ(error.toStdString(), refusal.toStdString());
            }
        }
    }
    // The encoder's picture opens with its colour.
    const QString path = write_picture_file(dir, QStringLiteral("written.jpg"), cases[8].bytes);
    QImage image;
    QString error;
    ASSERT_TRUE(platform::read_picture_file(path, image, &error)) << error.toStdString();
    ASSERT_EQ(image.size(), QSize(300, 200));
    const QColor shown = image.pixelColor(150, 100);
    EXPECT_LE(std::abs(shown.red() - 200) + std::abs(shown.green() - 30) + std::abs(shown.blue() - 40), 24)
        << shown.name().toStdString();
}

// A PNG of 16 bits a channel decodes to 8 bytes a pixel, twice what the bound on what decoding
// allocates counted: one of 2,897 x 2,897 or larger, within the side bound, was refused with the
// decoder's own "Unable to read image data". It opens up to the side bound, kept as every other
// picture at 32 bits a pixel, its colour and transparency as the file has them.
TEST(PictureFiles, a_png_of_16_bits_a_channel_opens_up_to_the_side_bound)
{
    struct Case {
        int side;
        QColor colour;
    };
    const Case cases[] = {{2897, QColor(20, 160, 90)}, {4096, QColor(200, 100, 0, 128)}, {40, QColor(0, 0, 255, 255)}};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        const QByteArray bytes = png_of_16_bits(c.side, c.side, c.colour);
        ASSERT_EQ(uint8_t(bytes[24]), 16) << "16 bits a channel";
        const QString path = write_picture_file(dir, QStringLiteral("deep%1.png").arg(c.side), bytes);
        ASSERT_FALSE(path.isEmpty());
        QImage image;
        QString error;
        ASSERT_TRUE(platform::read_picture_file(path, image, &error)) << error.toStdString();
        EXPECT_EQ(image.size(), QSize(c.side, c.side));
        EXPECT_EQ(image.depth(), 32);
        const QColor shown = image.pixelColor(c.side / 2, c.side / 3);
        EXPECT_LE(std::abs(shown.red() - c.colour.red()) + std::abs(shown.green() - c.colour.green())
                      + std::abs(shown.blue() - c.colour.blue()) + std::abs(shown.alpha() - c.colour.alpha()),
                  4)
            << shown.name(QColor::HexArgb).toStdString();
        QSize size;
        ASSERT_TRUE(platform::read_picture_size(path, size, &error)) << error.toStdString();
        EXPECT_EQ(size, QSize(c.side, c.side));
    }
}
