// Firmware files and loader frames: line ends, the integer conversion, the MCU file parser
// with its refusals, the DSP code image, the target chosen by a file's name, and the exact
// bytes of every loader frame and of the receiver's answers to damaged input.
#include "comm/firmware_files.h"
#include "comm/loader_frames.h"
#include "support/file_bytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
// Builds the expected line lists from C strings. A line holding a NUL needs a QByteArray with an
// explicit length instead.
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
    // A CR, an LF or a CR LF pair each end one line, and a final terminator adds no line. In the
    // third input, CR ends @8000 and LF ends 0A. The CR LF right after gives the empty line, and q
    // ends at the last CR LF. In the first input, two CRs in a row give the empty line.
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
    // A sign may come before a 0x, 0X or $ prefix but not after it, so 0x-1 is refused. Hex up to
    // 32 bits wraps into int32_t, so 0xFFFFFFFF gives -1. Decimal must lie in
    // INT32_MIN..INT32_MAX, so 2147483648 is refused. A sign or prefix without digits is refused,
    // as is the empty text.
    const conversion_case cases[] = {
        {"1", true, 1},           {"  256", true, 256},      {"-1", true, -1},        {"+7", true, 7},
        {"0x1F", true, 31},       {"0XfF", true, 255},       {"$10", true, 16},       {"-$10", true, -16},
        {"0xFFFFFFFF", true, -1}, {"2147483647", true, INT32_MAX}, {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0}, {"0x100000000", false, 0}, {"", false, 0},          {"-", false, 0},
        {"0x", false, 0},         {"$", false, 0},           {"12a", false, 0},       {"0x1G", false, 0},
        {"1 2", false, 0},        {"0x-1", false, 0},
        // Only leading spaces are skipped: nothing may follow the digits.
        {"256 ", false, 0},       {"12\t", false, 0},       {"12\v", false, 0},      {"12\f", false, 0},
        {"\t12", false, 0},       {"0x6\t", false, 0},      {"12\r", false, 0},
    };
    for (const auto& c : cases) {
        int32_t v = 0;
        EXPECT_EQ(firmware_text_to_int(c.text, &v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    int32_t v = 0;
    // The length 3 keeps the NUL inside the text, so the conversion sees it after the digits.
    EXPECT_FALSE(firmware_text_to_int(QByteArray("12\0", 3), &v)); // a NUL ends nothing
}

TEST(FirmwareFiles, McuFileSegmentsAndBytes)
{
    struct parse_case {
        const char* what;
        QList<QByteArray> file;
        std::vector<std::pair<int32_t, const char*>> segments; // address, bytes in hex
    };
    // Data lines are read in pairs of hex digits, and spaces between pairs are skipped; a lone
    // last digit is one byte, so 0A1B2 gives 0A 1B 02. A q line is passed over rather than ending
    // the file. A five-digit address takes its first four digits, so @12345 gives 0x1234. An
    // address line right after another leaves an empty segment.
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
        // Segments keep file order: index counts from 0, and byte_count equals the bytes read.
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
        // The pair ends at the line's end or after two characters, never at a tab, VT or FF.
        {"tab after one digit", lines({"@8000", "6\t1dad36"}), 2, "'0x6\\x09' is not a valid integer value"},
        {"VT after one digit", lines({"@8000", "01", "6\v1dad36"}), 3, "'0x6\\x0B' is not a valid integer value"},
        {"FF after one digit", lines({"@8000", "6\f1d"}), 2, "'0x6\\x0C' is not a valid integer value"},
        {"VT at the line's end", lines({"@8000", "1dad3\v"}), 2, "'0x3\\x0B' is not a valid integer value"},
        {"tab alone at the line's end", lines({"@8000", "1dad36\t"}), 2, "'0x\\x09' is not a valid integer value"},
        {"control character at the line's end", lines({"@8000", "1dad36\x1a"}), 2,
         "'0x\\x1A' is not a valid integer value"},
        {"NUL in a pair", QList<QByteArray>{"@8000", QByteArray("0\0", 2)}, 2, "'0x0\\x00' is not a valid integer value"},
        {"control character in an address", lines({"@8000", "01", "@FF\v"}), 3, "'0xFF\\x0B' is not a valid integer value"},
        {"one address digit", lines({"@8000", "01", "@F", "02"}), 3, "\"@F\" gives no address"},
        {"address 1", lines({"@8000", "01", "@1", "02"}), 3, "\"@1\" gives no address"},
        {"no address digit", lines({"@8000", "01", "@", "02"}), 3, "\"@\" gives no address"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const mcu_file_s f = parse_mcu_lines(c.file);
        EXPECT_FALSE(f.ok());
        EXPECT_EQ(f.line, c.line);
        EXPECT_TRUE(f.error.contains(QLatin1String(c.text_part))) << qPrintable(f.error);
    }
    // A file of address lines only holds nothing to write: refused before anything is sent.
    for (const QList<QByteArray>& file : {lines({"@8000", "q"}), lines({"@1200", "@9000", "", "q"})}) {
        const mcu_file_s f = parse_mcu_lines(file);
        EXPECT_FALSE(f.ok());
        EXPECT_EQ(f.error, "The MCU file holds no data bytes.");
        EXPECT_EQ(f.line, 0);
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

    // Replacing the last row with 30 digits gives 4095 × 16 + 15 = 65535 bytes, the largest count
    // accepted.
    file.removeLast();
    file.append(QByteArray(30, 'A')); // 65535 bytes fit
    f = parse_mcu_lines(file);
    ASSERT_TRUE(f.ok()) << qPrintable(f.error);
    EXPECT_EQ(f.segments[0].byte_count, 65535);
}

TEST(FirmwareFiles, DspCodeImage)
{
    // Each value becomes one 16-bit word, low byte first: 1 gives 01 00, 256 gives 00 01 and -1
    // gives FF FF.
    dsp_code_s d = dsp_code_from_lines(lines({"1", "256", "-1"}));
    ASSERT_TRUE(d.ok());
    EXPECT_EQ(d.image, hex("01 00 00 01 FF FF"));
    // Values from -32768 to 65535 fit: 0x1234 gives 34 12, $FF gives FF 00, 65535 gives FF FF and
    // -32768 gives 00 80.
    d = dsp_code_from_lines(lines({"  2", "0x1234", "$FF", "65535", "-32768"})); // leading spaces are skipped
    ASSERT_TRUE(d.ok());
    EXPECT_EQ(d.image, hex("02 00 34 12 FF 00 FF FF 00 80"));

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
        // Nothing may follow the value: spaces, tabs and control characters at the end refuse it.
        {lines({"1", "12 "}), 2, "'12 ' is not a valid integer value"},
        {lines({"12\t"}), 1, "'12\\x09' is not a valid integer value"},
        {lines({"5", "12\v", "7"}), 2, "'12\\x0B' is not a valid integer value"},
        {lines({"-3\f"}), 1, "'-3\\x0C' is not a valid integer value"},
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
    // With the standard variant, its own names give Standard, and the other names here, even
    // MCU_update or mcu_update.txt, give Advanced. With the advanced variant, its own names give
    // Advanced and mcu_update gives Standard. A path with backslashes is matched on its last part
    // as well.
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
    // The folder already ends in a slash, and the file name follows it directly.
    EXPECT_EQ(default_firmware_path("/opt/t/", standard.clear_file), "/opt/t/mcu_update_clr");
    EXPECT_EQ(default_firmware_path("/opt/t/", advanced.normal_file), "/opt/t/update_advance");
}

TEST(FirmwareFiles, ReadingRefusesWhatIsNoRegularFile)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo");
    // mkfifo makes a named pipe in the temporary folder. Together with the folder itself,
    // /dev/zero and a missing path, each case has its own refusal text.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct read_case {
        QString path;
        QString text;
    };
    const read_case cases[] = {
        {dir.path(), "Cannot open file \"" + dir.path() + "\". It is not a regular file (a folder)."},
        {fifo, "Cannot open file \"" + fifo + "\". It is not a regular file (a FIFO)."},
        {"/dev/zero", "Cannot open file \"/dev/zero\". It is not a regular file (a character device)."},
        {dir.filePath("none"), "Can't open " + dir.filePath("none") + ": no such file."},
    };
    for (const auto& c : cases) {
        QByteArray bytes;
        QString error;
        EXPECT_FALSE(read_firmware_file(c.path, &bytes, &error)) << qPrintable(c.path);
        EXPECT_EQ(error, c.text);
    }
    // A regular file is read byte for byte, with its CR LF line ends included.
    QFile f(dir.filePath("fw"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("@8000\r\n01\r\n");
    f.close();
    QByteArray bytes;
    QString error;
    ASSERT_TRUE(read_firmware_file(f.fileName(), &bytes, &error));
    EXPECT_EQ(bytes, "@8000\r\n01\r\n");
}

TEST(FirmwareFiles, BadBytesAreShownEscapedAndCut)
{
    // Printable characters as they are, every other byte (and the backslash) as \xNN; at most
    // kShownBytes bytes, then "...".
    EXPECT_EQ(shown_bytes("0A1B"), "0A1B");
    // NUL, tab, the backslash and 0xFF come out as escapes with upper-case hex, while the digit 1
    // stays as it is.
    EXPECT_EQ(shown_bytes(QByteArray("1\0\t\\\xff", 5)), "1\\x00\\x09\\x5C\\xFF");
    // The garbage is NUL, 0x01 and @8000, which is seven bytes, then 100 bytes of 0xFE. Its shown
    // form keeps kShownBytes bytes in all and then three dots.
    QByteArray garbage("\0\x01@8000", 7);
    garbage += QByteArray(100, '\xfe');
    QString expected = "\\x00\\x01@8000";
    for (int i = 7; i < kShownBytes; ++i)
        expected += "\\xFE";
    expected += "...";
    EXPECT_EQ(shown_bytes(garbage), expected);

    // The first line of an MCU file and a DSP code line as the refusals show them.
    mcu_file_s m = parse_mcu_lines({garbage, "01"});
    // The first line is quoted in the same cut and escaped form.
    EXPECT_EQ(m.error, "The MCU file must begin with the line \"@8000\" or \"@1200\"; its first line is \"" + expected
                           + "\".");
    // Pair 01 is read first; then NUL and 0x01 form the next pair, which is refused, so only those
    // two bytes are quoted.
    m = parse_mcu_lines({"@8000", "01" + garbage});
    EXPECT_EQ(m.line, 2);
    EXPECT_EQ(m.error, "'0x\\x00\\x01' is not a valid integer value");
    // A bad DSP line is quoted whole up to the cut, and no NUL from the file reaches the error
    // text.
    const dsp_code_s d = dsp_code_from_lines({"1", garbage});
    EXPECT_EQ(d.line, 2);
    EXPECT_EQ(d.error, "'" + expected + "' is not a valid integer value");
    EXPECT_FALSE(d.error.contains(QChar(0)));
}

// ---------------------------------------------------------------- loader frames

TEST(LoaderFrames, ExactBytes)
{
    // In every frame here except the two start frames, the byte after AA counts the bytes after
    // it. The last byte of every frame is the low byte of the sum of the bytes after AA:
    // 09+80+01+31+80 = 0x13B gives 3B, and with 0x1234 the sum 0x101 gives 01.
    EXPECT_EQ(loader::address_frame(0, 0x8000), hex("AA 09 00 80 01 31 00 00 80 00 3B"));
    EXPECT_EQ(loader::address_frame(0, 0x1234), hex("AA 09 00 80 01 31 00 00 12 34 01"));
    // Length 0x14 = 20 counts the 20 bytes after it, and 14+01+8C+0A+1B+02 = 0xC8 gives the last
    // byte.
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
    // The answer has the form of acknowledge_frame(7). Its last byte AC is 04+07+9B+06, so the AD
    // in the bad-checksum case fails the sum.
    const QByteArray answer = hex("AA 04 07 9B 06 AC");
    struct receive_case {
        const char* what;
        QByteArray bytes;
        int frames;
        int checksum_errors;
        int dropped;
    };
    // Bytes before AA are skipped and not counted as dropped. A length of C5, of 0x15 (one more
    // than the data frame's 0x14) or of 02 drops the frame starting there, and the receiver then
    // still finds the answer that follows.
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
        // push() takes one byte at a time and returns true once a whole frame with a good sum has
        // arrived; frame() then returns it.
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
