/*
 * Keeps two kinds of cross-row bindings in the design context. Button groups are found or created
 * by module id, DSP index and group number; each joining row points at its group, and a row with a
 * non-zero value marks itself as the pressed one. Curve links are read from a line's text into a
 * vector, then bound to a graph window's curve slots. Each bound row records its curve binding and
 * graph window, and the links that fail are handed back.
 */
#include "designer/module_window_groups.h"

#include "controls/control_registry.h"
#include "designer/graph/grp_form.h"
#include "core/design_context.h"
#include "core/value_text.h"
#include "designer/module_window_graph.h"
#include "platform/debug_log.h"
#include "platform/text8.h"

#include <QWidget>

namespace {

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

// A row's group number; false for no group (empty text) or, with *bad set, an unreadable one.
bool parse_group(const QByteArray& group_text, int32_t* group, bool* bad)
{
    if (bad)
        *bad = false;
    // Empty text is no group and not an error; `bad` stays false.
    if (group_text.isEmpty())
        return false;
    if (!text_to_int32(group_text, group)) {
        if (bad)
            *bad = true;
        return false;
    }
    return true;
}

} // namespace

int register_button_group(DesignContext& ctx, const QByteArray& group_text, int32_t module_id,
                          int32_t dsp_index, int32_t row, bool* bad)
{
    int32_t group = 0;
    // A row without a readable group joins nothing and returns 0.
    if (!parse_group(group_text, &group, bad))
        return 0;
    button_group_s* node = nullptr;
    for (auto& g : ctx.button_groups) {
        // All three keys must match, so one group number in two modules or on two processors makes
        // two groups.
        if (g.module_id == module_id && g.dsp_index == dsp_index && g.group == group) {
            node = &g;
            break;
        }
    }
    if (node) {
        // The first member is not counted, so a group of three rows ends with extra_members 2.
        ++node->extra_members;
    } else {
        node = new button_group_s;
        node->module_id = module_id;
        node->dsp_index = dsp_index;
        node->group = group;
        node->pressed_row = -1;
        node->extra_members = 0;
        ctx.button_groups.push_back(node);
    }
    if (parameterlist* r = ctx.row(row)) {
        r->button_group = node;
        // The value is truncated before the test, and a later non-zero row replaces an earlier
        // one: values 0, 1, 1 leave the third row pressed.
        if (static_cast<int32_t>(r->value) != 0)
            node->pressed_row = row;
    }
    return 1;
}

int button_group_mode(const QByteArray& group_text, bool* bad)
{
    int32_t group = 0;
    // Only readability matters here; the parsed number is discarded.
    return parse_group(group_text, &group, bad) ? 1 : 0;
}

bool parse_curve_link(const QByteArray& text, std::vector<curve_link_s>& ring, int32_t row)
{
    // Text without both markers is simply no link and counts as success; false comes only when the
    // markers are there but a number after one is unreadable.
    if (text.isEmpty() || !text.contains('@') || !text.contains('#'))
        return true;
    curve_link_s link;
    link.row = row;
    if (!number_after(text, '@', &link.curve) || !number_after(text, '#', &link.parameter))
        return false;
    ring.push_back(link);
    return true;
}

void dump_curve_links(const DesignContext& ctx, const std::vector<curve_link_s>& ring)
{
    platform::debug_log(QStringLiteral("show_grp_param_list:"));
    for (const auto& l : ring) {
        QByteArray text;
        if (const parameterlist* r = ctx.row(l.row))
            text = r->display_text;
        platform::debug_log(QStringLiteral("  %1: curve_no=%2 para_no=%3")
                                .arg(platform::from_8bit(text))
                                .arg(l.curve)
                                .arg(l.parameter));
    }
}

std::vector<curve_link_s> bind_curve_links(ControlRegistry& controls, const std::vector<curve_link_s>& ring,
                                           TGrp_form* graph)
{
    DesignContext& ctx = controls.context();
    std::vector<curve_link_s> unbound;
    std::vector<curve_link_s> bound;
    for (const auto& l : ring) {
        parameterlist* r = ctx.row(l.row);
        // With no graph, every link is returned unbound.
        if (!graph || !r || !module_graph::set_para_idx(graph, l.curve, l.parameter, l.row)) {
            unbound.push_back(l);
            continue;
        }
        // The row takes its curve binding only after the slot accepted it, so a rejected link
        // leaves the row untouched.
        r->curve_binding = curve_binding_s{l.curve, l.parameter};
        controls.set_graph_window(l.row, graph);
        bound.push_back(l);
    }
    if (graph) {
        // Offset 0 only refreshes; the current values of the bound rows are then pushed so the
        // curves start from the table.
        module_graph::rebase_para_idx(graph, 0);
        for (const auto& l : bound)
            module_graph::para_changed(graph, l.curve, l.parameter, ctx.row(l.row)->value);
    }
    return unbound;
}

void free_curve_links(std::vector<curve_link_s>& ring)
{
    ring.clear();
}
