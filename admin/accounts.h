#pragma once
// The account list of the run (the ring of the account file, in file order) and what the
// user-management window, the account editor and the log-in do with it: loading or creating
// "AUD.DAT", saving it with hashed passwords, the visible list entries, the editor's checks
// and changes, the log-in match and the start-up log-in rule.
#include "admin/account_file.h"

#include <QString>
#include <QStringList>

#include <future>
#include <vector>

// Passwords of the built-in hidden accounts (the defaults are the installation's; a setting
// may replace them).
struct builtin_passwords_s {
    QString zepha = QStringLiteral("731950qmv");
    QString engineer = QStringLiteral("57rovkal29");
};

// The built-in passwords as the installation's settings give them ("Accounts/ZEPHA_password"
// and "Accounts/Engineer_password" of the program folder's settings file), else the defaults.
builtin_passwords_s builtin_passwords_from_settings();

// What the account editor's "OK" hands over.
struct account_edit_s {
    bool is_new = true;    // the name edit is enabled
    QByteArray name;
    QString password1;     // empty for an edited account: keep its password
    QString password2;
    int32_t rights = 0;    // the editor's working word
    QByteArray linked_file;
};

// too_many: a new account beyond the kMaxAccounts the file holds.
enum class account_edit_check { ok, empty_name, name_taken, passwords_differ, too_many };

// How the start-up log-in goes: the log-in dialog, the silent log-in of "administrator", or
// nobody (no account of that name).
enum class startup_login_kind { dialog, silent, nobody };

class AccountList {
public:
    enum class load_result { read, created, refused };
    // When a missing file is created: at once, or once the built-in passwords are hashed on
    // worker threads (write_created_file writes it; the hashes take a good part of a second).
    enum class creation { at_once, in_background };
    struct load_report_s {
        load_result result = load_result::read;
        QString message; // for created and refused: what went wrong, naming the file
    };

    const std::vector<account_s>& accounts() const
    {
        settle();
        return accounts_;
    }
    int count() const { return static_cast<int>(accounts_.size()); }
    const QString& path() const { return path_; }

    // Reads the file at `path`, or creates the built-in accounts and writes it when there is
    // none. A file that exists but cannot be read or is damaged is refused: the list stays
    // empty (nobody can log in) and the file is never written during this run. The log-in mode
    // comes from the file (0 otherwise). A file read with clear-text passwords is written again
    // at once with hashes (message set when that fails).
    // With creation::in_background, a missing file is written by write_created_file (or any
    // save) instead, and the report of the write comes from there.
    load_report_s load_or_create(const QString& path, const builtin_passwords_s& builtin, uint8_t& login_mode,
                                 creation when = creation::at_once);
    // A file created in the background is not written yet.
    bool creation_pending() const { return creation_pending_; }
    // The built-in passwords' hashes are done (never waits).
    bool hashes_ready() const;
    // Writes the file created in the background (waiting for its hashes); true when nothing
    // was pending. False with *error when the write failed.
    bool write_created_file(uint8_t login_mode, QString* error);
    // Writes the file; clear-text passwords are hashed first. False with *error (also when the
    // file was refused at start).
    bool save(uint8_t login_mode, QString* error);
    bool file_refused() const { return refused_; }

    // Empties the list and puts "ZEPHA", "Engineer" and "administrator" in front, in that
    // order of creation (so the list begins "administrator", "Engineer", "ZEPHA"). In the
    // background, the two passwords are hashed on worker threads; every use of the list waits
    // for them.
    void create_builtin_accounts(const builtin_passwords_s& builtin, creation when = creation::at_once);
    // Replaces the list (reading a file).
    void set_accounts(std::vector<account_s> accounts)
    {
        settle();
        accounts_ = std::move(accounts);
    }

    // "ZEPHA" and "Engineer" are never listed.
    static bool is_hidden(const QByteArray& name);
    // name + "   [" + role + "]"
    static QString list_entry(const account_s& a);
    // The visible accounts in list order: their indexes and entries.
    std::vector<int> visible_indexes() const;
    QStringList list_entries() const;

    // The first account of that name, or -1.
    int find(const QByteArray& name) const;
    // The first account whose name and password both match, or -1.
    int find_login(const QByteArray& name, const QString& typed) const;

    account_edit_check check_edit(const account_edit_s& edit) const;
    // A new account is appended; an edited one (every account of its name) gets the password
    // when one was entered, the rights word, the linked file and the role of the word. False,
    // and nothing changes, for a new account the file could not hold.
    bool apply_edit(const account_edit_s& edit);
    // Removes the account at `index` only.
    void remove_at(int index);

    // "administrator" has a password, or there are more than 3 accounts: a log-in is needed.
    bool login_required() const;
    startup_login_kind startup_login(int* admin_index) const;

private:
    // Puts the hashes of the background into their accounts (waiting for them).
    void settle() const;
    struct pending_hash_s {
        QByteArray name;
        std::shared_future<QByteArray> hash;
    };
    mutable std::vector<account_s> accounts_;
    mutable std::vector<pending_hash_s> pending_;
    QString path_;
    bool refused_ = false;
    bool creation_pending_ = false;
};

// Slows repeated wrong passwords: from the third failure in a row the next try waits, one
// second at first, twice as long after each further failure, at most half a minute.
class LoginThrottle {
public:
    static constexpr int kFreeFailures = 2;
    static constexpr int kFirstDelayMs = 1000;
    static constexpr int kMaxDelayMs = 30000;

    // The wait after `failures` wrong passwords in a row.
    static int delay_after(int failures);

    void failed(qint64 now_ms);
    void succeeded() { failures_ = 0; ready_at_ms_ = 0; }
    // Milliseconds until the next try is taken (0: now).
    qint64 wait_ms(qint64 now_ms) const { return ready_at_ms_ > now_ms ? ready_at_ms_ - now_ms : 0; }
    int failures() const { return failures_; }

private:
    int failures_ = 0;
    qint64 ready_at_ms_ = 0;
};
