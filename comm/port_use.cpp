#include "comm/port_use.h"

#include <algorithm>

void PortUse::add(PortOperation op, QObject* owner, std::function<bool()> running)
{
    entries_.push_back(entry_s{op, owner, std::move(running)});
}

std::optional<PortOperation> PortUse::holder(std::initializer_list<PortOperation> waits_for) const
{
    std::optional<PortOperation> found;
    for (const entry_s& e : entries_) {
        if (!e.owner || std::find(waits_for.begin(), waits_for.end(), e.op) != waits_for.end())
            continue;
        if ((!found || e.op < *found) && e.running())
            found = e.op;
    }
    return found;
}

bool PortUse::runs(PortOperation op) const
{
    return std::any_of(entries_.begin(), entries_.end(),
                       [op](const entry_s& e) { return e.op == op && e.owner && e.running(); });
}

std::optional<port_refusal_s> PortUse::refusal(PortOperation op, std::initializer_list<PortOperation> waits_for) const
{
    const std::optional<PortOperation> running = holder(waits_for);
    if (!running)
        return std::nullopt;
    return port_refusal_s{*running, op};
}
