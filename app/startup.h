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

// Object names of the 40 windows in their creation order.
const QStringList& startup_window_names();

// Creates the 40 windows in order (the preset window's creation shows the main and status
// windows and runs the main window's first showing). False with *error on a failure;
// windows created until then stay and are freed by destroy_startup_windows.
bool create_startup_windows(QString* error);

// The whole start-up of the entry: splash with bmps/startup.bmp and its progress bar, the
// windows, bmps/about.bmp into the About window and bmps/Cpu_bmp.Ico as the application
// icon. The splash stays until its timer's first tick in the message loop.
bool run_startup(QString* error);

// Frees every window start-up made (reverse order), the Monitor window, the splash and the
// status dialog. Used at the end of the run and by tests.
void destroy_startup_windows();
