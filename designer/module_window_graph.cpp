#include "designer/module_window_graph.h"

#include "controls/eqgrp_form.h"
#include "controls/grp_form.h"
#include "core/value_text.h"

#include <QWidget>

namespace module_graph {
namespace {

// Holder of a record, a child of the window it describes.
template <class Record>
class record_holder : public QObject {
public:
    explicit record_holder(QObject* parent) : QObject(parent) {}
    Record record;
};

template <class Record>
Record& record_of(QWidget* window, const char* name)
{
    for (QObject* c : window->children()) {
        if (c->objectName() == QLatin1String(name))
            return static_cast<record_holder<Record>*>(c)->record;
    }
    auto* h = new record_holder<Record>(window);
    h->setObjectName(QLatin1String(name));
    return h->record;
}

constexpr const char* kGraphRecord = "graph_binding_record";
constexpr const char* kEqRecord = "eq_binding_record";

bool valid_band(const eq_record_s& r, int band)
{
    return band >= 0 && band < r.band_count;
}

} // namespace

std::vector<int> curve_slots(int graph_type)
{
    switch (graph_type) {
    case 0: return {6, 0};          // compressor: active and comparison knee
    case 1: case 2: case 3: return {7}; // band-pass, band-stop, notch
    case 4: return {7};             // high/low-pass
    case 5: return {7, 7};          // 2-way crossover: Lo, Hi
    case 6: return {7, 8, 7};       // 3-way: Lo, Mid, Hi
    case 7: return {7, 8, 8, 7};    // 4-way: Lo, LMid, HMid, Hi
    case 8: return {6, 6};          // compressor and limiter
    default: return {};
    }
}

graph_record_s& graph_record(TGrp_form* window)
{
    return record_of<graph_record_s>(window, kGraphRecord);
}

eq_record_s& eq_record(TEQGrp_Form* window)
{
    return record_of<eq_record_s>(window, kEqRecord);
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
    auto* w = new TGrp_form(owner);
    w->setWindowFlag(Qt::Window, true);
    w->hide();
    auto& r = graph_record(w);
    r.graph_type = type;
    for (int slot_list : curve_slots(type))
        r.slot_rows.emplace_back(static_cast<size_t>(slot_list), 0);
    return w;
}

bool init_graph(TGrp_form* window, const QByteArray& text1, const QByteArray& text2,
                const QByteArray& text3, QString* error)
{
    auto& r = graph_record(window);
    r.texts[0] = text1;
    r.texts[1] = text2;
    r.texts[2] = text3;
    const qsizetype w_at = text1.indexOf('w');
    const qsizetype h_at = text1.indexOf('h');
    bool ok_w = false, ok_h = false;
    const int32_t width = w_at < 0 ? 0 : slash_field_int(text1, static_cast<int>(w_at) + 2, &ok_w);
    const int32_t height = h_at < 0 ? 0 : slash_field_int(text1, static_cast<int>(h_at) + 2, &ok_h);
    if (!ok_w || !ok_h || width <= 0 || height <= 0) {
        if (error)
            *error = QStringLiteral("graph size \"%1\" holds no width after \"w\" and height after \"h\"")
                         .arg(QString::fromLatin1(text1));
        return false;
    }
    window->setFixedSize(width, height);
    return true;
}

bool set_para_idx(TGrp_form* window, int curve, int slot, int32_t row)
{
    auto& r = graph_record(window);
    if (curve < 0 || curve >= static_cast<int>(r.slot_rows.size()))
        return false;
    auto& slot_list = r.slot_rows[static_cast<size_t>(curve)];
    if (slot < 0 || slot >= static_cast<int>(slot_list.size()))
        return false;
    slot_list[static_cast<size_t>(slot)] = row;
    return true;
}

void rebase_para_idx(TGrp_form* window, int32_t offset)
{
    for (auto& slot_list : graph_record(window).slot_rows)
        for (auto& row : slot_list)
            row -= offset;
}

void para_changed(TGrp_form* window, int curve, int slot, float value)
{
    auto& r = graph_record(window);
    r.changes.push_back({curve, slot, value});
    ++r.redraws;
    window->update();
}

void init_bands(TEQGrp_Form* window, int band_count)
{
    // The EQ window's fixed size.
    window->setFixedSize(kEqWidth, kEqHeight);
    auto& r = eq_record(window);
    r.band_count = band_count < 0 ? 0 : (band_count > kMaxEqBands ? kMaxEqBands : band_count);
    r.bands.fill(eq_band_s{});
    r.bypass_all = false;
}

void set_band_bandwidth(TEQGrp_Form* window, int band, float value, bool redraw)
{
    auto& r = eq_record(window);
    if (!valid_band(r, band))
        return;
    r.bands[static_cast<size_t>(band)].bandwidth = value;
    if (redraw)
        ++r.redraws;
}

void set_band_freq(TEQGrp_Form* window, int band, float value, bool redraw)
{
    auto& r = eq_record(window);
    if (!valid_band(r, band))
        return;
    r.bands[static_cast<size_t>(band)].freq = value;
    if (redraw)
        ++r.redraws;
}

void set_band_gain(TEQGrp_Form* window, int band, float value, bool redraw)
{
    auto& r = eq_record(window);
    if (!valid_band(r, band))
        return;
    r.bands[static_cast<size_t>(band)].gain = value;
    if (redraw)
        ++r.redraws;
}

void set_band_bypass(TEQGrp_Form* window, int band, bool flag, bool redraw)
{
    auto& r = eq_record(window);
    if (band == -2)
        r.bypass_all = flag;
    else if (valid_band(r, band))
        r.bands[static_cast<size_t>(band)].bypass = flag;
    else
        return;
    if (redraw)
        ++r.redraws;
}

void set_symm(TEQGrp_Form* window, int32_t value, bool redraw)
{
    auto& r = eq_record(window);
    r.symm = value;
    if (redraw)
        ++r.redraws;
}

void set_band_limits(TEQGrp_Form* window, int band, int which, float min_value, float max_value)
{
    auto& r = eq_record(window);
    if (!valid_band(r, band))
        return;
    auto& b = r.bands[static_cast<size_t>(band)];
    switch (which) {
    case eq_bandwidth: b.min_bandwidth = min_value; b.max_bandwidth = max_value; break;
    case eq_freq: b.min_freq = min_value; b.max_freq = max_value; break;
    case eq_gain: b.min_gain = min_value; b.max_gain = max_value; break;
    default: break;
    }
}

void recalc_all(TEQGrp_Form* window)
{
    ++eq_record(window).redraws;
    window->update();
}

void rebase_eq_rows(TEQGrp_Form* window, int32_t offset)
{
    auto& r = eq_record(window);
    for (int i = 0; i < r.band_count; ++i) {
        auto& b = r.bands[static_cast<size_t>(i)];
        for (int32_t* row : {&b.bandwidth_row, &b.freq_row, &b.gain_row, &b.bypass_row})
            if (*row >= 0)
                *row -= offset;
    }
    if (r.bypass_all_row >= 0)
        r.bypass_all_row -= offset;
}

void set_band_row(TEQGrp_Form* window, int band, int which, int32_t row)
{
    auto& r = eq_record(window);
    if (!valid_band(r, band))
        return;
    auto& b = r.bands[static_cast<size_t>(band)];
    switch (which) {
    case eq_bandwidth: b.bandwidth_row = row; break;
    case eq_freq: b.freq_row = row; break;
    case eq_gain: b.gain_row = row; break;
    default: break;
    }
}

void set_bypass_row(TEQGrp_Form* window, int band, int32_t row)
{
    auto& r = eq_record(window);
    if (band == -2)
        r.bypass_all_row = row;
    else if (valid_band(r, band))
        r.bands[static_cast<size_t>(band)].bypass_row = row;
}

} // namespace module_graph
