#pragma once
// The logged-in user and the rights that enable menus and controls.
#include "admin/accounts.h"
#include "admin/rights.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <functional>

// The logged-in user. Nobody is logged in at the start: no name, rights 0. The password the
// user typed is not kept: the password check compares what is typed then with the account.
struct Ath_State {
    uint8_t login_mode = 0;  // 1: "Data synchronize" asks for the password first
    QByteArray user_name;
    int32_t rights = 0;
    QByteArray role;         // set by the silent start-up log-in only
    QByteArray linked_file;  // preset manager file linked to the user
};

// Code of apply_user_rights that also runs the start-up log-in.
constexpr int kApplyRightsStartup = 1823;

// The user of the run: the account list, who is logged in, the privilege predicates over that
// user's rights and the slowing of wrong passwords. The shell owns one and hands it to the
// windows that read it.
class UserSession {
public:
    static constexpr int kPrivilegeTests = 4;

    UserSession() = default;
    UserSession(const UserSession&) = delete;
    UserSession& operator=(const UserSession&) = delete;

    Ath_State logged_user;
    AccountList accounts;
    LoginThrottle throttle;
    // Built-in account passwords (the shell reads them from the program's settings).
    builtin_passwords_s builtin_passwords;

    // Logs the account at `index` in: name, rights and linked file (and with `silent`, the
    // start-up log-in of "administrator", also the role and log-in mode 0).
    void log_in(int index, bool silent);
    // Logs the user out: no name, rights 0 (the log-in mode stays).
    void log_out();
    // The password check before connecting: whether `typed` is the password of the logged-in
    // user's account as it is stored now.
    bool password_is_right(const QString& typed) const;

    // Fills the table of four privilege predicates (slot 1 is filled).
    void init_privilege_tests();
    // True when the predicate slot `index` is filled; the predicate is not called.
    bool has_privilege_test(int index) const;
    // The predicate of slot `index` for the logged-in user; false for an empty slot. Slot 1:
    // the user may modify designs (and so update the firmware).
    bool privilege(int index) const;
    static constexpr int kModifyDesignPrivilege = 1;

private:
    std::array<std::function<bool()>, kPrivilegeTests> privilege_tests_;
};
