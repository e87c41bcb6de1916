// The installation bitmaps are those the generator draws: it runs into a fresh folder, every
// file it writes must equal the committed one byte for byte, and the bitmap folder holds no
// picture the generator no longer draws.
#include "generator_run.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(GenBitmaps, CommittedBitmapsAreTheDrawnOnes)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const std::string failure = run_generator("gen_bitmaps", out.path());
    ASSERT_TRUE(failure.empty()) << failure;

    const QString data = QStringLiteral(TESSALY_SOURCE_DIR) + QStringLiteral("/data/");
    const QStringList written = files_below(out.path());
    for (const QString& relative : written) {
        const QByteArray committed = read_file(data + relative);
        EXPECT_FALSE(committed.isEmpty()) << "data/" << relative.toStdString() << " is not committed";
        EXPECT_TRUE(read_file(out.filePath(relative)) == committed)
            << "data/" << relative.toStdString() << " is not what the generator draws: run gen_bitmaps " << data.toStdString();
    }
    EXPECT_TRUE(written.contains(QStringLiteral("05.bmp")));
    EXPECT_TRUE(written.contains(QStringLiteral("bmps/startup.bmp")));

    // No picture of the bitmap folder is left over from an earlier drawing.
    for (const QString& f : QDir(data + QStringLiteral("bmps")).entryList(QDir::Files))
        EXPECT_TRUE(written.contains(QStringLiteral("bmps/") + f)) << "data/bmps/" << f.toStdString() << " is not drawn";
}
