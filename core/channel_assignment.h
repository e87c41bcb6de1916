#pragma once
// Channel assignment by the user: the model half of a click on an item of a control's channel
// submenu (TTL In, TTL Out, analog), and the lists of the channel view.
//
// A choice binds a row's main control to channel n (1..32) of a kind, or unbinds it (n = 0,
// the "None" item). It changes the control's node in the kind's binding ring of DesignContext,
// the row's channel byte and bound bit, and the channel-use counters. A TTL In or analog
// channel takes at most kChannelUseLimit controls, counted from the ring (so bindings loaded
// with a document count too, and a new design starts from its own bindings); a TTL Out channel
// takes one control. A refused choice changes nothing. The caller (the window that owns the
// controls) shows the refusal's text and marks the controls; this file holds no widget.
#include "core/design_context.h"

#include <QString>

#include <cstdint>
#include <vector>

// Most controls one TTL In or analog channel takes through the channel menus.
inline constexpr int kChannelUseLimit = 8;

namespace channel_text {
inline const QString ttl_in_exceed = QStringLiteral("TTL_IN setting is exceed");
inline const QString analog_exceed = QStringLiteral("Analog setting is exceed");
inline const QString already_set = QStringLiteral("Already set");
// Hints of a control bound by its menu, followed by the channel number in decimal.
inline const QString ttl_in_hint = QStringLiteral("Set TTL In Channel ");
inline const QString ttl_out_hint = QStringLiteral("Set TTL Out Channel ");
inline const QString analog_hint = QStringLiteral("Set Analog Channel ");
} // namespace channel_text

enum class channel_choice_status {
    done,           // the binding (or its removal) is made
    limit_reached,  // the TTL In or analog channel has kChannelUseLimit other controls
    channel_taken,  // the TTL Out channel is bound to another row
    bad_choice,     // a row, kind or channel out of range: nothing done
};

struct channel_choice_s {
    channel_choice_status status = channel_choice_status::bad_choice;
    int old_channel = 0;  // the row's channel byte before the choice
    int channel = 0;      // the control's channel afterwards (0 none); refused: the one it keeps
    // The row's channel byte changed (what the MCU table and the document hold).
    bool row_changed() const { return status == channel_choice_status::done && channel != old_channel; }
};

class ChannelAssignment {
public:
    explicit ChannelAssignment(DesignContext& context) : ctx_(context) {}

    // Binds the main control of `row` (carrying `module_id`) to `channel` of `kind` (1 TTL In,
    // 2 TTL Out, 3 analog); channel 0 unbinds it. The row keeps at most one node per kind:
    // a TTL In or analog node keeps its place in the ring (a new one goes to the tail), a TTL
    // Out node goes to the head. Choosing the channel the control already has changes nothing
    // and is never refused. bad_choice for a row out of range, another kind or a channel
    // outside 0..32.
    channel_choice_s choose(int kind, int row, int32_t module_id, int channel);

    // The rows bound to `channel` of `kind` (nodes of the ring, waiting ones included).
    int channel_use(int kind, int channel) const;
    // Sets the context's TTL In and analog counters (channels 1..8) from the rings.
    void recount();

    // The message of a refusal ("TTL_IN setting is exceed", "Analog setting is exceed",
    // "Already set"); empty for other outcomes.
    static QString refusal_text(int kind, channel_choice_status status);

private:
    DesignContext& ctx_;
};

// One line of the channel view: its running number and the row of the bound control.
struct channel_view_entry_s {
    int number = 0;
    int row = 0;
};

// How the running number of the channel view counts the nodes that get no line.
enum class channel_view_count {
    every_node,   // after an assignment: every node of the channel advances the number
    listed_only,  // after a change of the selected channel: only listed nodes count
};

// The controls the channel view lists for `channel` of `kind`, in ring order: nodes whose
// control exists, and on the TTL Out page only lamps and check buttons, on the analog page
// only knobs, faders and combo boxes. Empty for another kind.
std::vector<channel_view_entry_s> channel_view_entries(const DesignContext& context, int kind, int channel,
                                                       channel_view_count count);
