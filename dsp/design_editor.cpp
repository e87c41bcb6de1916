// Editing of a DSP design on the canvas: selection and dragging (EDIT), wire drawing and
// deleting (WIRE), the rubber band, auto-scroll steps and the drag limits.
#include "dsp/design_editor.h"

#include "core/design_context.h"
#include "dsp/dsp_design_host.h"

#include <algorithm>

namespace {

bool rects_meet(int32_t l1, int32_t t1, int32_t r1, int32_t b1, int32_t l2, int32_t t2, int32_t r2, int32_t b2)
{
    // The edges are inclusive, so rectangles that touch only along an edge or at a corner count as
    // meeting.
    return l1 <= r2 && l2 <= r1 && t1 <= b2 && t2 <= b1;
}

} // namespace

DesignEditor::DesignEditor(DspDesign& design) : design_(design)
{
    design_.attach_editor(this);
}

DesignEditor::~DesignEditor()
{
    // After design_closing, the pending wires are already gone and attached_ is false, so the
    // design is not called again.
    if (!attached_)
        return;
    // Pending wires are allocated by the editor and deleted in drop_pending, so they are released
    // before detaching.
    cancel_pending_wires();
    design_.detach_editor(this);
}

// Drops every pointer the editor holds into the design, and clears attached_ so the destructor
// skips the detach.
void DesignEditor::design_closing()
{
    cancel_pending_wires();
    selected_.clear();
    selected_wires_.clear();
    hovered_wire_ = nullptr;
    popup_module_ = nullptr;
    attached_ = false;
}

void DesignEditor::set_modified_pane() const
{
    design_.services().set_modified(1);
}

// Removes m from the selection, the marked list and the popup target. A pending wire that started
// at m is deleted; one that only ended on m loses that end.
void DesignEditor::forget_module(dsp_node_s* m)
{
    selected_.erase(std::remove(selected_.begin(), selected_.end(), m), selected_.end());
    marked_modules_.erase(std::remove(marked_modules_.begin(), marked_modules_.end(), m), marked_modules_.end());
    if (popup_module_ == m)
        popup_module_ = nullptr;
    // Pending wires that start at the module go; those that only ended there lose that end.
    for (auto it = pending_inputs_.begin(); it != pending_inputs_.end();) {
        if ((*it)->destination == m) {
            delete *it;
            it = pending_inputs_.erase(it);
            continue;
        }
        if ((*it)->source == m)
            (*it)->source = nullptr;
        ++it;
    }
    for (auto it = pending_outputs_.begin(); it != pending_outputs_.end();) {
        if ((*it)->source == m) {
            delete *it;
            it = pending_outputs_.erase(it);
            continue;
        }
        if ((*it)->destination == m)
            (*it)->destination = nullptr;
        ++it;
    }
}

void DesignEditor::forget_wire(dsp_wire_s* w)
{
    auto sel = std::find(selected_wires_.begin(), selected_wires_.end(), w);
    if (sel != selected_wires_.end()) {
        // wires_selected stays true while any selected wire remains.
        selected_wires_.erase(sel);
        if (selected_wires_.empty())
            wires_selected = false;
    }
    if (hovered_wire_ == w)
        hovered_wire_ = nullptr;
}

// ---- geometry -------------------------------------------------------------------------------

void DesignEditor::set_viewport(int width, int height, int sb_v_width, int sb_h_height)
{
    view_width_ = width;
    view_height_ = height;
    sb_v_width_ = sb_v_width;
    sb_h_height_ = sb_h_height;
}

void DesignEditor::set_drag_limits_from_window(int width, int height)
{
    // The limits are the window size plus fixed margins. clamp_drag_step and clamp_scroll_step
    // keep canvas coordinates between 0 and these limits.
    drag_limit_x_ = width + 2470;
    drag_limit_y_ = height + 1955;
}

void DesignEditor::set_scroll(int32_t sx, int32_t sy)
{
    scroll_x = sx;
    scroll_y = sy;
}

bool DesignEditor::module_contains_point(const dsp_node_s* m, int32_t mx, int32_t my) const
{
    // Mouse coordinates are view coordinates; adding the scroll gives canvas coordinates.
    return m->contains(mx + scroll_x, my + scroll_y);
}

dsp_node_s* DesignEditor::module_at(int32_t mx, int32_t my) const
{
    for (auto* m : design_.modules())
        if (module_contains_point(m, mx, my))
            return m;
    return nullptr;
}

int DesignEditor::pin_row_at(const dsp_node_s* m, int32_t my) const
{
    // Integer division truncates toward zero, so a point just above the module's top still reads
    // as row 0.
    return (my + scroll_y - m->y) / kPinPitch;
}

int DesignEditor::input_index_at_row(const dsp_node_s* m, int row) const
{
    if (row < 0 || row >= kMaxPins)
        return -1;
    const pin_place_s& p = m->places[static_cast<size_t>(row)];
    // places holds the input places in its first kMaxPins slots and the output places in the next
    // kMaxPins. A row without a pin, or with a pin_index beyond the count, gives -1.
    return p.present && p.pin_index < m->input_count ? p.pin_index : -1;
}

int DesignEditor::output_index_at_row(const dsp_node_s* m, int row) const
{
    if (row < 0 || row >= kMaxPins)
        return -1;
    const pin_place_s& p = m->places[static_cast<size_t>(kMaxPins + row)];
    return p.present && p.pin_index < m->output_count ? p.pin_index : -1;
}

// ---- selection ------------------------------------------------------------------------------

void DesignEditor::select_module(dsp_node_s* m)
{
    // The selected flag keeps a module from being listed twice in selected_.
    if (!m->selected) {
        m->selected = 1;
        selected_.push_back(m);
    }
}

void DesignEditor::clear_selection()
{
    for (auto* m : selected_)
        m->selected = 0;
    selected_.clear();
}

void DesignEditor::selection_bounds()
{
    // With nothing selected the box is all zero.
    if (selected_.empty()) {
        selection_box = {0, 0, 0, 0};
        return;
    }
    int32_t right = INT32_MIN, bottom = INT32_MIN, left = INT32_MAX, top = INT32_MAX;
    for (const auto* m : selected_) {
        right = std::max(right, m->x + m->width);
        bottom = std::max(bottom, m->y + m->height);
        left = std::min(left, m->x);
        top = std::min(top, m->y);
    }
    // selection_box is ordered right, bottom, left, top. clamp_drag_step reads [2] and [0] as the
    // x edges and [3] and [1] as the y edges.
    selection_box = {right, bottom, left, top};
}

void DesignEditor::select_in_band()
{
    // A band replaces the selection rather than adding to it.
    clear_selection();
    const int32_t l = std::min(band_x, mouse_x) + scroll_x, r = std::max(band_x, mouse_x) + scroll_x;
    const int32_t t = std::min(band_y, mouse_y) + scroll_y, b = std::max(band_y, mouse_y) + scroll_y;
    // The loop runs over a local copy of the module list, which bring_to_front cannot disturb.
    const std::vector<dsp_node_s*> all = design_.modules();
    for (auto* m : all) {
        if (rects_meet(m->x, m->y, m->x + m->width, m->y + m->height, l, t, r, b)) {
            select_module(m);
            design_.bring_to_front(m);
        }
    }
}

void DesignEditor::move_selection(int32_t dx, int32_t dy)
{
    if (dx == 0 && dy == 0)
        return;
    selection_box[0] += dx;
    selection_box[1] += dy;
    selection_box[2] += dx;
    selection_box[3] += dy;
    for (auto* m : selected_) {
        m->x += dx;
        m->y += dy;
        for (auto& p : m->places) {
            p.left += dx;
            p.right += dx;
            p.top += dy;
            p.bottom += dy;
        }
        for (int i = 0; i < m->input_count; ++i) {
            // An input holds at most one wire, whose end lies on this module; output wires come
            // from the design and each starts here. The slopes are recomputed after each moved
            // end.
            if (dsp_wire_s* w = m->inputs[static_cast<size_t>(i)].wire) {
                w->end_x += dx;
                w->end_y += dy;
                update_wire_slopes(*w);
            }
        }
        for (int j = 0; j < m->output_count; ++j) {
            for (auto* w : design_.output_wires(m, j)) {
                w->start_x += dx;
                w->start_y += dy;
                update_wire_slopes(*w);
            }
        }
    }
}

void DesignEditor::set_edit_mode()
{
    design_.set_mode(edit_mode::edit);
    // Leaving wire mode discards half-drawn wires and the wire selection.
    cancel_pending_wires();
    clear_wire_selection();
}

void DesignEditor::set_wire_mode()
{
    design_.set_mode(edit_mode::wire);
    clear_selection();
}

// ---- drag limits and auto-scroll ------------------------------------------------------------

namespace {

// One direction of clamp_drag_step: box edges lo/hi, limit, cursor canvas coordinate.
void clamp_axis(int32_t& d, int8_t& held, int32_t& anchor, int32_t lo, int32_t hi, int32_t limit, int32_t c)
{
    // held is +1 while the axis is pinned at the limit and -1 while pinned at 0; anchor is the
    // cursor coordinate where it stuck. Further outward moves give 0. Once the cursor comes back
    // past the anchor, the step is measured from the anchor, so the box resumes with the cursor.
    if (held != 0) {
        const bool back = held > 0 ? c < anchor : c > anchor;
        if (!back) {
            d = 0;
            return;
        }
        held = 0;
        d = c - anchor;
    }
    // Example: hi 1000, limit 1020, d 30, c 530 gives d 20, held 1 and anchor 520. A later c of
    // 525 gives 0, and a c of 515 releases the hold with d -5.
    if (hi + d > limit) {
        const int32_t prev = c - d;
        d = limit - hi;
        held = 1;
        anchor = prev + d;
    } else if (lo + d < 0) {
        const int32_t prev = c - d;
        d = -lo;
        held = -1;
        anchor = prev + d;
    }
}

} // namespace

void DesignEditor::clamp_drag_step(int32_t& dx, int32_t& dy, int32_t cx, int32_t cy)
{
    clamp_axis(dx, held_x, held_anchor_x, selection_box[2], selection_box[0], drag_limit_x_, cx);
    clamp_axis(dy, held_y, held_anchor_y, selection_box[3], selection_box[1], drag_limit_y_, cy);
}

void DesignEditor::clamp_scroll_step(int32_t& dx, int32_t& dy) const
{
    auto axis = [](int32_t& d, int32_t point, int32_t limit) {
        // A cursor already outside 0..limit does not scroll on that axis.
        if (point < 0 || point > limit) {
            d = 0;
            return;
        }
        // Example: limit 3000, point 2990, d 25 gives d 10.
        if (point + d > limit)
            d = limit - point;
        else if (point + d < 0)
            d = -point;
    };
    axis(dx, mouse_x + scroll_x, drag_limit_x_);
    axis(dy, mouse_y + scroll_y, drag_limit_y_);
}

void DesignEditor::check_edge_scroll(int32_t mx, int32_t my, design_timer timer)
{
    // Past the right or bottom edge of the view (less the scroll bars), or before its left or
    // top edge, the auto-scroll steps by the overshoot and the given timer runs.
    auto_step_x = auto_step_y = 0;
    // Example: a view 800 wide with a 17-pixel bar gives right 773, so an mx of 790 steps 17 to
    // the right.
    const int32_t right = view_width_ - sb_v_width_ - 10;
    const int32_t bottom = view_height_ - sb_h_height_ - 30;
    auto axis = [&](bool held, int32_t m, int32_t edge, int32_t& step) {
        // A pinned axis never auto-scrolls, so a drag held at its limit does not run the view
        // farther.
        if (held)
            return;
        if (m > edge)
            step = m - edge;
        else if (m < 0)
            step = m;
        else
            return;
        // The timer starts only when a step was set, that is, when the cursor lies past an edge.
        set_timer(timer, true);
    };
    axis(held_x, mx, right, auto_step_x);
    axis(held_y, my, bottom, auto_step_y);
}

void DesignEditor::check_drag_scroll(int32_t mx, int32_t my)
{
    check_edge_scroll(mx, my, timer_drag);
}

void DesignEditor::check_band_scroll(int32_t mx, int32_t my)
{
    check_edge_scroll(mx, my, timer_editsel);
}

void DesignEditor::tm_drag_tick()
{
    int32_t dx = auto_step_x, dy = auto_step_y;
    // The selection moves by the same clamped step as the scroll, so it stays under the cursor.
    // The cursor position passed already includes the step.
    clamp_drag_step(dx, dy, mouse_x + scroll_x + dx, mouse_y + scroll_y + dy);
    move_selection(dx, dy);
    scroll_x += dx;
    scroll_y += dy;
    // The timer is stopped, and check_drag_scroll restarts it only while the cursor is still past
    // an edge.
    set_timer(timer_drag, false);
    check_drag_scroll(mouse_x, mouse_y);
}

void DesignEditor::tm_editsel_tick()
{
    set_timer(timer_editsel, false);
    int32_t dx = auto_step_x, dy = auto_step_y;
    clamp_scroll_step(dx, dy);
    scroll_x += dx;
    scroll_y += dy;
    // The band origin is in view coordinates, so it moves against the scroll to stay on the same
    // canvas point.
    band_x -= dx;
    band_y -= dy;
    check_band_scroll(mouse_x, mouse_y);
}

void DesignEditor::tm_connect_tick()
{
    set_timer(timer_connect, false);
    int32_t dx = auto_step_x, dy = auto_step_y;
    clamp_scroll_step(dx, dy);
    scroll_x += dx;
    scroll_y += dy;
    check_band_scroll(mouse_x, mouse_y);
}

void DesignEditor::delete_selected_modules()
{
    // selected_ is copied and cleared before any deletion, so nothing iterates it while modules
    // are deleted.
    const std::vector<dsp_node_s*> doomed = selected_;
    selected_.clear();
    for (auto* m : doomed)
        design_.delete_module(m);
    if (!doomed.empty())
        set_modified_pane();
}

// ---- mouse and keys -------------------------------------------------------------------------

bool DesignEditor::refuse_when_locked() const
{
    if (!design_.context().locked)
        return false;
    // A locked design shows the lock message and returns true, and each caller stops at once.
    design_.services().message(QString(), design_text::locked, design_box_icon::none);
    return true;
}

dsp_node_s* DesignEditor::drop_module(int32_t type_id, const QByteArray& name, int32_t mx, int32_t my)
{
    if (refuse_when_locked())
        return nullptr;
    mouse_x = mx;
    mouse_y = my;
    if (!design_.services().check_offline(true))
        return nullptr;
    // The module is placed at the canvas point under the cursor.
    dsp_node_s* m = design_.add_module(type_id, name, false, 0, mx + scroll_x, my + scroll_y);
    if (m) {
        design_.bring_to_front(m);
        design_.create_component_form(m, name);
        // Every module has a header and its rows in the compiled tables.
        design_.services().set_compiled(0);
    }
    return m;
}

void DesignEditor::press_select(dsp_node_s* m)
{
    // Pressing a selected module keeps the whole selection and raises each module in it; an
    // unselected module becomes the only selection.
    if (m->selected) {
        const std::vector<dsp_node_s*> sel = selected_;
        for (auto* s : sel)
            design_.bring_to_front(s);
    } else {
        clear_selection();
        select_module(m);
        design_.bring_to_front(m);
    }
    // The box is recomputed so the following drag clamps against the current selection.
    selection_bounds();
}

void DesignEditor::mouse_down_left(int32_t mx, int32_t my)
{
    if (refuse_when_locked())
        return;
    mouse_x = mx;
    mouse_y = my;
    dsp_node_s* m = module_at(mx, my);
    // In edit mode a press on a module starts a drag and a press on empty canvas starts a band. In
    // wire mode a press on empty canvas starts a band and drops the pending wires.
    if (design_.mode() == edit_mode::edit) {
        if (m) {
            dragging = true;
            press_select(m);
        } else {
            clear_selection();
            band_active = true;
            band_x = mx;
            band_y = my;
        }
        return;
    }
    if (!m) {
        cancel_pending_wires();
        band_active = true;
        band_x = mx;
        band_y = my;
        return;
    }
    drawing = false;
    // drawing becomes true only when check_offline(false) passes and start_wire has something
    // pending.
    if (design_.services().check_offline(false) && start_wire(m, mx, my)) {
        design_.bring_to_front(m);
        drawing = true;
        moved = false;
    }
    // Any press on a module in wire mode clears the wire selection.
    clear_wire_selection();
}

popup_kind DesignEditor::mouse_down_right(int32_t mx, int32_t my)
{
    // A locked design gets the mode menu without any selection change.
    if (refuse_when_locked())
        return popup_kind::mode_menu;
    mouse_x = mx;
    mouse_y = my;
    if (design_.mode() == edit_mode::edit) {
        if (dsp_node_s* m = module_at(mx, my))
            press_select(m);
    }
    return choose_popup(mx, my);
}

popup_kind DesignEditor::choose_popup(int32_t mx, int32_t my)
{
    if (design_.mode() == edit_mode::edit) {
        if (dsp_node_s* m = module_at(mx, my)) {
            design_.bring_to_front(m);
            popup_module_ = m;
            return popup_kind::node_menu;
        }
    }
    return popup_kind::mode_menu;
}

void DesignEditor::mouse_move(int32_t mx, int32_t my)
{
    // double_click sets ignore_moves and the next mouse_up clears it, so moves in between neither
    // drag nor draw.
    if (ignore_moves)
        return;
    step_x = mx - mouse_x;
    step_y = my - mouse_y;
    mouse_x = mx;
    mouse_y = my;
    if (design_.mode() == edit_mode::edit && dragging) {
        // Each move stops the drag timer; check_drag_scroll restarts it while the cursor is past
        // an edge.
        set_timer(timer_drag, false);
        if (!selected_.empty()) {
            int32_t dx = step_x, dy = step_y;
            clamp_drag_step(dx, dy, mx + scroll_x, my + scroll_y);
            move_selection(dx, dy);
            check_drag_scroll(mx, my);
            // The modified mark follows the raw step, even when clamping made the move zero.
            if (step_x != 0 || step_y != 0)
                set_modified_pane();
        }
    }
    if (band_active) {
        set_timer(timer_editsel, false);
        check_band_scroll(mx, my);
    }
    if (design_.mode() == edit_mode::wire) {
        hovered_wire_ = nullptr;
        if (drawing) {
            set_timer(timer_connect, false);
            check_band_scroll(mx, my);
            track_wire_target(mx, my);
            moved = true;
        } else if (!band_active) {
            // The hovered wire is the first one found within a 1 x 1 box at the cursor.
            for (auto* w : design_.wires()) {
                if (wire_crosses_box(*w, mx + scroll_x, my + scroll_y, 1.0, 1.0)) {
                    hovered_wire_ = w;
                    break;
                }
            }
        }
    }
}

void DesignEditor::mouse_up(bool left)
{
    if (left) {
        if (design_.mode() == edit_mode::edit) {
            dragging = false;
            held_x = held_y = 0;
            set_timer(timer_drag, false);
            if (band_active)
                select_in_band();
        } else {
            // Wires are ended only after a move. A click without a move drops the pending wires
            // unless a band had marked them.
            if (drawing && moved) {
                finish_wires(mouse_x, mouse_y);
                // The design is marked changed after finishing, whether or not any wire was
                // committed.
                design_.design_changed(kResetCompiled);
            } else if (drawing && !band_marked) {
                cancel_pending_wires();
            }
            // band_wiring runs after the wire handling, so a released band both marks pins and
            // selects the wires it crosses.
            if (band_active)
                band_wiring();
            drawing = false;
        }
        band_active = false;
        // A released button ends the band and the drawing, and with them their scrolling.
        set_timer(timer_editsel, false);
        set_timer(timer_connect, false);
    }
    ignore_moves = false;
}

dsp_node_s* DesignEditor::double_click()
{
    dsp_node_s* m = module_at(mouse_x, mouse_y);
    ignore_moves = true;
    return m;
}

void DesignEditor::key_delete()
{
    if (refuse_when_locked())
        return;
    if (!design_.services().check_offline(true))
        return;
    if (design_.mode() == edit_mode::edit)
        delete_selected_modules();
    else
        delete_selected_wires();
    // Both branches mark the design changed with kResetCompiled, even when nothing was deleted.
    design_.design_changed(kResetCompiled);
}

void DesignEditor::popup_delete()
{
    if (refuse_when_locked())
        return;
    if (!design_.services().check_offline(true))
        return;
    delete_selected_modules();
    design_.design_changed(kResetCompiled);
}

// ---- wires ----------------------------------------------------------------------------------

void DesignEditor::start_wire_at_input(dsp_node_s* m, int i)
{
    node_pin_s& pin = m->inputs[static_cast<size_t>(i)];
    // An input takes a single wire, so an input that is already wired starts nothing.
    if (pin.wire)
        return;
    dsp_wire_s* w = new dsp_wire_s;
    w->destination = m;
    w->destination_input = static_cast<uint32_t>(i);
    w->end_x = m->x;
    // Wire ends sit on the pin's row, 5 pixels below its top, at the module's left edge for inputs
    // and its right edge for outputs.
    w->end_y = m->y + pin.row * kPinPitch + 5;
    w->pin_type = static_cast<uint8_t>(pin.pin_type);
    // push_front puts the newest wire at the front of its list.
    pending_inputs_.push_front(w);
}

void DesignEditor::start_wire_at_output(dsp_node_s* m, int j)
{
    node_pin_s& pin = m->outputs[static_cast<size_t>(j)];
    dsp_wire_s* w = new dsp_wire_s;
    w->source = m;
    w->source_output = static_cast<uint32_t>(j);
    w->start_x = m->x + m->width;
    w->start_y = m->y + pin.row * kPinPitch + 5;
    w->pin_type = static_cast<uint8_t>(pin.pin_type);
    pending_outputs_.push_front(w);
}

void DesignEditor::start_wires_at_module(dsp_node_s* m)
{
    for (int i = 0; i < m->input_count; ++i)
        start_wire_at_input(m, i);
    for (int j = 0; j < m->output_count; ++j)
        start_wire_at_output(m, j);
}

bool DesignEditor::start_wire(dsp_node_s* m, int32_t mx, int32_t my)
{
    const int32_t off = mx + scroll_x - m->x;
    const int row = pin_row_at(m, my);
    // A press in the left pin strip starts at one input, in the right strip at one output, and in
    // between at every pin of the module.
    if (off < kPinStrip) {
        // A row below the last pin refuses the wire.
        if (m->input_count == 0 || row > m->inputs[static_cast<size_t>(m->input_count - 1)].row)
            return false;
        const int i = input_index_at_row(m, row);
        if (i < 0)
            return false;
        // A pin already marked by a band keeps the existing pending set; the result says whether
        // anything is pending.
        if (m->input_place(row).marked)
            return !pending_inputs_.empty() || !pending_outputs_.empty();
        cancel_pending_wires();
        start_wire_at_input(m, i);
        return !pending_inputs_.empty();
    }
    if (off >= m->width - kPinStrip) {
        if (m->output_count == 0 || row > m->outputs[static_cast<size_t>(m->output_count - 1)].row)
            return false;
        const int j = output_index_at_row(m, row);
        if (j < 0)
            return false;
        if (m->output_place(row).marked)
            return !pending_inputs_.empty() || !pending_outputs_.empty();
        cancel_pending_wires();
        start_wire_at_output(m, j);
        return !pending_outputs_.empty();
    }
    cancel_pending_wires();
    start_wires_at_module(m);
    return !pending_inputs_.empty() || !pending_outputs_.empty();
}

bool DesignEditor::start_wires_in_band(dsp_node_s* m, int32_t l, int32_t t, int32_t r, int32_t b)
{
    bool made = false;
    for (int i = 0; i < m->input_count; ++i) {
        node_pin_s& pin = m->inputs[static_cast<size_t>(i)];
        pin_place_s& place = m->input_place(pin.row);
        // Inputs that are already wired, and pins without a place, are not marked.
        if (pin.wire || !place.present || !rects_meet(place.left, place.top, place.right, place.bottom, l, t, r, b))
            continue;
        place.marked = 1;
        start_wire_at_input(m, i);
        made = true;
    }
    for (int j = 0; j < m->output_count; ++j) {
        node_pin_s& pin = m->outputs[static_cast<size_t>(j)];
        pin_place_s& place = m->output_place(pin.row);
        if (!place.present || !rects_meet(place.left, place.top, place.right, place.bottom, l, t, r, b))
            continue;
        place.marked = 1;
        start_wire_at_output(m, j);
        made = true;
    }
    return made;
}

void DesignEditor::band_wiring()
{
    band_marked = false;
    const int32_t l = std::min(band_x, mouse_x) + scroll_x, r = std::max(band_x, mouse_x) + scroll_x;
    const int32_t t = std::min(band_y, mouse_y) + scroll_y, b = std::max(band_y, mouse_y) + scroll_y;
    const std::vector<dsp_node_s*> all = design_.modules();
    for (auto* m : all) {
        if (!rects_meet(m->x, m->y, m->x + m->width, m->y + m->height, l, t, r, b))
            continue;
        design_.bring_to_front(m);
        if (start_wires_in_band(m, l, t, r, b)) {
            if (std::find(marked_modules_.begin(), marked_modules_.end(), m) == marked_modules_.end())
                marked_modules_.push_back(m);
            band_marked = true;
        }
    }
    // wire_crosses_box takes the band's centre and its width and height.
    const double cx = (l + r) / 2.0, cy = (t + b) / 2.0;
    for (auto* w : design_.wires()) {
        if (wire_crosses_box(*w, cx, cy, r - l, b - t)) {
            w->state = 1;
            if (std::find(selected_wires_.begin(), selected_wires_.end(), w) == selected_wires_.end())
                selected_wires_.push_back(w);
            wires_selected = true;
        }
    }
}

void DesignEditor::clear_open_ends()
{
    for (auto* w : pending_inputs_)
        w->source = nullptr;
    for (auto* w : pending_outputs_)
        w->destination = nullptr;
}

void DesignEditor::track_wire_target(int32_t mx, int32_t my)
{
    // Ends found over an earlier module do not carry over to the module now under the cursor.
    clear_open_ends();
    over_module = false;
    if (dsp_node_s* m = module_at(mx, my)) {
        end_wires_at_module(m, mx, my);
        over_module = true;
    }
}

void DesignEditor::end_wires_at_module(dsp_node_s* m, int32_t mx, int32_t my)
{
    int row = pin_row_at(m, my);
    const int32_t off = mx + scroll_x - m->x;
    // The right half of the module ends wires at its outputs. With exactly one pending input wire,
    // the cursor row must hold an output; with several, a cursor off the pin strip uses row 0, so
    // the search starts at the first pin.
    if (2 * off > m->width) {
        if (pending_inputs_.size() == 1) {
            if (output_index_at_row(m, row) < 0)
                return;
        } else if (off < m->width - kPinStrip) {
            row = 0;
        }
        end_wires_at_outputs(m, row);
        return;
    }
    // The left half mirrors this for inputs and the wires drawn from outputs.
    if (pending_outputs_.size() == 1) {
        if (input_index_at_row(m, row) < 0)
            return;
    } else if (off >= kPinStrip) {
        row = 0;
    }
    end_wires_at_inputs(m, row);
}

namespace {

// The open end of a pending wire: the source of one drawn from an input, the destination of
// one drawn from an output.
dsp_node_s*& open_end(dsp_wire_s* w, bool from_input)
{
    return from_input ? w->source : w->destination;
}

} // namespace

void DesignEditor::end_wires_at_inputs(dsp_node_s* m, int row)
{
    end_wires_at(m, row, true);
}

void DesignEditor::end_wires_at_outputs(dsp_node_s* m, int row)
{
    end_wires_at(m, row, false);
}

void DesignEditor::end_wires_at(dsp_node_s* m, int row, bool at_inputs)
{
    // At inputs the wires drawn from outputs end; at outputs those drawn from inputs. The
    // wires of the other ring get no end on this module.
    std::list<dsp_wire_s*>& ending = at_inputs ? pending_outputs_ : pending_inputs_;
    std::list<dsp_wire_s*>& other = at_inputs ? pending_inputs_ : pending_outputs_;
    const bool ending_from_input = !at_inputs;
    // Wires of the other list lose any end they had on this module.
    for (auto* w : other)
        open_end(w, !ending_from_input) = nullptr;
    const auto& pins = at_inputs ? m->inputs : m->outputs;
    const int count = at_inputs ? m->input_count : m->output_count;
    if (count == 0) {
        for (auto* w : ending)
            open_end(w, ending_from_input) = nullptr;
        return;
    }
    // The row is clamped to the last pin's row, and a row without a pin falls back to pin index 0.
    row = std::clamp(row, 0, static_cast<int>(pins[static_cast<size_t>(count - 1)].row));
    int k = at_inputs ? input_index_at_row(m, row) : output_index_at_row(m, row);
    if (k < 0)
        k = 0;
    // An input takes one wire; an output any number.
    auto free_pin = [&](int i) { return !at_inputs || !pins[static_cast<size_t>(i)].wire; };
    auto fixed_end = [&](const dsp_wire_s* w) { return at_inputs ? w->source : w->destination; };
    auto attach = [&](dsp_wire_s* w, int i) {
        const int32_t y = m->y + pins[static_cast<size_t>(i)].row * kPinPitch + 5;
        if (at_inputs) {
            w->destination = m;
            w->destination_input = static_cast<uint32_t>(i);
            w->end_x = m->x;
            w->end_y = y;
        } else {
            w->source = m;
            w->source_output = static_cast<uint32_t>(i);
            w->start_x = m->x + m->width;
            w->start_y = y;
        }
    };
    // A single wire ends only at the pin under the cursor, and only when that pin has the same
    // type, is free and does not lead back to the wire's own module.
    if (ending.size() == 1) {
        dsp_wire_s* w = ending.front();
        open_end(w, ending_from_input) = nullptr;
        if (pins[static_cast<size_t>(k)].pin_type == w->pin_type && free_pin(k) && fixed_end(w) != m)
            attach(w, k);
        return;
    }
    std::vector<int> candidates;
    // Candidates start at k and wrap around: with count 4 and k 2 the order is 2, 3, 0, 1.
    for (int n = 0; n < count; ++n) {
        const int i = (k + n) % count;
        if (free_pin(i))
            candidates.push_back(i);
    }
    // In the order the wires were started (back of the ring first), each takes the first
    // candidate of its type. A wire of the module itself takes none at its inputs and uses one
    // up at its outputs.
    for (auto it = ending.rbegin(); it != ending.rend(); ++it) {
        dsp_wire_s* w = *it;
        open_end(w, ending_from_input) = nullptr;
        const bool own = fixed_end(w) == m;
        if (own && at_inputs)
            continue;
        auto c = std::find_if(candidates.begin(), candidates.end(), [&](int i) {
            return pins[static_cast<size_t>(i)].pin_type == w->pin_type;
        });
        if (c == candidates.end())
            continue;
        const int i = *c;
        // Each candidate is used once, so two wires never take the same pin in one pass, outputs
        // included.
        candidates.erase(c);
        if (!own)
            attach(w, i);
    }
}

void DesignEditor::commit_pending_wires()
{
    auto unmark = [](dsp_wire_s* w, bool from_input) {
        // Committing clears the marked flag of the pin the wire was started from.
        if (from_input)
            w->destination->input_place(w->destination->inputs[w->destination_input].row).marked = 0;
        else
            w->source->output_place(w->source->outputs[w->source_output].row).marked = 0;
    };
    auto valid = [](const dsp_wire_s* w) {
        const node_pin_s& ip = w->destination->inputs[w->destination_input];
        const node_pin_s& op = w->source->outputs[w->source_output];
        // A wire is committed only when its ends are different modules, the input is still free
        // and the pin types match. Any other wire stays pending.
        return w->source != w->destination && !ip.wire && ip.pin_type == op.pin_type;
    };
    for (auto it = pending_inputs_.begin(); it != pending_inputs_.end();) {
        dsp_wire_s* w = *it;
        if (!w->source || !valid(w)) {
            ++it;
            continue;
        }
        // The wire leaves the pending list before commit_wire, so the cancel that follows in
        // finish_wires does not delete it.
        it = pending_inputs_.erase(it);
        unmark(w, true);
        design_.commit_wire(w);
    }
    for (auto it = pending_outputs_.begin(); it != pending_outputs_.end();) {
        dsp_wire_s* w = *it;
        if (!w->destination || !valid(w)) {
            ++it;
            continue;
        }
        it = pending_outputs_.erase(it);
        unmark(w, false);
        design_.commit_wire(w);
    }
}

void DesignEditor::finish_wires(int32_t mx, int32_t my)
{
    clear_open_ends();
    if (dsp_node_s* m = module_at(mx, my)) {
        end_wires_at_module(m, mx, my);
        commit_pending_wires();
        // Wires left pending after the commit are deleted here.
        cancel_pending_wires();
        return;
    }
    // A release over empty canvas keeps the wires of a band for a later press and drops any
    // others.
    if (!band_marked)
        cancel_pending_wires();
}

void DesignEditor::drop_pending(std::list<dsp_wire_s*>& ring, bool from_inputs)
{
    for (auto* w : ring) {
        // The start pin's marked flag is cleared before the wire is deleted.
        if (from_inputs && w->destination)
            w->destination->input_place(w->destination->inputs[w->destination_input].row).marked = 0;
        if (!from_inputs && w->source)
            w->source->output_place(w->source->outputs[w->source_output].row).marked = 0;
        delete w;
    }
    ring.clear();
}

void DesignEditor::cancel_pending_wires()
{
    drop_pending(pending_inputs_, true);
    drop_pending(pending_outputs_, false);
    // Cancelling also forgets the marked modules and the band mark.
    marked_modules_.clear();
    band_marked = false;
}

void DesignEditor::clear_wire_selection()
{
    for (auto* w : selected_wires_)
        w->state = 0;
    selected_wires_.clear();
    wires_selected = false;
}

void DesignEditor::delete_wires_at_cursor(dsp_node_s* m, int32_t mx, int32_t my)
{
    const int32_t off = mx + scroll_x - m->x;
    const int row = pin_row_at(m, my);
    if (off < kPinStrip) {
        // Over the input strip only the wire of that input goes; over the output strip every wire
        // of that output goes; elsewhere every wire of the module goes.
        const int i = input_index_at_row(m, row);
        if (i >= 0)
            design_.delete_wire(m->inputs[static_cast<size_t>(i)].wire);
    } else if (off >= m->width - kPinStrip) {
        const int j = output_index_at_row(m, row);
        if (j >= 0)
            design_.delete_output_wires(m, j);
    } else {
        design_.delete_module_wires(m);
    }
}

void DesignEditor::delete_selected_wires()
{
    // Deletion goes in this order: the hovered wire first, then the pins or module under the
    // cursor, then the wires selected by a band.
    if (hovered_wire_) {
        dsp_wire_s* w = hovered_wire_;
        hovered_wire_ = nullptr;
        design_.delete_wire(w);
        return;
    }
    if (dsp_node_s* m = module_at(mouse_x, mouse_y)) {
        delete_wires_at_cursor(m, mouse_x, mouse_y);
        return;
    }
    const std::vector<dsp_wire_s*> doomed = selected_wires_;
    for (auto* w : doomed)
        design_.delete_wire(w);
    selected_wires_.clear();
    wires_selected = false;
}
