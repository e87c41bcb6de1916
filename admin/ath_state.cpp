// The logged-in user (Ath_State) and the rights it applies.
#include "admin/ath_state.h"

void UserSession::log_in(int index, bool silent)
{
    // An index out of range changes nothing, so the previous user stays logged in.
    if (index < 0 || index >= accounts.count())
        return;
    // accounts() calls settle(), so the fields copied are the current ones.
    const account_s& a = accounts.accounts()[static_cast<size_t>(index)];
    logged_user.user_name = a.name;
    logged_user.rights = a.rights;
    logged_user.linked_file = a.linked_file;
    // A log-in that is not silent keeps the role and log-in mode the session already had.
    if (silent) {
        logged_user.role = a.role;
        logged_user.login_mode = 0;
    }
}

void UserSession::log_out()
{
    // login_mode is not reset here.
    logged_user.user_name.clear();
    logged_user.rights = 0;
    logged_user.role.clear();
    logged_user.linked_file.clear();
}

bool UserSession::password_is_right(const QString& typed) const
{
    if (logged_user.user_name.isEmpty())
        return false;
    // Matches against the account as stored now, so a password changed after the log-in is the one
    // that counts.
    return accounts.find_login(logged_user.user_name, typed) >= 0;
}

void UserSession::init_privilege_tests()
{
    // Resets all four slots to empty before filling slot 1.
    privilege_tests_ = {};
    // Reads rights when it is called, so the result follows later log-ins and log-outs.
    privilege_tests_[1] = [this] { return (logged_user.rights & right_modify_design) != 0; };
}

bool UserSession::has_privilege_test(int index) const
{
    return index >= 0 && index < kPrivilegeTests && static_cast<bool>(privilege_tests_[index]);
}

bool UserSession::privilege(int index) const
{
    // The short circuit keeps an empty or out-of-range slot from being called.
    return has_privilege_test(index) && privilege_tests_[static_cast<size_t>(index)]();
}
