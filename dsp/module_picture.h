#pragma once
// Pictures of placed modules: the plain picture (body, title lines, pin triangles) built when
// a module is made, and the shown picture (plain plus selection and pin marks and numbers).
// Sizes are computed even without a GUI application (text widths are then estimated and no
// picture is drawn), so the model works in tools too.
#include <QByteArray>
#include <QColor>

#include <cstdint>

struct dsp_node_s;

namespace module_colour {
inline const QColor body{117, 172, 255};
inline const QColor edit_background{225, 240, 255};
inline const QColor wire_background{209, 255, 187};
inline const QColor loop_wire{255, 127, 0};
inline const QColor active_wire{127, 127, 255};
inline const QColor idle_wire{187, 187, 187};
inline const QColor unused_pin_number{238, 238, 238};
inline const QColor hover_label{127, 0, 255};
} // namespace module_colour

// Title lines (the title split at "*") and the instance line "(n)"; sets width (widest line
// + 48) and height (rows, minimum height, lines), the pin places, and draws the picture.
// `title` is the catalogue title with its stars.
void build_module_picture(dsp_node_s& m, const QByteArray& title, int32_t min_height);
// Recomputes the canvas rectangles of the module's pin places from x, y and width.
void place_module_pins(dsp_node_s& m);
// Shown picture := plain picture with the selection frame, pin marks and pin numbers.
void draw_shown_picture(dsp_node_s& m);
// Width of a text in the title font (estimated without a GUI application).
int title_text_width(const QByteArray& text);
