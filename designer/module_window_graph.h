#pragma once
// The operations a module control window uses on its parameter graph window (`TGrp_form`)
// and its EQ window (`TEQGrp_Form`): creation by graph type, building from the layout texts,
// binding curve slots and EQ bands to parameter rows, and telling them about changed values.
// Each forwards to the window, which recomputes and redraws.
#include "core/ui/shell_objects.h"
#include "designer/module_window_layout.h"

#include <QByteArray>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class ControlRegistry;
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

// ---- the windows of a module's graph and EQ buttons -------------------------------------------

// The graph window of a "GrpBtn" line, hidden, owned by `owner` (null: by nobody yet): made by
// its graph type, placed at `module_at` (the module window's place) plus the line's width and
// height, built from layout texts 1 to 3, captioned "Graphic - " + `caption`. Null, with a
// problem of the line, for a type outside 0 to 8; a malformed text is a problem too.
TGrp_form* make_line_graph_window(const shell_objects_s& objects, QWidget* owner, const layout_line_s& l,
                                  QPoint module_at, const QString& caption, LayoutProblems& problems);
// The EQ window of an "EQGrpBtn" line, hidden, owned by `owner` (null: by nobody yet): placed
// at `module_at` plus the line's left and top, captioned "EQ Graphic - " + `caption`, with the
// line's band count (more than 16: a problem, and no bands).
TEQGrp_Form* make_line_eq_window(const shell_objects_s& objects, QWidget* owner, const layout_line_s& l,
                                 QPoint module_at, const QString& caption, LayoutProblems& problems);

// A knob's value and limits as the EQ binding takes them.
struct eq_knob_s {
    float value = 0.0f;
    float min = 0.0f;
    float max = 0.0f;
};
// Binds the EQ window to the module's rows `first` to `last` by their display texts: a row whose
// main control (made or planned) is a knob sets its band's bandwidth, frequency or gain and its
// limits from `knob`, a check button its band's bypass, the bypass-all flag or the symmetry from
// the row's value; each such row is recorded in the window and the window in the registry. Rows
// of no EQ band have no EQ window. The caller recomputes the bands (recalc_all) when done.
void bind_eq_rows(ControlRegistry& controls, TEQGrp_Form* eq, int32_t first, int32_t last,
                  const std::function<eq_knob_s(int32_t row)>& knob);

// The rows the first-level lines of a module with rows `first` to `last` take, in table order,
// one per row-binding line while rows are left; -1 for the other lines.
std::vector<int32_t> first_level_rows(const std::vector<layout_line_s>& lines, int32_t first, int32_t last);

// The window that the graph or EQ button of row `row` opens, made alone while the module's
// window is not made, as its builder would make it at `module_at`: from the button's layout
// line (its number in *line), bound to the module's rows (curve slots, EQ bands from the rows'
// values within the knobs' limits) and owned by nobody. Null when the row takes no "GrpBtn" or
// "EQGrpBtn" line or the line makes no window.
QWidget* make_graph_window_alone(const shell_objects_s& objects, const std::vector<layout_line_s>& lines,
                                 int32_t first, int32_t last, int32_t row, QPoint module_at, const QString& caption,
                                 LayoutProblems& problems, int* line);

} // namespace module_graph
