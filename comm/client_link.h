#pragma once
// The link as its clients see it (the sequences in comm/ that run one exchange with the
// processor): the clock their timers run on, the queue the builders of comm/commands.h write
// frames into, the link taken for an operation and given back, on and off line, where the
// link stands, which operation holds the port and what the link is busy with, and the
// received records of a code. The link session
// implements it; a client names the other parts it uses (the synchronisation, the design's
// side, the port scanner) in its constructor instead of reaching them through the session.
#include "comm/link_state.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

class FrameEngine;
class PortUse;
class QObject;

namespace platform {
class TimerClock;
} // namespace platform

class ClientLink {
public:
    // Every timer of the link and of its clients runs on this clock (tests set it manual and
    // tick it).
    virtual platform::TimerClock& clock() = 0;
    // The transmit queue: the builders of comm/commands.h queue their frames onto it.
    virtual FrameEngine& engine() = 0;

    // The link for a window's operation: 0 opened for it, 1 could not be opened, 2 already on
    // line (left open at the release), 3 stale marks dropped (the link goes off line).
    virtual uint8_t rs232_acquire_link() = 0;
    // After the operation: off line again when the acquisition opened the link.
    virtual void rs232_release_link() = 0;
    // The interface lock: 0 locks, 1 restores (only while no MCU update holds the port).
    virtual void rs232_lock_ui(int restore) = 0;
    // The MCU firmware update `update` holds the port from its kind read to its end (none: it
    // lets go): meanwhile nothing else opens, probes or writes it, and the port's model counts
    // it as the update that runs (port_use().runs(PortOperation::McuUpdate)).
    virtual void hold_port_for_update(QObject* update) = 0;
    // Opens the protocol link on the port and queues D0 01; false when the port cannot be
    // opened (probing resumes).
    virtual bool go_on_line(const QString& port) = 0;
    // Queues D0 02: the port closes on its acknowledgement. Nothing while the port is closed.
    virtual void go_off_line(const QString& frame_log_text = QStringLiteral("OFF-Line.")) = 0;
    // Ends the connection without D0 02: the next accepted acknowledgement closes the port.
    virtual void close_at_next_ack() = 0;
    // go_on_line for a sequence that opens the link itself (a store, an operation): the
    // processor's first acknowledgement declares it on line even while a 3rd Party store that
    // found the link on line runs; forget_sequence_opening() drops that mark.
    virtual bool go_on_line_for_sequence(const QString& port) = 0;
    virtual void forget_sequence_opening() = 0;
    // Closes the port at once, without D0 02 (the end of a DSP code update), returns to off
    // line and stops probing, so that an MCU update can take the port.
    virtual void close_at_once() = 0;
    // A sequence that held the link (a store, a retrieve) gives it back on line: writes go
    // out again and the processor counts as on line.
    virtual void resume_on_line() = 0;
    // Starts a store: the DSP image of the open single-processor design goes out; the table
    // store follows the processor's answers.
    virtual void send_configuration() = 0;

    virtual LinkState state() const = 0;
    // The processor acknowledged on the open port.
    virtual bool device_on_line() const = 0;
    // The protocol port is open (from going on line until the port closes).
    virtual bool port_open() const = 0;
    // D0 02 is queued or sent, or a refusal ended the connection: the next accepted
    // acknowledgement closes the port.
    virtual bool closing() const = 0;
    // Which operation holds the port, the MCU update's hold among them: each operation's start
    // asks it (refusal()), and each operation registers how to tell that it runs.
    virtual PortUse& port_use() = 0;
    virtual const PortUse& port_use() const = 0;
    // The longer sequences that hold the link mark themselves busy.
    virtual bool busy(LinkBusy what) const = 0;
    virtual void set_busy(LinkBusy what, bool on) = 0;

    // Received records (n, sequence, code, data, checksum) of `code` go to `handler`, after
    // the link's own handler, for as long as `owner` lives.
    virtual void subscribe(uint8_t code, QObject* owner, std::function<void(const QByteArray&)> handler) = 0;

protected:
    ~ClientLink() = default;
};
