#pragma once
// Opening and closing the design window of a single-processor design (slot 4 of the shell's
// design-window table). The main window's New and Open call them; the rest of a new
// document's state (caption, panels, flags) is the document commands' business.
class ProgramShell;
class TDSPDForm;

// Closes the open design window, sets editor_kind to a single-processor design, creates an
// empty design window beside the palette and below the main window, puts it into slot 4, shows
// the palette rebuilt for single-processor designs, and shows the window (listed in the Window
// menu) when `show`.
TDSPDForm* new_dsp_window(ProgramShell& shell, bool show = true);

// Takes the design window out of the Window menu, frees it (its modules and their parameter
// rows with it) and empties slot 4. Nothing when no design window is open.
void close_dsp_window(ProgramShell& shell);
