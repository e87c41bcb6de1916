// The module library's generated files are those the generator writes: it runs into a fresh
// folder and every file it writes must equal the committed one byte for byte, and the Data
// folder holds no element or function table that the generator no longer writes.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(GenLibrary, CommittedTablesAreTheGeneratedOnes)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    QProcess p;
    p.start(QStringLiteral(TESSALY_BIN_DIR) + QStringLiteral("/gen_library"), {out.path()});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

    const QString source = QStringLiteral(TESSALY_SOURCE_DIR);
    QStringList written;
    QDirIterator it(out.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = QDir(out.path()).relativeFilePath(file);
        written << relative;
        EXPECT_EQ(read(file), read(source + QLatin1Char('/') + relative))
            << relative.toStdString() << " is not what the generator writes: run gen_library " << source.toStdString();
    }
    EXPECT_TRUE(written.contains(QStringLiteral("data/Data/Fun_Obj_table.csv")));
    EXPECT_TRUE(written.contains(QStringLiteral("data/Data/dsp_functions.txt")));
    EXPECT_TRUE(written.contains(QStringLiteral("tools/procsim/procsim_function_numbers.h")));

    // No table of the Data folder is left over from an earlier description.
    const QDir data(source + QStringLiteral("/data/Data"));
    for (const QString& f : data.entryList({QStringLiteral("El_*.csv"), QStringLiteral("Fn_*.csv")}, QDir::Files))
        EXPECT_TRUE(written.contains(QStringLiteral("data/Data/") + f)) << f.toStdString() << " is not generated";
}
