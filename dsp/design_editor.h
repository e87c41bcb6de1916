#pragma once
// The canvas editor of a DSP design: the interaction state of the design window (edit mode
// changes, selection, dragging with its limits, the rubber band, wires being drawn, the
// hovered wire, the popup module, auto-scroll steps and the scroll offset) and the event entry
// points that turn mouse, key and drop events into edits of the design. The design window owns
// one per design; tests drive it without a window. Plain code (QtCore).
//
// Coordinates: mouse positions are client coordinates; canvas = client + (scroll_x, scroll_y).
#include "dsp/dsp_design.h"

#include <array>
#include <cstdint>
#include <list>
#include <vector>

enum class popup_kind { mode_menu, node_menu };

// The auto-scroll timers of the canvas.
enum design_timer : int { timer_drag = 0, timer_editsel = 1, timer_connect = 2 };

class DesignEditor {
public:
    // Attaches to `design`, which must outlive the editor or tell it first that it goes.
    explicit DesignEditor(DspDesign& design);
    // Drops the wires being drawn and detaches from the design.
    ~DesignEditor();
    DesignEditor(const DesignEditor&) = delete;
    DesignEditor& operator=(const DesignEditor&) = delete;

    DspDesign& design() const { return design_; }

    // ---- told by the design ---------------------------------------------------------------
    // A module is going: it leaves the selection, the marked modules and the popup; pending
    // wires that start at it go, those that only end there lose that end.
    void forget_module(dsp_node_s* m);
    // A wire is going: it leaves the wire selection and the hover.
    void forget_wire(dsp_wire_s* w);
    // The design is going before the editor: every reference to it is dropped.
    void design_closing();

    // ---- geometry -----------------------------------------------------------------------------
    // Window geometry the editor needs: window size and scroll bar thickness.
    void set_viewport(int width, int height, int sb_v_width, int sb_h_height);
    // Drag limits from the window's size at construction.
    void set_drag_limits_from_window(int width, int height);
    int32_t drag_limit_x() const { return drag_limit_x_; }
    int32_t drag_limit_y() const { return drag_limit_y_; }
    void set_scroll(int32_t sx, int32_t sy);

    edit_mode mode() const { return design_.mode(); }
    void set_edit_mode(); // Edit1Click without the window's parts
    void set_wire_mode(); // Wire1Click without the window's parts

    // ---- selection ----------------------------------------------------------------------------
    dsp_node_s* module_at(int32_t mx, int32_t my) const;
    bool module_contains_point(const dsp_node_s* m, int32_t mx, int32_t my) const;
    void select_module(dsp_node_s* m);
    void clear_selection();
    void select_in_band();
    void selection_bounds();
    void move_selection(int32_t dx, int32_t dy);
    void delete_selected_modules();
    const std::vector<dsp_node_s*>& selected_modules() const { return selected_; }

    // ---- events (the window repaints after each) --------------------------------------------
    // A drop of a catalogue type at a client point: lock, off-line, add, window.
    dsp_node_s* drop_module(int32_t type_id, const QByteArray& name, int32_t mx, int32_t my);
    void mouse_down_left(int32_t mx, int32_t my);
    // Right button: selects in EDIT mode and returns the popup to show.
    popup_kind mouse_down_right(int32_t mx, int32_t my);
    void mouse_move(int32_t mx, int32_t my);
    void mouse_up(bool left);
    // Double click: the module whose window should show (ignore flag set); null when none.
    dsp_node_s* double_click();
    // The Delete key (lock, off-line check, delete, design_changed).
    void key_delete();
    // The popup's "Delete": the same steps as the Delete key in EDIT mode.
    void popup_delete();
    // Whether a press / drop / key is refused because the design is locked (message shown).
    bool refuse_when_locked() const;

    // ---- wire drawing -------------------------------------------------------------------------
    bool start_wire(dsp_node_s* m, int32_t mx, int32_t my);
    void start_wire_at_input(dsp_node_s* m, int input);
    void start_wire_at_output(dsp_node_s* m, int output);
    void start_wires_at_module(dsp_node_s* m);
    bool start_wires_in_band(dsp_node_s* m, int32_t left, int32_t top, int32_t right, int32_t bottom);
    void band_wiring();
    void track_wire_target(int32_t mx, int32_t my);
    void end_wires_at_module(dsp_node_s* m, int32_t mx, int32_t my);
    void end_wires_at_inputs(dsp_node_s* m, int row);
    void end_wires_at_outputs(dsp_node_s* m, int row);
    void commit_pending_wires();
    void finish_wires(int32_t mx, int32_t my);
    void cancel_pending_wires();
    void clear_wire_selection();
    void delete_selected_wires();
    void delete_wires_at_cursor(dsp_node_s* m, int32_t mx, int32_t my);
    const std::list<dsp_wire_s*>& pending_input_wires() const { return pending_inputs_; }
    const std::list<dsp_wire_s*>& pending_output_wires() const { return pending_outputs_; }
    const std::vector<dsp_wire_s*>& selected_wires() const { return selected_wires_; }
    dsp_wire_s* hovered_wire() const { return hovered_wire_; }
    popup_kind choose_popup(int32_t mx, int32_t my);
    dsp_node_s* popup_module() const { return popup_module_; }

    // ---- drag clamps and auto-scroll ----------------------------------------------------------
    // Cuts a drag step so the selection box stays within 0 .. drag limit; (cx, cy) is the
    // cursor's canvas point after the step. Holds the drag at a limit until the cursor returns.
    void clamp_drag_step(int32_t& dx, int32_t& dy, int32_t cx, int32_t cy);
    void clamp_scroll_step(int32_t& dx, int32_t& dy) const;
    void check_drag_scroll(int32_t mx, int32_t my);
    void check_band_scroll(int32_t mx, int32_t my);
    void check_edge_scroll(int32_t mx, int32_t my, design_timer timer);
    // Timer handlers (the window's timers call them; tests call them directly).
    void tm_drag_tick();
    void tm_editsel_tick();
    void tm_connect_tick();
    bool timer_enabled(design_timer t) const { return timers_[t]; }

    // Interaction state, read by the painter and tests.
    int32_t scroll_x = 0, scroll_y = 0;
    int32_t mouse_x = 0, mouse_y = 0;
    int32_t band_x = 0, band_y = 0;
    int32_t step_x = 0, step_y = 0;
    int32_t auto_step_x = 0, auto_step_y = 0;
    std::array<int32_t, 4> selection_box{}; // right, bottom, left, top
    bool dragging = false;
    bool band_active = false;
    bool drawing = false;
    bool band_marked = false;
    bool moved = false;
    bool over_module = false;
    bool wires_selected = false;
    bool ignore_moves = false;
    int8_t held_x = 0, held_y = 0; // 0 free, 1 held at the right / bottom limit, -1 at 0
    int32_t held_anchor_x = 0, held_anchor_y = 0;

private:
    // Selects the module under a press in EDIT mode (or keeps the selection it belongs to)
    // and brings the selection to the front.
    void press_select(dsp_node_s* m);
    // end_wires_at_inputs and end_wires_at_outputs: the pending wires of the other side end
    // at the module's pins from `row` on.
    void end_wires_at(dsp_node_s* m, int row, bool at_inputs);
    void drop_pending(std::list<dsp_wire_s*>& ring, bool from_inputs);
    void clear_open_ends();
    int input_index_at_row(const dsp_node_s* m, int row) const;
    int output_index_at_row(const dsp_node_s* m, int row) const;
    int pin_row_at(const dsp_node_s* m, int32_t my) const;
    void set_timer(design_timer t, bool on) { timers_[t] = on; }
    void set_modified_pane() const;

    DspDesign& design_;
    bool attached_ = true;
    int32_t view_width_ = 800, view_height_ = 550, sb_v_width_ = 16, sb_h_height_ = 16;
    int32_t drag_limit_x_ = 800 + 2470, drag_limit_y_ = 550 + 1955;
    std::vector<dsp_node_s*> selected_;
    std::list<dsp_wire_s*> pending_inputs_;
    std::list<dsp_wire_s*> pending_outputs_;
    std::vector<dsp_node_s*> marked_modules_;
    std::vector<dsp_wire_s*> selected_wires_;
    dsp_wire_s* hovered_wire_ = nullptr;
    dsp_node_s* popup_module_ = nullptr;
    std::array<bool, 3> timers_{};
};
