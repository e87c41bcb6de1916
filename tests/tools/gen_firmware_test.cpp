// The default firmware files of the installation are the generator's output byte for byte,
// and each is a file the update window reads without a complaint.
#include "comm/firmware_files.h"
#include "generator_run.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(GenFirmware, CommittedFilesAreTheGeneratedOnesAndReadable)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    // run_generator gives an empty string only when the generator exited normally with code 0
    // within the time limit, so any text here is the reason for the failure and is printed with
    // the assertion.
    const std::string failure = run_generator("gen_firmware", out.path());
    ASSERT_TRUE(failure.empty()) << failure;
    const QString source = QStringLiteral(TESSALY_SOURCE_DIR) + QStringLiteral("/data/");
    struct file_case {
        const char* name;
        int32_t first_address;
        size_t segments;
    };
    // Each case gives a file's name, the address its first segment must start at and how many
    // segments the parser must find; the "_clr" files start at 0x1200 with three segments, the
    // others at 0x8000 with two.
    const file_case cases[] = {
        {"mcu_update", 0x8000, 2}, {"mcu_update_clr", 0x1200, 3}, {"update_advance", 0x8000, 2},
        {"update_advance_clr", 0x1200, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // read_file returns an empty array for a file that cannot be read, so a file the generator
        // did not write reads as empty.
        const QByteArray bytes = read_file(out.filePath(QStringLiteral("data/") + QLatin1String(c.name)));
        EXPECT_EQ(bytes, read_file(source + QLatin1String(c.name))) << "run gen_firmware " TESSALY_SOURCE_DIR;
        const mcu_file_s f = parse_mcu_lines(split_text_lines(bytes));
        ASSERT_TRUE(f.ok()) << qPrintable(f.error);
        // The segment count is asserted before segments[0] is read, so the index below always
        // exists; a fatal failure here ends the whole test, not just this case.
        ASSERT_EQ(f.segments.size(), c.segments);
        EXPECT_EQ(f.segments[0].address, c.first_address);
    }
    const QByteArray dsp = read_file(out.filePath(QStringLiteral("data/dsp_update")));
    EXPECT_EQ(dsp, read_file(source + QStringLiteral("dsp_update")));
    const dsp_code_s code = dsp_code_from_lines(split_text_lines(dsp));
    ASSERT_TRUE(code.ok()) << qPrintable(code.error);
    // The DSP file has no segments; the code read from its lines must come to exactly 128 entries.
    EXPECT_EQ(code.image.size(), 128);
}
