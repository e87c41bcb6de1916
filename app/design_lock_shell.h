#pragma once
// Wires the design lock's three windows (Lock Design, Set Password, Decipher) to each other
// and to what the lock switches: every control bound to a row and every group button, the
// tool palette, the panel windows' mode and popup items, and the status window's lock pane.
class ProgramShell;

// Once the three lock windows exist.
void wire_design_lock(ProgramShell& shell);
// What a set (true) or released (false) lock switches.
void apply_design_lock(ProgramShell& shell, bool locked);
