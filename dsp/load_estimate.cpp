// Load estimate and partition of a DSP design onto DSP0 and DSP1: a greedy growth from the
// end modules along the active wiring, heaviest frontier edge first.
//
// The design keeps its edges as it is edited: a module's own edges are made with it, and one
// edge per pair of blocks joined by committed wires is made with the pair's first wire and
// freed with its last, so an edit touches only its own edges. Each estimate places the edges
// of the active wiring into none grp in module order, as one built afresh would, and weighs
// again only the edges whose count or sample rate changed.
//
// The growth works in proportion to what each step touches: an edge list is ordered by the
// stamp an edge got when it came to its end, so a block's own edges are found from its links
// and moved in list order; the frontiers are mirrored in a heap that yields the edge a walk of
// both lists would pick; and the usage is kept per block and renewed only for the block that
// changed group and the blocks whose signal counts read it. The loads a caller sees are summed
// in module order from those kept loads, exactly as a whole recount sums them.
#include "core/design_context.h"
#include "dsp/dsp_design.h"
#include "platform/debug_log.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr uint8_t kUnassigned = 2;

bool assigned(const node_block_s* b) { return b && b->group < kUnassigned; }

void erase_link(std::vector<group_edge_s*>& ring, group_edge_s* e)
{
    ring.erase(std::remove(ring.begin(), ring.end(), e), ring.end());
}

bool pickable(float weight) { return weight > 0.0f; }

// The blocks a wire joins: its source's output block and its destination's input block.
std::pair<node_block_s*, node_block_s*> wire_blocks(const dsp_wire_s* w)
{
    return {w->source ? w->source->output_block : nullptr, w->destination ? w->destination->input_block : nullptr};
}

// The kept edge of the wires from one block into another; null while no wire joins them.
group_edge_s* wire_edge_between(const node_block_s* from, const node_block_s* to)
{
    for (group_edge_s* e : to->wire_edges_in)
        if (e->upstream == from)
            return e;
    return nullptr;
}

} // namespace

bool DspDesign::picked_later(const frontier_entry_s& a, const frontier_entry_s& b)
{
    if (a.weight != b.weight)
        return a.weight < b.weight;
    if (a.group != b.group)
        return a.group > b.group;
    return a.stamp > b.stamp;
}

void DspDesign::init_partition_lists()
{
    auto& idle = edge_lists_[grp_idle];
    for (edge_list_id l : {grp_dsp0, grp_dsp1, grp_none, grp_done}) {
        for (auto* e : edge_lists_[l])
            e->list = grp_idle;
        idle.splice(idle.end(), edge_lists_[l]);
    }
    frontier_heap_.clear();
    for (auto* m : modules_)
        free_block_links(m);
}

void DspDesign::free_edges()
{
    for (auto& l : edge_lists_) {
        for (auto* e : l)
            delete e;
        l.clear();
    }
    frontier_heap_.clear();
    for (auto* m : modules_)
        for (auto& b : m->blocks) {
            b->incoming.clear();
            b->outgoing.clear();
            b->chain_edge = nullptr;
            b->wire_edges_in.clear();
            b->wire_edges_out.clear();
        }
}

void DspDesign::free_block_links(dsp_node_s* m)
{
    for (auto& b : m->blocks) {
        b->incoming.clear();
        b->outgoing.clear();
    }
}

// ---- the kept adjacency --------------------------------------------------------------------------

group_edge_s* DspDesign::new_edge(node_block_s* upstream, node_block_s* downstream)
{
    auto* e = new group_edge_s;
    e->upstream = upstream;
    e->downstream = downstream;
    e->list = grp_idle;
    auto& idle = edge_lists_[grp_idle];
    e->pos = idle.insert(idle.end(), e);
    return e;
}

void DspDesign::drop_edge(group_edge_s* e)
{
    // The frontier may still name it.
    frontier_heap_.clear();
    for (node_block_s* b : {e->upstream, e->downstream}) {
        erase_link(b->incoming, e);
        erase_link(b->outgoing, e);
        erase_link(b->wire_edges_in, e);
        erase_link(b->wire_edges_out, e);
        if (b->chain_edge == e)
            b->chain_edge = nullptr;
    }
    edge_lists_[e->list].erase(e->pos);
    delete e;
}

void DspDesign::keep_module_edges(dsp_node_s* m)
{
    for (size_t k = 1; k < m->blocks.size(); ++k)
        m->blocks[k]->chain_edge = new_edge(m->blocks[k - 1].get(), m->blocks[k].get());
}

void DspDesign::keep_wire_edge(const dsp_wire_s* w)
{
    const auto [from, to] = wire_blocks(w);
    if (!from || !to)
        return;
    if (group_edge_s* e = wire_edge_between(from, to)) {
        ++e->wires;
        return;
    }
    group_edge_s* e = new_edge(from, to);
    e->wires = 1;
    to->wire_edges_in.push_back(e);
    from->wire_edges_out.push_back(e);
}

void DspDesign::drop_wire_edge(const dsp_wire_s* w)
{
    const auto [from, to] = wire_blocks(w);
    group_edge_s* e = from && to ? wire_edge_between(from, to) : nullptr;
    if (e && --e->wires == 0)
        drop_edge(e);
}

void DspDesign::remove_module_edges(dsp_node_s* m)
{
    for (auto& b : m->blocks) {
        while (!b->wire_edges_in.empty())
            drop_edge(b->wire_edges_in.back());
        while (!b->wire_edges_out.empty())
            drop_edge(b->wire_edges_out.back());
        if (b->chain_edge)
            drop_edge(b->chain_edge);
    }
}

// ---- the partition -------------------------------------------------------------------------------

void DspDesign::move_edge(group_edge_s* e, edge_list_id to, bool front)
{
    auto& from = edge_lists_[e->list];
    auto& dest = edge_lists_[to];
    dest.splice(front ? dest.begin() : dest.end(), from, e->pos);
    e->list = to;
    if (front)
        return;
    e->stamp = ++edge_stamp_;
    if ((to == grp_dsp0 || to == grp_dsp1) && pickable(e->weight)) {
        frontier_heap_.push_back({e->weight, static_cast<uint8_t>(to), e->stamp, e});
        std::push_heap(frontier_heap_.begin(), frontier_heap_.end(), picked_later);
    }
}

void DspDesign::place_edge(group_edge_s* e, uint32_t count)
{
    // To the end of none grp, as the estimate of a design built afresh would make it.
    auto& none = edge_lists_[grp_none];
    none.splice(none.end(), edge_lists_[e->list], e->pos);
    e->list = grp_none;
    e->count = count;
    e->placed = placing_;
    e->stamp = ++edge_stamp_;
    e->upstream->outgoing.push_back(e);
    e->downstream->incoming.push_back(e);
}

void DspDesign::weigh_edges()
{
    // An edge's weight depends only on its count, its two blocks and the sample rate.
    const int rate = context_->sample_rate_code();
    for (auto* e : edge_lists_[grp_none]) {
        if (e->weighed_count == e->count && e->weighed_rate == rate)
            continue;
        const fn_block_s* down = e->downstream->cost_block;
        const fn_block_s* up = e->upstream->cost_block;
        const int32_t count = static_cast<int32_t>(e->count);
        e->weight = down->cost(count, 0, down->output_count, 0, rate) + up->cost(up->input_count, 0, count, 0, rate);
        e->weighed_count = e->count;
        e->weighed_rate = rate;
    }
}

void DspDesign::place_module_edges(dsp_node_s* m)
{
    // The module's own edges, then one per source block of its active input wires, counting
    // the wires.
    for (auto& b : m->blocks)
        b->group = kUnassigned;
    for (size_t k = 1; k < m->blocks.size(); ++k)
        if (group_edge_s* e = m->blocks[k]->chain_edge)
            place_edge(e, static_cast<uint32_t>(e->upstream->cost_block->output_count));
    node_block_s* to = m->input_block;
    for (int i = 0; i < m->input_count && to; ++i) {
        const dsp_wire_s* w = m->inputs[static_cast<size_t>(i)].wire;
        if (!w || !w->active || !w->source || !w->source->output_block)
            continue;
        group_edge_s* e = wire_edge_between(w->source->output_block, to);
        if (!e)
            continue;
        if (e->placed == placing_)
            ++e->count;
        else
            place_edge(e, 1);
    }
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
    // The block's edges that wait in none grp go to the frontier, in none grp's order.
    std::vector<group_edge_s*>& waiting = edge_scratch_;
    waiting.clear();
    for (const auto* ring : {&b->incoming, &b->outgoing})
        for (group_edge_s* e : *ring)
            if (e->list == grp_none)
                waiting.push_back(e);
    std::sort(waiting.begin(), waiting.end(), [](const group_edge_s* x, const group_edge_s* y) { return x->stamp < y->stamp; });
    for (group_edge_s* e : waiting)
        if (e->list == grp_none) // an edge from the block to itself is linked twice
            move_edge(e, static_cast<edge_list_id>(group));
}

void DspDesign::unassign_block(node_block_s* b, uint8_t group)
{
    b->group = kUnassigned;
    std::vector<group_edge_s*>& frontier = edge_scratch_;
    frontier.clear();
    for (const auto* ring : {&b->incoming, &b->outgoing})
        for (group_edge_s* e : *ring)
            if (e->list == group)
                frontier.push_back(e);
    std::sort(frontier.begin(), frontier.end(), [](const group_edge_s* x, const group_edge_s* y) { return x->stamp < y->stamp; });
    for (group_edge_s* e : frontier)
        if (e->list == group)
            move_edge(e, grp_none);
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

group_edge_s* DspDesign::pick_edge(uint8_t& group)
{
    while (!frontier_heap_.empty()) {
        const frontier_entry_s top = frontier_heap_.front();
        if (top.edge->list == top.group && top.edge->stamp == top.stamp) {
            group = top.group;
            return top.edge;
        }
        std::pop_heap(frontier_heap_.begin(), frontier_heap_.end(), picked_later);
        frontier_heap_.pop_back();
    }
    return nullptr;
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
        block_group_changed(candidate);
        if (running_usage_flags() != 0) {
            // The usage keeps what this step made; the block goes back.
            sum_usage();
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
    init_partition_lists();
    ++placing_;
    for (auto* m : modules_)
        place_module_edges(m);
    weigh_edges();
    retire_isolated_edges();
    for (auto* m : modules_)
        for (auto& b : m->blocks)
            b->group = kUnassigned;
    index_blocks();
    seed_partition();
    if (edge_lists_[grp_dsp0].empty() && edge_lists_[grp_dsp1].empty()) {
        platform::debug_log(QStringLiteral("No Input->Output path "));
        return resource_no_path;
    }
    start_running_usage();
    sum_usage();
    bool stepped = false;
    for (;;) {
        uint8_t group = 0;
        group_edge_s* e = pick_edge(group);
        if (!e)
            break;
        // A BRIX unit (mode 0) is a processor of its own and grows like a single design (1).
        if (mode != 1 && mode != 0)
            return resource_insufficient;
        stepped = partition_step(e, group);
        if (!stepped)
            return resource_insufficient;
    }
    // The last usage counted is that of the groups as they stand now.
    sum_usage();
    return stepped ? resource_placed : resource_insufficient;
}

// ---- the running usage -------------------------------------------------------------------------

void DspDesign::index_blocks()
{
    blocks_.clear();
    for (auto* m : modules_)
        for (auto& b : m->blocks) {
            b->index = static_cast<uint32_t>(blocks_.size());
            b->counted_group = -1;
            b->cost = 0.0f;
            b->line_count = 0;
            blocks_.push_back(b.get());
        }
    // Lines: the wire runs count_lines counts, each to its source's output block.
    const dsp_node_s* prev_module = nullptr;
    uint32_t prev_pin = 0;
    for (const auto* w : wires_) {
        if (!w->source->outputs[w->source_output].used)
            continue;
        if (w->source == prev_module && w->source_output == prev_pin)
            continue;
        prev_module = w->source;
        prev_pin = w->source_output;
        if (node_block_s* b = w->source->output_block)
            ++b->line_count;
    }
    // Dependents: the blocks whose signal counts read a block's group (a few more do no harm).
    std::vector<std::pair<uint32_t, node_block_s*>>& pairs = dependent_pairs_;
    pairs.clear();
    const auto depends = [&pairs](node_block_s* on, node_block_s* reader) {
        if (on && reader && on != reader)
            pairs.emplace_back(on->index, reader);
    };
    for (auto* m : modules_) {
        for (int i = 0; i < m->input_count; ++i) {
            const dsp_wire_s* w = m->inputs[static_cast<size_t>(i)].wire;
            if (!w || !w->source)
                continue;
            depends(w->source->output_block, m->input_block);
            depends(m->input_block, w->source->output_block);
        }
        for (auto& b : m->blocks) {
            if (!b->incoming.empty())
                depends(b->incoming.front()->upstream, b.get());
            if (!b->outgoing.empty())
                depends(b->outgoing.front()->downstream, b.get());
        }
    }
    dependent_begin_.assign(blocks_.size() + 1, 0);
    for (const auto& p : pairs)
        ++dependent_begin_[p.first + 1];
    for (size_t k = 1; k < dependent_begin_.size(); ++k)
        dependent_begin_[k] += dependent_begin_[k - 1];
    dependents_.assign(pairs.size(), nullptr);
    std::vector<uint32_t>& fill = dependent_fill_;
    fill.assign(dependent_begin_.begin(), dependent_begin_.end() - 1);
    for (const auto& p : pairs)
        dependents_[fill[p.first]++] = p.second;
}

void DspDesign::renew_block_cost(node_block_s* b)
{
    if (b->counted_group >= 0) {
        running_load_[size_t(b->counted_group)] -= b->cost;
        running_magnitude_[size_t(b->counted_group)] -= std::fabs(b->cost);
        running_lines_[size_t(b->counted_group)] -= b->line_count;
        b->counted_group = -1;
    }
    if (!assigned(b))
        return;
    int32_t c[4];
    count_block_signals(b->module, b, c);
    b->cost = b->cost_block->cost(c[0], c[1], c[2], c[3], context_->sample_rate_code());
    b->counted_group = static_cast<int8_t>(b->group);
    running_load_[b->group] += b->cost;
    running_magnitude_[b->group] += std::fabs(b->cost);
    running_lines_[b->group] += b->line_count;
}

void DspDesign::start_running_usage()
{
    running_load_ = {};
    running_magnitude_ = {};
    running_lines_ = {};
    for (node_block_s* b : blocks_) {
        b->counted_group = -1;
        renew_block_cost(b);
    }
}

void DspDesign::block_group_changed(node_block_s* b)
{
    renew_block_cost(b);
    for (uint32_t k = dependent_begin_[b->index]; k < dependent_begin_[b->index + 1]; ++k)
        renew_block_cost(dependents_[k]);
}

void DspDesign::sum_usage()
{
    usage_ = {};
    for (const node_block_s* b : blocks_)
        if (b->counted_group >= 0)
            usage_[size_t(b->counted_group)].load += b->cost;
    for (size_t g = 0; g < 2; ++g)
        usage_[g].lines = running_lines_[g];
}

int DspDesign::running_usage_flags()
{
    int flags = 0;
    bool near = false;
    for (size_t g = 0; g < 2; ++g) {
        if (running_lines_[g] > kMaxLines)
            flags |= kLinesExceeded;
        // The running sum differs from the sum in block order by far less than this margin;
        // only near the limit is the exact sum needed.
        const double margin = double(blocks_.size() + 8) * 1.2e-7 * running_magnitude_[g] + 1e-3;
        if (running_load_[g] > double(kLoadLimit) + margin)
            flags |= kLoadExceeded;
        else if (running_load_[g] > double(kLoadLimit) - margin)
            near = true;
    }
    if (near) {
        sum_usage();
        for (const auto& u : usage_)
            if (u.load > kLoadLimit)
                flags |= kLoadExceeded;
    }
    return flags;
}

// ---- the whole count (the usage of the groups as they stand) -------------------------------------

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
            usage_[b->group].load += b->cost_block->cost(c[0], c[1], c[2], c[3], context_->sample_rate_code());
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
