#pragma once
// The language editor in the program: which windows it harvests and translates, and the
// translation of windows made at run time.
class ProgramShell;
class QWidget;

// Hands the editor the program's windows and the progress window, then loads or harvests the
// language table and translates every window (once every start-up window exists).
void start_languages(ProgramShell& shell);
// Translates a window made at run time (a design window, the palette after its rebuild) from
// the current language's file, reading the window's own section; nothing without that file.
void translate_new_window(ProgramShell& shell, QWidget* window);
