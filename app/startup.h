#pragma once
// Start-up of the program after the single-instance check: the splash, the 40 long-lived
// windows created once in a fixed order (main window first), the About picture and the
// application icon. Every step that fails names the file it could not use.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// Application title of an edition (it also names the single-instance lock); none for an
// unknown edition value, which keeps the toolkit's default title.
std::optional<QString> application_title(int32_t edition);

class ProgramShell;

// A second start asked the running copy to come forward: its window in front (the operator's
// Monitor window, every other user's main window) is shown when hidden, restored when
// minimised, and raised; a dialog waiting for the user (the log-in) stays in front of it.
void raise_running_copy(ProgramShell& shell);

// Object names of the 40 windows in their creation order.
const QStringList& startup_window_names();

// The start-up itself is ProgramShell's (app/shell.h): create_startup_windows, run_startup and
// destroy_startup_windows.
