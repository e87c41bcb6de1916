// The account file: exact bytes of the built-in file, reading and writing, crafted files that
// are refused (and left as they are), the file of an older installation with clear-text
// passwords, which logs in and is saved back with hashes.
#include "admin/account_file.h"
#include "admin/accounts.h"
#include "admin/password_hash.h"
#include "support/file_bytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {
// The built-in file as an installation without hashing writes it: log-in mode 0, three
// accounts "administrator", "Engineer", "ZEPHA" with their clear-text passwords (123 bytes).
const QByteArray kBuiltinClearFile = hex(
    "00 03000000"
    "0D000000 61646D696E6973747261746F72" // "administrator"
    "00000000"                            // no password
    "00000000"                            // no linked file
    "0D000000 41646D696E6973747261746F72" // "Administrator"
    "FF370000"                            // 0x37FF
    "08000000 456E67696E656572"           // "Engineer"
    "0A000000 3537726F766B616C3239"       // "57rovkal29"
    "00000000 00000000"
    "FF2F0000"                            // 0x2FFF
    "05000000 5A45504841"                 // "ZEPHA"
    "09000000 373331393530716D76"        // "731950qmv"
    "00000000 00000000"
    "FFFF0000");                          // 0xFFFF

// Offsets of the two password fields in kBuiltinClearFile (their length words).
constexpr int kEngineerPasswordAt = 1 + 4 + 46 + 12;
// Offsets in the clear file. The Engineer password word follows the mode byte (1), the count (4),
// the first account (46: name 17, password 4, linked file 4, role 17, rights 4) and the name
// "Engineer" (12), so it sits at 63. The ZEPHA one follows that password (14), linked file, role
// and rights (4 each) and the name "ZEPHA" (9), so it sits at 98.
constexpr int kZephaPasswordAt = kEngineerPasswordAt + 14 + 4 + 4 + 4 + 9;

// Reads a little-endian 32-bit word; the top byte is widened to uint32_t before the 24-bit shift,
// so a set high bit does not shift into an int's sign.
int32_t le32(const QByteArray& b, int at)
{
    return int32_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8 | uint8_t(b[at + 2]) << 16 | uint32_t(uint8_t(b[at + 3])) << 24);
}

void write_file(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // ASSERT_TRUE in a helper returns only from the helper; the calling test goes on with no file
    // written.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
} // namespace

TEST(AccountFile, MissingFileIsCreatedWithTheBuiltInLayoutAndHashedPasswords)
{
    // The length check ties the hex above to the 123 bytes its comment names.
    ASSERT_EQ(kBuiltinClearFile.size(), 123);
    QTemporaryDir dir;
    const QString path = dir.filePath("AUD.DAT");
    AccountList list;
    // Starts at 9, so the check below shows that load_or_create stored the new file's mode 0.
    uint8_t login_mode = 9;
    const auto report = list.load_or_create(path, builtin_passwords_s{}, login_mode);
    EXPECT_EQ(report.result, AccountList::load_result::created);
    EXPECT_EQ(login_mode, 0);
    EXPECT_EQ(list.list_entries(), QStringList{"administrator   [Administrator]"});

    QByteArray bytes = file_bytes(path);
    // The two passwords are hashes; put the clear texts back in their places and the rest is
    // the installation's file byte for byte.
    const struct {
        int at;
        const char* clear;
    } fields[] = {{kEngineerPasswordAt, "57rovkal29"}, {kZephaPasswordAt, "731950qmv"}}; // in file order
    QByteArray rebuilt = bytes;
    // File order matters. The first field's offset holds in the hashed file because the account
    // before it has an empty password. Once that field is put back, the second sits again at its
    // clear-file offset, even though each hash's length differs from its clear text's.
    for (const auto& f : fields) {
        const int n = le32(rebuilt, f.at);
        ASSERT_GT(n, 0);
        const QByteArray field = rebuilt.mid(f.at + 4, n);
        // Each field is a PBKDF2-SHA256 string that accepts its own clear text and no other.
        EXPECT_TRUE(field.startsWith("$pbkdf2-sha256$")) << field.constData();
        EXPECT_TRUE(password_matches(field, QString::fromLatin1(f.clear)));
        EXPECT_FALSE(password_matches(field, QStringLiteral("wrong")));
        QByteArray clear;
        // The length word is rebuilt as one byte plus three zero bytes, which holds for texts
        // shorter than 256 bytes.
        clear.append(char(qstrlen(f.clear))).append(3, '\0').append(f.clear);
        // Replaces the 4-byte length and n-byte hash with the clear field, shifting the rest of
        // the file by the size difference.
        rebuilt.replace(f.at, 4 + n, clear);
    }
    // Comparing spaced hex makes a failure show which bytes differ.
    EXPECT_EQ(rebuilt.toHex(' '), kBuiltinClearFile.toHex(' '));
}

TEST(AccountFile, BuiltInPasswordsComeFromTheGivenSetting)
{
    QTemporaryDir dir;
    AccountList list;
    uint8_t login_mode = 0;
    list.load_or_create(dir.filePath("AUD.DAT"), builtin_passwords_s{QStringLiteral("zz1"), QStringLiteral("ee2")},
                        login_mode);
    // The first given password goes to ZEPHA and the second to Engineer, and the default password
    // then stops working.
    EXPECT_GE(list.find_login("ZEPHA", QStringLiteral("zz1")), 0);
    EXPECT_GE(list.find_login("Engineer", QStringLiteral("ee2")), 0);
    EXPECT_LT(list.find_login("Engineer", QStringLiteral("57rovkal29")), 0);
}

TEST(AccountFile, WriteThenReadGivesTheSameBytes)
{
    // Covers edges the format must keep: an empty account, a non-ASCII byte in a name, rights of
    // -1, a password that is no hash, and a 300-byte linked file.
    std::vector<account_s> accounts = {
        {"administrator", "", 0x37FF, "Administrator", ""},
        {"op", hash_password(QStringLiteral("pw")), 138, "Operator", "/home/u/show.opm"},
        {"", "", 0, "", ""},
        {"x\xE9", "legacy", -1, "", QByteArray(300, 'p')},
    };
    const QByteArray bytes = write_account_bytes(1, accounts);
    const account_read_result_s r = read_account_bytes(bytes);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.file.login_mode, 1);
    ASSERT_EQ(r.file.accounts.size(), accounts.size());
    for (size_t i = 0; i < accounts.size(); ++i) {
        EXPECT_EQ(r.file.accounts[i].name, accounts[i].name);
        EXPECT_EQ(r.file.accounts[i].password, accounts[i].password);
        EXPECT_EQ(r.file.accounts[i].rights, accounts[i].rights);
        EXPECT_EQ(r.file.accounts[i].role, accounts[i].role);
        EXPECT_EQ(r.file.accounts[i].linked_file, accounts[i].linked_file);
    }
    // Writing what was read gives the same bytes again, so reading loses nothing the writer put
    // out.
    EXPECT_EQ(write_account_bytes(r.file.login_mode, r.file.accounts), bytes);
    // Linked file before role in the file.
    EXPECT_EQ(write_account_bytes(0, {{"a", "", 2, "R", "F"}}),
              hex("00 01000000 01000000 61 00000000 01000000 46 01000000 52 02000000"));
}

TEST(AccountFile, ReaderTakesWhatAWellFormedFileHolds)
{
    const struct {
        const char* name;
        QByteArray bytes;
        uint8_t login_mode;
        size_t accounts;
    } cases[] = {
        {"no accounts", hex("00 00000000"), 0, 0},
        {"log-in mode 1", hex("01 00000000"), 1, 0},
        {"another log-in mode counts as 1", hex("07 00000000"), 1, 0},
        {"bytes after the last account", hex("00 00000000 DEADBEEF"), 0, 0},
        {"the installation's file", kBuiltinClearFile, 0, 3},
    };
    // Every case must parse; a mode byte other than 0 is read as 1, and bytes past the last
    // account are ignored.
    for (const auto& c : cases) {
        const account_read_result_s r = read_account_bytes(c.bytes);
        ASSERT_TRUE(r.ok) << c.name << ": " << r.error.toStdString();
        EXPECT_EQ(r.file.login_mode, c.login_mode) << c.name;
        EXPECT_EQ(r.file.accounts.size(), c.accounts) << c.name;
    }
}

TEST(AccountFile, CraftedFilesAreRefusedWithTheReasonAndPlace)
{
    // Mode byte and a count of one; each case below appends the first account's fields.
    const QByteArray one_account_head = hex("00 01000000");
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason;
        // Where reading stopped: 1 is the count after the mode byte, 5 the first name's length, 10
        // the password after a one-byte name, 13 the linked file, and 25 the role or rights word
        // after the fields before it.
        qsizetype offset;
    } cases[] = {
        {"empty file", QByteArray(), "empty", 0},
        {"count cut short", hex("00 0100"), "ends inside the number of accounts", 1},
        {"negative count", hex("00 FFFFFFFF"), "number of accounts (-1) is impossible", 1},
        {"a billion accounts", hex("00 00CA9A3B"), "number of accounts (1000000000) is impossible", 1},
        {"more accounts than the bytes hold", hex("00 02000000") + QByteArray(20, '\0'),
         "number of accounts (2) is impossible", 1},
        {"more than the account limit", hex("00 65000000") + QByteArray(101 * 20, '\0'),
         "number of accounts (101) is impossible", 1},
        {"negative name length", one_account_head + hex("FEFFFFFF") + QByteArray(16, '\0'),
         "user name has an impossible length (-2)", 5},
        {"huge name length", one_account_head + hex("FFFFFF7F") + QByteArray(16, '\0'),
         "user name has an impossible length (2147483647)", 5},
        {"name past the end", one_account_head + hex("11000000") + QByteArray(16, 'a'), "ends inside the user name", 5},
        {"password past the end", one_account_head + hex("01000000 61 10000000") + QByteArray(11, '\0'),
         "ends inside the password", 10},
        {"linked file too long", one_account_head + hex("00000000 00000000 01100000") + QByteArray(8, '\0'),
         "linked file has an impossible length (4097)", 13},
        {"role length cut off", one_account_head + hex("08000000 6162636465666768 00000000 00000000"),
         "ends inside the length of the role", 25},
        {"rights word cut short", one_account_head + hex("04000000 61626364 00000000 00000000 00000000 FF37"),
         "ends inside the rights word", 25},
    };
    // An empty account takes 20 bytes (four empty lengths and the rights word). So 2 accounts in
    // 20 bytes lack room, while 101 accounts in 2020 bytes fail on the account limit alone.
    for (const auto& c : cases) {
        const account_read_result_s r = read_account_bytes(c.bytes);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_TRUE(r.error.contains(QLatin1String(c.reason))) << c.name << ": " << r.error.toStdString();
        EXPECT_EQ(r.offset, c.offset) << c.name;
    }
}

TEST(AccountFile, MalformedPasswordHashesAreRefused)
{
    const QByteArray good = hash_password(QStringLiteral("pw"));
    const QList<QByteArray> parts = good.split('$'); // "", "pbkdf2-sha256", iterations, salt, key
    ASSERT_EQ(parts.size(), 5);
    const QByteArray head = "$pbkdf2-sha256$";
    const struct {
        const char* name;
        QByteArray field;
        const char* reason;
    } cases[] = {
        {"no parts", head, "wrong number of parts"},
        {"iterations above this program's", head + "600001$" + parts[3] + "$" + parts[4], "iteration count"},
        {"no iterations", head + "0$" + parts[3] + "$" + parts[4], "iteration count"},
        {"iterations not a number", head + "x$" + parts[3] + "$" + parts[4], "iteration count"},
        {"salt not base64", head + parts[2] + "$***$" + parts[4], "malformed salt"},
        {"short key", head + parts[2] + "$" + parts[3] + "$AAAA", "malformed key"},
        {"extra part", good + "$AAAA", "wrong number of parts"},
    };
    // Each field is written as the only account's password, whose length word lies at 10 (mode 1,
    // count 4, name length 4, name 1); the same field must also fail to match the right password.
    for (const auto& c : cases) {
        const QByteArray bytes = write_account_bytes(0, {{"u", c.field, 1, "", ""}});
        const account_read_result_s r = read_account_bytes(bytes);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_TRUE(r.error.contains(QLatin1String(c.reason))) << c.name << ": " << r.error.toStdString();
        EXPECT_EQ(r.offset, 10) << c.name;
        EXPECT_FALSE(password_matches(c.field, QStringLiteral("pw"))) << c.name;
    }
    // The untouched hash passes, so each refusal above comes from the one part changed.
    EXPECT_TRUE(read_account_bytes(write_account_bytes(0, {{"u", good, 1, "", ""}})).ok);
}

TEST(AccountFile, ARefusedFileNamesItselfAndIsNeverOverwritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("AUD.DAT");
    // Mode 1 followed by an impossible account count.
    const QByteArray crafted = hex("01 FFFFFF7F 00");
    write_file(path, crafted);
    AccountList list;
    uint8_t login_mode = 0;
    const auto report = list.load_or_create(path, builtin_passwords_s{}, login_mode);
    EXPECT_EQ(report.result, AccountList::load_result::refused);
    EXPECT_TRUE(report.message.contains(path)) << report.message.toStdString();
    EXPECT_TRUE(report.message.contains("number of accounts")) << report.message.toStdString();
    // login_mode keeps its value: a refused file yields no mode.
    EXPECT_EQ(login_mode, 0);
    EXPECT_TRUE(list.list_entries().isEmpty());
    EXPECT_EQ(list.count(), 0) << "no account stands in for the refused ones";
    // With no accounts, the start-up log-in is nobody.
    EXPECT_EQ(list.startup_login(nullptr), startup_login_kind::nobody);
    QString error;
    // Saving is refused too and names the path, so the crafted bytes stay on disk unchanged.
    EXPECT_FALSE(list.save(1, &error));
    EXPECT_TRUE(error.contains(path));
    EXPECT_EQ(file_bytes(path), crafted);
}

TEST(AccountFile, OnlyRegularFilesOfBoundedSizeAreRead)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString big = dir.filePath("big");
    write_file(big, QByteArray(kAccountFileMaxBytes + 1, '\0'));
    const struct {
        const char* name;
        QString path;
        const char* reason;
    } cases[] = {
        {"a FIFO", fifo, "not a regular file"},
        {"a folder", dir.path(), "not a regular file"},
        {"too large", big, "too large"},
    };
    // Each path must be refused both by the byte loader, with the path and the reason in its
    // message, and by load_or_create.
    for (const auto& c : cases) {
        QByteArray bytes;
        QString error;
        EXPECT_FALSE(load_account_file_bytes(c.path, bytes, &error)) << c.name;
        EXPECT_TRUE(error.contains(c.path) && error.contains(QLatin1String(c.reason))) << error.toStdString();
        // A folder or FIFO in place of the file: refused, no account, nothing written.
        AccountList list;
        uint8_t login_mode = 0;
        EXPECT_EQ(list.load_or_create(c.path, builtin_passwords_s{}, login_mode).result,
                  AccountList::load_result::refused)
            << c.name;
    }
}

TEST(AccountFile, ClearTextFileOfAnOlderInstallationLogsInAndIsSavedWithHashes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("AUD.DAT");
    // The installation's three accounts and a fourth one, "op" / "secret" with rights 138.
    QByteArray older = kBuiltinClearFile;
    // Byte 1 is the low byte of the little-endian count, so this sets the count to 4 for the
    // appended account.
    older[1] = 4;
    // The appended fields follow file order: name, password, linked file, role, rights.
    older += hex("02000000 6F70 06000000 736563726574 00000000 08000000 4F70657261746F72 8A000000");
    write_file(path, older);

    AccountList list;
    uint8_t login_mode = 0;
    ASSERT_EQ(list.load_or_create(path, builtin_passwords_s{}, login_mode).result, AccountList::load_result::read);
    EXPECT_EQ(list.count(), 4);
    EXPECT_EQ(list.list_entries(), (QStringList{"administrator   [Administrator]", "op   [Operator]"}));
    EXPECT_EQ(list.find_login("op", QStringLiteral("secret")), 3);
    // Passwords compare case-sensitively; find_login gives the account's index, or -1.
    EXPECT_EQ(list.find_login("op", QStringLiteral("Secret")), -1);
    EXPECT_EQ(list.find_login("Engineer", QStringLiteral("57rovkal29")), 1);
    // An empty stored password matches an empty one.
    EXPECT_EQ(list.find_login("administrator", QString()), 0);
    EXPECT_EQ(list.startup_login(nullptr), startup_login_kind::dialog);

    QString error;
    // Saving with mode 1 rewrites the file: the empty password stays empty and each clear one is
    // stored as a hash.
    ASSERT_TRUE(list.save(1, &error)) << error.toStdString();
    const account_read_result_s saved = read_account_bytes(file_bytes(path));
    ASSERT_TRUE(saved.ok);
    EXPECT_EQ(saved.file.login_mode, 1);
    ASSERT_EQ(saved.file.accounts.size(), 4u);
    EXPECT_TRUE(saved.file.accounts[0].password.isEmpty()) << "an empty password stays empty";
    for (size_t i = 1; i < 4; ++i)
        EXPECT_TRUE(is_hashed_password(saved.file.accounts[i].password)) << i;
    EXPECT_FALSE(file_bytes(path).contains("secret"));
    EXPECT_FALSE(file_bytes(path).contains("57rovkal29"));

    // A fresh list reads the hashed file; the old passwords still log in, with role and rights
    // kept.
    AccountList again;
    ASSERT_EQ(again.load_or_create(path, builtin_passwords_s{}, login_mode).result, AccountList::load_result::read);
    EXPECT_EQ(again.find_login("op", QStringLiteral("secret")), 3);
    EXPECT_EQ(again.find_login("ZEPHA", QStringLiteral("731950qmv")), 2);
    EXPECT_EQ(again.accounts()[3].role, "Operator");
    EXPECT_EQ(again.accounts()[3].rights, 138);
}

// An older file's clear-text passwords do not wait for the next change: reading the file
// writes it again with hashes at once (the program may be killed right after the log-in).
TEST(AccountFile, ClearTextPasswordsAreHashedOnDiskAsSoonAsTheFileIsRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("AUD.DAT");
    QByteArray older = kBuiltinClearFile;
    older[1] = 4;
    older += hex("02000000 6F70 03000000 6F7031 00000000 08000000 4F70657261746F72 8A000000");
    write_file(path, older);

    AccountList list;
    uint8_t login_mode = 0;
    const AccountList::load_report_s report = list.load_or_create(path, builtin_passwords_s{}, login_mode);
    ASSERT_EQ(report.result, AccountList::load_result::read);
    // The rewrite at load adds no message when it succeeds.
    EXPECT_TRUE(report.message.isEmpty()) << report.message.toStdString();
    const QByteArray on_disk = file_bytes(path);
    // No clear-text password field is left: its length, then its text. (The text alone may turn
    // up by chance inside a hash's random salt.)
    EXPECT_FALSE(on_disk.contains(hex("03000000") + "op1"));
    EXPECT_FALSE(on_disk.contains(hex("0A000000") + "57rovkal29"));
    EXPECT_FALSE(on_disk.contains(hex("09000000") + "731950qmv"));
    const account_read_result_s saved = read_account_bytes(on_disk);
    ASSERT_TRUE(saved.ok);
    // The rewrite keeps the file's own log-in mode.
    EXPECT_EQ(saved.file.login_mode, older[0]);
    for (size_t i = 1; i < 4; ++i)
        EXPECT_TRUE(is_hashed_password(saved.file.accounts[i].password)) << i;
    EXPECT_EQ(list.find_login("op", QStringLiteral("op1")), 3);

    // A file that holds hashes already is read and left as it is.
    AccountList again;
    // Hashes already on disk cause no rewrite; hashing again would change the bytes through a new
    // salt.
    again.load_or_create(path, builtin_passwords_s{}, login_mode);
    EXPECT_EQ(file_bytes(path), on_disk);
}
