#pragma once
// The end of the program. Its own ways out (File > Exit, the main window's close box, the
// log-in dialog's "Exit", the operator's Monitor "Exit") all close the main window, whose close
// query asks first about an update of the processor's code that runs, then the save questions.
// Once the main window has closed the program ends, whatever windows are open: the windows
// that refuse a close from the user (the log-in dialog while nobody is logged in, the
// operator's Monitor window) do not hold it.
class ProgramShell;

// While a firmware update or a DSP code update runs, asks whether to stop it and exit
// ("Confirm", Yes/No); true when none runs or every question was answered Yes. An update that
// ends by itself while its question shows takes the question back and the exit asks instead
// whether to exit now ("The DSP code update has ended. Exit now?"): true on Yes.
bool updates_allow_exit(ProgramShell& shell);

// Ends the program when the main window has closed (the entry's wiring; a test that runs the
// message loop makes the same): an MCU update still running stops, every window that shows
// gets its close (and its own clean-up), and the message loop ends.
void end_program_with_main_window(ProgramShell& shell);
