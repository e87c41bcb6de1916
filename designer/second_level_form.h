#pragma once
// The second-level window of a module control window (a TComponentForm of its own).
class QWidget;
class TComponentForm;

// The click of `first`'s level button `sender`: refused with "Lock just now" while the design is
// locked; otherwise the button's window is shown, created and built from the "_2" lines the
// first time. Returns the window shown, null when none.
TComponentForm* open_second_level_window(TComponentForm* first, QWidget* sender);
