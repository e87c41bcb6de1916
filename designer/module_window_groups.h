#pragma once
// Two relations between parameter rows that a module control window sets up while it is
// built: exclusive groups of check buttons (a press releases the button pressed before) and
// curve links (a control drives one parameter slot of one curve of the module's graph window).
#include <QByteArray>

#include <cstdint>
#include <vector>

class ControlRegistry;
class DesignContext;
class TGrp_form;
struct button_group_s;

// Registers the check button bound to `row` in the exclusive group numbered by `group_text`
// (layout column 8) of the module window of module (`module_id`, `dsp_index`): the first
// member makes the group's node in `button_groups`, every further one counts one more member;
// the row's `button_group` points at the node, and a row whose value (truncated) is not 0
// becomes the group's pressed row. Returns the button's mode: 0 toggle (empty column 8, no
// group), 1 set-only (member). A column 8 that is not an integer makes no group; *bad is set.
int register_button_group(DesignContext& context, const QByteArray& group_text, int32_t module_id,
                          int32_t dsp_index, int32_t row, bool* bad);

// The mode register_button_group gives a check button, without registering it.
int button_group_mode(const QByteArray& group_text, bool* bad);

// One curve link of the window being built.
struct curve_link_s {
    int32_t curve = 0;
    int32_t parameter = 0;
    int32_t row = 0;
};

// Layout column 13: "@" curve "/" "#" parameter appends a link for `row`. An empty text, or one
// without "@" or "#" ("EQGrp" for example), makes nothing and is fine; numbers that are not
// integers make nothing and return false.
bool parse_curve_link(const QByteArray& text, std::vector<curve_link_s>& ring, int32_t row);

// Writes "show_grp_param_list:" and one line per link to the debug log.
void dump_curve_links(const DesignContext& context, const std::vector<curve_link_s>& ring);

// Gives every linked row its curve binding {curve, parameter} (the registry keeps the graph
// window of the row) and binds the graph window's slot to the row, then lets the window
// refresh its rows and draw the rows' values. Links whose curve or slot the window does not
// have are returned (not bound); with no graph window no link is bound and all are returned.
std::vector<curve_link_s> bind_curve_links(ControlRegistry& controls, const std::vector<curve_link_s>& ring,
                                           TGrp_form* graph);

// Empties the ring.
void free_curve_links(std::vector<curve_link_s>& ring);
