// The account list: the start-up log-in rule, the account editor's checks and changes, the
// list entries, deleting one account, the log-in match and the slowing of wrong passwords.
#include "admin/accounts.h"
#include "admin/ath_state.h"
#include "admin/password_hash.h"

#include "platform/paths.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {
// Builds an account_s from its fields in declaration order, with the last field value-initialized;
// set_accounts keeps the given password as it is, so a clear text here stays clear, unlike a
// password set through apply_edit.
account_s account(const char* name, const char* clear_password, int32_t rights, const char* role = "")
{
    return {name, clear_password, rights, role, {}};
}

// Creates the built-in accounts from a default-constructed builtin_passwords_s and returns the
// list; most tests here start from this list.
std::vector<account_s> builtins()
{
    AccountList l;
    l.create_builtin_accounts(builtin_passwords_s{});
    return l.accounts();
}
} // namespace

TEST(Accounts, BuiltInAccountsInRingOrder)
{
    // The first account keeps an empty password while the other two hold hashes; the start-up rule
    // below turns silent or dialog on that empty administrator password.
    const std::vector<account_s> b = builtins();
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0].name, "administrator");
    EXPECT_EQ(b[0].rights, 0x37FF);
    EXPECT_EQ(b[0].role, "Administrator");
    EXPECT_TRUE(b[0].password.isEmpty());
    EXPECT_EQ(b[1].name, "Engineer");
    EXPECT_EQ(b[1].rights, 0x2FFF);
    EXPECT_EQ(b[2].name, "ZEPHA");
    EXPECT_EQ(b[2].rights, 0xFFFF);
    EXPECT_TRUE(is_hashed_password(b[1].password) && is_hashed_password(b[2].password));
}

TEST(Accounts, BuiltInPasswordsComeFromTheSettingsFile)
{
    const QString ini = platform::program_file(QStringLiteral("Tessaly.ini"));
    // The settings file is removed first, so the two reads show the values used when no file
    // exists.
    QFile::remove(ini);
    EXPECT_EQ(builtin_passwords_from_settings().zepha, "731950qmv");
    EXPECT_EQ(builtin_passwords_from_settings().engineer, "57rovkal29");
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Only the ZEPHA key is written, and the engineer value read afterwards still equals the
        // no-file value, so each key falls back on its own.
        f.write("[Accounts]\nZEPHA_password=site secret\n");
    }
    const builtin_passwords_s p = builtin_passwords_from_settings();
    QFile::remove(ini);
    EXPECT_EQ(p.zepha, "site secret");
    EXPECT_EQ(p.engineer, "57rovkal29");
}

TEST(Accounts, StartUpLogInRule)
{
    std::vector<account_s> four = builtins();
    four.push_back(account("op", "", 138));
    std::vector<account_s> admin_with_password = builtins();
    admin_with_password[0].password = hash_password(QStringLiteral("pw"));
    // Only two accounts with "administrator" second: the rule still logs in silently and reports
    // index 1, so the administrator is found wherever it stands in the list.
    std::vector<account_s> admin_last = {account("Engineer", "e", 1), account("administrator", "", 2)};
    const struct {
        const char* name;
        std::vector<account_s> accounts;
        startup_login_kind kind;
        int admin;
    } cases[] = {
        {"built-in accounts", builtins(), startup_login_kind::silent, 0},
        {"a fourth account", four, startup_login_kind::dialog, 0},
        {"administrator with a password", admin_with_password, startup_login_kind::dialog, 0},
        {"administrator not first", admin_last, startup_login_kind::silent, 1},
        {"no accounts", {}, startup_login_kind::nobody, -1},
        {"no administrator", {account("Administrator", "", 2047)}, startup_login_kind::nobody, -1},
    };
    for (const auto& c : cases) {
        AccountList l;
        l.set_accounts(c.accounts);
        // Starts at -7 so each row shows that startup_login writes the index in every case, -1
        // included when nobody can log in.
        int admin = -7;
        EXPECT_EQ(l.startup_login(&admin), c.kind) << c.name;
        EXPECT_EQ(admin, c.admin) << c.name;
        // login_required is true exactly in the rows whose kind is dialog, and false for both
        // silent and nobody.
        EXPECT_EQ(l.login_required(), c.kind == startup_login_kind::dialog) << c.name;
    }
}

TEST(Accounts, EditorChecks)
{
    // The list holds the built-in names, so "Engineer" is taken although list_entries never shows
    // it.
    AccountList l;
    l.set_accounts(builtins());
    const struct {
        const char* name;
        account_edit_s edit;
        account_edit_check result;
    } cases[] = {
        {"empty name", {true, "", "a", "a", 138, ""}, account_edit_check::empty_name},
        {"empty name comes first", {true, "", "a", "b", 138, ""}, account_edit_check::empty_name},
        {"a taken name", {true, "administrator", "", "", 138, ""}, account_edit_check::name_taken},
        {"a hidden account's name", {true, "Engineer", "", "", 138, ""}, account_edit_check::name_taken},
        {"another case is another name", {true, "Administrator", "", "", 138, ""}, account_edit_check::ok},
        {"passwords differ", {true, "bob", "a", "A", 138, ""}, account_edit_check::passwords_differ},
        {"an edited account keeps its name", {false, "administrator", "x", "x", 0x7FF, ""}, account_edit_check::ok},
        {"edited, passwords differ", {false, "administrator", "x", "", 0x7FF, ""}, account_edit_check::passwords_differ},
        {"new, no password", {true, "bob", "", "", 138, ""}, account_edit_check::ok},
    };
    // Rows are checked in order: an empty name is reported before differing passwords, names are
    // compared with their case, and an edited account (first field false) may keep its own name
    // while its passwords must still match.
    for (const auto& c : cases)
        EXPECT_EQ(l.check_edit(c.edit), c.result) << c.name;
}

TEST(Accounts, EditorChanges)
{
    AccountList l;
    l.set_accounts(builtins());
    // A new account with an empty password keeps it empty rather than storing a hash of nothing,
    // and takes the last field as its linked file.
    l.apply_edit({true, "bob", "", "", 138, "/p/bob.opm"});
    // New accounts are appended, so after the three built-ins "bob" lands at index 3 and this one
    // at index 4.
    l.apply_edit({true, "Administrator", "pw", "pw", 2047, ""});
    ASSERT_EQ(l.count(), 5);
    EXPECT_EQ(l.accounts()[3].role, "Operator");
    EXPECT_EQ(l.accounts()[3].linked_file, "/p/bob.opm");
    EXPECT_TRUE(l.accounts()[3].password.isEmpty());
    EXPECT_EQ(l.accounts()[4].role, "Administrator");
    EXPECT_TRUE(is_hashed_password(l.accounts()[4].password));
    // find_login compares the typed clear text with the stored hash and returns the index in the
    // whole list, not a position among listed entries.
    EXPECT_EQ(l.find_login("Administrator", QStringLiteral("pw")), 4);

    // "administrator" edited: its word keeps bits 0 to 10 only, its role follows the word; the
    // password left empty keeps the old one.
    l.apply_edit({false, "administrator", "", "", 0x37FF & 0x7FF, "/p/a.opm"});
    EXPECT_EQ(l.accounts()[0].rights, 0x7FF);
    EXPECT_EQ(l.accounts()[0].role, "Designer");
    EXPECT_TRUE(l.accounts()[0].password.isEmpty());
    EXPECT_EQ(l.accounts()[0].linked_file, "/p/a.opm");
    // A non-empty matching pair replaces the stored password; the old empty one no longer applies.
    l.apply_edit({false, "bob", "new", "new", 175, ""});
    EXPECT_EQ(l.find_login("bob", QStringLiteral("new")), 3);
    EXPECT_EQ(l.accounts()[3].role, "Technician");
    // Each entry is the name, three spaces and the role in brackets, in list order, with the
    // built-in Engineer and ZEPHA left out.
    EXPECT_EQ(l.list_entries(), (QStringList{"administrator   [Designer]", "bob   [Technician]",
                                             "Administrator   [Administrator]"}));
}

TEST(Accounts, HiddenAccountsAreNeverListed)
{
    AccountList l;
    std::vector<account_s> a = builtins();
    // A second account named exactly "Engineer" is hidden as well, while "engineer" below is
    // listed, so hiding goes by the exact name.
    a.push_back(account("Engineer", "", 138, "Operator"));
    a.push_back(account("engineer", "", 138, "Operator"));
    l.set_accounts(a);
    EXPECT_EQ(l.list_entries(), (QStringList{"administrator   [Administrator]", "engineer   [Operator]"}));
    // visible_indexes gives the list position of each entry of list_entries, one to one: 0 and 4
    // here.
    EXPECT_EQ(l.visible_indexes(), (std::vector<int>{0, 4}));
}

TEST(Accounts, DeleteRemovesTheChosenAccountOnly)
{
    AccountList l;
    // Two accounts share the name "twin", so only the index can tell which one goes.
    l.set_accounts({account("a", "", 1), account("twin", "one", 138, "Operator"), account("twin", "two", 2047, "Designer"),
                    account("b", "", 2)});
    // Index 2 is the second twin (password "two"); the first twin and "b" move up and stay
    // otherwise unchanged.
    l.remove_at(2);
    ASSERT_EQ(l.count(), 3);
    EXPECT_EQ(l.accounts()[1].name, "twin");
    EXPECT_EQ(l.accounts()[1].password, "one");
    EXPECT_EQ(l.accounts()[2].name, "b");
    // Indexes past the end or below zero leave the list as it was.
    l.remove_at(7);
    l.remove_at(-1);
    EXPECT_EQ(l.count(), 3);
}

TEST(Accounts, LogInNeedsTheExactNameAndPassword)
{
    AccountList l;
    // Clear and hashed passwords are mixed; the last account's hash is built from the same text
    // that the row below types after decoding UTF-8 bytes.
    l.set_accounts({account("admin", "pw", 1), account("twin", "one", 2), account("twin", "two", 3),
                    {"hashed", hash_password(QStringLiteral("s\xe9sam")), 4, "", ""}});
    const struct {
        const char* name;
        QString typed;
        int index;
    } cases[] = {
        {"admin", "pw", 0},   {"admin", "PW", -1}, {"Admin", "pw", -1}, {"admin ", "pw", -1},
        {"twin", "two", 2},   {"twin", "one", 1},  {"twin", "pw", -1},  {"hashed", QString::fromUtf8("s\xc3\xa9sam"), 3},
        {"hashed", "sesam", -1}, {"nobody", "", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(l.find_login(c.name, c.typed), c.index) << c.name << " / " << c.typed.toStdString();
}

TEST(Accounts, SessionLogInAndPasswordCheck)
{
    UserSession s;
    s.accounts.set_accounts(builtins());
    // The new account is index 3, after the three built-ins; log_in below takes that index.
    s.accounts.apply_edit({true, "op", "pw", "pw", 138, "/p/op.opm"});
    // With nobody logged in the check fails even for an empty entry.
    EXPECT_FALSE(s.password_is_right(QString())) << "nobody logged in";
    s.log_in(3, false);
    EXPECT_EQ(s.logged_user.user_name, "op");
    EXPECT_EQ(s.logged_user.rights, 138);
    EXPECT_EQ(s.logged_user.linked_file, "/p/op.opm");
    EXPECT_TRUE(s.logged_user.role.isEmpty()) << "only the silent log-in sets the role";
    EXPECT_TRUE(s.password_is_right(QStringLiteral("pw")));
    EXPECT_FALSE(s.password_is_right(QStringLiteral("pW")));
    // The check reads the account as it is now: a changed password is asked at once.
    s.accounts.apply_edit({false, "op", "new", "new", 138, ""});
    EXPECT_FALSE(s.password_is_right(QStringLiteral("pw")));
    EXPECT_TRUE(s.password_is_right(QStringLiteral("new")));

    // Set to 1 first so the check below shows the silent log-in (second argument true) writes it
    // back to 0.
    s.logged_user.login_mode = 1;
    s.log_in(0, true);
    EXPECT_EQ(s.logged_user.role, "Administrator");
    EXPECT_EQ(s.logged_user.login_mode, 0);
    EXPECT_TRUE(s.password_is_right(QString())) << "the administrator without password takes an empty entry";
    s.log_out();
    EXPECT_EQ(s.logged_user.rights, 0);
    EXPECT_TRUE(s.logged_user.user_name.isEmpty());
}

TEST(Accounts, WrongPasswordsAreSlowedFromTheThird)
{
    const struct {
        int failures;
        int delay_ms;
    } delays[] = {{0, 0}, {1, 0}, {2, 0}, {3, 1000}, {4, 2000}, {5, 4000}, {7, 16000}, {8, 30000}, {50, 30000}};
    for (const auto& d : delays)
        EXPECT_EQ(LoginThrottle::delay_after(d.failures), d.delay_ms) << d.failures;

    LoginThrottle t;
    t.failed(100);
    t.failed(200);
    // Two failures cost nothing, so no wait is asked at the moment of the second.
    EXPECT_EQ(t.wait_ms(200), 0);
    t.failed(300);
    // The wait counts from the last failure: 1000 ms from 300 leaves 300 at 1000 and none at 1300.
    EXPECT_EQ(t.wait_ms(300), 1000);
    EXPECT_EQ(t.wait_ms(1000), 300);
    EXPECT_EQ(t.wait_ms(1300), 0);
    t.failed(1300);
    // The fourth failure at 1300 starts a fresh 2000 ms from that moment.
    EXPECT_EQ(t.wait_ms(1300), 2000);
    // succeeded clears both the count and any pending wait.
    t.succeeded();
    EXPECT_EQ(t.wait_ms(1300), 0);
    EXPECT_EQ(t.failures(), 0);
}
