#pragma once
// The road of a parameter change that the user makes on a panel control: the value is set in
// the control's row with its origin, and the design context announces it. Every other control
// of the row follows, the row's EQ window and graph window follow, and the shell sends the
// row: DSP rows through the 50 ms output queue, selectors at once to the MCU, check boxes not
// at all. The module control windows' change handlers (and those of every mirror control)
// read the control's value and call these; they use only the control that raised the event
// and its row. A row number outside the parameter table changes nothing.
#include <cstdint>

class QWidget;
struct shell_objects_s;

// Knob, fader and combo box: the row takes the value (queued for the processor).
void apply_knob_change(const shell_objects_s& objects, QWidget* sender, int32_t row, float value);
void apply_bar_change(const shell_objects_s& objects, QWidget* sender, int32_t row, float value);
void apply_combo_change(const shell_objects_s& objects, QWidget* sender, int32_t row, float value);
// Selector: the row takes the value (sent to the MCU at once).
void apply_radio_change(const shell_objects_s& objects, QWidget* sender, int32_t row, float value);
// Check button: 1.0 down, 0.0 up. In an exclusive group the button pressed before is released
// (its row takes 0 and goes out ahead of this row).
void apply_btn_change(const shell_objects_s& objects, QWidget* sender, int32_t row, bool down);
// Check box: the value only (1.0 checked, 0.0 not); it is not sent.
void apply_check_box_change(const shell_objects_s& objects, int32_t row, bool checked);

// Every EQ window bound to a row of the parameter table recomputes all bands and redraws (the
// end of a display tick that showed values read back from the processor).
void recalc_eq_windows(const shell_objects_s& objects);
