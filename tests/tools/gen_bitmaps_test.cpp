// The installation bitmaps are those the generator draws: it runs into a fresh folder, every
// picture it writes shows as the committed one (a level or two per channel apart at most, see
// picture_compare.h), and the bitmap folder holds no picture the generator no longer draws. The
// generator draws once with every instruction path of the raster engine this processor offers
// and once without each group of the newer ones (QT_NO_CPU_FEATURE), as a processor lacking
// them draws. The compare itself takes a picture a level apart and refuses one changed visibly.
#include "generator_run.h"
#include "picture_compare.h"

#include <QColor>
#include <QFileInfo>
#include <QPainter>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

QString committed_data() { return QStringLiteral(TESSALY_SOURCE_DIR) + QStringLiteral("/data/"); }

// The image format of an installation picture, by its name.
QByteArray picture_format(const QString& relative)
{
    return QFileInfo(relative).suffix().toUpper().toLatin1();
}

// The instruction paths the raster engine may take: all this processor has, then without
// AVX-512, without AVX2 too, and with the x86-64 baseline alone.
struct raster_paths_s {
    const char* name;
    const char* turned_off; // QT_NO_CPU_FEATURE
};
const raster_paths_s kRasterPaths[] = {
    {"every path of this processor", ""},
    {"without AVX-512", "avx512f avx512bw avx512vl"},
    {"without AVX2 and AVX-512", "avx2 avx512f avx512bw avx512vl fma"},
    {"SSE2 alone", "sse3 ssse3 sse4.1 sse4.2 avx avx2 avx512f avx512bw avx512vl fma f16c"},
};

} // namespace

TEST(GenBitmaps, CommittedBitmapsAreTheDrawnOnes)
{
    const QString data = committed_data();
    for (const raster_paths_s& paths : kRasterPaths) {
        SCOPED_TRACE(paths.name);
        QTemporaryDir out;
        ASSERT_TRUE(out.isValid());
        QProcessEnvironment env;
        if (*paths.turned_off)
            env.insert(QStringLiteral("QT_NO_CPU_FEATURE"), QString::fromLatin1(paths.turned_off));
        const std::string failure = run_generator("gen_bitmaps", out.path(), env);
        ASSERT_TRUE(failure.empty()) << failure;

        const QStringList written = files_below(out.path());
        for (const QString& relative : written) {
            const QByteArray committed = read_file(data + relative);
            EXPECT_FALSE(committed.isEmpty()) << "data/" << relative.toStdString() << " is not committed";
            const std::string difference =
                picture_difference(committed, read_file(out.filePath(relative)), picture_format(relative).constData());
            EXPECT_TRUE(difference.empty()) << "data/" << relative.toStdString()
                                            << " is not what the generator draws: " << difference
                                            << "; run gen_bitmaps " << data.toStdString();
        }
        EXPECT_TRUE(written.contains(QStringLiteral("05.bmp")));
        EXPECT_TRUE(written.contains(QStringLiteral("bmps/startup.bmp")));

        // No picture of the bitmap folder is left over from an earlier drawing.
        for (const QString& f : QDir(data + QStringLiteral("bmps")).entryList(QDir::Files))
            EXPECT_TRUE(written.contains(QStringLiteral("bmps/") + f)) << "data/bmps/" << f.toStdString() << " is not drawn";
    }
}

// Committed pictures changed as another processor's drawing changes them (a level or two here
// and there) are taken as drawn; changed as a user would see it, they are refused.
TEST(GenBitmaps, PictureCompareTakesALevelApartAndRefusesAVisibleChange)
{
    const auto each_pixel = [](QImage& img, int step, const std::function<QRgb(QRgb)>& change) {
        for (int i = 0; i < img.width() * img.height(); i += step)
            img.setPixel(i % img.width(), i / img.width(), change(img.pixel(i % img.width(), i / img.width())));
    };
    const auto level = [](int v, int by) { return std::clamp(v + by, 0, 255); };
    struct picture_change_s {
        const char* what;
        const char* picture;
        std::function<void(QImage&)> change;
        bool taken;
    };
    const picture_change_s changes[] = {
        {"every fourth pixel a level lighter", "bmps/Cpu_bmp.Ico",
         [&](QImage& img) {
             each_pixel(img, 4, [&](QRgb p) {
                 return qRgba(level(qRed(p), 1), level(qGreen(p), 1), level(qBlue(p), 1), qAlpha(p));
             });
         },
         true},
        {"the drawn part's alpha a level lower at every third pixel", "bmps/Cpu_bmp.Ico",
         [&](QImage& img) {
             each_pixel(img, 3, [&](QRgb p) {
                 return qRgba(qRed(p), qGreen(p), qBlue(p), qAlpha(p) > 1 ? qAlpha(p) - 1 : qAlpha(p));
             });
         },
         true},
        {"green two levels darker everywhere", "bmps/startup.bmp",
         [&](QImage& img) {
             each_pixel(img, 1, [&](QRgb p) { return qRgba(qRed(p), level(qGreen(p), -2), qBlue(p), qAlpha(p)); });
         },
         true},
        {"a gradient a level off at every seventh pixel", "05.bmp",
         [&](QImage& img) {
             each_pixel(img, 7, [&](QRgb p) { return qRgba(level(qRed(p), -1), qGreen(p), level(qBlue(p), 1), qAlpha(p)); });
         },
         true},
        {"one pixel three levels bluer", "05.bmp",
         [&](QImage& img) {
             const QRgb p = img.pixel(17, 17);
             img.setPixel(17, 17, qRgba(qRed(p), qGreen(p), level(qBlue(p), 3), qAlpha(p)));
         },
         false},
        {"one pixel of the icon's chip red", "bmps/Cpu_bmp.Ico",
         [](QImage& img) { img.setPixel(16, 16, qRgba(255, 0, 0, 255)); },
         false},
        {"a scratch across the lamp", "bmps/imled_on0.bmp",
         [](QImage& img) {
             QPainter p(&img);
             p.setPen(QColor(20, 20, 20));
             p.drawLine(3, 10, 16, 10);
         },
         false},
        {"the icon's corner drawn where it was transparent", "bmps/Cpu_bmp.Ico",
         [](QImage& img) { img.setPixel(0, 0, qRgba(200, 170, 60, 255)); },
         false},
        {"the splash a level darker and its title gone", "bmps/startup.bmp",
         [&](QImage& img) {
             each_pixel(img, 1, [&](QRgb p) {
                 return qRgba(level(qRed(p), -1), level(qGreen(p), -1), level(qBlue(p), -1), qAlpha(p));
             });
             QPainter p(&img);
             p.fillRect(QRect(100, 30, 200, 60), img.pixelColor(5, 5));
         },
         false},
    };
    for (const picture_change_s& c : changes) {
        SCOPED_TRACE(c.what);
        const QString relative = QString::fromLatin1(c.picture);
        const QByteArray format = picture_format(relative);
        const QByteArray committed = read_file(committed_data() + relative);
        QImage changed = decode_picture(committed, format.constData());
        ASSERT_FALSE(changed.isNull()) << c.picture;
        c.change(changed);
        const QByteArray altered = encode_picture(changed, format.constData());
        ASSERT_NE(altered, committed) << "the change changed no byte";
        const std::string difference = picture_difference(committed, altered, format.constData());
        EXPECT_EQ(difference.empty(), c.taken) << c.picture << ": " << difference;
    }
}
