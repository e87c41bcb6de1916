// The BRIX system document: its exact bytes, a read-write-read cycle of every record kind, the
// tag that tells it from a design document, and the refusals of damaged or inconsistent files.
#include "doc_test_support.h"

#include "core/doc/brix_document.h"

namespace {

// Units 0 and 1 of the sample document's design, rows of both, its Monitor window.
brix_document_s sample_system()
{
    // The system reuses the design's pictures, rows and Monitor window. Unit 0 takes the design's
    // DSP records and unit 1 is an empty design in wire mode. The two units sit at different
    // tiles, so the round trip can tell them apart.
    const design_document_s d = sample_document();
    brix_document_s b;
    b.sample_rate_code = kSampleRate96k;
    b.pictures = d.pictures;
    brix_unit_record_s u0;
    u0.left = 40;
    u0.top = 30;
    u0.dsp = d.dsp;
    // The reader refuses any unit marked compiled (the compiled_unit case below), so unit 0 clears
    // the flag and drops its compiled tables before it is stored.
    u0.dsp.compiled = 0;
    u0.dsp.tables = dsp_tables_record_s::empty();
    brix_unit_record_s u1;
    u1.left = 150;
    u1.top = 5;
    u1.dsp.edit_mode = kEditModeWire;
    b.units = {u0, u1};
    b.params = d.params;
    // Every row names unit 0 except the last, which names unit 1. An index outside 0 to the unit
    // count minus one is refused, and the read test checks that the last row's 1 survives.
    for (size_t i = 0; i < b.params.size(); ++i)
        b.params[i].dsp_index = i + 1 == b.params.size() ? 1 : 0;
    b.monitor = d.monitor;
    return b;
}

// Equal written bytes already cover every field, rows included. The records are compared as well,
// and the rows only by their count.
bool same(const brix_document_s& a, const brix_document_s& b)
{
    return write_brix_document(a) == write_brix_document(b) && a.units == b.units && a.pictures == b.pictures
           && a.monitor == b.monitor && a.params.size() == b.params.size();
}

} // namespace

TEST(BrixDocument, ExactBytesOfASystem)
{
    // An empty system is 42 bytes: a 10-byte header with the version at offset 0 and a two-byte
    // field at offset 4 that holds the sample rate code, then the tag at 10 and the unit count at
    // 14. After these come the empty picture list, the parameter table count and the four Monitor
    // counts. The refusal cases below patch these same offsets.
    brix_document_s empty;
    EXPECT_EQ(write_brix_document(empty).toHex(' '),
              hex("12000000 0000 78563412"                           // the design document's header
                  "42524958"                                         // "BRIX"
                  "00000000"                                         // no unit
                  "00000000"                                         // picture list
                  "00000000"                                         // parameter table
                  "00000000 00000000 00000000 00000000")             // Monitor window
                  .toHex(' '));

    // The unit count comes before the picture list, and the unit records follow only after that
    // list. Each record is left and top as signed little-endian 32-bit values, so -1 writes
    // ffffffff and 0x0102 writes 02010000. Then comes the unit's 13-byte DSP section, which ends
    // with the edit mode: 1 by default and 2 for kEditModeWire.
    brix_document_s two;
    two.sample_rate_code = kSampleRate96k;
    two.pictures = {"a.bmp"};
    two.units.resize(2);
    two.units[0].left = 10;
    two.units[0].top = 20;
    two.units[1].left = -1;
    two.units[1].top = 0x0102;
    two.units[1].dsp.edit_mode = kEditModeWire;
    EXPECT_EQ(write_brix_document(two).toHex(' '),
              hex("12000000 0100 78563412 42524958"
                  "02000000"                                         // two units
                  "01000000 05000000 612e626d70"                     // one picture "a.bmp"
                  "0a000000 14000000"                                // unit 0: tile at (10, 20)
                  "00000000 00000000 00 01000000"                    // no modules or wires, EDIT
                  "ffffffff 02010000"                                // unit 1: tile at (-1, 258)
                  "00000000 00000000 00 02000000"                    // WIRE
                  "00000000"
                  "00000000 00000000 00000000 00000000")
                  .toHex(' '));
}

TEST(BrixDocument, ReadWriteReadKeepsEveryRecord)
{
    const brix_document_s system = sample_system();
    // Reading the written bytes back and writing them again must give the same bytes, so the
    // reader keeps every field the writer puts out.
    const QByteArray bytes = write_brix_document(system);
    ASSERT_TRUE(is_brix_document(bytes));
    brix_document_s back;
    doc_error_s error;
    ASSERT_TRUE(read_brix_document(bytes, back, error)) << error.message().toStdString();
    EXPECT_TRUE(same(system, back));
    EXPECT_EQ(write_brix_document(back), bytes);
    ASSERT_EQ(back.params.size(), system.params.size());
    // The rows' unit index and unit 1's tile are checked by value, since same compares rows only
    // by count.
    EXPECT_EQ(back.params.back().dsp_index, 1);
    EXPECT_EQ(back.units[1].left, 150);
    EXPECT_EQ(back.units[1].top, 5);
}

TEST(BrixDocument, EitherKindIsReadByItsTag)
{
    any_document_s doc;
    doc_error_s error;
    // The reader picks the kind by the tag after the header. A BRIX file fills system and sets
    // brix, while a design document leaves brix false.
    ASSERT_TRUE(read_any_document(write_brix_document(sample_system()), doc, error));
    EXPECT_TRUE(doc.brix);
    EXPECT_EQ(doc.system.units.size(), 2u);
    ASSERT_TRUE(read_any_document(empty_document_bytes(), doc, error));
    EXPECT_FALSE(doc.brix);
    EXPECT_FALSE(is_brix_document(empty_document_bytes()));
    // A file cut off two bytes into the tag is not taken as BRIX.
    EXPECT_FALSE(is_brix_document(hex("12000000 0000 78563412 4252")));
    // A design document refuses a BRIX file: its picture count would be 1481199170.
    design_document_s design;
    EXPECT_FALSE(read_design_document(write_brix_document(brix_document_s{}), design, error));
    EXPECT_EQ(error.kind, doc_error_kind::damaged);
}

TEST(BrixDocument, InconsistentOrDamagedFilesAreRefused)
{
    const QByteArray good = write_brix_document(sample_system());
    // Each damaged copy overwrites bytes.size() bytes at the given offset and keeps the length, so
    // only the patched field differs from a valid file.
    auto with = [&](qsizetype at, const QByteArray& bytes) {
        QByteArray b = good;
        b.replace(at, bytes.size(), bytes);
        return b;
    };
    // Each variant breaks one rule yet is written normally: a compiled unit, a row naming unit 2
    // of two, a row naming unit -1, and one unit more than the limit of 4.
    brix_document_s compiled = sample_system();
    compiled.units[1].dsp.compiled = 1;
    brix_document_s stray_row = sample_system();
    stray_row.params.front().dsp_index = 2;
    brix_document_s negative_row = sample_system();
    negative_row.params.back().dsp_index = -1;
    brix_document_s five;
    five.units.resize(5);
    // Where unit k's tile place stands: behind the header, tag, count and picture list, and
    // behind the units before it.
    const auto tile_at = [&](int k) {
        // Written with k units, no rows and an empty Monitor window, the file ends with a 4-byte
        // row count and 16 bytes of Monitor counts. Taking those 20 bytes off its size leaves the
        // offset where unit k's record, and so its left, would start; its top lies 4 bytes later.
        // The int-max case expects byte 236 in the message for unit 1.
        brix_document_s first = sample_system();
        first.units.resize(static_cast<size_t>(k));
        first.params.clear();
        first.monitor = monitor_section_s{};
        return write_brix_document(first).size() - 4 - 16;
    };

    struct case_s {
        const char* what;
        QByteArray bytes;
        doc_error_kind kind;
        QByteArray text; // contained in the message
    };
    const case_s cases[] = {
        {"version_17", with(0, hex("11000000")), doc_error_kind::version, "File version:17 is not match."},
        {"bad_magic", with(6, hex("00000000")), doc_error_kind::magic, "Not Supported format."},
        {"bad_tag", with(10, QByteArray("BRIZ")), doc_error_kind::damaged, "the kind tag is not \"BRIX\""},
        {"five_units", write_brix_document(five), doc_error_kind::damaged, "5 units (at most 4)"},
        {"huge_unit_count", with(14, hex("ffffff7f")), doc_error_kind::damaged, "unit count"},
        {"compiled_unit", write_brix_document(compiled), doc_error_kind::damaged, "marked compiled"},
        {"row_of_unit_2", write_brix_document(stray_row), doc_error_kind::damaged,
         "row 0 names unit 2, which the file does not hold"},
        {"row_of_unit_-1", write_brix_document(negative_row), doc_error_kind::damaged, "names unit -1"},
        {"truncated_in_unit_0", good.left(80), doc_error_kind::damaged, "unit 0"},
        // Tile places out of every window's reach: the link geometry would overflow, or the
        // tile would open where no one can reach it.
        {"tile_left_int_max", with(tile_at(1), hex("ffffff7f")), doc_error_kind::damaged,
         "(unit 1, byte 236): the tile's place (2147483647, 5) lies outside 0..32699, 0..32547."},
        {"tile_left_int_min", with(tile_at(1), hex("00000080")), doc_error_kind::damaged, "(-2147483648, 5)"},
        {"tile_top_million", with(tile_at(0) + 4, hex("40420f00")), doc_error_kind::damaged, "(40, 1000000)"},
        {"tile_top_minus_million", with(tile_at(0) + 4, hex("c0bdf0ff")), doc_error_kind::damaged, "(40, -1000000)"},
        {"tile_left_minus_1", with(tile_at(0), hex("ffffffff")), doc_error_kind::damaged, "(-1, 30)"},
        {"tile_past_the_largest_window", with(tile_at(0), hex("bc7f0000")), doc_error_kind::damaged,
         "(32700, 30)"},
        // A tail behind the last section would be dropped by the next save.
        {"trailing_bytes", good + QByteArray("tail"), doc_error_kind::damaged,
         "(BRIX system, byte " + QByteArray::number(good.size()) + "): 4 bytes follow the last section."},
        {"trailing_byte", good + QByteArray(1, '\0'), doc_error_kind::damaged, "1 byte follows the last section"},
    };
    // Each case must fail with the expected error kind and a message that contains the fragment.
    // SCOPED_TRACE names the case when a check fails.
    for (const case_s& c : cases) {
        SCOPED_TRACE(c.what);
        brix_document_s doc;
        doc_error_s error;
        EXPECT_FALSE(read_brix_document(c.bytes, doc, error));
        EXPECT_EQ(error.kind, c.kind);
        EXPECT_TRUE(error.message().contains(QString::fromLatin1(c.text))) << error.message().toStdString();
    }
}

TEST(BrixDocument, EveryCutOfAFileIsRefusedWithoutHarm)
{
    const QByteArray good = write_brix_document(sample_system());
    // Every strict prefix, from the empty array to all but the last byte, must be refused and
    // leave a failed error. The ASSERT stops at the first cut that is accepted, and n shows which
    // one it was.
    for (qsizetype n = 0; n < good.size(); ++n) {
        brix_document_s doc;
        doc_error_s error;
        ASSERT_FALSE(read_brix_document(good.left(n), doc, error)) << n;
        EXPECT_TRUE(error.failed()) << n;
    }
}
