#include "admin/ath_state.h"

#include <array>
#include <functional>

Ath_State logged_user;

namespace {
constexpr int kPrivilegeTests = 4;
using PrivilegeTest = std::function<bool()>;
std::array<PrivilegeTest, kPrivilegeTests> g_privilege_tests;
} // namespace

void apply_user_rights(int /*code*/)
{
    // Rights and the start-up log-in arrive with the account subsystem.
}

void init_privilege_tests()
{
    g_privilege_tests = {};
    g_privilege_tests[1] = [] { return (logged_user.rights & right_modify_design) != 0; };
}

bool has_privilege_test(int index)
{
    return index >= 0 && index < kPrivilegeTests && static_cast<bool>(g_privilege_tests[index]);
}
