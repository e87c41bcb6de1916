// Firmware files and loader frames: line ends, the integer conversion, the MCU file parser
// with its refusals, the DSP code image, the target chosen by a file's name, and the exact
// bytes of every loader frame and of the receiver's answers to damaged input.
#include "comm/firmware_files.h"
#include "comm/loader_frames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
QByteArray hex(const char* h) { return QByteArray::fromHex(QByteArray(h).replace(' ', "")); }
QList<QByteArray> lines(std::initializer_list<const char*> l)
{
    QList<QByteArray> out;
    for (const char* s : l)
        out.append(QByteArray(s));
    return out;
}
} // namespace

TEST(FirmwareFiles, LinesEndAtCrLfOrCrLf)
{
    const QList<QByteArray> expected = lines({"@8000", "0A", "", "q"});
    EXPECT_EQ(split_text_lines("@8000\r\n0A\r\rq"), expected);
    EXPECT_EQ(split_text_lines("@8000\n0A\n\nq\n"), expected);
    EXPECT_EQ(split_text_lines("@8000\r0A\n\r\nq\r\n"), expected);
    EXPECT_TRUE(split_text_lines("").isEmpty());
}

TEST(FirmwareFiles, IntegerConversionTakesDecimalHexAndASign)
{
    struct conversion_case {
        const char* text;
        bool ok;
        int32_t value;
    };
    const conversion_case cases[] = {
        {"1", true, 1},           {" 256 ", true, 256},      {"-1", true, -1},        {"+7", true, 7},
        {"0x1F", true, 31},       {"0XfF", true, 255},       {"$10", true, 16},       {"-$10", true, -16},
        {"0xFFFFFFFF", true, -1}, {"2147483647", true, INT32_MAX}, {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0}, {"0x100000000", false, 0}, {"", false, 0},          {"-", false, 0},
        {"0x", false, 0},         {"$", false, 0},           {"12a", false, 0},       {"0x1G", false, 0},
        {"1 2", false, 0},        {"0x-1", false, 0},
    };
    for (const auto& c : cases) {
        int32_t v = 0;
        EXPECT_EQ(firmware_text_to_int(c.text, &v), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(v, c.value) << c.text;
    }
}

TEST(FirmwareFiles, McuFileSegmentsAndBytes)
{
    struct parse_case {
        const char* what;
        QList<QByteArray> file;
        std::vector<std::pair<int32_t, const char*>> segments; // address, bytes in hex
    };
    const parse_case cases[] = {
        {"odd data line", lines({"@8000", "0A1B2", "q"}), {{0x8000, "0A1B02"}}},
        {"spaces", lines({"@1200", "0A  1B   2C", "0A1B2C"}), {{0x1200, "0A1B2C0A1B2C"}}},
        {"second segment", lines({"@8000", "01 02", "@FFE0", "03", "04"}), {{0x8000, "0102"}, {0xFFE0, "0304"}}},
        {"q in the middle", lines({"@8000", "01", "q", "02"}), {{0x8000, "0102"}}},
        {"five address digits", lines({"@8000", "01", "@12345", "02"}), {{0x8000, "01"}, {0x1234, "02"}}},
        {"empty line", lines({"@8000", "", "01"}), {{0x8000, "01"}}},
        {"segment without data", lines({"@8000", "@9000", "01"}), {{0x8000, ""}, {0x9000, "01"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const mcu_file_s f = parse_mcu_lines(c.file);
        ASSERT_TRUE(f.ok()) << qPrintable(f.error);
        ASSERT_EQ(f.segments.size(), c.segments.size());
        for (size_t i = 0; i < c.segments.size(); ++i) {
            EXPECT_EQ(f.segments[i].address, c.segments[i].first);
            EXPECT_EQ(f.segments[i].bytes, hex(c.segments[i].second));
            EXPECT_EQ(f.segments[i].byte_count, f.segments[i].bytes.size());
            EXPECT_EQ(f.segments[i].index, int32_t(i));
        }
    }
}

TEST(FirmwareFiles, McuFileRefusalsNameTheLine)
{
    struct refusal_case {
        const char* what;
        QList<QByteArray> file;
        int line;
        const char* text_part;
    };
    const refusal_case cases[] = {
        {"first line with a space", lines({"@8000 ", "01"}), 1, "\"@8000 \""},
        {"first line @0800", lines({"@0800", "01"}), 1, "must begin with the line \"@8000\" or \"@1200\""},
        {"empty file", {}, 1, "empty"},
        {"bad pair", lines({"@8000", "01", "0G"}), 3, "'0x0G' is not a valid integer value"},
        {"bad address", lines({"@8000", "01", "@XY12"}), 3, "'0xXY12' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const mcu_file_s f = parse_mcu_lines(c.file);
        EXPECT_FALSE(f.ok());
        EXPECT_EQ(f.line, c.line);
        EXPECT_TRUE(f.error.contains(QLatin1String(c.text_part))) << qPrintable(f.error);
    }
    // What was read before the bad line stays.
    const mcu_file_s f = parse_mcu_lines(lines({"@8000", "0102", "0G"}));
    ASSERT_EQ(f.segments.size(), 1u);
    EXPECT_EQ(f.segments[0].bytes, hex("0102"));
}

TEST(FirmwareFiles, SegmentOverTheLoadersCountIsRefusedWithItsLine)
{
    QList<QByteArray> file = lines({"@8000"});
    const QByteArray row = QByteArray(32, 'A'); // 16 bytes
    for (int i = 0; i < 4096; ++i)              // 65536 bytes
        file.append(row);
    mcu_file_s f = parse_mcu_lines(file);
    EXPECT_FALSE(f.ok());
    EXPECT_EQ(f.line, 4097);
    EXPECT_TRUE(f.error.contains(QLatin1String("65535"))) << qPrintable(f.error);

    file.removeLast();
    file.append(QByteArray(30, 'A')); // 65535 bytes fit
    f = parse_mcu_lines(file);
    ASSERT_TRUE(f.ok()) << qPrintable(f.error);
    EXPECT_EQ(f.segments[0].byte_count, 65535);
}

TEST(FirmwareFiles, DspCodeImage)
{
    dsp_code_s d = dsp_code_from_lines(lines({"1", "256", "-1"}));
    ASSERT_TRUE(d.ok());
    EXPECT_EQ(d.image, hex("01 00 00 01 FF FF"));
    d = dsp_code_from_lines(lines({"0x1234", "$FF", "65535", "-32768"}));
    ASSERT_TRUE(d.ok());
    EXPECT_EQ(d.image, hex("34 12 FF 00 FF FF 00 80"));

    struct refusal_case {
        QList<QByteArray> file;
        int line;
        const char* text;
    };
    const refusal_case cases[] = {
        {{}, 0, "The DSP code file is empty."},
        {lines({"1", "65536"}), 2, "The value 65536 does not fit a 16-bit DSP code word."},
        {lines({"-32769"}), 1, "The value -32769 does not fit a 16-bit DSP code word."},
        {lines({"1", "2", "x3"}), 3, "'x3' is not a valid integer value"},
        {lines({"1", ""}), 2, "'' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        d = dsp_code_from_lines(c.file);
        EXPECT_FALSE(d.ok());
        EXPECT_EQ(d.line, c.line);
        EXPECT_EQ(d.error, QLatin1String(c.text));
        EXPECT_TRUE(d.image.isEmpty());
    }
}

TEST(FirmwareFiles, TargetByNameAndDefaultPaths)
{
    const firmware_variant_s& standard = firmware_variant(FirmwareTarget::Standard);
    const firmware_variant_s& advanced = firmware_variant(FirmwareTarget::Advanced);
    struct target_case {
        const firmware_variant_s& variant;
        const char* path;
        FirmwareTarget target;
    };
    const target_case cases[] = {
        {standard, "/a/b/mcu_update_clr", FirmwareTarget::Standard},
        {standard, "C:\\fw\\mcu_update", FirmwareTarget::Standard},
        {standard, "/a/MCU_update", FirmwareTarget::Advanced},
        {standard, "/a/mcu_update.txt", FirmwareTarget::Advanced},
        {standard, "/a/update_advance", FirmwareTarget::Advanced},
        {advanced, "/a/update_advance", FirmwareTarget::Advanced},
        {advanced, "/a/update_advance_clr", FirmwareTarget::Advanced},
        {advanced, "/a/mcu_update", FirmwareTarget::Standard},
    };
    for (const auto& c : cases)
        EXPECT_EQ(firmware_target_for_file(c.variant, QString::fromLatin1(c.path)), c.target) << c.path;
    EXPECT_EQ(default_firmware_path("/opt/t/", standard.clear_file), "/opt/t/mcu_update_clr");
    EXPECT_EQ(default_firmware_path("/opt/t/", advanced.normal_file), "/opt/t/update_advance");
}

TEST(FirmwareFiles, ReadingRefusesFoldersAndMissingFiles)
{
    QTemporaryDir dir;
    QByteArray bytes;
    QString error;
    EXPECT_FALSE(read_firmware_file(dir.path(), &bytes, &error));
    EXPECT_TRUE(error.startsWith("Can't open ")) << qPrintable(error);
    EXPECT_FALSE(read_firmware_file(dir.filePath("none"), &bytes, &error));
    QFile f(dir.filePath("fw"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("@8000\r\n01\r\n");
    f.close();
    ASSERT_TRUE(read_firmware_file(f.fileName(), &bytes, &error));
    EXPECT_EQ(bytes, "@8000\r\n01\r\n");
}

// ---------------------------------------------------------------- loader frames

TEST(LoaderFrames, ExactBytes)
{
    EXPECT_EQ(loader::address_frame(0, 0x8000), hex("AA 09 00 80 01 31 00 00 80 00 3B"));
    EXPECT_EQ(loader::address_frame(0, 0x1234), hex("AA 09 00 80 01 31 00 00 12 34 01"));
    EXPECT_EQ(loader::data_frame(1, hex("0A 1B 02"), 0),
              hex("AA 14 01 8C 0A 1B 02 00 00 00 00 00 00 00 00 00 00 00 00 00 00 C8"));
    EXPECT_EQ(loader::end_of_entry_frame(2), hex("AA 03 02 84 89"));
    EXPECT_EQ(loader::read_frame(0, 0x8000, 0x0400), hex("AA 0B 00 86 01 31 00 00 80 00 04 00 47"));
    EXPECT_EQ(loader::acknowledge_frame(5), hex("AA 04 05 9B 06 AA"));
    EXPECT_EQ(loader::end_of_update_frame(0xFF), hex("AA 03 FF 8A 8C"));
    EXPECT_EQ(loader::start_frame(FirmwareTarget::Standard), hex("AA C5 00 E4 04 00 AD"));
    EXPECT_EQ(loader::start_frame(FirmwareTarget::Advanced), hex("AA C6 00 E4 04 00 95 43"));
}

TEST(LoaderFrames, ReceiverDropsGarbageBadLengthsAndBadChecksums)
{
    const QByteArray answer = hex("AA 04 07 9B 06 AC");
    struct receive_case {
        const char* what;
        QByteArray bytes;
        int frames;
        int checksum_errors;
        int dropped;
    };
    const receive_case cases[] = {
        {"one frame", answer, 1, 0, 0},
        {"garbage before", hex("00 55 13") + answer, 1, 0, 0},
        {"length above the longest frame", hex("AA C5 00 E4 04 00 AD") + answer, 1, 0, 1},
        {"length 21", hex("AA 15") + answer, 1, 0, 1},
        {"length too short", hex("AA 02 00") + answer, 1, 0, 1},
        {"bad checksum", hex("AA 04 07 9B 06 AD") + answer, 1, 1, 0},
        {"two frames", answer + answer, 2, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        loader::Receiver r;
        int frames = 0;
        for (char b : c.bytes)
            if (r.push(uint8_t(b))) {
                ++frames;
                EXPECT_EQ(r.frame(), answer);
            }
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(r.checksum_errors(), c.checksum_errors);
        EXPECT_EQ(r.dropped_frames(), c.dropped);
    }
}
