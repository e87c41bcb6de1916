#pragma once
// Opening and closing the design window of a single-processor design (slot 4 of the shell's
// design-window table). The main window's New and Open call them; the rest of a new
// document's state (caption, panels, flags) is the document commands' business.
class ProgramShell;
class TDSPDForm;
class TMDForm;

// Closes the open design window, sets editor_kind to a single-processor design, creates an
// empty design window beside the palette and below the main window, puts it into slot 4,
// rebuilds the palette for single-processor designs, and lists the window in the Window menu
// when `show`. The palette and the window show only for a logged-in user who may modify
// designs (the window only when `show`).
TDSPDForm* new_dsp_window(ProgramShell& shell, bool show = true);

// Takes the design window out of the Window menu, frees it (its modules and their parameter
// rows with it) and empties slot 4; a BRIX system's windows (slots 0..3 and 5) go the same
// way. Nothing when no design window is open.
void close_dsp_window(ProgramShell& shell);

// Closes the open design windows, sets editor_kind to a BRIX system and creates the Machine
// Deployment window right of the palette (the palette's top and height, the main window's width
// less the palette's), puts it into slot 5, fills the palette's system tree with its two roots
// and the module tree for BRIX systems, and lists the window in the Window menu. The palette and
// the window show only for a logged-in user who may modify designs.
TMDForm* new_md_window(ProgramShell& shell);
// The Machine Deployment window of the open BRIX system, or null.
TMDForm* md_window(const ProgramShell& shell);

// Closes the module control windows of the open single-processor design (the developer test
// window's "close element").
void close_module_windows(ProgramShell& shell);
