#include "designer/module_window_graph.h"

#include "controls/graph/graph_factory.h"
#include "core/value_text.h"
#include "designer/graph/eqgrp_form.h"
#include "designer/graph/gfm_windows.h"

#include <QWidget>

namespace module_graph {

std::vector<int> curve_slots(int graph_type)
{
    std::vector<int> counts;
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
    const int32_t type = slash_field_int(text, static_cast<int>(at) + 2, &ok);
    return ok ? type : -1;
}

TGrp_form* create_graphic_window(QWidget* owner, const QByteArray& text)
{
    const int type = graph_type_of(text);
    if (type < 0 || type >= kGraphTypes)
        return nullptr;
    return make_graph_window(owner, type);
}

bool init_graph(TGrp_form* window, const QByteArray& text1, const QByteArray& text2,
                const QByteArray& text3, const QString& module, QString* error)
{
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

} // namespace module_graph
