#pragma once
// The Monitor window's connections to the rest of the program: the shell's objects and the
// logged-in user it works with, its tool bar's buttons (the connect window, the version and
// lock windows, the main window's "Save machine parameters", the preset slots, the link's
// remembered port, the end of the program), the link's port list and lock, the group dialog.
class ProgramShell;
class TImageForm;

// Gives the Monitor window the shell's objects and connects it (once, when it is made).
void wire_monitor_window(ProgramShell& shell, TImageForm& monitor);
