#pragma once
// Channel bindings of parameter rows (TTL In, TTL Out, analogue inputs) kept in the rows'
// channel fields and in the three binding rings of core/globe.h, and the switch of the
// parameter controls between edit mode (popup items for layout) and operate mode.
#include "core/globe.h"
#include "controls/param_control.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <vector>

class QWidget;

inline constexpr int kMaxChannel = 32;

// Refill of the channel assignment window for a control's channel of one kind; installed by
// the window that shows the assignments. Unset: nothing is refreshed.
using channel_view_refresh_fn = std::function<void(QWidget* control, int kind)>;
void set_channel_view_refresh(channel_view_refresh_fn fn);
void refresh_channel_view(QWidget* control, int kind);

// Whether the design lock is set; installed by the lock window. Unset: not locked.
void set_design_lock_query(std::function<bool()> fn);
bool design_locked();

// Bind a row to channel n (1..32): the row's channel byte and its bound bit are set; a row
// whose main control exists and is of the kind's class gets the channel item ticked, its
// badge redrawn, its hint set and its node (the row's waiting node completed, else a new one);
// a row without main control gets a waiting node. Returns false, changing nothing, for a row
// number out of range or a channel outside 1..32.
bool set_ttl_in_channel(int row, int channel);
bool set_ttl_out_channel(int row, int channel);
bool set_ttl_analog_channel(int row, int channel);

// Frees every node of the three binding rings.
void clear_ttl_lists();

// The binding ring of a kind (1 TTL In, 2 TTL Out, 3 analog).
intrusive_ring<ttl_binding_s>& binding_ring(int kind);

// Popup items of the channel menus: shown unless mode is 1 (in sync).
void set_param_menus_visible(int mode);
// Popup items of every row's main control: non-zero operate (hidden), 0 edit (shown).
void set_param_widgets_mode(int mode);
// Popup items of one control at a place (1 module control window, 2 Monitor or group window);
// mode 1 hides them, any other value shows them.
void set_widget_menus_mode(QWidget* control, int place, int mode);
// Makes the controls of all rows and every group button operable or not: while the design
// lock is set none is operable; otherwise controls bound to a channel are not, module-window
// controls are, and mirrors and group buttons follow `mode` (1 operable, 0 not).
void set_widgets_enabled(int mode);
// One control: mode 1 operable when its binding allows, otherwise not operable.
void set_widget_drag(QWidget* control, int mode);
// The row number a control shows (a selector's zone highlight is cleared); 0 for null and
// for classes that show no row.
int32_t widget_param_index(QWidget* control);

// One module of a design window as the module listing shows it.
struct module_dump_s {
    QByteArray title;
    struct group_s {
        int32_t first_row = 0;
        QByteArray name;
    };
    std::vector<group_s> groups;  // its element-group list
};
// Writes the module list to the debug log: per module a rule line with its title, then one
// line per element group numbered across all modules from 0.
void dump_module_list(const std::vector<module_dump_s>& modules);
