#include "core/channel_binding.h"

#include "core/globe.h"
#include "platform/debug_log.h"

#include <QWidget>

namespace {

channel_view_refresh_fn& refresh_hook()
{
    static channel_view_refresh_fn fn;
    return fn;
}

std::function<bool()>& lock_query()
{
    static std::function<bool()> fn;
    return fn;
}

bool is_class(QWidget* w, const char* name) { return w && control_class_name(w) == name; }

parameterlist* row_at(int row)
{
    if (row < 0 || row >= static_cast<int>(parameter_table.size()))
        return nullptr;
    return &parameter_table[static_cast<std::size_t>(row)];
}

// The row a control shows, null when none.
parameterlist* control_row(QWidget* control)
{
    param_control* pc = as_param_control(control);
    return pc ? row_at(pc->para_idx()) : nullptr;
}

// Completes the row's waiting node in `ring` with the control, or adds a node for it.
void bind_control_node(intrusive_ring<ttl_binding_s>& ring, int row, int channel, QWidget* control)
{
    param_control* pc = as_param_control(control);
    for (auto& node : ring) {
        if (node.row == row && node.control == nullptr) {
            node.module_id = pc ? pc->module_id() : 0;
            node.row = pc ? pc->para_idx() : row;
            node.control = control;
            return;
        }
    }
    auto* node = new ttl_binding_s;
    node->module_id = pc ? pc->module_id() : 0;
    node->row = pc ? pc->para_idx() : row;
    node->control = control;
    node->channel = channel;
    ring.push_back(node);
}

void add_waiting_node(intrusive_ring<ttl_binding_s>& ring, int row, int channel)
{
    auto* node = new ttl_binding_s;
    node->row = row;
    node->channel = channel;
    ring.push_back(node);
}

// Ticks the channel item, redraws the badge and sets the hint of a bound control.
void mark_bound_control(QWidget* control, channel_kind kind, int channel, const char* hint)
{
    if (param_control* pc = as_param_control(control)) {
        pc->set_channel_item(kind, channel);
        pc->set_external();
    }
    control->setToolTip(QString::fromLatin1(hint) + QString::number(channel));
}

bool valid_binding(int row, int channel)
{
    return row_at(row) && channel >= 1 && channel <= kMaxChannel;
}

void set_popup(QWidget* control, const char* caption, bool visible)
{
    if (param_control* pc = as_param_control(control))
        pc->set_popup_item_visible(QString::fromLatin1(caption), visible);
}

void set_drag(QWidget* control, bool on)
{
    if (param_control* pc = as_param_control(control))
        pc->set_drag(on);
}

} // namespace

void set_channel_view_refresh(channel_view_refresh_fn fn) { refresh_hook() = std::move(fn); }

void refresh_channel_view(QWidget* control, int kind)
{
    if (refresh_hook())
        refresh_hook()(control, kind);
}

void set_design_lock_query(std::function<bool()> fn) { lock_query() = std::move(fn); }

bool design_locked() { return lock_query() && lock_query()(); }

intrusive_ring<ttl_binding_s>& binding_ring(int kind)
{
    switch (kind) {
    case channel_ttl_in: return ttl_in_bindings;
    case channel_ttl_out: return ttl_out_bindings;
    default: return analog_bindings;
    }
}

bool set_ttl_in_channel(int row, int channel)
{
    if (!valid_binding(row, channel))
        return false;
    parameterlist& r = *row_at(row);
    r.ttl_in_channel = static_cast<uint8_t>(channel);
    r.ttl_in_flags |= 2;
    QWidget* control = r.main_control;
    if (!control) {
        add_waiting_node(ttl_in_bindings, row, channel);
        return true;
    }
    if (!is_class(control, ctl_class::check_button))
        return true;
    mark_bound_control(control, channel_ttl_in, channel, "Set TTL_In Channel ");
    set_drag(control, false);
    bind_control_node(ttl_in_bindings, row, channel, control);
    refresh_channel_view(control, channel_ttl_in);
    return true;
}

bool set_ttl_out_channel(int row, int channel)
{
    if (!valid_binding(row, channel))
        return false;
    parameterlist& r = *row_at(row);
    r.ttl_out_channel = static_cast<uint8_t>(channel);
    r.ttl_out_flags |= 2;
    QWidget* control = r.main_control;
    if (!control) {
        add_waiting_node(ttl_out_bindings, row, channel);
        return true;
    }
    if (!is_class(control, ctl_class::lamp) && !is_class(control, ctl_class::check_button))
        return true;
    mark_bound_control(control, channel_ttl_out, channel, "Set TTL_Out Channel ");
    bind_control_node(ttl_out_bindings, row, channel, control);
    refresh_channel_view(control, channel_ttl_out);
    return true;
}

bool set_ttl_analog_channel(int row, int channel)
{
    if (!valid_binding(row, channel))
        return false;
    parameterlist& r = *row_at(row);
    r.analog_channel = static_cast<uint8_t>(channel);
    r.analog_flags |= 2;
    QWidget* control = r.main_control;
    if (!control) {
        add_waiting_node(analog_bindings, row, channel);
        return true;
    }
    const bool knob_or_fader = is_class(control, ctl_class::knob) || is_class(control, ctl_class::fader);
    const bool combo = is_class(control, ctl_class::combo_box);
    if (!knob_or_fader && !combo)
        return true;
    mark_bound_control(control, channel_analog, channel, "Set TTL_Analog Channel ");
    if (knob_or_fader)
        set_drag(control, false);
    else if (param_control* pc = as_param_control(control))
        pc->set_drag_auto(true);
    bind_control_node(analog_bindings, row, channel, control);
    refresh_channel_view(control, channel_analog);
    return true;
}

void clear_ttl_lists()
{
    ttl_in_bindings.clear();
    ttl_out_bindings.clear();
    analog_bindings.clear();
}

void set_param_menus_visible(int mode)
{
    const bool visible = mode != 1;
    for (auto& r : parameter_table) {
        QWidget* c = r.main_control;
        if (!c)
            continue;
        if (is_class(c, ctl_class::knob) || is_class(c, ctl_class::fader)) {
            if (r.analog_flags & 1)
                set_popup(c, "&Analog", visible);
        } else if (is_class(c, ctl_class::check_button)) {
            if (r.ttl_in_flags & 1)
                set_popup(c, "TTL_In", visible);
            if (r.ttl_out_flags & 1)
                set_popup(c, "TTL_Out", visible);
        } else if (is_class(c, ctl_class::lamp)) {
            if (r.ttl_out_flags & 1)
                set_popup(c, "&TTL_Out", visible);
        }
    }
}

void set_param_widgets_mode(int mode)
{
    for (auto& r : parameter_table)
        if (r.main_control)
            set_widget_menus_mode(r.main_control, 1, mode != 0 ? 1 : 0);
}

void set_widget_menus_mode(QWidget* c, int place, int mode)
{
    if (!c)
        return;
    const bool show = mode != 1;
    const parameterlist* r = control_row(c);
    if (is_class(c, ctl_class::group_button)) {
        set_popup(c, "Delete", show);
        set_popup(c, "Change_name", show);
        set_popup(c, "Replace_color", show);
        return;
    }
    if (place == 2) {
        set_popup(c, "Delete", show);
        if (is_class(c, ctl_class::fader) || is_class(c, ctl_class::level_meter)) {
            set_popup(c, "Vertical", show);
            set_popup(c, "Horizontal", show);
        }
        return;
    }
    if (place != 1)
        return;
    if (is_class(c, ctl_class::knob) || is_class(c, ctl_class::combo_box)) {
        set_popup(c, "&Copy", show);
        set_popup(c, "&Analog", show);
    } else if (is_class(c, ctl_class::check_button)) {
        set_popup(c, "Copy", show);
        if (r && (r->ttl_in_flags & 1))
            set_popup(c, "TTL_In", show);
        if (r && (r->ttl_out_flags & 1))
            set_popup(c, "TTL_Out", show);
    } else if (is_class(c, ctl_class::fader)) {
        set_popup(c, "&Copy", show);
        set_popup(c, "&Analog", show);
        set_popup(c, "Vertical", false);
        set_popup(c, "Horizontal", false);
    } else if (is_class(c, ctl_class::level_meter)) {
        set_popup(c, "&Copy", show);
        set_popup(c, "Vertical", false);
        set_popup(c, "Horizontal", false);
    } else if (is_class(c, ctl_class::selector)) {
        set_popup(c, "&Copy", show);
    } else if (is_class(c, ctl_class::lamp)) {
        set_popup(c, "&Copy", show);
        if (r && (r->ttl_out_flags & 1))
            set_popup(c, "&TTL_Out", show);
    } else if (is_class(c, ctl_class::eq_graph_button) || is_class(c, ctl_class::graph_button)) {
        set_popup(c, "Copy", show);
    }
}

void set_widget_drag(QWidget* c, int mode)
{
    if (!c)
        return;
    param_control* pc = as_param_control(c);
    if (!pc)
        return;
    const parameterlist* r = control_row(c);
    const bool operate = mode == 1;
    if (is_class(c, ctl_class::knob) || is_class(c, ctl_class::fader)) {
        if (!operate)
            pc->set_drag(false);
        else if (!(r && (r->analog_flags & 2)))
            pc->set_drag(true);
    } else if (is_class(c, ctl_class::check_button)) {
        pc->set_drag(operate && !(r && (r->ttl_in_flags & 2)));
    } else if (is_class(c, ctl_class::eq_graph_button) || is_class(c, ctl_class::graph_button)
               || is_class(c, ctl_class::group_button)) {
        pc->set_drag(operate);
    } else if (is_class(c, ctl_class::combo_box)) {
        pc->set_drag_auto(r && (r->analog_flags & 2));
    } else if (is_class(c, ctl_class::selector)) {
        pc->set_drag(operate);
        if (operate)
            pc->run_stop();
        else
            pc->run_start();
    }
}

void set_widgets_enabled(int mode)
{
    // The design lock wins: while it is set nothing is operable, whatever the mode.
    const bool locked = design_locked();
    const int mirror_mode = locked ? 0 : mode;
    for (auto& r : parameter_table) {
        const uint8_t flags[3] = {r.ttl_in_flags, r.ttl_out_flags, r.analog_flags};
        if (r.main_control) {
            for (uint8_t f : flags)
                set_widget_drag(r.main_control, (f & 2) || locked ? 0 : 1);
        }
        for (QWidget* m : r.mirrors)
            for (uint8_t f : flags)
                set_widget_drag(m, (f & 2) ? 0 : mirror_mode);
    }
    for (auto& level : box_levels)
        for (auto& box : level)
            set_widget_drag(box.button, mirror_mode);
}

int32_t widget_param_index(QWidget* c)
{
    if (!c)
        return 0;
    static const char* const classes[] = {
        ctl_class::knob, ctl_class::check_button, ctl_class::fader, ctl_class::level_meter,
        ctl_class::lamp, ctl_class::eq_graph_button, ctl_class::graph_button,
        ctl_class::combo_box, ctl_class::selector,
    };
    const QByteArray name = control_class_name(c);
    for (const char* k : classes) {
        if (name != k)
            continue;
        param_control* pc = as_param_control(c);
        if (!pc)
            return 0;
        if (name == ctl_class::selector)
            pc->clear_popup();
        return pc->para_idx();
    }
    return 0;
}

void dump_module_list(const std::vector<module_dump_s>& modules)
{
    int n = 0;
    for (const auto& m : modules) {
        platform::debug_log(QStringLiteral("==========") + QString::fromLatin1(m.title)
                            + QStringLiteral("============"));
        for (const auto& g : m.groups) {
            platform::debug_log(QStringLiteral("%1: no=%2  name=%3")
                                    .arg(n++)
                                    .arg(g.first_row)
                                    .arg(QString::fromLatin1(g.name)));
        }
    }
}
