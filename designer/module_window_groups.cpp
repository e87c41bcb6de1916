#include "designer/module_window_groups.h"

#include "controls/grp_form.h"
#include "core/globe.h"
#include "core/param_table.h"
#include "core/value_text.h"
#include "designer/module_window_graph.h"
#include "platform/debug_log.h"

#include <QWidget>

namespace {

// Keeps the groups' pressed rows on their rows when rows of an earlier module are removed.
void keep_pressed_rows_renumbered()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    add_row_renumber_listener([](const std::function<int(int)>& map) {
        for (auto& g : button_groups)
            if (g.pressed_row >= 0)
                g.pressed_row = map(g.pressed_row);
    });
}

// The integer that starts right after `marker` up to the next "/" (or the end).
bool number_after(const QByteArray& text, char marker, int32_t* out)
{
    const qsizetype at = text.indexOf(marker);
    if (at < 0)
        return false;
    bool ok = false;
    *out = slash_field_int(text, static_cast<int>(at) + 2, &ok);
    return ok;
}

} // namespace

int register_button_group(const QByteArray& group_text, QWidget* window, int32_t row, bool* bad)
{
    if (bad)
        *bad = false;
    if (group_text.isEmpty())
        return 0;
    int32_t group = 0;
    if (!text_to_int32(group_text, &group)) {
        if (bad)
            *bad = true;
        return 0;
    }
    keep_pressed_rows_renumbered();
    button_group_s* node = nullptr;
    for (auto& g : button_groups) {
        if (g.design_block == window && g.group == group) {
            node = &g;
            break;
        }
    }
    if (node) {
        ++node->extra_members;
    } else {
        node = new button_group_s;
        node->design_block = window;
        node->group = group;
        node->pressed_row = -1;
        node->extra_members = 0;
        button_groups.push_back(node);
    }
    if (row >= 0 && row < static_cast<int32_t>(parameter_table.size())) {
        auto& r = parameter_table[static_cast<size_t>(row)];
        r.button_group = node;
        if (static_cast<int32_t>(r.value) != 0)
            node->pressed_row = row;
    }
    return 1;
}

bool parse_curve_link(const QByteArray& text, std::vector<curve_link_s>& ring, int32_t row)
{
    if (text.isEmpty() || !text.contains('@') || !text.contains('#'))
        return true;
    curve_link_s link;
    link.row = row;
    if (!number_after(text, '@', &link.curve) || !number_after(text, '#', &link.parameter))
        return false;
    ring.push_back(link);
    return true;
}

void dump_curve_links(const std::vector<curve_link_s>& ring)
{
    platform::debug_log(QStringLiteral("show_grp_param_list:"));
    for (const auto& l : ring) {
        QByteArray text;
        if (l.row >= 0 && l.row < static_cast<int32_t>(parameter_table.size()))
            text = parameter_table[static_cast<size_t>(l.row)].display_text;
        platform::debug_log(QStringLiteral("  %1: curve_no=%2 para_no=%3")
                                .arg(QString::fromLatin1(text))
                                .arg(l.curve)
                                .arg(l.parameter));
    }
}

std::vector<curve_link_s> bind_curve_links(const std::vector<curve_link_s>& ring, TGrp_form* graph)
{
    std::vector<curve_link_s> unbound;
    std::vector<curve_link_s> bound;
    for (const auto& l : ring) {
        const bool row_ok = l.row >= 0 && l.row < static_cast<int32_t>(parameter_table.size());
        if (!graph || !row_ok || !module_graph::set_para_idx(graph, l.curve, l.parameter, l.row)) {
            unbound.push_back(l);
            continue;
        }
        auto& r = parameter_table[static_cast<size_t>(l.row)];
        delete r.curve_binding;
        r.curve_binding = new curve_binding_s{l.curve, l.parameter, graph};
        bound.push_back(l);
    }
    if (graph) {
        module_graph::rebase_para_idx(graph, 0);
        for (const auto& l : bound)
            module_graph::para_changed(graph, l.curve, l.parameter,
                                       parameter_table[static_cast<size_t>(l.row)].value);
    }
    return unbound;
}

void free_curve_links(std::vector<curve_link_s>& ring)
{
    ring.clear();
}
