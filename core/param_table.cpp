// The parameter table operations of DesignContext: pushing a row's value to its controls, button
// groups, and the removal of a module's rows with the renumbering of everything that names them.
#include "core/design_context.h"

#include <algorithm>

// Stores the value and announces it with its origin and sender; returns false when row() resolves
// no row.
bool DesignContext::set_row_value(int r, float value, value_origin origin, const QObject* sender)
{
    parameterlist* p = row(r);
    if (!p)
        return false;
    p->value = value;
    emit row_value_changed(r, origin, sender);
    return true;
}

// Unlike set_row_value, stores without emitting row_value_changed; announce_row_value can emit it
// later.
bool DesignContext::store_reported_value(int r, float value)
{
    parameterlist* p = row(r);
    if (!p)
        return false;
    p->value = value;
    return true;
}

void DesignContext::announce_row_value(int r, value_origin origin, const QObject* sender)
{
    if (row(r))
        emit row_value_changed(r, origin, sender);
}

void DesignContext::release_button_group(button_group_s* node)
{
    if (!node)
        return;
    // A group shared by several rows counts its extra members: each release but the last only
    // lowers that count.
    if (node->extra_members != 0) {
        --node->extra_members;
        return;
    }
    // A node held by button_groups is freed through that container; any other node is deleted
    // directly.
    if (button_groups.contains(node))
        button_groups.erase(node);
    else
        delete node;
}

int DesignContext::remove_module_params(dsp_node_s* module, int32_t module_id, int32_t dsp_index)
{
    const int count = row_count();
    // First pass: new_row gives each old row its number after the removal, or -1 for a removed
    // row. With rows 0..4 where rows 1 and 3 belong to the module, new_row is {0,-1,1,-1,2} and
    // removed is 2.
    std::vector<int> new_row(static_cast<std::size_t>(count), -1);
    std::vector<int> removed_rows;
    int removed = 0;
    for (int i = 0; i < count; ++i) {
        const parameterlist& r = parameter_table[static_cast<std::size_t>(i)];
        if (r.dsp_index == dsp_index && r.module_id == module_id) {
            ++removed;
            removed_rows.push_back(i);
        } else {
            new_row[static_cast<std::size_t>(i)] = i - removed;
        }
    }
    const RowMap map(new_row);

    if (removed > 0) {
        // Rows that go: release what they own; the controls layer takes their controls off
        // the panels (unless the program is closing).
        for (int i : removed_rows) {
            parameterlist& r = parameter_table[static_cast<std::size_t>(i)];
            release_button_group(r.button_group);
            r.button_group = nullptr;
            r.curve_binding.reset();
            // Each channel kind's binding ring loses its nodes on the row. binding_node_dropped is
            // emitted at most once per kind, and only when one of those nodes had a control.
            for (int kind = channel_ttl_in; kind <= channel_analog; ++kind) {
                auto& ring = binding_ring(kind);
                bool dropped_main = false;
                for (ttl_binding_s* n = ring.first(); n;) {
                    if (n->row == i) {
                        dropped_main = dropped_main || n->has_control;
                        n = ring.erase(n);
                    } else {
                        n = ring.next(n);
                    }
                }
                if (dropped_main && !app_closing)
                    emit binding_node_dropped(i, kind);
            }
        }
        // Emitted while the removed rows still stand at their old numbers, before any renumbering.
        emit rows_removing(removed_rows, app_closing != 0);

        // Row numbers held here.
        for (int kind = channel_ttl_in; kind <= channel_analog; ++kind)
            for (auto& n : binding_ring(kind))
                n.row = map(n.row);
        for (auto it = control_clipboard.begin(); it != control_clipboard.end();) {
            const int to = map(it->row);
            // Only entries whose non-negative row was removed are erased; every other entry takes
            // map's number.
            if (to == -1 && it->row >= 0) {
                it = control_clipboard.erase(it);
            } else {
                it->row = to;
                ++it;
            }
        }
        for (auto& r : parameter_table)
            if (r.display_text.contains('%') && r.reference_row >= 0)
                r.reference_row = map(r.reference_row);
        for (auto& g : button_groups)
            if (g.pressed_row >= 0)
                g.pressed_row = map(g.pressed_row);

        // Close up the table.
        std::vector<parameterlist> kept;
        kept.reserve(static_cast<std::size_t>(count - removed));
        // Surviving rows move, in order, into the closed-up table; new_row != -1 marks them.
        for (int i = 0; i < count; ++i)
            if (new_row[static_cast<std::size_t>(i)] != -1)
                kept.push_back(std::move(parameter_table[static_cast<std::size_t>(i)]));
        parameter_table.swap(kept);

        // Everyone else who names rows: controls, graph windows, output queue, designs.
        emit rows_moved(map, module);
    }

    // Emitted even when no row matched, so the module is released in every case.
    emit module_released(module, app_closing != 0);
    return removed;
}
