#pragma once
// The road of a parameter change that the user makes on a panel control: the value goes into
// the control's row, every other control of the row follows (`set_param_widgets`), the row's
// EQ window and graph window are told, and the row goes out: DSP rows through the 50 ms output
// queue, selectors at once to the MCU, check boxes not at all. The module control windows'
// change handlers (and those of every mirror control) read the control's value and call these;
// they use only the control that raised the event and its row. A row number outside the
// parameter table changes nothing.
#include <cstdint>

class QWidget;
struct shell_objects_s;

// Knob: value stored, controls updated, EQ band (bandwidth, centre frequency, gain by the row's
// display text) and curve link told, row queued.
void apply_knob_change(const shell_objects_s& objects, QWidget* sender, int32_t row, float value);
// Fader and combo box: as the knob without the EQ window.
void apply_bar_change(const shell_objects_s& objects, QWidget* sender, int32_t row, float value);
void apply_combo_change(const shell_objects_s& objects, QWidget* sender, int32_t row, float value);
// Selector: value stored, controls updated, curve link told, row sent to the MCU at once.
void apply_radio_change(const shell_objects_s& objects, QWidget* sender, int32_t row, float value);
// Check button: 1.0 down, 0.0 up. In an exclusive group the button pressed before is released
// and queued ahead of this row. EQ bypass / bypass-all / symmetry and curve link told; queued.
void apply_btn_change(const shell_objects_s& objects, QWidget* sender, int32_t row, bool down);
// Check box: the value only (1.0 checked, 0.0 not); nothing else is updated or sent.
void apply_check_box_change(const shell_objects_s& objects, int32_t row, bool checked);

// A row got a new value from elsewhere (a value reported by the processor): its EQ band is
// updated by the row's display text ("Bandwidth@3", "CenterFreq@1", "Level@2", "Bypass",
// "Bypass_All", "Symm"), recomputed and redrawn when `redraw` is set, only stored otherwise;
// its curve link's graph window recomputes. The row's controls are not touched here. A row
// number outside the parameter table changes nothing. True when an EQ band was updated.
bool tell_row_graphs(const shell_objects_s& objects, int32_t row, bool redraw);
// Every EQ window bound to a row of the parameter table recomputes all bands and redraws.
void recalc_eq_windows(const shell_objects_s& objects);

// Puts a row into the program's 50 ms output queue.
void queue_row_output(const shell_objects_s& objects, int32_t row);
