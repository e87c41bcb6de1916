/*
 * Carries out channel menu choices on the three binding rings of a DesignContext and rebuilds the
 * channel-use counters from them. choose checks the row, kind and channel, then refuses a taken
 * TTL Out channel or a full TTL In or analog channel. If it does not refuse, it edits the ring
 * first, then writes the row's channel byte and bound bit, then calls recount. channel_use and
 * recount count ring nodes per channel, so waiting nodes without a control count too.
 * channel_view_entries only reads a ring and lists the controls that one channel's page shows.
 */
#include "core/channel_assignment.h"

namespace {

// Bit 1 of a row's per-kind flags byte marks it bound; the set_*_channel methods of DesignContext
// set the same bit with the literal 2.
constexpr uint8_t kBoundBit = 0x02;

bool valid_kind(int kind) { return kind == channel_ttl_in || kind == channel_ttl_out || kind == channel_analog; }

// Every kind other than TTL In or TTL Out falls to the analog ring, so callers check valid_kind
// first.
const IntrusiveRing<ttl_binding_s>& ring_of(const DesignContext& ctx, int kind)
{
    switch (kind) {
    case channel_ttl_in: return ctx.ttl_in_bindings;
    case channel_ttl_out: return ctx.ttl_out_bindings;
    default: return ctx.analog_bindings;
    }
}

struct row_channel_fields_s {
    uint8_t& channel;
    uint8_t& flags;
};

// The result holds references into the row, so writes through it change the parameter table
// directly while the table's vector is not reallocated.
row_channel_fields_s fields_of(parameterlist& r, int kind)
{
    switch (kind) {
    case channel_ttl_in: return {r.ttl_in_channel, r.ttl_in_flags};
    case channel_ttl_out: return {r.ttl_out_channel, r.ttl_out_flags};
    default: return {r.analog_channel, r.analog_flags};
    }
}

// Returns the first match only; choose calls drop_row_nodes afterwards so that the row keeps at
// most one node per kind.
ttl_binding_s* first_node_of_row(IntrusiveRing<ttl_binding_s>& ring, int row)
{
    for (auto& node : ring)
        if (node.row == row)
            return &node;
    return nullptr;
}

// Frees every node of the row except `keep` (null: all of them).
void drop_row_nodes(IntrusiveRing<ttl_binding_s>& ring, int row, const ttl_binding_s* keep)
{
    // erase's result is used as the next node, so the walk never steps from a freed node.
    ttl_binding_s* n = ring.first();
    while (n) {
        if (n->row == row && n != keep)
            n = ring.erase(n);
        else
            n = ring.next(n);
    }
}

// Nodes of other rows on `channel`.
int others_on_channel(const IntrusiveRing<ttl_binding_s>& ring, int channel, int row)
{
    int n = 0;
    for (const auto& node : ring)
        if (node.channel == channel && node.row != row)
            ++n;
    return n;
}

bool listed_class(int kind, const QByteArray& cls)
{
    if (cls.isEmpty())
        return false;
    if (kind == channel_ttl_out)
        return cls == ctl_class::lamp || cls == ctl_class::check_button;
    if (kind == channel_analog)
        return cls == ctl_class::knob || cls == ctl_class::fader || cls == ctl_class::combo_box;
    return true;
}

} // namespace

// Example: row 5 picks TTL In channel 3 while seven other rows use it; 7 < 8 so it binds. With
// eight others it returns limit_reached, and the row and ring stay as they were.
channel_choice_s ChannelAssignment::choose(int kind, int row, int32_t module_id, int channel)
{
    channel_choice_s result;
    parameterlist* r = ctx_.row(row);
    if (!r || !valid_kind(kind) || channel < 0 || channel > kMaxChannel)
        return result;
    IntrusiveRing<ttl_binding_s>& ring = ctx_.binding_ring(kind);
    row_channel_fields_s f = fields_of(*r, kind);
    result.old_channel = f.channel;
    ttl_binding_s* own = first_node_of_row(ring, row);
    // Set before any change, so a refused result still reports the channel the control keeps.
    result.channel = own ? own->channel : 0;

    // TTL Out allows one row per channel: any other row's node, waiting or not, makes the channel
    // taken.
    if (channel >= 1 && kind == channel_ttl_out) {
        if (others_on_channel(ring, channel, row) > 0) {
            result.status = channel_choice_status::channel_taken;
            return result;
        }
        // The row's old node is freed and a fresh one is pushed to the head, so the row's ring
        // position moves on every TTL Out choice.
        drop_row_nodes(ring, row, nullptr);
        auto* node = new ttl_binding_s;
        node->module_id = module_id;
        node->row = row;
        node->has_control = 1;
        node->channel = channel;
        ring.push_front(node);
    } else if (channel >= 1) {
        // Choosing the current channel again skips the limit check, so a channel at its limit
        // never refuses its own member.
        const bool same = own && own->channel == channel;
        if (!same && others_on_channel(ring, channel, row) >= kChannelUseLimit) {
            result.status = channel_choice_status::limit_reached;
            return result;
        }
        // Reusing the node keeps its ring position, and that position orders the channel view
        // lines; any further nodes of this row and kind are freed.
        if (own) {
            own->channel = channel;
            own->module_id = module_id;
            own->has_control = 1;
            drop_row_nodes(ring, row, own);
        } else {
            auto* node = new ttl_binding_s;
            node->module_id = module_id;
            node->row = row;
            node->has_control = 1;
            node->channel = channel;
            ring.push_back(node);
        }
    } else {
        // Channel 0 frees every node of this row and kind.
        drop_row_nodes(ring, row, nullptr);
    }

    // Written only after the ring change, so every refusal above returns with the row untouched.
    f.channel = static_cast<uint8_t>(channel);
    if (channel >= 1)
        f.flags |= kBoundBit;
    else
        f.flags &= static_cast<uint8_t>(~kBoundBit);
    // Rebuilds both counter vectors from the rings, also after a TTL Out change.
    recount();
    result.status = channel_choice_status::done;
    result.channel = channel;
    return result;
}

int ChannelAssignment::channel_use(int kind, int channel) const
{
    if (!valid_kind(kind))
        return 0;
    // Row -1 matches no row, so every node on the channel counts.
    return others_on_channel(ring_of(ctx_, kind), channel, -1);
}

// Counter index ch-1 holds channel ch, for example channel 3 with two nodes gives
// counters[2].use_count = 2. Only TTL In and analog have counters.
void ChannelAssignment::recount()
{
    struct counted_s {
        std::vector<exter_ch_s>& counters;
        int kind;
    };
    for (counted_s c : {counted_s{ctx_.ttl_in_channel_use, channel_ttl_in},
                        counted_s{ctx_.analog_channel_use, channel_analog}}) {
        // assign replaces every entry with a default one before counting.
        c.counters.assign(kChannelCounters, exter_ch_s{});
        for (int ch = 1; ch <= kChannelCounters; ++ch)
            c.counters[static_cast<std::size_t>(ch - 1)].use_count = channel_use(c.kind, ch);
    }
}

// choose yields limit_reached only for TTL In or analog, so any kind other than TTL In gets the
// analog text.
QString ChannelAssignment::refusal_text(int kind, channel_choice_status status)
{
    if (status == channel_choice_status::channel_taken)
        return channel_text::already_set;
    if (status != channel_choice_status::limit_reached)
        return {};
    return kind == channel_ttl_in ? channel_text::ttl_in_exceed : channel_text::analog_exceed;
}

std::vector<channel_view_entry_s> channel_view_entries(const DesignContext& context, int kind, int channel,
                                                       channel_view_count count)
{
    std::vector<channel_view_entry_s> entries;
    if (!valid_kind(kind))
        return entries;
    int number = 0;
    for (const auto& node : ring_of(context, kind)) {
        if (node.channel != channel)
            continue;
        // Listed only when the node has a control and the row's current main control class fits
        // the page.
        const bool listed = node.has_control && listed_class(kind, context.main_control_class(node.row));
        // every_node advances the number before the listed check, so skipped nodes leave gaps. For
        // an unlisted node followed by a listed one, the listed one gets 2 here and 1 with
        // listed_only.
        if (count == channel_view_count::every_node)
            ++number;
        if (!listed)
            continue;
        if (count == channel_view_count::listed_only)
            ++number;
        entries.push_back({number, node.row});
    }
    return entries;
}
