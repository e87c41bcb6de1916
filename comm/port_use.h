#pragma once
// Which of the program's operations holds the processor's port, as the user is told it. Every
// operation that takes the port registers how to tell that it runs: a store, "Store all
// presets" and "Retrieve all presets" (from their first preset to their last), a retrieve, the
// 3rd Party Control store, "Data synchronize", a DSP code update, an MCU firmware update, a VR
// calibration request, a version check; and the link itself while its port is open for none of
// them (opening or closing). Before it starts, an operation asks refusal(): it starts only when
// that is empty, and otherwise shows it. The link session owns the one PortUse of the program;
// its clients reach it through ClientLink::port_use().
#include <QObject>
#include <QPointer>
#include <QString>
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
    Connection, // the port is open for none of the above: its link is opening or closing
};

class PortUse {
public:
    // `op` runs while `running` says so; the entry goes with `owner`.
    void add(PortOperation op, QObject* owner, std::function<bool()> running);

    // The operation that runs, first in the order above, leaving out those of `waits_for`;
    // none when the port is free.
    std::optional<PortOperation> holder(std::initializer_list<PortOperation> waits_for = {}) const;
    // Empty when `op` may start now; else the sentence that says what runs and when to start
    // `op` again. An operation asks before it marks itself running, so that pressed again
    // while it runs it is refused too. `waits_for`: what `op` waits for itself instead of
    // being refused ("Store all presets" waits for an MCU update and for a link that closes).
    QString refusal(PortOperation op, std::initializer_list<PortOperation> waits_for = {}) const;

    // "A store to the processor is running." ... (an MCU update: the whole sentence of its
    // hold of the port).
    static QString running_text(PortOperation op);
    // "Press Store again when it has ended." ...
    static QString retry_text(PortOperation op);

private:
    struct entry_s {
        PortOperation op;
        QPointer<QObject> owner;
        std::function<bool()> running;
    };
    std::vector<entry_s> entries_;
};
