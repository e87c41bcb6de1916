// The language table: its list operations, the font-size rule, the LangSet.Dat bytes and the
// reader's refusal of damaged files, and the checks of language names used as file names.
#include "admin/lang_names.h"
#include "admin/lang_set_file.h"
#include "admin/lang_table.h"
#include "support/file_bytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Three items as a harvest leaves them (the last one harvested first in the list).
lang_table_s three_items()
{
    // Items are added in this order but each goes to the front, so the list reads Delete1, Exit1,
    // File1.
    lang_table_s t;
    t.default_font_name = "Nimbus Sans L";
    t.default_font_size = 8;
    lang_add_item(t.items, "MainForm", "File1", "File", "TMainMenu", 0, 1);
    lang_add_item(t.items, "MainForm", "Exit1", "E&xit", "TMainMenu", 0, 1);
    lang_add_item(t.items, "DSPDForm", "Delete1", "Delete", "TPopupMenu", 1, 1);
    return t;
}

QList<QByteArray> keys_of(const lang_table_s& t)
{
    QList<QByteArray> keys;
    for (const lang_item_s& i : t.items)
        keys << i.key;
    return keys;
}

QList<QByteArray> language_names(const lang_table_s& t)
{
    QList<QByteArray> names;
    for (const lang_entry_s& l : t.languages)
        names << l.name;
    return names;
}

} // namespace

TEST(LangTable, EmptyTableIsTheExact41Bytes)
{
    lang_table_s t;
    t.default_font_name = "Nimbus Sans L";
    t.default_font_size = 8;
    const QByteArray bytes = write_lang_set(t);
    // Counted from the expectation: 1 flag byte, a 4-byte length and the 13-byte font name, a
    // 4-byte size, a 4-byte length and the 7 bytes of "Default", then the language count and one
    // more 4-byte zero: 1+4+13+4+4+7+4+4 = 41.
    EXPECT_EQ(bytes.size(), 41);
    EXPECT_EQ(bytes, hex("00"
                         "0d000000") + "Nimbus Sans L" + hex("08000000"
                                                             "07000000") + "Default" + hex("00000000"
                                                                                           "00000000"));
    lang_table_s back;
    lang_file_error_s error;
    ASSERT_TRUE(read_lang_set(bytes, back, error)) << error.message.toStdString();
    EXPECT_TRUE(back.languages.empty());
    EXPECT_TRUE(back.items.empty());
    EXPECT_EQ(back.current_language, "Default");
    EXPECT_EQ(back.default_font_name, "Nimbus Sans L");
}

TEST(LangTable, AddingALanguageCopiesEveryDefaultTextAndPutsItFirst)
{
    lang_table_s t = three_items();
    // Each added language goes to the front of the language list and of each item's texts, so "X",
    // added last, comes first.
    lang_add_language(t.items, t.languages, "Deutsch", "Serif", 10);
    lang_add_language(t.items, t.languages, "X", "Sans", 8);
    EXPECT_EQ(language_names(t), (QList<QByteArray>{"X", "Deutsch"}));
    for (const lang_item_s& i : t.items) {
        ASSERT_EQ(i.texts.size(), 2u);
        EXPECT_EQ(i.texts.front().language, "X");
        EXPECT_EQ(i.texts.front().text, i.default_text);
    }
    EXPECT_EQ(t.language("X")->font_size, 8);
}

TEST(LangTable, SaveAndLoadKeepEveryOrder)
{
    lang_table_s t = three_items();
    lang_add_language(t.items, t.languages, "A", "Sans", 8);
    lang_add_language(t.items, t.languages, "B", "Serif", 10);
    t.items.front().text_in("A")->text = "Loeschen";
    t.current_language = "B";
    t.auto_save = 1;
    // current_language and auto_save are set so that every field differs from the defaults in the
    // written bytes.
    const QByteArray bytes = write_lang_set(t);
    lang_table_s back;
    lang_file_error_s error;
    ASSERT_TRUE(read_lang_set(bytes, back, error));
    EXPECT_EQ(keys_of(back), (QList<QByteArray>{"Delete1", "Exit1", "File1"}));
    EXPECT_EQ(language_names(back), (QList<QByteArray>{"B", "A"}));
    EXPECT_EQ(back.items.front().texts.front().language, "B");
    EXPECT_EQ(back.items.front().text_in("A")->text, "Loeschen");
    EXPECT_EQ(back.current_language, "B");
    EXPECT_EQ(back.auto_save, 1);
    // Reading keeps both the item order and the language order, so writing again gives identical
    // bytes.
    EXPECT_EQ(write_lang_set(back), bytes);
}

TEST(LangTable, DeleteAndRenameTouchOnlyTheirLanguage)
{
    lang_table_s t = three_items();
    lang_add_language(t.items, t.languages, "A", "Sans", 8);
    lang_add_language(t.items, t.languages, "B", "Sans", 8);
    for (lang_item_s& i : t.items)
        i.text_in("A")->text = "a:" + i.key;
    const QByteArray before = write_lang_set(t);
    // Deleting an unknown language leaves every byte as it was.
    lang_delete_language(t.items, t.languages, "Nobody");
    EXPECT_EQ(write_lang_set(t), before);

    // Renaming keeps the language's place, first in the list.
    lang_rename_language(t.items, t.languages, "B", "C");
    EXPECT_EQ(language_names(t), (QList<QByteArray>{"C", "A"}));
    lang_delete_language(t.items, t.languages, "C");
    EXPECT_EQ(language_names(t), (QList<QByteArray>{"A"}));
    // Only the deleted language's text left each item; the texts of "A" are unchanged.
    for (const lang_item_s& i : t.items) {
        ASSERT_EQ(i.texts.size(), 1u);
        EXPECT_EQ(i.texts.front().text, "a:" + i.key);
    }
}

TEST(LangTable, FontSizeRule)
{
    struct {
        int control, language, result;
    } const cases[] = {{10, 8, 8},  {16, 8, 14}, {9, 8, 9},   {8, 8, 8},   {8, 10, 10}, {14, 10, 16},
                       {12, 10, 12}, {10, 10, 10}, {10, 9, 8}, {16, 0, 8}, {8, -1, 8}};
    for (const auto& c : cases)
        EXPECT_EQ(lang_adjust_font_size(c.control, c.language), c.result) << c.control << " in " << c.language;
}

TEST(LangTable, DamagedFilesAreRefusedWithTheirPlace)
{
    lang_table_s good = three_items();
    lang_add_language(good.items, good.languages, "A", "Sans", 8);
    const QByteArray bytes = write_lang_set(good);
    // The language count stands after the flag, the font name, the size and "Default".
    const qsizetype language_count_at = 1 + 4 + 13 + 4 + 4 + 7;
    // Overwrites four bytes at the offset with the value, low byte first, leaving the rest of the
    // good file untouched.
    auto with_int_at = [&](qsizetype at, uint32_t v) {
        QByteArray b = bytes;
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        return b;
    };
    struct {
        const char* what;
        QByteArray bytes;
    } const cases[] = {
        {"truncated_in_an_item", bytes.left(bytes.size() - 3)},
        {"truncated_after_the_flag", bytes.left(1)},
        {"empty_file", QByteArray()},
        {"font_name_longer_than_the_file", with_int_at(1, 0x7FFFFFFF)},
        {"negative_font_name_length", with_int_at(1, 0xFFFFFFFF)},
        {"a_billion_languages", with_int_at(language_count_at, 1000000000)},
        {"negative_language_count", with_int_at(language_count_at, 0x80000000u)},
        {"bytes_after_the_last_item", bytes + "junk"},
    };
    for (const auto& c : cases) {
        // Each case starts from a filled table, so the empty lists after a refusal show that the
        // reader clears its output.
        lang_table_s t = three_items();
        lang_file_error_s error;
        EXPECT_FALSE(read_lang_set(c.bytes, t, error)) << c.what;
        EXPECT_FALSE(error.message.isEmpty()) << c.what;
        EXPECT_LE(error.offset, c.bytes.size()) << c.what;
        EXPECT_TRUE(t.items.empty() && t.languages.empty()) << c.what;
    }
}

TEST(LangTable, LanguageNamesThatWouldLeaveTheFolderAreRefused)
{
    lang_table_s t;
    t.current_language = "../../x";
    lang_file_error_s error;
    lang_table_s back;
    // The current language is checked on reading as well, and the message names the refused value.
    EXPECT_FALSE(read_lang_set(write_lang_set(t), back, error));
    EXPECT_TRUE(error.message.contains("../../x"));

    t.current_language = "Default";
    lang_add_language(t.items, t.languages, "a/b", "Sans", 8);
    // A listed language with a separator is refused too, even with a harmless current language.
    EXPECT_FALSE(read_lang_set(write_lang_set(t), back, error));
}

TEST(LangNames, FileNameChecks)
{
    struct {
        const char* name;
        bool safe, allowed;
    } const cases[] = {
        {"Deutsch", true, true},     {"Fran\xe7" "ais", true, true}, {"a b", true, true},
        {"../x", false, false},      {"a/b", false, false},          {"a\\b", false, false},
        {"..", false, false},        {"x..y", false, false},         {"", false, false},
        {"Default", true, false},    {"default", true, false},       {"DEFAULT", true, false},
        {"tab\there", false, false},
    };
    // "Default" in any case is safe as a file name but not allowed as a language name; a tab or
    // ".." anywhere makes a name unsafe.
    for (const auto& c : cases) {
        EXPECT_EQ(lang_name_safe_for_file(c.name), c.safe) << c.name;
        EXPECT_EQ(lang_name_allowed(c.name), c.allowed) << c.name;
    }
    // Names longer than kLangNameMaxBytes are unsafe.
    EXPECT_FALSE(lang_name_safe_for_file(QByteArray(kLangNameMaxBytes + 1, 'a')));
    EXPECT_TRUE(lang_names_same_file("Deutsch", "DEUTSCH"));
    EXPECT_FALSE(lang_names_same_file("Deutsch", "Deutsc"));
    // The path is the folder followed by the name and ".Lng"; an unsafe name gives an empty path.
    EXPECT_EQ(lang_file_path("/p/", "X"), "/p/X.Lng");
    EXPECT_TRUE(lang_file_path("/p/", "../x").isEmpty());
}

TEST(LangTable, FilesAreWrittenAndRefusedOnlyAsRegularFiles)
{
    QTemporaryDir dir;
    const QString path = lang_set_path(dir.path() + '/');
    lang_table_s t = three_items();
    QString error;
    ASSERT_TRUE(save_lang_set(path, t, &error)) << error.toStdString();
    lang_table_s back;
    lang_file_error_s why;
    ASSERT_TRUE(load_lang_set(path, back, why));
    // A save followed by a load gives the same bytes as the table written directly.
    EXPECT_EQ(write_lang_set(back), write_lang_set(t));

    QDir(dir.path()).mkdir("folder");
    // A folder in the place of the file is refused with a message, and a missing path is refused
    // as well.
    EXPECT_FALSE(load_lang_set(dir.path() + "/folder", back, why));
    EXPECT_FALSE(why.message.isEmpty());
    EXPECT_FALSE(load_lang_set(dir.path() + "/missing", back, why));
}

// Translations and language names keep every character: the table file holds UTF-8, and a file
// of an older installation (Windows-ANSI) reads as it was written.
TEST(LangTable, EveryTextReadsBackAndOlderFilesReadAsWindowsAnsi)
{
    lang_table_s t = three_items();
    lang_add_language(t.items, t.languages, QStringLiteral("Русский").toUtf8(), "Sans", 8);
    const QString texts[] = {QStringLiteral("Заголовок"), QStringLiteral("Τίτλος"), QStringLiteral("5 €")};
    int i = 0;
    // Each item's first text belongs to the new language, filled in list order from the array.
    for (lang_item_s& item : t.items)
        item.texts.front().text = texts[i++].toUtf8();
    t.current_language = QStringLiteral("Русский").toUtf8();
    lang_table_s back;
    lang_file_error_s error;
    ASSERT_TRUE(read_lang_set(write_lang_set(t), back, error)) << error.message.toStdString();
    // UTF-8 language names and texts round-trip to identical bytes.
    EXPECT_EQ(write_lang_set(back), write_lang_set(t));
    i = 0;
    for (const lang_item_s& item : back.items)
        EXPECT_EQ(QString::fromUtf8(item.texts.front().text), texts[i++]);
    EXPECT_EQ(QString::fromUtf8(back.languages.front().name), QStringLiteral("Русский"));

    // An older file: one language "Fran\xE7ais" whose text of "File" reads "Fichier \x80".
    lang_table_s older = three_items();
    // Raw bytes that are not valid UTF-8 play a file from an older installation.
    lang_add_language(older.items, older.languages, "Fran\xE7" "ais", "Sans", 8);
    older.items.back().texts.front().text = "Fichier \x80";
    ASSERT_TRUE(read_lang_set(write_lang_set(older), back, error)) << error.message.toStdString();
    EXPECT_EQ(QString::fromUtf8(back.languages.front().name), QStringLiteral("Français"));
    // The name is converted both in the language list and in each item's text entry.
    EXPECT_EQ(QString::fromUtf8(back.items.back().texts.front().language), QStringLiteral("Français"));
    EXPECT_EQ(QString::fromUtf8(back.items.back().texts.front().text), QStringLiteral("Fichier €"));
    // The front item's default text is plain ASCII and comes back unchanged.
    EXPECT_EQ(back.items.front().default_text, "Delete");
}
