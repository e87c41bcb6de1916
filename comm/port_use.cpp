/*
 * Records each operation with its owner and a predicate that says whether it runs, and keeps the
 * MCU update's holder apart from that list. holder() skips operations listed in waits_for and
 * entries whose owner has been destroyed, and returns the running one that comes first in enum
 * order. runs() checks one operation, optionally for one owner; refusal() pairs holder()'s answer
 * with the operation asked.
 */
#include "comm/port_use.h"

#include <algorithm>

void PortUse::add(PortOperation op, QObject* owner, std::function<bool()> running)
{
    entries_.push_back(entry_s{op, owner, std::move(running)});
}

std::optional<PortOperation> PortUse::holder(std::initializer_list<PortOperation> waits_for) const
{
    const auto waited_for = [&waits_for](PortOperation op) {
        return std::find(waits_for.begin(), waits_for.end(), op) != waits_for.end();
    };
    // The update comes first in the order: nothing else is named while it holds the port.
    if (update_ && !waited_for(PortOperation::McuUpdate))
        return PortOperation::McuUpdate;
    std::optional<PortOperation> found;
    for (const entry_s& e : entries_) {
        if (!e.owner || waited_for(e.op))
            continue;
        // running() is called only for an entry that could lower the result: with Store already
        // found, a later Retrieve entry is skipped without asking.
        if ((!found || e.op < *found) && e.running())
            found = e.op;
    }
    return found;
}

bool PortUse::runs(PortOperation op, const QObject* owner) const
{
    if (op == PortOperation::McuUpdate)
        return update_ && (!owner || update_ == owner);
    return std::any_of(entries_.begin(), entries_.end(), [op, owner](const entry_s& e) {
        return e.op == op && e.owner && (!owner || e.owner == owner) && e.running();
    });
}

std::optional<port_refusal_s> PortUse::refusal(PortOperation op, std::initializer_list<PortOperation> waits_for) const
{
    const std::optional<PortOperation> running = holder(waits_for);
    if (!running)
        return std::nullopt;
    return port_refusal_s{*running, op};
}
