/*
 * Mostly thin forwarders that hand each call to the graph or EQ window, plus the builders of those
 * windows from a module's layout lines. The graph type is read from layout text 1 and decides
 * which graph window class is made. `first_level_rows` repeats the module window's hand-out of
 * rows, so `make_graph_window_alone` can find the line a row belongs to without building the
 * module window. It then binds curve links or EQ bands from the rows exactly as the module window
 * would.
 */
#include "designer/module_window_graph.h"

#include "controls/control_registry.h"
#include "controls/graph/eq_model.h"
#include "controls/graph/graph_factory.h"
#include "controls/knob_math.h"
#include "core/control_kinds.h"
#include "core/design_context.h"
#include "core/value_text.h"
#include "designer/graph/eqgrp_form.h"
#include "designer/graph/gfm_windows.h"
#include "designer/module_window_groups.h"
#include "platform/text8.h"

#include <QWidget>

#include <algorithm>

namespace module_graph {

std::vector<int> curve_slots(int graph_type)
{
    std::vector<int> counts;
    // A throwaway model is made only to read its curve shapes; an unknown type gives an empty
    // list. A model with curves of 3 and 1 slot rows yields {3, 1}.
    const std::unique_ptr<GraphModel> m = make_graph_model(graph_type);
    if (!m)
        return counts;
    for (int c = 0; c < m->curve_count(); ++c)
        counts.push_back(static_cast<int>(m->curve(c).slot_rows.size()));
    return counts;
}

int graph_type_of(const QByteArray& text)
{
    const qsizetype at = text.indexOf('@');
    if (at < 0)
        return -1;
    bool ok = false;
    // Reading starts two bytes past the '@', so the character right after it is skipped.
    const int32_t type = slash_field_int(text, static_cast<int>(at) + 2, &ok);
    return ok ? type : -1;
}

TGrp_form* create_graphic_window(QWidget* owner, const QByteArray& text)
{
    const int type = graph_type_of(text);
    // kGraphTypes is 9, so only types 0 to 8 make a window.
    if (type < 0 || type >= kGraphTypes)
        return nullptr;
    return make_graph_window(owner, type);
}

bool init_graph(TGrp_form* window, const QByteArray& text1, const QByteArray& text2,
                const QByteArray& text3, const QString& module, QString* error)
{
    // The window reports success with an empty error text.
    const QString e = window->init_graph(text1, text2, text3, module);
    if (error)
        *error = e;
    return e.isEmpty();
}

bool set_para_idx(TGrp_form* window, int curve, int slot, int32_t row)
{
    return window->set_para_idx(curve, slot, row);
}

void rebase_para_idx(TGrp_form* window, int32_t offset)
{
    window->rebase_para_idx(offset);
}

void para_changed(TGrp_form* window, int curve, int slot, float value)
{
    window->para_changed(curve, slot, value);
}

bool init_bands(TEQGrp_Form* window, int band_count, const QString& module, QString* error)
{
    const QString e = window->init_bands(band_count, module);
    if (error)
        *error = e;
    return e.isEmpty();
}

void set_band_bandwidth(TEQGrp_Form* window, int band, float value, bool redraw)
{
    window->set_band_bandwidth(band, value, redraw);
}

void set_band_freq(TEQGrp_Form* window, int band, float value, bool redraw)
{
    window->set_band_freq(band, value, redraw);
}

void set_band_gain(TEQGrp_Form* window, int band, float value, bool redraw)
{
    window->set_band_gain(band, value, redraw);
}

void set_band_bypass(TEQGrp_Form* window, int band, bool flag, bool redraw)
{
    window->set_band_bypass(band, flag, redraw);
}

void set_symm(TEQGrp_Form* window, int32_t value, bool redraw)
{
    window->set_symm(value, redraw);
}

void set_band_limits(TEQGrp_Form* window, int band, int which, float min_value, float max_value)
{
    // A `which` outside the three quantities sets no limits.
    switch (which) {
    case eq_bandwidth:
        window->set_band_min_bandwidth(band, min_value);
        window->set_band_max_bandwidth(band, max_value);
        break;
    case eq_freq:
        window->set_band_min_freq(band, min_value);
        window->set_band_max_freq(band, max_value);
        break;
    case eq_gain:
        window->set_band_min_gain(band, min_value);
        window->set_band_max_gain(band, max_value);
        break;
    default:
        break;
    }
}

void recalc_all(TEQGrp_Form* window)
{
    window->recalc_all(false);
}

void rebase_eq_rows(TEQGrp_Form* window, int32_t offset)
{
    window->rebase_rows(offset);
}

void set_band_row(TEQGrp_Form* window, int band, int which, int32_t row)
{
    window->set_band_row(band, which, row);
}

void set_bypass_row(TEQGrp_Form* window, int band, int32_t row)
{
    window->set_bypass_row(band, row);
}

void set_symm_row(TEQGrp_Form* window, int32_t row)
{
    window->set_symm_row(row);
}

TGrp_form* make_line_graph_window(const shell_objects_s& objects, QWidget* owner, const layout_line_s& l,
                                  QPoint module_at, const QString& caption, LayoutProblems& problems)
{
    TGrp_form* graph = create_graphic_window(owner, l.text[7]);
    if (!graph) {
        problems.add(l.line, QStringLiteral("column 7 \"%1\" names no graph type 0 to 8 after \"@\"")
                                 .arg(platform::from_8bit(l.text[7])));
        return nullptr;
    }
    graph->set_shell_objects(objects);
    // The graph window is offset by the line's width and height, whereas the EQ window below uses
    // the line's left and top.
    graph->move(module_at.x() + l.width(), module_at.y() + l.height());
    QString error;
    if (!init_graph(graph, l.text[7], l.text[8], l.text[9], caption, &error))
        problems.add(l.line, error);
    graph->setWindowTitle(QStringLiteral("Graphic - ") + caption);
    return graph;
}

TEQGrp_Form* make_line_eq_window(const shell_objects_s& objects, QWidget* owner, const layout_line_s& l,
                                 QPoint module_at, const QString& caption, LayoutProblems& problems)
{
    auto* eq = new TEQGrp_Form(owner);
    eq->set_shell_objects(objects);
    // Qt::Window makes the EQ window a top-level window even with an owner as parent.
    eq->setWindowFlag(Qt::Window, true);
    eq->hide();
    eq->move(module_at.x() + l.left(), module_at.y() + l.top());
    eq->setWindowTitle(QStringLiteral("EQ Graphic - ") + caption);
    // More bands than the window holds are refused: the window keeps none.
    QString error;
    // The band count comes from numeric column 14; the error is prefixed with the column so the
    // problem list points at it.
    if (!init_bands(eq, l.num[14], caption, &error))
        problems.add(l.line, QStringLiteral("column 14: ") + error);
    return eq;
}

void bind_eq_rows(ControlRegistry& controls, TEQGrp_Form* eq, int32_t first, int32_t last,
                  const std::function<eq_knob_s(int32_t row)>& knob)
{
    DesignContext& ctx = controls.context();
    for (int32_t i = first; i <= last; ++i) {
        const parameterlist* r = ctx.row(i);
        // Every row in the range first loses its EQ window, so a rebuild leaves no stale window on
        // rows that no longer bind.
        controls.set_eq_window(i, nullptr);
        // With a null window, this only clears the range.
        if (!r || r->eq_band == -1 || !eq)
            continue;
        // The row's main control class decides the binding; rows of other classes are skipped
        // after the clear.
        const QByteArray cls = controls.main_control_class(i);
        const eq_row_role role = eq_row_role_of(r->display_text);
        if (cls == ctl_class::knob) {
            int which = -1;
            if (role == eq_row_role::bandwidth)
                which = eq_bandwidth;
            else if (role == eq_row_role::freq)
                which = eq_freq;
            else if (role == eq_row_role::gain)
                which = eq_gain;
            if (which < 0)
                continue;
            // `knob` is called only for knob rows whose display text names bandwidth, frequency or
            // gain.
            const eq_knob_s k = knob(i);
            // The setters pass redraw false; the caller's recalc_all redraws once at the end.
            if (which == eq_bandwidth)
                set_band_bandwidth(eq, r->eq_band, k.value, false);
            else if (which == eq_freq)
                set_band_freq(eq, r->eq_band, k.value, false);
            else
                set_band_gain(eq, r->eq_band, k.value, false);
            set_band_limits(eq, r->eq_band, which, k.min, k.max);
            set_band_row(eq, r->eq_band, which, i);
            controls.set_eq_window(i, eq);
        } else if (cls == ctl_class::check_button) {
            if (role == eq_row_role::bypass || role == eq_row_role::bypass_all) {
                set_band_bypass(eq, r->eq_band, r->value != 0.0f, false);
                // Band -2 stands for the whole equaliser in the window's bypass bookkeeping.
                set_bypass_row(eq, role == eq_row_role::bypass_all ? -2 : r->eq_band, i);
            } else if (role == eq_row_role::symm) {
                // The stored float is truncated to an integer.
                set_symm(eq, static_cast<int32_t>(r->value), false);
                set_symm_row(eq, i);
            } else {
                // A check button of any other role stays without an EQ window.
                continue;
            }
            controls.set_eq_window(i, eq);
        }
    }
}

std::vector<int32_t> first_level_rows(const std::vector<layout_line_s>& lines, int32_t first, int32_t last)
{
    std::vector<int32_t> rows(lines.size(), -1);
    int32_t next = first;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const QByteArray& k = lines[i].keyword();
        // For example, lines {knob, label, fader, knob} with a non-binding label and rows 10 to 11
        // give {10, -1, 11, -1}: the last knob finds no row left.
        if (is_second_level(k) || !first_level_binds_row(k) || next > last)
            continue;
        rows[i] = next++;
    }
    return rows;
}

QWidget* make_graph_window_alone(const shell_objects_s& objects, const std::vector<layout_line_s>& lines,
                                 int32_t first, int32_t last, int32_t row, QPoint module_at, const QString& caption,
                                 LayoutProblems& problems, int* line)
{
    if (!objects.controls || !objects.context)
        return nullptr;
    ControlRegistry& controls = *objects.controls;
    const std::vector<int32_t> rows = first_level_rows(lines, first, last);
    // `at` equals rows.size() when the row is not found; the row < 0 test is needed because a
    // negative row would match the -1 entries.
    const auto at = static_cast<std::size_t>(std::find(rows.begin(), rows.end(), row) - rows.begin());
    if (row < 0 || at >= rows.size())
        return nullptr;
    const layout_line_s& l = lines[at];
    if (line)
        *line = l.line;
    if (l.keyword() == layout_kw::grp_btn) {
        // Owner null: the window belongs to no widget until someone adopts it.
        TGrp_form* graph = make_line_graph_window(objects, nullptr, l, module_at, caption, problems);
        if (!graph)
            return nullptr;
        // The curve links of the module's knobs, faders, combo boxes and check buttons, as the
        // module window binds them (a link without a slot stays unbound).
        std::vector<curve_link_s> links;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const QByteArray& k = lines[i].keyword();
            // Only lines that took a row contribute links, each read from text column 13.
            if (rows[i] >= 0
                && (k == layout_kw::knob || k == layout_kw::fader || k == layout_kw::combo
                    || k == layout_kw::check_button))
                parse_curve_link(lines[i].text[13], links, rows[i]);
        }
        // Links that fail to bind are returned but not used here.
        bind_curve_links(controls, links, graph);
        return graph;
    }
    if (l.keyword() == layout_kw::eq_grp_btn) {
        TEQGrp_Form* eq = make_line_eq_window(objects, nullptr, l, module_at, caption, problems);
        // A knob's value is its row's within the limits of its line, as the knob would show it.
        bind_eq_rows(controls, eq, first, last, [&](int32_t r) {
            eq_knob_s k;
            // A row with no first-level line gets a zero value and zero limits.
            const auto it = std::find(rows.begin(), rows.end(), r);
            if (it == rows.end())
                return k;
            const layout_line_s& kl = lines[static_cast<std::size_t>(it - rows.begin())];
            k.min = layout_decimal(kl.text[7]);
            k.max = layout_decimal(kl.text[8]);
            const parameterlist* p = objects.context->row(r);
            // constrain_value takes the maximum before the minimum.
            k.value = constrain_value(p ? p->value : 0.0f, k.max, k.min);
            return k;
        });
        // Needed because every band setter above ran with redraw false.
        recalc_all(eq);
        return eq;
    }
    return nullptr;
}

} // namespace module_graph
