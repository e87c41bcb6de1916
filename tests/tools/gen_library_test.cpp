// The module library's generated files are those the generator writes: it runs into a fresh
// folder and every file it writes must equal the committed one byte for byte, and the Data
// folder holds no element or function table that the generator no longer writes.
#include "generator_run.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(GenLibrary, CommittedTablesAreTheGeneratedOnes)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const std::string failure = run_generator("gen_library", out.path());
    ASSERT_TRUE(failure.empty()) << failure;

    const QString source = QStringLiteral(TESSALY_SOURCE_DIR);
    const QStringList written = files_below(out.path());
    for (const QString& relative : written) {
        EXPECT_EQ(read_file(out.filePath(relative)), read_file(source + QLatin1Char('/') + relative))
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
