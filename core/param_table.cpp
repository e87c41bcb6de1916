#include "core/param_table.h"

#include "core/channel_binding.h"
#include "app/msgbx_form.h"
#include "core/output_queue.h"
#include "controls/param_control.h"

#include <QWidget>

#include <algorithm>
#include <map>

namespace {

module_release_fn& release_hook()
{
    static module_release_fn fn;
    return fn;
}

std::map<int, row_renumber_fn>& renumber_listeners()
{
    static std::map<int, row_renumber_fn> listeners;
    return listeners;
}

bool is_class(const QByteArray& name, const char* k) { return name == k; }

// How one control shows a value v; `main` tells the lamp's threshold.
void show_value(QWidget* w, const QByteArray& cls, float v, QWidget* sender, bool main)
{
    param_control* pc = as_param_control(w);
    if (!pc)
        return;
    if (is_class(cls, ctl_class::knob) || is_class(cls, ctl_class::fader)
        || is_class(cls, ctl_class::selector)) {
        if (w != sender)
            pc->set_cur_value(v);
    } else if (is_class(cls, ctl_class::check_button)) {
        pc->set_down(v == 1.0f);
    } else if (is_class(cls, ctl_class::level_meter)) {
        pc->set_position(v);
    } else if (is_class(cls, ctl_class::lamp)) {
        pc->set_checked(main ? v == 1.0f : v >= 0.5f);
    } else if (is_class(cls, ctl_class::combo_box)) {
        if (w != sender)
            pc->select_by_value(v);
    }
}

// Destroys a mirror control: a combo box through its holder panel.
void destroy_mirror(QWidget* m)
{
    param_control* pc = as_param_control(m);
    QWidget* holder = pc ? pc->holder_widget() : nullptr;
    delete (holder ? holder : m);
}

void drop_from_box_levels(QWidget* w)
{
    for (auto& level : box_levels)
        for (auto& box : level)
            box.members.erase(std::remove(box.members.begin(), box.members.end(), w), box.members.end());
}

} // namespace

void set_param_widgets(uint8_t, int row, QWidget* sender)
{
    if (row < 0 || row >= static_cast<int>(parameter_table.size()))
        return;
    const parameterlist& r = parameter_table[static_cast<std::size_t>(row)];
    const float v = r.value;
    if (r.main_control) {
        const QByteArray cls = control_class_name(r.main_control);
        show_value(r.main_control, cls, v, sender, true);
        for (QWidget* m : r.mirrors)
            show_value(m, cls, v, sender, false);
        return;
    }
    for (QWidget* m : r.mirrors)
        show_value(m, control_class_name(m), v, sender, false);
}

void release_button_group(button_group_s* node)
{
    if (!node)
        return;
    if (node->extra_members != 0) {
        --node->extra_members;
        return;
    }
    if (button_groups.contains(node))
        button_groups.erase(node);
    else
        delete node;
}

void set_module_release_hook(module_release_fn fn) { release_hook() = std::move(fn); }

int add_row_renumber_listener(row_renumber_fn fn)
{
    static int next_id = 1;
    renumber_listeners()[next_id] = std::move(fn);
    return next_id++;
}

void remove_row_renumber_listener(int id) { renumber_listeners().erase(id); }

int remove_module_params(dsp_node_s* module, int32_t module_id, int32_t dsp_index)
{
    const int count = static_cast<int>(parameter_table.size());
    std::vector<int> new_row(static_cast<std::size_t>(count), -1);
    int removed = 0;
    for (int i = 0; i < count; ++i) {
        const parameterlist& r = parameter_table[static_cast<std::size_t>(i)];
        if (r.dsp_index == dsp_index && r.module_id == module_id)
            ++removed;
        else
            new_row[static_cast<std::size_t>(i)] = i - removed;
    }
    auto map = [&new_row](int old_row) {
        return old_row >= 0 && old_row < static_cast<int>(new_row.size())
                   ? new_row[static_cast<std::size_t>(old_row)]
                   : old_row;
    };

    if (removed > 0) {
        // Rows that go: release what they own and take their controls off the panels.
        for (int i = 0; i < count; ++i) {
            if (new_row[static_cast<std::size_t>(i)] != -1)
                continue;
            parameterlist& r = parameter_table[static_cast<std::size_t>(i)];
            release_button_group(r.button_group);
            r.button_group = nullptr;
            delete r.curve_binding;
            r.curve_binding = nullptr;
            for (int kind = channel_ttl_in; kind <= channel_analog; ++kind) {
                auto& ring = binding_ring(kind);
                bool dropped_main = false;
                for (ttl_binding_s* n = ring.first(); n;) {
                    if (n->row == i || (r.main_control && n->control == r.main_control)) {
                        dropped_main = dropped_main || (r.main_control && n->control == r.main_control);
                        n = ring.erase(n);
                    } else {
                        n = ring.next(n);
                    }
                }
                if (dropped_main && !app_closing)
                    refresh_channel_view(r.main_control, kind);
            }
            if (!app_closing) {
                for (QWidget* m : r.mirrors) {
                    drop_from_box_levels(m);
                    destroy_mirror(m);
                }
                r.mirrors.clear();
            }
        }

        // Rows that move: their controls learn the new number.
        for (int i = 0; i < count; ++i) {
            const int to = new_row[static_cast<std::size_t>(i)];
            if (to == -1 || to == i)
                continue;
            parameterlist& r = parameter_table[static_cast<std::size_t>(i)];
            if (param_control* main = as_param_control(r.main_control)) {
                main->set_para_idx(to);
                const QByteArray cls = control_class_name(r.main_control);
                if (cls == ctl_class::eq_graph_button || cls == ctl_class::graph_button)
                    main->rebase_graph_rows(i - to);
            }
            for (QWidget* m : r.mirrors)
                if (param_control* pc = as_param_control(m))
                    pc->set_para_idx(to);
        }

        // Row numbers held elsewhere.
        for (int kind = channel_ttl_in; kind <= channel_analog; ++kind)
            for (auto& n : binding_ring(kind))
                n.row = map(n.row);
        for (auto it = control_clipboard.begin(); it != control_clipboard.end();) {
            const int to = map(it->row);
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
        output_queue_renumber(map);
        for (auto& [id, fn] : renumber_listeners())
            if (fn)
                fn(map);

        // Close up the table.
        std::vector<parameterlist> kept;
        kept.reserve(static_cast<std::size_t>(count - removed));
        for (int i = 0; i < count; ++i)
            if (new_row[static_cast<std::size_t>(i)] != -1)
                kept.push_back(std::move(parameter_table[static_cast<std::size_t>(i)]));
        parameter_table.swap(kept);
    }

    if (release_hook())
        release_hook()(module, app_closing != 0);
    return removed;
}

bool check_offline(int, bool warn)
{
    if (!device_on_line)
        return true;
    if (warn)
        rs232_status_dialog(QStringLiteral("Warning"),
                            QStringLiteral("You must first disconnect from the device."), 0);
    return false;
}

void reset_meters()
{
    for (std::size_t i = 0; i < parameter_table.size(); ++i) {
        parameterlist& r = parameter_table[i];
        if (!r.main_control)
            continue;
        const QByteArray cls = control_class_name(r.main_control);
        if (cls != ctl_class::lamp && cls != ctl_class::level_meter)
            continue;
        r.value = r.min_value;
        set_param_widgets(0, static_cast<int>(i), nullptr);
    }
}
