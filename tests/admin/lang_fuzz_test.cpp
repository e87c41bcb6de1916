// Mutated table and language files: the readers refuse or accept them without reading out of
// bounds (run under AddressSanitizer in a build configured with -DTESSALY_ASAN=ON), and an
// accepted table writes back to bytes that read again to the same bytes.
#include "admin/lang_ini.h"
#include "admin/lang_set_file.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Applies one to four random edits: flip a bit, lay a boundary value over up to four bytes,
// truncate, remove or insert one to eight bytes, or replace a byte; edits stop once the bytes are
// empty.
QByteArray mutate_lang_bytes(const QByteArray& base, std::mt19937& rng)
{
    QByteArray b = base;
    // For an empty array it returns 0 instead of building a distribution whose upper bound would
    // be -1.
    const auto pos = [&](qsizetype size) {
        return size <= 0 ? qsizetype(0) : std::uniform_int_distribution<qsizetype>(0, size - 1)(rng);
    };
    const int steps = std::uniform_int_distribution<int>(1, 4)(rng);
    for (int s = 0; s < steps && !b.isEmpty(); ++s) {
        switch (rng() % 6) {
        case 0:
            b[pos(b.size())] = static_cast<char>(b[pos(b.size())] ^ (1 << (rng() % 8)));
            break;
        case 1: {
            // Boundary values for lengths and counts, written low byte first; the loop stops at
            // the end of the array, so a value near the end is cut short.
            static const uint32_t values[] = {0, 1, 2, 7, 0x7F, 0x100, 0xFFFF, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu};
            const uint32_t v = values[rng() % std::size(values)];
            const qsizetype at = pos(b.size());
            for (int i = 0; i < 4 && at + i < b.size(); ++i)
                b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
            break;
        }
        case 2:
            b.truncate(pos(b.size()));
            break;
        case 3:
            b.remove(pos(b.size()), 1 + rng() % 8);
            break;
        case 4:
            b.insert(pos(b.size()), QByteArray(1 + rng() % 8, static_cast<char>(rng() % 256)));
            break;
        default:
            b[pos(b.size())] = static_cast<char>(rng() % 256);
            break;
        }
    }
    return b;
}

// Two languages, a current language and an item with an empty default text give the seed a field
// of each kind to mutate.
lang_table_s sample_table()
{
    lang_table_s t;
    t.default_font_name = "Sans";
    t.default_font_size = 8;
    lang_add_item(t.items, "MainForm", "File1", "File", "TMainMenu", 0, 1);
    lang_add_item(t.items, "MainForm", "RzLabel1", "Sample rate", "TRzLabel", 0, 1);
    lang_add_item(t.items, "ImageForm", "PopupMenu1", "", "TPopupMenu", 1, 1);
    lang_add_language(t.items, t.languages, "A", "Serif", 10);
    lang_add_language(t.items, t.languages, "B", "Sans", 8);
    t.current_language = "A";
    return t;
}

} // namespace

TEST(LangFuzz, MutatedTableFilesNeverCrashTheReader)
{
    lang_table_s empty;
    const QByteArray seeds[] = {write_lang_set(sample_table()), write_lang_set(empty)};
    // A fixed seed makes the sequence and so each reported case number repeat from run to run.
    std::mt19937 rng(20250611u);
    int accepted = 0;
    for (int i = 0; i < 6000; ++i) {
        const QByteArray bytes = mutate_lang_bytes(seeds[i % 2], rng);
        lang_table_s t;
        lang_file_error_s error;
        // A refused input must give a message and an offset no larger than the input.
        if (!read_lang_set(bytes, t, error)) {
            EXPECT_FALSE(error.message.isEmpty());
            EXPECT_LE(error.offset, bytes.size());
            continue;
        }
        ++accepted;
        // An accepted table, once written, must read again and write back to the very same bytes.
        const QByteArray once = write_lang_set(t);
        lang_table_s again;
        ASSERT_TRUE(read_lang_set(once, again, error)) << "case " << i;
        ASSERT_EQ(write_lang_set(again), once) << "case " << i;
    }
    // More than 100 accepted inputs make sure the round trip above is exercised, not just the
    // refusals.
    EXPECT_GT(accepted, 100);
}

TEST(LangFuzz, MutatedLanguageFilesNeverCrashTheReader)
{
    const QByteArray seed = "[Globe]\r\nFontType=Sans\r\nFontSize=8\r\n[MainForm]\r\nFile1=Datei\r\n"
                            "RzLabel1=  Rate \r\n; note\r\n[ImageForm]\r\nPopupMenu1=x=y\r\n";
    std::mt19937 rng(7u);
    for (int i = 0; i < 4000; ++i) {
        const QByteArray bytes = mutate_lang_bytes(seed, rng);
        // parse never refuses input, so the check is that every call returns and one more parse
        // and write change nothing.
        IniFile ini = IniFile::parse(bytes);
        ini.value("Globe", "FontSize");
        ini.int_value("Globe", "FontSize");
        ini.set("MainForm", "File1", "F");
        const QByteArray once = ini.to_bytes();
        ASSERT_EQ(IniFile::parse(once).to_bytes(), once) << "case " << i;
    }
}
