/*
 * Holds the run's account list and the rules around it. load_or_create either creates the built-in
 * accounts, reads the file, or refuses it. A refused file sets refused_, which blocks every later
 * save. Background creation keeps shared futures in pending_. settle() waits for them and moves
 * each hash into the empty password of its account, and the methods that change the list or match
 * passwords call it first. Saving rewrites every password into its stored form before writing.
 * LoginThrottle turns a run of failures into a growing wait.
 */
#include "admin/accounts.h"

#include "admin/password_hash.h"
#include "admin/rights.h"
#include "platform/debug_log.h"
#include "platform/settings.h"
#include "platform/text8.h"

#include <QFileInfo>

#include <algorithm>
#include <chrono>

namespace {
// Used by login_required. The three built-in accounts alone, with administrator's empty password,
// allow the silent log-in; a fourth account requires the dialog.
constexpr int kSilentLoginMaxAccounts = 3;
const QByteArray kAdministrator = QByteArrayLiteral("administrator");
constexpr int32_t kZephaRights = 0xFFFF;
constexpr int32_t kEngineerRights = 0x2FFF;
constexpr int32_t kAdministratorRights = 0x37FF;

// A reason that another sentence follows ends with its full stop (a system's reason has none).
QString as_sentence(const QString& text)
{
    // Example: "Permission denied" becomes "Permission denied.", while "Done." and an empty text
    // are returned unchanged.
    const QString t = text.trimmed();
    if (t.isEmpty() || t.endsWith(QLatin1Char('.')) || t.endsWith(QLatin1Char('!')) || t.endsWith(QLatin1Char('?')))
        return t;
    return t + QLatin1Char('.');
}
} // namespace

builtin_passwords_s builtin_passwords_from_settings()
{
    builtin_passwords_s p;
    p.zepha = platform::program_setting(QStringLiteral("Accounts/ZEPHA_password"), p.zepha);
    p.engineer = platform::program_setting(QStringLiteral("Accounts/Engineer_password"), p.engineer);
    return p;
}

AccountList::load_report_s AccountList::load_or_create(const QString& path, const builtin_passwords_s& builtin,
                                                       uint8_t& login_mode, creation when)
{
    // Drains hashes pending from an earlier creation, so they cannot later be put into the
    // accounts of this load.
    settle();
    path_ = path;
    refused_ = false;
    creation_pending_ = false;
    load_report_s report;
    login_mode = 0;
    const QFileInfo info(path);
    // A dangling symlink counts as existing. It goes on to the load, where it is not a regular
    // file and so is refused rather than written through.
    if (!info.exists() && !info.isSymLink()) {
        create_builtin_accounts(builtin, when);
        report.result = load_result::created;
        if (when == creation::in_background) {
            creation_pending_ = true;
            return report;
        }
        QString error;
        // The login_mode reference was set to 0 above, so a created file stores mode 0.
        if (!save(login_mode, &error))
            report.message = error;
        return report;
    }
    QByteArray bytes;
    QString error;
    if (load_account_file_bytes(path, bytes, &error)) {
        account_read_result_s r = read_account_bytes(bytes);
        if (r.ok) {
            login_mode = r.file.login_mode;
            accounts_ = std::move(r.file.accounts);
            report.result = load_result::read;
            // Clear-text passwords of an older file do not stay on disk: it is written again
            // with hashes at once.
            const bool clear_text = std::any_of(accounts_.begin(), accounts_.end(), [](const account_s& a) {
                return !a.password.isEmpty() && !is_hashed_password(a.password);
            });
            // save() rewrites every password with password_field_for_saving. A failure leaves the
            // list read but reports that the clear text remains on disk.
            if (clear_text && !save(login_mode, &error))
                report.message = as_sentence(error) + QStringLiteral(" Its passwords stay readable in the file.");
            return report;
        }
        error = QStringLiteral("The account file \"%1\" is damaged: %2 (at byte %3).")
                    .arg(path, r.error)
                    .arg(r.offset);
    }
    // Refused: nobody may log in until the file is mended and the program started again (the
    // file is read only here), and it stays as it is.
    refused_ = true;
    // Clearing the list is what keeps anyone from logging in while the file is refused.
    accounts_.clear();
    report.result = load_result::refused;
    report.message = as_sentence(error)
                     + QStringLiteral(" Nobody is logged in: mend the file and start the program again (the accounts "
                                      "are read only at start). The file is not changed.");
    platform::debug_log(report.message);
    return report;
}

bool AccountList::hashes_ready() const
{
    // wait_for with zero seconds only polls. With nothing pending, all_of gives true.
    return std::all_of(pending_.begin(), pending_.end(), [](const pending_hash_s& p) {
        return p.hash.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
}

void AccountList::settle() const
{
    // get() blocks until the hash is done; the shared_future lets this const method read it. Only
    // the first account of that name whose password is still empty takes the hash, and the break
    // stops a second account from taking it too.
    for (const pending_hash_s& p : pending_) {
        const QByteArray hash = p.hash.get();
        for (account_s& a : accounts_)
            if (a.name == p.name && a.password.isEmpty()) {
                a.password = hash;
                break;
            }
    }
    pending_.clear();
}

bool AccountList::write_created_file(uint8_t login_mode, QString* error)
{
    // True when nothing is pending, for example after a file was read or the created file was
    // already written.
    if (!creation_pending_)
        return true;
    return save(login_mode, error);
}

bool AccountList::save(uint8_t login_mode, QString* error)
{
    settle();
    // Cleared even if the write below fails or is refused, so a failed save still ends the pending
    // creation.
    creation_pending_ = false;
    if (refused_) {
        if (error)
            *error = QStringLiteral("The account file \"%1\" could not be read at start-up; the accounts are not "
                                    "saved to it.")
                         .arg(path_);
        return false;
    }
    // The passwords are replaced in memory too, so after a save the list holds the stored form.
    for (account_s& a : accounts_)
        a.password = password_field_for_saving(a.password);
    return save_account_file_bytes(path_, write_account_bytes(login_mode, accounts_), error);
}

void AccountList::create_builtin_accounts(const builtin_passwords_s& builtin, creation when)
{
    settle();
    accounts_.clear();
    // In the background an account's field stays empty until settle() puts its hash in; no
    // use of the list sees it before.
    auto password = [this, when](const QByteArray& name, const QString& typed) {
        // An empty typed password is hashed at once even in the background, so it never leaves a
        // pending entry.
        if (when == creation::at_once || typed.isEmpty())
            return hash_password(typed);
        pending_.push_back({name, std::async(std::launch::async, hash_password, typed).share()});
        return QByteArray();
    };
    // Each insert goes to the front, so the order of the calls is reversed in the list. The
    // aggregate order is name, password, rights, role, linked file.
    auto at_head = [this](account_s a) { accounts_.insert(accounts_.begin(), std::move(a)); };
    at_head({QByteArrayLiteral("ZEPHA"), password("ZEPHA", builtin.zepha), kZephaRights, {}, {}});
    at_head({QByteArrayLiteral("Engineer"), password("Engineer", builtin.engineer), kEngineerRights, {}, {}});
    at_head({kAdministrator, QByteArray(), kAdministratorRights, QByteArrayLiteral("Administrator"), {}});
}

bool AccountList::is_hidden(const QByteArray& name)
{
    return name == "ZEPHA" || name == "Engineer";
}

QString AccountList::list_entry(const account_s& a)
{
    return platform::from_8bit(a.name) + QStringLiteral("   [") + platform::from_8bit(a.role) + QLatin1Char(']');
}

std::vector<int> AccountList::visible_indexes() const
{
    std::vector<int> out;
    // The indexes refer to the full list, so a row of the visible list maps back to its account.
    // Example: for administrator, Engineer, ZEPHA, bob the result is {0, 3}.
    for (int i = 0; i < count(); ++i)
        if (!is_hidden(accounts_[static_cast<size_t>(i)].name))
            out.push_back(i);
    return out;
}

QStringList AccountList::list_entries() const
{
    QStringList out;
    for (int i : visible_indexes())
        out << list_entry(accounts_[static_cast<size_t>(i)]);
    return out;
}

int AccountList::find(const QByteArray& name) const
{
    for (int i = 0; i < count(); ++i)
        if (accounts_[static_cast<size_t>(i)].name == name)
            return i;
    return -1;
}

int AccountList::find_login(const QByteArray& name, const QString& typed) const
{
    // Waits for any background hash so that a built-in account is matched against its hash, not
    // against the empty placeholder.
    settle();
    for (int i = 0; i < count(); ++i) {
        const account_s& a = accounts_[static_cast<size_t>(i)];
        if (a.name == name && password_matches(a.password, typed))
            return i;
    }
    return -1;
}

// The first failing check wins. Example: a new account with an empty name gives empty_name even
// when its two passwords differ.
account_edit_check AccountList::check_edit(const account_edit_s& edit) const
{
    if (edit.name.isEmpty())
        return account_edit_check::empty_name;
    if (edit.is_new && find(edit.name) >= 0)
        return account_edit_check::name_taken;
    if (edit.password1 != edit.password2)
        return account_edit_check::passwords_differ;
    if (edit.is_new && count() >= kMaxAccounts)
        return account_edit_check::too_many;
    return account_edit_check::ok;
}

bool AccountList::apply_edit(const account_edit_s& edit)
{
    settle();
    // The role comes from role_for_account and is not taken from the editor.
    const QByteArray role = role_for_account(edit.name, edit.rights);
    if (edit.is_new) {
        // Checked again here because the caller may apply an edit without calling check_edit.
        if (count() >= kMaxAccounts)
            return false;
        accounts_.push_back({edit.name, hash_password(edit.password1), edit.rights, role, edit.linked_file});
        return true;
    }
    // Hashed once before the loop, so every account of that name gets the same field. An empty
    // entry leaves the stored passwords unchanged.
    const QByteArray password = edit.password1.isEmpty() ? QByteArray() : hash_password(edit.password1);
    for (account_s& a : accounts_) {
        if (a.name != edit.name)
            continue;
        if (!password.isEmpty())
            a.password = password;
        a.rights = edit.rights;
        a.linked_file = edit.linked_file;
        a.role = role;
    }
    return true;
}

void AccountList::remove_at(int index)
{
    settle();
    // An index out of range is ignored.
    if (index >= 0 && index < count())
        accounts_.erase(accounts_.begin() + index);
}

bool AccountList::login_required() const
{
    const int admin = find(kAdministrator);
    if (admin < 0)
        return false;
    // Only the first account named administrator is looked at. Its password field is read without
    // settle(), and its count includes hidden accounts.
    return !accounts_[static_cast<size_t>(admin)].password.isEmpty() || count() > kSilentLoginMaxAccounts;
}

startup_login_kind AccountList::startup_login(int* admin_index) const
{
    const int admin = find(kAdministrator);
    if (admin_index)
        *admin_index = admin;
    if (admin < 0)
        return startup_login_kind::nobody;
    return login_required() ? startup_login_kind::dialog : startup_login_kind::silent;
}

int LoginThrottle::delay_after(int failures)
{
    if (failures <= kFreeFailures)
        return 0;
    int delay = kFirstDelayMs;
    // failures 3 gives 1000, 4 gives 2000 and 5 gives 4000. At 8 the loop reaches 32000 and min
    // caps it at 30000. The loop stops once the cap is reached, so large counts cannot overflow.
    for (int i = kFreeFailures + 1; i < failures && delay < kMaxDelayMs; ++i)
        delay *= 2;
    return std::min(delay, kMaxDelayMs);
}

void LoginThrottle::failed(qint64 now_ms)
{
    // Keeps the counter bounded; the wait has long since reached its cap.
    if (failures_ < 1000)
        ++failures_;
    // The next try is measured from the time of this failure, not from the previous wait.
    ready_at_ms_ = now_ms + delay_after(failures_);
}
