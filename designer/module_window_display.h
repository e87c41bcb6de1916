#pragma once
// The lamps and meters of a module control window in the processor's display list: a shown
// window registers the DSP word addresses of its lamps and meters (one count per control), a
// closed window releases them.
#include <cstdint>
#include <vector>

class DisplayList;
class QWidget;
struct shell_objects_s;

// The display list a panel window registers in: a module control window's own design's list,
// otherwise the current design window's (slot 4 of the design-window table); null when none.
DisplayList* window_display_list(const shell_objects_s& objects, QWidget* window);

// Rows of the window's lamps ("TBrix_imled") and meters ("TLedBar"), in component order.
std::vector<int> window_meter_rows(QWidget* window);

// A window shown: its lamps and meters of DSP rows enter the window's display list (only while
// on line, no synchronisation running and no preset change pending); new addresses are sent.
void register_window_meters(const shell_objects_s& objects, QWidget* window);
// The resend after the list was cleared: the same without the on-line tests.
void resend_window_meters(const shell_objects_s& objects, QWidget* window);
// A window closed: its lamps and meters leave the list (only while on line); released
// positions are sent.
void release_window_meters(const shell_objects_s& objects, QWidget* window);
