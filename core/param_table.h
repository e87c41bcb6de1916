#pragma once
// Operations that keep the parameter rows and the controls bound to them consistent:
// pushing a row's value to its controls, removing a module's rows with renumbering of
// everything that holds a row number, resetting the meters, and the off-line check.
#include "core/globe.h"

#include <cstdint>
#include <functional>

class QWidget;

// Shows row `row`'s value on its main control and every mirror (no change events). With a
// main control its class chooses the setter for all; without one each mirror is set by its
// own class. Knob, fader, combo box and selector skip `sender`; check buttons (down at 1.0)
// and level meters are set including the sender; a main lamp is lit at exactly 1.0, mirror
// lamps at 0.5 or more. A row number out of range does nothing.
void set_param_widgets(uint8_t unused, int row, QWidget* sender);

// A button group loses one member; the node is unlinked and freed with its last member.
void release_button_group(button_group_s* node);

// Removes every row of the module (`dsp_index`, `module_id`) and returns how many were removed.
// Removed rows release their button group, curve binding, binding nodes and (unless the
// program is closing) mirrors; every later row moves down, and every holder of a row number
// is renumbered: controls' para_idx (main and mirrors), graph windows through their buttons,
// binding nodes, the output queue, the control clipboard, percent references and the
// installed renumber listeners. Last, the module release hook frees the module's element
// groups and control window.
int remove_module_params(dsp_node_s* module, int32_t module_id, int32_t dsp_index);

// Frees a removed module's element-group list and (unless `closing`) its control window;
// installed by the design side.
using module_release_fn = std::function<void(dsp_node_s* module, bool closing)>;
void set_module_release_hook(module_release_fn fn);

// Called after rows moved with the map old row -> new row (-1 removed), for holders of row
// numbers outside this file (e.g. the 3rd Party Control grid). Returns an id for removal.
using row_renumber_fn = std::function<void(const std::function<int(int old_row)>& map)>;
int add_row_renumber_listener(row_renumber_fn fn);
void remove_row_renumber_listener(int id);

// True when the program is off line. On line it returns false and, when `warn` is set, first
// shows the status dialog "Warning" / "You must first disconnect from the device.".
bool check_offline(int unused, bool warn);

// Every row whose main control is a lamp or a level meter: value := minimum, then shown.
void reset_meters();
