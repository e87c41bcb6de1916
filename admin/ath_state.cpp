// The logged-in user (Ath_State) and the rights it applies.
#include "admin/ath_state.h"

void apply_user_rights(int /*code*/)
{
    // Rights and the start-up log-in arrive with the account subsystem.
}

void UserSession::init_privilege_tests()
{
    privilege_tests_ = {};
    privilege_tests_[1] = [this] { return (logged_user.rights & right_modify_design) != 0; };
}

bool UserSession::has_privilege_test(int index) const
{
    return index >= 0 && index < kPrivilegeTests && static_cast<bool>(privilege_tests_[index]);
}
