#pragma once
// The Monitor window's connections to the rest of the program: the shell's objects and the
// logged-in user it works with, its tool bar's buttons (the connect window, the version and
// lock windows, the main window's "Save machine parameters", the preset slots, the link's
// remembered port, the end of the program), the link's port list and lock, the group dialog.
class ProgramShell;
class TImageForm;

// Gives the Monitor window the shell's objects and connects it (once, when it is made).
void wire_monitor_window(ProgramShell& shell, TImageForm& monitor);
// The Monitor window's group windows and their dialogs: the group dialog (a row on the Monitor
// window or in a group window), the name dialog, the label properties of a group window's
// label, and the group tree.
void wire_group_windows(ProgramShell& shell, TImageForm& monitor);
// The group tree shows the group buttons of the Monitor window (when both exist; for a tree
// made after the Monitor window).
void wire_group_tree(ProgramShell& shell);

// The Monitor window's part of the panel actions the link's mode switches run: mode 1 (in sync)
// hides every popup item of the window and the edit items of its mirrors, and hides the tool
// palette; any other mode shows the items again, except to a user who may not edit the panels.
// Nothing before the Monitor window exists.
void set_monitor_panel_mode(ProgramShell& shell, int mode);
// The Monitor window's part of `add_panel_display_items`: its lamps and meters enter the
// display list when it is showing.
void add_monitor_display_items(ProgramShell& shell);
