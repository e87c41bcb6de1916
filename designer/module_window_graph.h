#pragma once
// The operations a module control window uses on its parameter graph window (`TGrp_form`)
// and its EQ window (`TEQGrp_Form`): creation by graph type, building from the layout texts,
// binding curve slots and EQ bands to parameter rows, and telling them about changed values.
// Each forwards to the window, which recomputes and redraws.
#include <QByteArray>
#include <QString>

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

inline constexpr int kMaxEqBands = 16;

// The graph type in layout text 1: the integer after its first "@" up to the next "/";
// -1 when there is no "@" or no integer there.
int graph_type_of(const QByteArray& text);

// A new, hidden graph window of the text's graph type, owned by (and a window of) `owner`;
// null for a type outside 0 to 8.
TGrp_form* create_graphic_window(QWidget* owner, const QByteArray& text);

// Builds the window from layout texts 1 to 3 (size, plot, axes, curve colours). False with
// *error naming `module` and the bad text when a text is malformed; the window then keeps its
// size and stays unbuilt.
bool init_graph(TGrp_form* window, const QByteArray& text1, const QByteArray& text2,
                const QByteArray& text3, const QString& module, QString* error);

// Binds slot `slot` of curve `curve` to `row`. False for a curve or slot the type lacks.
bool set_para_idx(TGrp_form* window, int curve, int slot, int32_t row);
// Lowers every bound slot row by `offset` (0 only refreshes).
void rebase_para_idx(TGrp_form* window, int32_t offset);
// A bound value changed: the window recomputes and redraws its curves.
void para_changed(TGrp_form* window, int curve, int slot, float value);

// The EQ window's bands (at most 16; more are refused: false with *error naming `module`,
// and the window keeps no bands).
bool init_bands(TEQGrp_Form* window, int band_count, const QString& module, QString* error);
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
// Records `row` as the band's bypass row (band -2: "Bypass_All").
void set_bypass_row(TEQGrp_Form* window, int band, int32_t row);
// Records `row` as the symmetry row ("Symm").
void set_symm_row(TEQGrp_Form* window, int32_t row);

} // namespace module_graph
