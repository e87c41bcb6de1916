/*
 * Implements DesignContext's channel-binding methods and a debug dump of modules. Each
 * set_*_channel validates the row and channel and writes the row's channel byte and bound bit. If
 * the row has no main control yet, it then queues a waiting node. If the control's class does not
 * fit the kind, it returns. Otherwise it emits channel_bound, completes or adds the node, and
 * emits channel_view_changed. Waiting nodes carry no module id and no control flag until
 * bind_control_node fills the first such node of the row.
 */
#include "core/channel_binding.h"

#include "platform/debug_log.h"
#include "platform/text8.h"

namespace {

// Channel 0 is refused here, unlike in ChannelAssignment::choose, so these setters never unbind a
// row.
bool valid_channel(int channel) { return channel >= 1 && channel <= kMaxChannel; }

} // namespace

IntrusiveRing<ttl_binding_s>& DesignContext::binding_ring(int kind)
{
    switch (kind) {
    case channel_ttl_in: return ttl_in_bindings;
    case channel_ttl_out: return ttl_out_bindings;
    default: return analog_bindings;
    }
}

void DesignContext::add_waiting_node(IntrusiveRing<ttl_binding_s>& ring, int r, int channel)
{
    // The module id and control flag keep their defaults; bind_control_node fills them later.
    auto* node = new ttl_binding_s;
    node->row = r;
    node->channel = channel;
    ring.push_back(node);
}

// Completes the row's waiting node in `ring` with its control, or adds a node for it.
void DesignContext::bind_control_node(IntrusiveRing<ttl_binding_s>& ring, int r, int channel)
{
    // Without a RowControls source the node gets module id 0.
    const int32_t module_id = controls_ ? controls_->main_control_module_id(r) : 0;
    for (auto& node : ring) {
        // Only the row's first waiting node is completed, and it keeps the channel it was queued
        // with even when `channel` differs.
        if (node.row == r && !node.has_control) {
            node.module_id = module_id;
            node.has_control = 1;
            return;
        }
    }
    auto* node = new ttl_binding_s;
    node->module_id = module_id;
    node->row = r;
    node->has_control = 1;
    node->channel = channel;
    ring.push_back(node);
}

bool DesignContext::set_ttl_in_channel(int r, int channel)
{
    parameterlist* p = row(r);
    if (!p || !valid_channel(channel))
        return false;
    p->ttl_in_channel = static_cast<uint8_t>(channel);
    p->ttl_in_flags |= 2;
    const QByteArray cls = main_control_class(r);
    // The row byte and bound bit are already written here, so a control whose class does not fit
    // leaves the row marked bound without any node.
    if (cls.isEmpty()) {
        add_waiting_node(ttl_in_bindings, r, channel);
        return true;
    }
    if (cls != ctl_class::check_button)
        return true;
    // channel_bound goes out before the node is completed or added, so receivers still see the
    // ring as it was.
    emit channel_bound(channel_ttl_in, r, channel);
    bind_control_node(ttl_in_bindings, r, channel);
    emit channel_view_changed(channel_ttl_in, r);
    return true;
}

bool DesignContext::set_ttl_out_channel(int r, int channel)
{
    parameterlist* p = row(r);
    if (!p || !valid_channel(channel))
        return false;
    p->ttl_out_channel = static_cast<uint8_t>(channel);
    p->ttl_out_flags |= 2;
    const QByteArray cls = main_control_class(r);
    if (cls.isEmpty()) {
        add_waiting_node(ttl_out_bindings, r, channel);
        return true;
    }
    // TTL Out accepts lamps and check buttons, while TTL In accepts only check buttons.
    if (cls != ctl_class::lamp && cls != ctl_class::check_button)
        return true;
    emit channel_bound(channel_ttl_out, r, channel);
    bind_control_node(ttl_out_bindings, r, channel);
    emit channel_view_changed(channel_ttl_out, r);
    return true;
}

bool DesignContext::set_ttl_analog_channel(int r, int channel)
{
    parameterlist* p = row(r);
    if (!p || !valid_channel(channel))
        return false;
    p->analog_channel = static_cast<uint8_t>(channel);
    p->analog_flags |= 2;
    const QByteArray cls = main_control_class(r);
    if (cls.isEmpty()) {
        add_waiting_node(analog_bindings, r, channel);
        return true;
    }
    if (cls != ctl_class::knob && cls != ctl_class::fader && cls != ctl_class::combo_box)
        return true;
    emit channel_bound(channel_analog, r, channel);
    bind_control_node(analog_bindings, r, channel);
    emit channel_view_changed(channel_analog, r);
    return true;
}

void DesignContext::clear_ttl_lists()
{
    // Only the rings are emptied; the rows' channel bytes and flags stay as they are.
    ttl_in_bindings.clear();
    ttl_out_bindings.clear();
    analog_bindings.clear();
}

void dump_module_list(const std::vector<module_dump_s>& modules)
{
    // n runs across all modules, so group numbers continue from one module to the next.
    int n = 0;
    for (const auto& m : modules) {
        platform::debug_log(QStringLiteral("==========") + platform::from_8bit(m.title)
                            + QStringLiteral("============"));
        for (const auto& g : m.groups) {
            platform::debug_log(QStringLiteral("%1: no=%2  name=%3")
                                    .arg(n++)
                                    .arg(g.first_row)
                                    .arg(platform::from_8bit(g.name)));
        }
    }
}
