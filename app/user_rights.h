#pragma once
// The logged-in user in the running program: the rights pass over the main window's menus,
// tool buttons and the open windows (found by their object names), the operator layout, the
// start-up log-in, the log-in dialog of "Logout", and the password check of "Data synchronize".
class ProgramShell;

// Applies the logged-in user's rights word; with kApplyRightsStartup it first runs the start-up
// log-in: the silent log-in of "administrator", or (word 0 applied first) the log-in dialog,
// after which nothing more happens until a log-in succeeds.
void apply_user_rights(ProgramShell& shell, int code);

// The menu pass alone with the logged-in user's word (at the end of start-up, before anybody
// logged in: nothing the rights decide is live).
void apply_menu_rights(ProgramShell& shell);

// "Logout": off line the user is logged out (word 0 applied) and the log-in dialog shows; on
// line the dialog refuses with the status dialog and the user stays.
void open_login_dialog(ProgramShell& shell, bool log_out_first);

// Connects the user-management window's start-up log-in, the main window's "Logout" and the
// connect window's password check (made once those windows exist).
void wire_user_windows(ProgramShell& shell);
