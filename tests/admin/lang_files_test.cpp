// The language files: our INI reader and writer, and the files written from the table with
// the progress they drive.
#include "admin/lang_files.h"
#include "admin/lang_ini.h"
#include "admin/lang_names.h"
#include "support/file_bytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds n items named Item0 upward in the form MainForm, each with default text "Text i", and the
// default font, but no language.
lang_table_s items(int n)
{
    lang_table_s t;
    t.default_font_name = "Sans";
    t.default_font_size = 8;
    for (int i = 0; i < n; ++i)
        lang_add_item(t.items, "MainForm", "Item" + QByteArray::number(i), "Text " + QByteArray::number(i), "TRzLabel", 0, 1);
    return t;
}

} // namespace

TEST(LangIni, KeysAreLookedUpWithoutCaseAndValuesKeptExactly)
{
    // Lines end in CR LF or LF alone, and a line starting with ';' is a comment.
    const IniFile ini = IniFile::parse("; comment\r\n[Globe]\r\nFontType=Sans\r\nFontSize= 8 \r\n\r\n"
                                       "[MainForm]\nRzLabel1=   Sample rate    \nEmpty=\nA=b=c\nTwo=line\\nbreak\n");
    // Sections and keys are found without regard to case.
    EXPECT_EQ(ini.value("globe", "fonttype"), QByteArray("Sans"));
    // int_value trims the spaces that value keeps, so " 8 " reads as 8.
    EXPECT_EQ(ini.int_value("Globe", "FontSize"), 8);
    EXPECT_EQ(ini.value("MainForm", "RzLabel1"), QByteArray("   Sample rate    "));
    EXPECT_EQ(ini.value("MainForm", "Empty"), QByteArray(""));
    // A value runs from the first '=' to the end of the line, further '=' included, and the
    // two-character escape backslash-n becomes a line break.
    EXPECT_EQ(ini.value("MainForm", "A"), QByteArray("b=c"));
    EXPECT_EQ(ini.value("MainForm", "Two"), QByteArray("line\nbreak"));
    // A missing key or section gives an empty optional, and so does a number that does not parse.
    EXPECT_FALSE(ini.value("MainForm", "Missing"));
    EXPECT_FALSE(ini.value("Nowhere", "A"));
    EXPECT_FALSE(IniFile::parse("[G]\nFontSize=big\n").int_value("G", "FontSize"));
}

TEST(LangIni, SetWritesOverAndKeepsTheRest)
{
    IniFile ini = IniFile::parse("; kept\r\n[Globe]\r\nFontSize=10\r\n\r\n[MainForm]\r\nFile1=File\r\n");
    // set overwrites a key in place, keeping the key spelling already in the file ("File1" stays
    // although "FILE1" is set), and appends a new key at the end of its section, before the blank
    // line.
    ini.set("Globe", "FontSize", "8");
    ini.set("globe", "FontType", "Serif");
    ini.set("MainForm", "FILE1", "Datei");
    // An unknown section is added at the end; a line break in a value is written as the escape
    // backslash-n.
    ini.set("New", "Key", "two\nlines");
    // Output starts with the UTF-8 byte-order mark and ends every line with CR LF; the ';' comment
    // survives.
    EXPECT_EQ(ini.to_bytes(), QByteArray("\xEF\xBB\xBF; kept\r\n[Globe]\r\nFontSize=8\r\nFontType=Serif\r\n\r\n"
                                         "[MainForm]\r\nFile1=Datei\r\n[New]\r\nKey=two\\nlines\r\n"));
    // A parse of the written bytes writes the same bytes again.
    EXPECT_EQ(IniFile::parse(ini.to_bytes()).to_bytes(), ini.to_bytes());
}

// Every text comes back byte for byte: any script, a backslash before "n", CR LF and a lone CR.
TEST(LangIni, EveryValueReadsBackByteForByte)
{
    const QString texts[] = {
        QStringLiteral("Заголовок"), QStringLiteral("Τίτλος"), QStringLiteral("Tytuł"), QStringLiteral("5 €"),
        QStringLiteral("音量"), QStringLiteral("C:\\new\\file"), QStringLiteral("a\\nb"), QStringLiteral("x\r\ny"),
        QStringLiteral("System will not operate.\r If interrupted"), QStringLiteral("ends in \\"),
        QStringLiteral("\\\\n"), QStringLiteral("two\n\nbreaks"), QStringLiteral("  spaces  "),
    };
    IniFile ini;
    int i = 0;
    for (const QString& t : texts)
        ini.set("Form", "Key" + QByteArray::number(i++), t.toUtf8());
    const QByteArray bytes = ini.to_bytes();
    const IniFile back = IniFile::parse(bytes);
    i = 0;
    for (const QString& t : texts) {
        const std::optional<QByteArray> v = back.value("Form", "Key" + QByteArray::number(i++));
        ASSERT_TRUE(v) << t.toStdString();
        EXPECT_EQ(QString::fromUtf8(*v), t);
    }
    EXPECT_EQ(IniFile::parse(bytes).to_bytes(), bytes);
    // Each value stays on its line.
    EXPECT_EQ(bytes.count("\r\n"), qsizetype(std::size(texts)) + 1);
}

// Files written before (no byte-order mark) read as they did: "\n" is a line break, and a file
// that is not valid UTF-8 is Windows-ANSI.
TEST(LangIni, OlderFilesReadAsBefore)
{
    const struct {
        const char* name;
        QByteArray file;
        QString want;
    } cases[] = {
        {"line break", "[F]\r\nK=line\\nbreak\r\n", QStringLiteral("line\nbreak")},
        {"ascii", "[F]\r\nK=Sample rate\r\n", QStringLiteral("Sample rate")},
        {"utf-8", "[F]\r\nK=Tytu\xC5\x82\r\n", QStringLiteral("Tytuł")},
        {"windows-ansi", "[F]\r\nK=Caf\xE9 5 \x80\r\n", QStringLiteral("Café 5 €")},
        {"windows-ansi quotes", "[F]\r\nK=\x93" "a\x94 \x85\r\n", QStringLiteral("\u201Ca\u201D \u2026")},
    };
    for (const auto& c : cases) {
        const std::optional<QByteArray> v = IniFile::parse(c.file).value("F", "K");
        ASSERT_TRUE(v) << c.name;
        EXPECT_EQ(QString::fromUtf8(*v), c.want) << c.name;
    }
}

TEST(LangFiles, DefaultFileHoldsTheDesignedTextsAndFont)
{
    lang_table_s t = items(2);
    IniFile ini;
    int progress = 0;
    // For "Default" the table's own font and each item's default text are written.
    fill_lng_file(ini, t, "Default", progress);
    EXPECT_EQ(ini.value("Globe", "FontType"), QByteArray("Sans"));
    EXPECT_EQ(ini.int_value("Globe", "FontSize"), 8);
    EXPECT_EQ(ini.value("MainForm", "Item1"), QByteArray("Text 1"));
}

TEST(LangFiles, LanguageFileHoldsItsTranslationsAndFont)
{
    lang_table_s t = items(2);
    lang_add_language(t.items, t.languages, "X", "Serif", 10);
    // New items go to the front, so the front item of items(2) is Item1; Item0 keeps the copy of
    // its default text made when "X" was added.
    t.items.front().text_in("X")->text = "Eins";
    IniFile ini;
    int progress = 0;
    fill_lng_file(ini, t, "X", progress);
    EXPECT_EQ(ini.value("Globe", "FontType"), QByteArray("Serif"));
    EXPECT_EQ(ini.int_value("Globe", "FontSize"), 10);
    EXPECT_EQ(ini.value("MainForm", "Item1"), QByteArray("Eins"));
    EXPECT_EQ(ini.value("MainForm", "Item0"), QByteArray("Text 0"));

    // Without an entry no font is written, and items without a translation write nothing.
    IniFile none;
    // "Y" is not a language of the table, so neither the Globe font nor any item key is written.
    fill_lng_file(none, t, "Y", progress);
    EXPECT_FALSE(none.value("Globe", "FontSize"));
    EXPECT_FALSE(none.value("MainForm", "Item1"));
}

TEST(LangFiles, ProgressFollowsTheWriter)
{
    struct {
        int items, start, end;
    } const cases[] = {{30, 0, 70}, {200, 0, 85}, {30, 100, 70}, {10, 80, 85}, {0, 0, 70}};
    for (const auto& c : cases) {
        lang_table_s t = items(c.items);
        IniFile ini;
        // Each row starts from its own value, so no row depends on an earlier one.
        int progress = c.start;
        fill_lng_file(ini, t, "Default", progress);
        EXPECT_EQ(progress, c.end) << c.items << " items from " << c.start;
    }
}

TEST(LangFiles, WriteDeleteAndRenameStayInTheProgramFolder)
{
    QTemporaryDir home;
    const QString dir = home.path() + "/program/";
    QDir().mkpath(dir);
    lang_table_s t = items(1);
    lang_add_language(t.items, t.languages, "X", "Sans", 8);
    int progress = 0;
    QString error;
    ASSERT_TRUE(write_lng_file(dir, t, "X", progress, &error)) << error.toStdString();
    // The file is named after the language with ".Lng" in the given folder, with CR LF lines.
    EXPECT_TRUE(file_bytes(dir + "X.Lng").contains("FontSize=8\r\n"));

    // Keys are written over those of an existing file; others stay.
    QFile f(dir + "X.Lng");
    ASSERT_TRUE(f.open(QIODevice::Append));
    // A section the table does not know is appended; the rewrite below must read the existing file
    // and keep it.
    f.write("[Other]\r\nKey=kept\r\n");
    f.close();
    ASSERT_TRUE(write_lng_file(dir, t, "X", progress, &error));
    EXPECT_TRUE(file_bytes(dir + "X.Lng").contains("Key=kept"));

    // Names with a separator, "..", or nothing at all are refused by write, delete and rename
    // alike.
    for (const char* bad : {"../x", "a/b", "..", ""}) {
        EXPECT_FALSE(write_lng_file(dir, t, bad, progress, &error)) << bad;
        EXPECT_FALSE(delete_lng_file(dir, bad)) << bad;
        EXPECT_FALSE(rename_lng_file(dir, "X", bad)) << bad;
    }
    EXPECT_FALSE(QFile::exists(home.path() + "/x.Lng"));
    // The parent of the program folder still holds no file at all after the refused calls.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files), QStringList());

    ASSERT_TRUE(rename_lng_file(dir, "X", "Y"));
    EXPECT_FALSE(QFile::exists(dir + "X.Lng"));
    EXPECT_TRUE(file_bytes(dir + "Y.Lng").contains("Key=kept"));
    ASSERT_TRUE(delete_lng_file(dir, "Y"));
    EXPECT_FALSE(QFile::exists(dir + "Y.Lng"));
    // Deleting a file that is already gone still reports success.
    EXPECT_TRUE(delete_lng_file(dir, "Y")); // nothing left to remove
}
