#pragma once
// The builders that turn layout lines into the controls of a module control window (first
// level) and of its second-level window: geometry, properties, popup menus, hints, start
// values, row binding and event wiring. Used by TComponentForm only.
#include "core/ui/shell_objects.h"
#include "designer/module_window_groups.h"
#include "designer/module_window_layout.h"

#include <QByteArray>
#include <QColor>
#include <QString>

#include <cstdint>
#include <vector>

class ControlRegistry;
class DesignContext;
class QWidget;
class TComponentForm;
class ParamControl;
class PanelControl;
struct parameterlist;

// State of one build: where controls go, which rows they take, what went wrong.
struct module_build_s {
    TComponentForm* window = nullptr;  // receiver of every handler
    shell_objects_s objects;           // the window's: context and registry the controls bind to
    QWidget* parent = nullptr;         // parent of the controls
    int mode = 0;                      // 0 layout defaults, 1 stored values
    LayoutProblems* problems = nullptr;
    std::vector<curve_link_s> curve_links;

    // The rows were bound by plan_module_rows (channels registered, button groups joined, curve
    // links logged): the build makes the widgets and shows the bindings without doing them again.
    bool rows_planned = false;

    // First level: the module's rows handed out in table order.
    int32_t next_row = 0;
    int32_t last_row = -1;
    int32_t module_rows = 0;

    // Takes the next row of the module for a row-binding line; -1 (and a problem naming the
    // line) when the module has no row left for it.
    int32_t take_row(const layout_line_s& line);
};

// The rows of a module: the first run of rows with its id and DSP number. False when none.
bool module_row_range(const DesignContext& ctx, uint32_t module_id, int32_t dsp_number, int32_t* first,
                      int32_t* last);

// What ShowAllForm (mode 1) does to the rows and the model, without making a widget: hands out
// the module's rows in table order, plans each row's main control in the registry, registers
// the channels of bound rows (in the order the builders would), joins the button groups and
// logs the curve links; rows without a control keep their channels. The window is built later
// with `rows_planned` set. False (nothing done) when the module has no row.
bool plan_module_rows(const shell_objects_s& objects, const std::vector<layout_line_s>& lines, uint32_t module_id,
                      int32_t dsp_number, const QByteArray& module_name, int32_t* first, int32_t* last);

// Builds the control of one first-level line (lines of other keywords do nothing). Returns the
// control made, null when none.
QWidget* build_first_level_line(module_build_s& b, const layout_line_s& line);

// Builds the control of one "_2" line into a second-level window. `row` is the row of the
// level group the control binds (-1: none); returns the control made, null when none.
QWidget* build_second_level_line(module_build_s& b, const layout_line_s& line, int32_t row);

// Binds a control to a row: the row's main control in the registry, the control's para_idx
// and module id.
void bind_control_row(ControlRegistry& controls, QWidget* control, ParamControl* pc, int32_t row,
                      uint32_t module_id);

// The hint of a control: module name, separator, control name.
QString unbound_hint(const QByteArray& module_name, const char* separator, const QByteArray& name);

// Deletes the channel items 32 down to 9 of a submenu in a single-processor design.
void cut_channel_menu(PanelControl* pc, int kind);

// Platform colour number (blue * 65536 + green * 256 + red) as a colour and back.
QColor colour_from_number(int32_t c);
