// The default firmware files of the installation are the generator's output byte for byte,
// and each is a file the update window reads without a complaint.
#include "comm/firmware_files.h"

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

TEST(GenFirmware, CommittedFilesAreTheGeneratedOnesAndReadable)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    QProcess p;
    p.start(QStringLiteral(TESSALY_BIN_DIR) + QStringLiteral("/gen_firmware"), {out.path()});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QString source = QStringLiteral(TESSALY_SOURCE_DIR) + QStringLiteral("/data/");
    struct file_case {
        const char* name;
        int32_t first_address;
        size_t segments;
    };
    const file_case cases[] = {
        {"mcu_update", 0x8000, 2}, {"mcu_update_clr", 0x1200, 3}, {"update_advance", 0x8000, 2},
        {"update_advance_clr", 0x1200, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = read(out.filePath(QStringLiteral("data/") + QLatin1String(c.name)));
        EXPECT_EQ(bytes, read(source + QLatin1String(c.name))) << "run gen_firmware " TESSALY_SOURCE_DIR;
        const mcu_file_s f = parse_mcu_lines(split_text_lines(bytes));
        ASSERT_TRUE(f.ok()) << qPrintable(f.error);
        ASSERT_EQ(f.segments.size(), c.segments);
        EXPECT_EQ(f.segments[0].address, c.first_address);
    }
    const QByteArray dsp = read(out.filePath(QStringLiteral("data/dsp_update")));
    EXPECT_EQ(dsp, read(source + QStringLiteral("dsp_update")));
    const dsp_code_s code = dsp_code_from_lines(split_text_lines(dsp));
    ASSERT_TRUE(code.ok()) << qPrintable(code.error);
    EXPECT_EQ(code.image.size(), 128);
}
