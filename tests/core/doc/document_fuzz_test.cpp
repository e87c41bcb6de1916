// Mutated documents: the reader refuses or accepts them without reading out of bounds, and an
// accepted one writes back to bytes that read again to the same bytes.
#include "doc_test_support.h"

#include "core/doc/brix_document.h"
#include "dsp/deployment_layout.h"

#include <random>

namespace {

QByteArray mutate(const QByteArray& base, std::mt19937& rng)
{
    QByteArray b = base;
    std::uniform_int_distribution<int> kind(0, 5);
    const auto pos = [&](qsizetype size) {
        return size <= 0 ? qsizetype(0) : std::uniform_int_distribution<qsizetype>(0, size - 1)(rng);
    };
    const int steps = std::uniform_int_distribution<int>(1, 4)(rng);
    for (int s = 0; s < steps && !b.isEmpty(); ++s) {
        switch (kind(rng)) {
        case 0: // flip bits of one byte
            b[pos(b.size())] = static_cast<char>(b[pos(b.size())] ^ (1 << (rng() % 8)));
            break;
        case 1: // a counter-like value at any place
        {
            static const uint32_t values[] = {0, 1, 2, 0x7F, 0x100, 0xFFFF, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu, 236, 237};
            const uint32_t v = values[rng() % std::size(values)];
            const qsizetype at = pos(b.size());
            for (int i = 0; i < 4 && at + i < b.size(); ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
            break;
        }
        case 2: // cut off
            b.truncate(pos(b.size()));
            break;
        case 3: // remove a few bytes
            b.remove(pos(b.size()), 1 + rng() % 8);
            break;
        case 4: // insert a few bytes
            b.insert(pos(b.size()), QByteArray(1 + rng() % 8, static_cast<char>(rng() % 256)));
            break;
        default: // random byte
            b[pos(b.size())] = static_cast<char>(rng() % 256);
            break;
        }
    }
    // Keep the header most of the time, so the sections are reached.
    if (rng() % 8 != 0 && b.size() >= kDocumentHeaderBytes) {
        b.replace(0, 4, hex("12000000"));
        b.replace(6, 4, hex("78563412"));
    }
    return b;
}

} // namespace

TEST(DocumentFuzz, MutatedDocumentsNeverCrashTheReader)
{
    // The sample without its largest pool, so mutations land in structure more than in data.
    design_document_s compact = sample_document();
    compact.dsp.tables.dsp_pools[1][2] = dsp_tables_record_s::empty().dsp_pools[1][2];
    const QByteArray seeds[] = {write_design_document(compact), empty_document_bytes()};
    std::mt19937 rng(20240611u);
    int accepted = 0;
    for (int i = 0; i < 6000; ++i) {
        const QByteArray bytes = mutate(seeds[i % 2], rng);
        design_document_s doc;
        doc_error_s error;
        if (!read_design_document(bytes, doc, error)) {
            EXPECT_NE(error.kind, doc_error_kind::none);
            EXPECT_FALSE(error.message().isEmpty());
            EXPECT_LE(error.offset, bytes.size());
            continue;
        }
        ++accepted;
        const QByteArray once = write_design_document(doc);
        design_document_s again;
        ASSERT_TRUE(read_design_document(once, again, error)) << "case " << i << ": " << error.message().toStdString();
        ASSERT_EQ(write_design_document(again), once) << "case " << i;
    }
    // Mutations of values that nothing checks are accepted: the property above was exercised.
    EXPECT_GT(accepted, 100);
}

// Mutated BRIX documents, tile places at the extremes of 32-bit values among them: refused or
// accepted without harm; an accepted one has every tile inside the range of window places,
// nothing behind its last section, and writes back to bytes that read again to the same bytes.
TEST(DocumentFuzz, MutatedBrixDocumentsNeverCrashTheReaderNorPlaceATileOutOfReach)
{
    const design_document_s d = sample_document();
    brix_document_s system;
    system.pictures = d.pictures;
    for (int k = 0; k < 3; ++k) {
        brix_unit_record_s u;
        u.left = 40 + 100 * k;
        u.top = 30 + 10 * k;
        u.dsp.edit_mode = kEditModeWire;
        system.units.push_back(u);
    }
    system.monitor = d.monitor;
    system.monitor.controls.clear();
    for (auto& level : system.monitor.levels)
        for (auto& b : level)
            b.members.clear();
    const QByteArray seed = write_brix_document(system);
    {
        brix_document_s check;
        doc_error_s error;
        ASSERT_TRUE(read_brix_document(seed, check, error)) << error.message().toStdString();
    }
    std::mt19937 rng(20250112u);
    int accepted = 0;
    for (int i = 0; i < 6000; ++i) {
        const QByteArray bytes = mutate(seed, rng);
        brix_document_s doc;
        doc_error_s error;
        if (!read_brix_document(bytes, doc, error)) {
            EXPECT_NE(error.kind, doc_error_kind::none);
            EXPECT_LE(error.offset, bytes.size());
            continue;
        }
        ++accepted;
        for (const brix_unit_record_s& u : doc.units) {
            EXPECT_GE(u.left, 0) << "case " << i;
            EXPECT_LE(u.left, kMaxTileLeft) << "case " << i;
            EXPECT_GE(u.top, 0) << "case " << i;
            EXPECT_LE(u.top, kMaxTileTop) << "case " << i;
        }
        const QByteArray once = write_brix_document(doc);
        EXPECT_EQ(once.size(), bytes.size()) << "case " << i << ": nothing dropped";
        brix_document_s again;
        ASSERT_TRUE(read_brix_document(once, again, error)) << "case " << i << ": " << error.message().toStdString();
        ASSERT_EQ(write_brix_document(again), once) << "case " << i;
    }
    EXPECT_GT(accepted, 100);
}
