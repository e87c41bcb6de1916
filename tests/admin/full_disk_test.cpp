// The account and language files on a full disk: a save that fails names the system's reason
// (never "Unknown error") and leaves the old file as it was.
#include "admin/accounts.h"
#include "admin/lang_files.h"
#include "admin/lang_set_file.h"
#include "support/file_bytes.h"
#include "support/file_size_limit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Two hundred items and one language "X" give the table file and X.Lng far more content than the
// limit set in the loop below.
lang_table_s table_of(int items)
{
    lang_table_s t;
    t.default_font_name = "Sans";
    t.default_font_size = 8;
    for (int i = 0; i < items; ++i)
        lang_add_item(t.items, "MainForm", "Item" + QByteArray::number(i), "Text " + QByteArray::number(i), "TRzLabel", 0, 1);
    lang_add_language(t.items, t.languages, "X", "Sans", 8);
    return t;
}

} // namespace

TEST(FullDisk, AccountAndLanguageFilesSayTheSystemsReasonAndKeepTheOldFile)
{
    QTemporaryDir dir;
    // The folder path ends with '/', since file paths are formed by appending names to it.
    const QString program = dir.path() + '/';
    const lang_table_s table = table_of(200);
    AccountList accounts;
    uint8_t login_mode = 0;
    // No file exists yet, so load_or_create reports created; the "op" account added next gives the
    // account save something to write.
    ASSERT_EQ(accounts.load_or_create(program + "AUD.DAT", builtin_passwords_s{}, login_mode).result,
              AccountList::load_result::created);
    accounts.apply_edit({true, "op", QStringLiteral("op1"), QStringLiteral("op1"), 138, {}});

    const struct {
        const char* name;
        QString file;
        std::function<bool(QString*)> save;
    } cases[] = {
        {"AUD.DAT", program + "AUD.DAT", [&](QString* e) { return accounts.save(1, e); }},
        {"LangSet.Dat", lang_set_path(program), [&](QString* e) { return save_lang_set(lang_set_path(program), table, e); }},
        {"X.Lng", program + "X.Lng", [&](QString* e) {
             int progress = 0;
             return write_lng_file(program, table, "X", progress, e);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile old(c.file);
        // Each target first holds the three bytes "old", written before the limit applies.
        ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("old");
        old.close();
        QString error;
        bool saved = true;
        {
            // The limit lives only in this block, around the save, so the setup write and the
            // later reads run without it.
            FileSizeLimit limit(16);
            saved = c.save(&error);
        }
        EXPECT_FALSE(saved);
        // The error must carry the limit's reason and the full file path, and the old bytes must
        // stay untouched.
        EXPECT_TRUE(error.contains(FileSizeLimit::reason())) << error.toStdString();
        EXPECT_TRUE(error.contains(c.file)) << error.toStdString();
        EXPECT_FALSE(error.contains(QStringLiteral("Unknown error"))) << error.toStdString();
        EXPECT_EQ(file_bytes(c.file), QByteArray("old"));
        // The Hidden flag also lists dot files, so a leftover temporary file would be found by the
        // filter.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("tessaly-save")),
                  QStringList()) << "no temporary file left behind";
    }
}
