#pragma once
// The operations a module control window uses on its parameter graph window (`TGrp_form`)
// and its EQ window (`TEQGrp_Form`): creation by graph type, building from the layout texts,
// binding curve slots and EQ bands to parameter rows, and telling them about changed values.
//
// Every window gets a small binding record (a child object, freed with the window) that keeps
// what the window was told: its graph type, the row of every curve slot, the EQ bands with
// their rows, values and limits, and each value change in order. The graph and EQ windows
// read their rows from there; tests read it to see what reached the window.
#include <QByteArray>
#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class QWidget;
class TGrp_form;
class TEQGrp_Form;

namespace module_graph {

// Graph types of the "GrpBtn" layout line (the number after "@" of layout text 1).
inline constexpr int kGraphTypes = 9;
// Curves and slots per curve of a graph type (0 to 8); an empty list for any other type.
std::vector<int> curve_slots(int graph_type);

// What a graph window has been told.
struct graph_record_s {
    int graph_type = -1;
    QByteArray texts[3];                  // layout texts 1 to 3
    std::vector<std::vector<int32_t>> slot_rows; // [curve][slot], 0 until bound
    struct change_s {
        int curve;
        int slot;
        float value;
    };
    std::vector<change_s> changes;        // para_changed calls, in order
    int redraws = 0;
};

// One EQ band as the EQ window keeps it.
struct eq_band_s {
    float bandwidth = 0, freq = 0, gain = 0;
    float max_bandwidth = 0, max_freq = 0, max_gain = 0;
    float min_bandwidth = 0, min_freq = 0, min_gain = 0;
    bool bypass = false;
    int32_t bandwidth_row = -1, freq_row = -1, gain_row = -1, bypass_row = -1;
};

inline constexpr int kMaxEqBands = 16;
inline constexpr int kEqWidth = 600;
inline constexpr int kEqHeight = 400;

// What an EQ window has been told.
struct eq_record_s {
    int band_count = 0;
    std::array<eq_band_s, kMaxEqBands> bands{};
    bool bypass_all = false;
    int32_t bypass_all_row = -1;
    int32_t symm = 0;
    int redraws = 0;   // band or whole-window recomputations with redraw
};

// The graph type in layout text 1: the integer after its first "@" up to the next "/";
// -1 when there is no "@" or no integer there.
int graph_type_of(const QByteArray& text);

// A new graph window of the text's graph type, owned by (and a window of) `owner`; null for a
// type outside 0 to 8.
TGrp_form* create_graphic_window(QWidget* owner, const QByteArray& text);

// Builds the window from layout texts 1 to 3: client width after "w" and height after "h" of
// text 1, fixed size. False with *error naming the field when a size is missing or not a number
// (the window then keeps its size).
bool init_graph(TGrp_form* window, const QByteArray& text1, const QByteArray& text2,
                const QByteArray& text3, QString* error);

// Binds slot `slot` of curve `curve` to `row`. False for a curve or slot the type lacks.
bool set_para_idx(TGrp_form* window, int curve, int slot, int32_t row);
// Lowers every bound slot row by `offset` (0 only refreshes).
void rebase_para_idx(TGrp_form* window, int32_t offset);
// A bound value changed: the window recomputes and redraws its curves.
void para_changed(TGrp_form* window, int curve, int slot, float value);

// The EQ window's band count (at most 16) and its bands' initial state; the window takes its
// fixed size.
void init_bands(TEQGrp_Form* window, int band_count);
void set_band_bandwidth(TEQGrp_Form* window, int band, float value, bool redraw);
void set_band_freq(TEQGrp_Form* window, int band, float value, bool redraw);
void set_band_gain(TEQGrp_Form* window, int band, float value, bool redraw);
// Band -2 is the whole equaliser (bypass all).
void set_band_bypass(TEQGrp_Form* window, int band, bool flag, bool redraw);
void set_symm(TEQGrp_Form* window, int32_t value, bool redraw);
// Limits used by dragging.
void set_band_limits(TEQGrp_Form* window, int band, int which, float min_value, float max_value);
// Recomputes every band and redraws.
void recalc_all(TEQGrp_Form* window);
// Lowers every row number the EQ window holds by `offset`.
void rebase_eq_rows(TEQGrp_Form* window, int32_t offset);

// Which band quantity a row drives.
enum eq_quantity : int { eq_bandwidth = 0, eq_freq = 1, eq_gain = 2 };
// Records `row` as the band's bandwidth, frequency or gain row.
void set_band_row(TEQGrp_Form* window, int band, int which, int32_t row);
void set_bypass_row(TEQGrp_Form* window, int band, int32_t row);

// The records (never null for a live window; created on first use).
graph_record_s& graph_record(TGrp_form* window);
eq_record_s& eq_record(TEQGrp_Form* window);

} // namespace module_graph
