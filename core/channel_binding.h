#pragma once
// Channel bindings of parameter rows (TTL In, TTL Out, analogue inputs): the model half, kept
// in the rows' channel fields and in the three binding rings of DesignContext
// (set_ttl_in_channel, set_ttl_out_channel, set_ttl_analog_channel, clear_ttl_lists,
// binding_ring). What a bound control shows (ticked item, badge, hint, operable state) and
// the edit and operate modes of the controls belong to the controls layer
// (controls/control_registry.h), which follows DesignContext::channel_bound.
#include "core/design_context.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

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
