#pragma once
// Which of the program's operations holds the processor's port. Every operation that takes the
// port registers how to tell that it runs: a store, "Store all presets" and "Retrieve all
// presets" (from their first preset to their last), a retrieve, the 3rd Party Control store,
// "Data synchronize", a DSP code update, a VR calibration request, a version check, the
// Options window's reads and writes and, until the window closes, the link it opened for them
// (on which only "Save machine parameters" goes out), "Save machine parameters", the preset
// request of the preset window's client; and the link itself while its port is open for none
// of them (opening or closing). An MCU firmware update holds the port itself, on a port object
// of its own, from its hardware-kind read on to its end: it tells the model so
// (hold_for_update), and runs for the model exactly while it holds the port. Before it
// starts, an operation asks refusal(): it starts only when there is none, and otherwise
// reports it. The model answers with codes; the windows word them (comm/ui/link_error_box.*).
// The link session owns the one PortUse of the program; its clients reach it through
// ClientLink::port_use().
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

// In the order in which they are named when more than one runs.
enum class PortOperation {
    McuUpdate,
    DspUpdate,
    StoreAll,
    RetrieveAll,
    Store,
    Retrieve,
    ThirdPartyStore,
    Synchronise,
    VersionCheck,
    VrCalibration,
    Options,       // the Options window's read or write (or one that waits for the link)
    OptionsLink,   // the link the Options window opened for them, from its opening to the close
    MachineSave,   // "Save machine parameters"
    PresetRequest, // a request of the preset window's client
    Connection,    // the port is open for none of the above: its link is opening or closing
};

// An operation refused: what runs, and what was asked to start.
struct port_refusal_s {
    PortOperation running = PortOperation::Connection;
    PortOperation asked = PortOperation::Connection;
};
Q_DECLARE_METATYPE(port_refusal_s)

class PortUse {
public:
    // `op` runs while `running` says so; the entry goes with `owner`.
    void add(PortOperation op, QObject* owner, std::function<bool()> running);

    // The operation that runs, first in the order above, leaving out those of `waits_for`;
    // none when the port is free.
    std::optional<PortOperation> holder(std::initializer_list<PortOperation> waits_for = {}) const;
    // Whether `op` runs; with `owner`, whether that owner's `op` runs.
    bool runs(PortOperation op, const QObject* owner = nullptr) const;
    // None when `op` may start now; else what runs. An operation asks before it marks itself
    // running, so that pressed again while it runs it is refused too. `waits_for`: what `op`
    // waits for itself instead of being refused ("Store all presets" waits for an MCU update
    // and for a link that closes).
    std::optional<port_refusal_s> refusal(PortOperation op, std::initializer_list<PortOperation> waits_for = {}) const;

    // The MCU firmware update `update` holds the port (none: it has let go). Only the link
    // session sets it (ClientLink::hold_port_for_update), which announces the change.
    void hold_for_update(QObject* update) { update_ = update; }

private:
    struct entry_s {
        PortOperation op;
        QPointer<QObject> owner;
        std::function<bool()> running;
    };
    std::vector<entry_s> entries_;
    QPointer<QObject> update_;
};

// Asks `use` whether `op` may start now (PortUse::refusal); when it may not, `client` emits
// its port_in_use signal with what runs, and the answer is true.
template <class Client>
bool refused_for(Client& client, const PortUse& use, PortOperation op,
                 std::initializer_list<PortOperation> waits_for = {})
{
    const std::optional<port_refusal_s> refusal = use.refusal(op, waits_for);
    if (refusal)
        emit client.port_in_use(*refusal);
    return refusal.has_value();
}
