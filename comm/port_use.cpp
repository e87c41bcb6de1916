#include "comm/port_use.h"

#include "comm/link_errors.h"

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

QString PortUse::refusal(PortOperation op, std::initializer_list<PortOperation> waits_for) const
{
    const std::optional<PortOperation> running = holder(waits_for);
    if (!running)
        return QString();
    // The update's hold says itself when to try again.
    if (*running == PortOperation::McuUpdate)
        return running_text(*running);
    return running_text(*running) + QLatin1Char(' ') + retry_text(op);
}

QString PortUse::running_text(PortOperation op)
{
    switch (op) {
    case PortOperation::McuUpdate: return port_held_by_update_text();
    case PortOperation::DspUpdate: return QStringLiteral("A DSP code update is running.");
    case PortOperation::StoreAll: return QStringLiteral("\"Store all presets\" is running.");
    case PortOperation::RetrieveAll: return QStringLiteral("\"Retrieve all presets\" is running.");
    case PortOperation::Store: return QStringLiteral("A store to the processor is running.");
    case PortOperation::Retrieve: return QStringLiteral("A retrieve from the processor is running.");
    case PortOperation::ThirdPartyStore: return QStringLiteral("The 3rd Party Control table is being stored.");
    case PortOperation::Synchronise: return QStringLiteral("\"Data synchronize\" is connecting to the processor.");
    case PortOperation::VersionCheck: return QStringLiteral("A version check is running.");
    case PortOperation::VrCalibration: return QStringLiteral("A VR calibration request is running.");
    case PortOperation::Connection: return QStringLiteral("The connection to the processor is being opened or closed.");
    }
    return QString();
}

QString PortUse::retry_text(PortOperation op)
{
    switch (op) {
    case PortOperation::McuUpdate:
    case PortOperation::DspUpdate: return QStringLiteral("Press Update again when it has ended.");
    case PortOperation::StoreAll: return QStringLiteral("Choose \"Store all presets\" again when it has ended.");
    case PortOperation::RetrieveAll: return QStringLiteral("Choose \"Retrieve all presets\" again when it has ended.");
    case PortOperation::Store:
    case PortOperation::ThirdPartyStore: return QStringLiteral("Press Store again when it has ended.");
    case PortOperation::Retrieve: return QStringLiteral("Choose \"Retrieve preset\" again when it has ended.");
    case PortOperation::Synchronise: return QStringLiteral("Press \"Data synchronize\" again when it has ended.");
    case PortOperation::VersionCheck: return QStringLiteral("Press Check again when it has ended.");
    case PortOperation::VrCalibration: return QStringLiteral("Press the button again when it has ended.");
    case PortOperation::Connection: break;
    }
    return QStringLiteral("Try again when it has ended.");
}
