// Loop check and active paths of a DSP design.
#include "core/design_context.h"
#include "dsp/dsp_design_host.h"
#include "dsp/dsp_design.h"

// Sets visit_state of every input and output pin of every module back to 0, leaving scratch as it
// is, so the next search starts with all pins unseen.
void DspDesign::clear_visit_states()
{
    for (auto* m : modules_) {
        for (int i = 0; i < m->input_count; ++i)
            m->inputs[static_cast<size_t>(i)].visit_state = 0;
        for (int j = 0; j < m->output_count; ++j)
            m->outputs[static_cast<size_t>(j)].visit_state = 0;
    }
}

// Shows the loop message with the stop icon when the search finds a loop, and passes the search's
// result on.
bool DspDesign::check_system_loop()
{
    const bool found = find_system_loop();
    if (found)
        services_->message(QStringLiteral("Error"), design_text::loop, design_box_icon::stop);
    return found;
}

// Clears the recorded loop pins, loop_closed_, each pin's visit_state and scratch, and each wire's
// in_loop first, then searches from each input that no earlier search reached; the result is also
// kept in has_loop_.
bool DspDesign::find_system_loop()
{
    loop_input_ = nullptr;
    loop_output_ = nullptr;
    loop_closed_ = false;
    for (auto* m : modules_) {
        for (int i = 0; i < m->input_count; ++i) {
            m->inputs[static_cast<size_t>(i)].visit_state = 0;
            m->inputs[static_cast<size_t>(i)].scratch = 0;
        }
        for (int j = 0; j < m->output_count; ++j) {
            m->outputs[static_cast<size_t>(j)].visit_state = 0;
            m->outputs[static_cast<size_t>(j)].scratch = 0;
        }
    }
    for (auto* w : wires_)
        w->in_loop = 0;

    bool found = false;
    for (auto* m : modules_) {
        for (int i = 0; i < m->input_count; ++i) {
            if (m->inputs[static_cast<size_t>(i)].visit_state != 0)
                continue;
            if (loop_search(m, i)) {
                found = true;
                break;
            }
        }
    }
    has_loop_ = found;
    return found;
}

// Depth-first search: visit_state 0 is unseen, 2 is on the current path and 1 is finished without
// a loop. Reaching a pin in state 2 records it as loop_input_ or loop_output_. While the recursion
// unwinds, each wire passed is marked in_loop until the unwinding reaches that recorded pin and
// sets loop_closed_, so only wires on the cycle are marked.
bool DspDesign::loop_search(dsp_node_s* m, int i)
{
    node_pin_s& in = m->inputs[static_cast<size_t>(i)];
    if (in.visit_state == 2) {
        loop_input_ = &in;
        return true;
    }
    if (in.visit_state == 1)
        return false;
    in.visit_state = 2;
    for (int32_t j : in.dependencies) {
        if (j < 0 || j >= m->output_count)
            continue;
        node_pin_s& o = m->outputs[static_cast<size_t>(j)];
        if (o.visit_state == 2) {
            loop_output_ = &o;
            return true;
        }
        if (o.visit_state == 0) {
            o.visit_state = 2;
            if (o.wire) {
                // The wires of one output lie next to each other in wires_, starting at the
                // output's own wire; the walk stops at the first wire with another source or
                // source output.
                for (auto it = o.wire->pos; it != wires_.end(); ++it) {
                    dsp_wire_s* w = *it;
                    if (w->source != m || w->source_output != static_cast<uint32_t>(j))
                        break;
                    if (loop_search(w->destination, static_cast<int>(w->destination_input))) {
                        if (!loop_closed_)
                            w->in_loop = 1;
                        if (&in == loop_input_ || &o == loop_output_)
                            loop_closed_ = true;
                        return true;
                    }
                }
            }
            o.visit_state = 1;
        }
    }
    in.visit_state = 1;
    return false;
}

// Marks as active the wires on paths from the input or external input module to an output end
// module, leaving the rest inactive, and returns whether any pin's used flag changed.
bool DspDesign::mark_active_paths()
{
    clear_visit_states();
    for (auto* w : wires_)
        w->active = 0;
    for (dsp_node_s* start : {end_modules_[end_input], end_modules_[end_external_input]}) {
        if (!start)
            continue;
        for (int j = 0; j < start->output_count; ++j) {
            for (auto* w : output_wires(start, j))
                if (reach_output_module(w->destination, static_cast<int>(w->destination_input)))
                    w->active = 1;
        }
    }
    return apply_active_marks();
}

// Here visit_state 1 means the pin reaches an output end module, and 2 means it is being searched
// or reaches none. A visited input therefore returns its cached answer, and an input met again on
// its own path counts as not reaching, which ends cycles. Any pin of an output end module counts
// as reached.
bool DspDesign::reach_output_module(dsp_node_s* m, int i)
{
    if (m == end_modules_[end_output] || m == end_modules_[end_external_output])
        return true;
    node_pin_s& in = m->inputs[static_cast<size_t>(i)];
    if (in.visit_state != 0)
        return in.visit_state == 1;
    in.visit_state = 2;
    for (int32_t j : in.dependencies) {
        if (j < 0 || j >= m->output_count)
            continue;
        node_pin_s& o = m->outputs[static_cast<size_t>(j)];
        if (o.visit_state == 0) {
            o.visit_state = 2;
            for (auto* w : output_wires(m, j)) {
                if (reach_output_module(w->destination, static_cast<int>(w->destination_input))) {
                    w->active = 1;
                    o.visit_state = 1;
                }
            }
        }
        if (o.visit_state == 1)
            in.visit_state = 1;
    }
    return in.visit_state == 1;
}

// visit_state is reused as a per-call mark, 1 on each pin at either end of an active wire; changed
// becomes true when such a pin was not used before.
bool DspDesign::apply_active_marks()
{
    clear_visit_states();
    bool changed = false;
    for (auto* w : wires_) {
        if (!w->active)
            continue;
        node_pin_s& ip = w->destination->inputs[w->destination_input];
        node_pin_s& op = w->source->outputs[w->source_output];
        if (!ip.used || !op.used)
            changed = true;
        ip.visit_state = op.visit_state = 1;
        ip.used = op.used = 1;
    }
    // Pins that no active wire reaches any more lose their mark in the same call, also when
    // other pins became active, so no stale marks survive an edit.
    for (auto* m : modules_) {
        for (int i = 0; i < m->input_count; ++i) {
            node_pin_s& p = m->inputs[static_cast<size_t>(i)];
            if (p.visit_state == 0 && p.used) {
                p.used = 0;
                changed = true;
            }
        }
        for (int j = 0; j < m->output_count; ++j) {
            node_pin_s& p = m->outputs[static_cast<size_t>(j)];
            if (p.visit_state == 0 && p.used) {
                p.used = 0;
                changed = true;
            }
        }
    }
    for (auto* m : modules_) {
        uint16_t in_mask = 0, out_mask = 0;
        // Only the first 16 pins fit the masks; for example, used inputs 0 and 2 give in_mask
        // 0x0005.
        for (int i = 0; i < m->input_count && i < 16; ++i)
            if (m->inputs[static_cast<size_t>(i)].used)
                in_mask = static_cast<uint16_t>(in_mask | (1u << i));
        for (int j = 0; j < m->output_count && j < 16; ++j)
            if (m->outputs[static_cast<size_t>(j)].used)
                out_mask = static_cast<uint16_t>(out_mask | (1u << j));
        m->used_input_mask = in_mask;
        m->used_output_mask = out_mask;
    }
    return changed;
}

bool DspDesign::design_changed(int flags)
{
    // A loop does not stop the checks: the active paths, masks and estimate always describe
    // the design as it is, and a design with a loop is not compiled (its compile is refused).
    const bool loop = check_system_loop();
    const bool paths_changed = mark_active_paths();
    // A differing counter means the structure was edited since the last call; the counter is taken
    // over here, so each edit is reported once. The compiled flag is always cleared for a loop,
    // and otherwise only when the caller passes kResetCompiled.
    const bool structure_changed = structure_changes_ != structure_checked_;
    structure_checked_ = structure_changes_;
    if (loop || ((paths_changed || structure_changed) && (flags & kResetCompiled)))
        services_->set_compiled(0);
    update_resource_status();
    return !loop;
}

void DspDesign::update_resource_status()
{
    check_resource(static_cast<int>(context_->editor_kind));
    services_->show_dsp_usage(usage_[0], usage_[1]);
}
