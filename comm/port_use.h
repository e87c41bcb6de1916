#pragma once
// Which of the program's operations holds the processor's port. Every operation that takes the
// port registers how to tell that it runs: a store, "Store all presets" and "Retrieve all
// presets" (from their first preset to their last), a retrieve, the 3rd Party Control store,
// "Data synchronize", a DSP code update, an MCU firmware update, a VR calibration request, a
// version check, the Options window's reads and writes and, until the window closes, the link
// it opened for them (on which only "Save machine parameters" goes out), "Save machine
// parameters", the preset request of the preset window's client; and the link itself while
// its port is open for none of them (opening or closing). Before it starts, an
// operation asks refusal(): it starts only when there is none, and otherwise reports it. An
// MCU firmware update also holds the port itself, on a port object of its own, from the end
// of its hardware-kind read to its end (held_for_update()). The model answers with codes; the
// windows word them (comm/ui/link_error_box.*). The link session owns the one PortUse of the
// program; its clients reach it through ClientLink::port_use().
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
    Options,       // the Options window's read or write (or the write "Save" keeps waiting)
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
    // Whether `op` runs.
    bool runs(PortOperation op) const;
    // None when `op` may start now; else what runs. An operation asks before it marks itself
    // running, so that pressed again while it runs it is refused too. `waits_for`: what `op`
    // waits for itself instead of being refused ("Store all presets" waits for an MCU update
    // and for a link that closes).
    std::optional<port_refusal_s> refusal(PortOperation op, std::initializer_list<PortOperation> waits_for = {}) const;

    // The MCU firmware update's own hold of the port (its loader's port object): meanwhile
    // nothing else opens, probes or writes it.
    void hold_for_update(bool on) { held_for_update_ = on; }
    bool held_for_update() const { return held_for_update_; }

private:
    struct entry_s {
        PortOperation op;
        QPointer<QObject> owner;
        std::function<bool()> running;
    };
    std::vector<entry_s> entries_;
    bool held_for_update_ = false;
};
