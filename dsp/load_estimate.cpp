// Load estimate and partition of a DSP design onto DSP0 and DSP1: a greedy growth from the
// end modules along the active wiring, heaviest frontier edge first.
#include "core/design_context.h"
#include "dsp/dsp_design.h"
#include "platform/debug_log.h"

#include <algorithm>

namespace {

constexpr uint8_t kUnassigned = 2;

bool assigned(const node_block_s* b) { return b && b->group < kUnassigned; }

void erase_link(std::vector<group_edge_s*>& ring, group_edge_s* e)
{
    ring.erase(std::remove(ring.begin(), ring.end(), e), ring.end());
}

} // namespace

void DspDesign::init_partition_lists()
{
    for (auto& l : edge_lists_)
        l.clear();
    for (auto* m : modules_)
        for (auto& b : m->blocks) {
            b->incoming.clear();
            b->outgoing.clear();
        }
}

void DspDesign::free_edges()
{
    for (auto& l : edge_lists_) {
        for (auto* e : l)
            delete e;
        l.clear();
    }
}

void DspDesign::free_block_links(dsp_node_s* m)
{
    for (auto& b : m->blocks) {
        b->incoming.clear();
        b->outgoing.clear();
    }
}

void DspDesign::remove_module_edges(dsp_node_s* m)
{
    // Edges touching a block that is going away leave their lists and the other blocks' links.
    for (auto& l : edge_lists_) {
        for (auto it = l.begin(); it != l.end();) {
            group_edge_s* e = *it;
            if ((e->upstream && e->upstream->module == m) || (e->downstream && e->downstream->module == m)) {
                if (e->upstream)
                    erase_link(e->upstream->outgoing, e);
                if (e->downstream)
                    erase_link(e->downstream->incoming, e);
                delete e;
                it = l.erase(it);
            } else {
                ++it;
            }
        }
    }
}

void DspDesign::move_edge(group_edge_s* e, edge_list_id to, bool front)
{
    auto& from = edge_lists_[e->list];
    auto& dest = edge_lists_[to];
    dest.splice(front ? dest.begin() : dest.end(), from, e->pos);
    e->list = to;
}

group_edge_s* DspDesign::new_edge(node_block_s* upstream, node_block_s* downstream, uint32_t count)
{
    auto* e = new group_edge_s;
    e->upstream = upstream;
    e->downstream = downstream;
    e->count = count;
    e->list = grp_none;
    auto& none = edge_lists_[grp_none];
    e->pos = none.insert(none.end(), e);
    upstream->outgoing.push_back(e);
    downstream->incoming.push_back(e);
    return e;
}

void DspDesign::add_module_edge(node_block_s* from, node_block_s* to)
{
    if (!from || !to)
        return;
    for (auto* e : to->incoming) {
        if (e->upstream == from) {
            ++e->count;
            return;
        }
    }
    new_edge(from, to, 1);
}

void DspDesign::weigh_edges()
{
    for (auto* e : edge_lists_[grp_none]) {
        const fn_block_s* down = e->downstream->cost_block;
        const fn_block_s* up = e->upstream->cost_block;
        const int32_t count = static_cast<int32_t>(e->count);
        const int rate = context_.sample_rate_code();
        e->weight = down->cost(count, 0, down->output_count, 0, rate) + up->cost(up->input_count, 0, count, 0, rate);
    }
}

void DspDesign::build_module_edges(dsp_node_s* m)
{
    for (auto& b : m->blocks)
        b->group = kUnassigned;
    for (size_t k = 1; k < m->blocks.size(); ++k) {
        node_block_s* up = m->blocks[k - 1].get();
        new_edge(up, m->blocks[k].get(), static_cast<uint32_t>(up->cost_block->output_count));
    }
    for (int i = 0; i < m->input_count; ++i) {
        const dsp_wire_s* w = m->inputs[static_cast<size_t>(i)].wire;
        if (w && w->active && w->source)
            add_module_edge(w->source->output_block, m->input_block);
    }
    weigh_edges();
}

void DspDesign::retire_isolated_edges()
{
    for (auto* m : modules_) {
        if (!m->input_block || !m->output_block)
            continue;
        if (!m->input_block->incoming.empty() || !m->output_block->outgoing.empty())
            continue;
        for (size_t k = 0; k + 1 < m->blocks.size(); ++k)
            for (auto* e : m->blocks[k]->outgoing)
                move_edge(e, grp_done, true);
    }
}

void DspDesign::assign_block(node_block_s* b, uint8_t group)
{
    if (!b)
        return;
    b->group = group;
    auto& none = edge_lists_[grp_none];
    for (auto it = none.begin(); it != none.end();) {
        group_edge_s* e = *it++;
        if (e->downstream == b || e->upstream == b)
            move_edge(e, static_cast<edge_list_id>(group));
    }
}

void DspDesign::unassign_block(node_block_s* b, uint8_t group)
{
    b->group = kUnassigned;
    auto& frontier = edge_lists_[group];
    for (auto it = frontier.begin(); it != frontier.end();) {
        group_edge_s* e = *it++;
        if (e->downstream == b || e->upstream == b)
            move_edge(e, grp_none);
    }
}

void DspDesign::seed_partition()
{
    if (auto* m = end_modules_[end_input])
        assign_block(m->output_block, 0);
    if (auto* m = end_modules_[end_output])
        assign_block(m->input_block, 0);
    if (auto* m = end_modules_[end_external_input])
        assign_block(m->output_block, 1);
    if (auto* m = end_modules_[end_external_output])
        assign_block(m->input_block, 1);
}

group_edge_s* DspDesign::pick_edge(uint8_t& group) const
{
    group_edge_s* best = nullptr;
    float best_weight = 0.0f;
    for (uint8_t g : {uint8_t(0), uint8_t(1)}) {
        for (auto* e : edge_lists_[g]) {
            if (e->weight > best_weight) {
                best = e;
                best_weight = e->weight;
                group = g;
            }
        }
    }
    return best;
}

bool DspDesign::partition_step(group_edge_s* e, uint8_t group)
{
    node_block_s* candidate = nullptr;
    if (e->downstream->group == group && e->upstream->group == kUnassigned)
        candidate = e->upstream;
    if (e->upstream->group == group && e->downstream->group == kUnassigned)
        candidate = e->downstream;
    if (candidate) {
        assign_block(candidate, group);
        if (compute_usage() != 0) {
            unassign_block(candidate, group);
            return false;
        }
    }
    move_edge(e, grp_done);
    return true;
}

int DspDesign::check_resource(int mode)
{
    usage_ = {};
    free_edges();
    for (auto* m : modules_)
        free_block_links(m);
    init_partition_lists();
    for (auto* m : modules_)
        build_module_edges(m);
    retire_isolated_edges();
    for (auto* m : modules_)
        for (auto& b : m->blocks)
            b->group = kUnassigned;
    seed_partition();
    if (edge_lists_[grp_dsp0].empty() && edge_lists_[grp_dsp1].empty()) {
        platform::debug_log(QStringLiteral("No Input->Output path "));
        return resource_no_path;
    }
    compute_usage();
    bool stepped = false;
    for (;;) {
        uint8_t group = 0;
        group_edge_s* e = pick_edge(group);
        if (!e)
            return stepped ? resource_placed : resource_insufficient;
        // A BRIX unit (mode 0) is a processor of its own and grows like a single design (1).
        if (mode != 1 && mode != 0)
            return resource_insufficient;
        stepped = partition_step(e, group);
        if (!stepped)
            return resource_insufficient;
    }
}

void DspDesign::count_block_signals(const dsp_node_s* m, const node_block_s* b, int32_t c[4]) const
{
    c[0] = c[1] = c[2] = c[3] = 0;
    if (b == m->input_block) {
        for (int i = 0; i < m->input_count; ++i) {
            const node_pin_s& pin = m->inputs[static_cast<size_t>(i)];
            if (!pin.used || !pin.wire || !pin.wire->source)
                continue;
            const node_block_s* src = pin.wire->source->output_block;
            if (assigned(src))
                ++c[src->group == b->group ? 0 : 1];
        }
    } else if (!b->incoming.empty()) {
        const node_block_s* up = b->incoming.front()->upstream;
        if (assigned(up))
            c[up->group == b->group ? 0 : 1] += b->cost_block->input_count;
    }
    if (b == m->output_block) {
        for (int j = 0; j < m->output_count; ++j) {
            const node_pin_s& pin = m->outputs[static_cast<size_t>(j)];
            if (!pin.used || !pin.wire)
                continue;
            bool same = false;
            for (auto it = pin.wire->pos; it != wires_.end(); ++it) {
                const dsp_wire_s* w = *it;
                if (w->source != m || w->source_output != static_cast<uint32_t>(j))
                    break;
                const node_block_s* dst = w->destination->input_block;
                if (assigned(dst) && dst->group == b->group)
                    same = true;
            }
            ++c[same ? 2 : 3];
        }
    } else if (!b->outgoing.empty()) {
        const node_block_s* down = b->outgoing.front()->downstream;
        if (assigned(down))
            c[down->group == b->group ? 2 : 3] += b->cost_block->output_count;
    }
}

void DspDesign::count_lines()
{
    const dsp_node_s* prev_module = nullptr;
    uint32_t prev_pin = 0;
    for (const auto* w : wires_) {
        const node_pin_s& op = w->source->outputs[w->source_output];
        if (!op.used)
            continue;
        if (w->source == prev_module && w->source_output == prev_pin)
            continue;
        prev_module = w->source;
        prev_pin = w->source_output;
        const node_block_s* b = w->source->output_block;
        if (assigned(b))
            ++usage_[b->group].lines;
    }
}

int DspDesign::compute_usage()
{
    usage_ = {};
    for (const auto* m : modules_) {
        for (const auto& b : m->blocks) {
            if (!assigned(b.get()))
                continue;
            int32_t c[4];
            count_block_signals(m, b.get(), c);
            usage_[b->group].load += b->cost_block->cost(c[0], c[1], c[2], c[3], context_.sample_rate_code());
        }
    }
    count_lines();
    int flags = 0;
    for (const auto& u : usage_) {
        if (u.load > kLoadLimit)
            flags |= kLoadExceeded;
        if (u.lines > kMaxLines)
            flags |= kLinesExceeded;
    }
    return flags;
}
