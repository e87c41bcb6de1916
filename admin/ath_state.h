#pragma once
// The logged-in user and the rights that enable menus and controls.
#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

struct Ath_State {
    uint8_t login_mode = 0;        // 1: "Data synchronize" asks for the password first
    QByteArray user_name = "administrator";
    QByteArray password;           // what the user typed, never the stored field
    int32_t rights = 0x37FF;
    int32_t role = 0;
    QString pm_file;               // linked preset manager file
};

constexpr int32_t right_connect = 0x002;
constexpr int32_t right_modify_design = 0x010;

// Code of apply_user_rights that also runs the start-up log-in.
constexpr int kApplyRightsStartup = 1823;

// Applies the logged-in user's rights to the user interface (code 0); with the start-up
// code it also runs the start-up log-in. Does nothing yet.
void apply_user_rights(int code);

// The user of the run: who is logged in and the privilege predicates over that user's rights.
// The shell owns one and hands `logged_user` to the windows that read it.
class UserSession {
public:
    static constexpr int kPrivilegeTests = 4;

    UserSession() = default;
    UserSession(const UserSession&) = delete;
    UserSession& operator=(const UserSession&) = delete;

    Ath_State logged_user;

    // Fills the table of four privilege predicates (slot 1 is filled).
    void init_privilege_tests();
    // True when the predicate slot `index` is filled; the predicate is not called.
    bool has_privilege_test(int index) const;

private:
    std::array<std::function<bool()>, kPrivilegeTests> privilege_tests_;
};
