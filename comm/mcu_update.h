#pragma once
// An MCU firmware update from its start: the processor's hardware kind read over the main
// link (word 0x101E) and checked against the file's target, the wait until the main link is
// off line, then the transfer through the loader on the window's own port (McuTransfer),
// with the main link's probing stopped. version_timer (1000 ms) runs the wait on
// the link's clock. From the kind read on until it ends, the update holds the port
// (ClientLink::hold_port_for_update): nothing else of the program opens, probes or writes it,
// and the loader opens the port that was remembered when the update was asked for. Stopped
// while the kind is being read, it ends as a failed update: the link opened for the read goes
// off line.
// A damaged reply to the kind read is asked for again by the address access; when its
// supervision gives up, the update ends at once with "Update not successful. Please try
// again. ".
#include "comm/firmware_files.h"
#include "comm/mcu_transfer.h"
#include "comm/port_use.h"

#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class AddressAccess;
class ClientLink;
class PortScanner;

namespace platform {
class ClockTimer;
}

constexpr int kVersionWaitMs = 1000;
constexpr int kVersionWaitTicks = 30;
constexpr uint8_t kStandardHardwareKind = 0x93;
constexpr uint8_t kAdvancedKind = 0x95;

enum class McuUpdateEnd {
    Transfer,         // the transfer ended (see transfer_end())
    VersionRequest,   // the kind request could not start (the link has shown why)
    WrongDevice,      // the hardware kind does not fit the file
    NoKindAnswer,     // no answer to the kind request
    StillOnLine,      // the main link stayed on line
    LinkInUse,        // another operation held the port: nothing was asked
};

class McuUpdate : public QObject {
    Q_OBJECT
public:
    // The link, its address access (the kind read), its port scanner and the loader's port
    // outlive the update.
    McuUpdate(ClientLink& link, AddressAccess& access, PortScanner& ports, LoaderPort& port,
              QObject* parent = nullptr);
    ~McuUpdate() override;

    // Asks for the hardware kind; the update goes on from its answer. While another operation
    // holds the port (PortUse), the update does not start: it would take their link; it ends
    // with LinkInUse, refusal() saying what held the port.
    void request_version(const std::vector<firmware_segment_s>& segments, FirmwareTarget target);
    // The link's firmware words (LinkSession::firmware_words_received): word 0x101E goes to
    // on_hardware_kind.
    void on_firmware_words(const QList<quint16>& addresses, const QList<quint16>& values);
    // The value of word 0x101E.
    void on_hardware_kind(uint16_t value);
    void version_timerTimer();
    // Ends whatever runs (window closed): timers off, the loader port closed.
    void stop();

    bool running() const { return running_; }
    // What held the port when the update ended with LinkInUse (the window words it).
    const port_refusal_s& refusal() const { return refusal_; }
    // The port of the running (or last) update: the remembered port when it was asked for.
    const QString& port() const { return port_; }
    bool kind_accepted() const { return kind_accepted_; }
    int version_ticks() const { return version_ticks_; }
    McuTransfer& transfer() { return *transfer_; }
    McuTransferEnd transfer_end() const { return transfer_end_; }
    platform::ClockTimer* version_timer;

signals:
    // The update no longer runs: sent as it ends, before ended(), so that what waited for the
    // end goes before the end is shown.
    void stopped();
    // The update ended; a text to show (caption "Error" unless it is the success message),
    // or none.
    void ended(McuUpdateEnd end, const QString& text, bool error);

private:
    void finish(McuUpdateEnd end, const QString& text, bool error = true);

    // The update holds the link's port (hold_port_for_update) and reads the hardware kind
    // through the address access.
    ClientLink& link_;
    AddressAccess& access_;
    PortScanner& ports_;
    std::unique_ptr<McuTransfer> transfer_;
    std::vector<firmware_segment_s> segments_;
    QString port_;
    FirmwareTarget target_ = FirmwareTarget::Standard;
    McuTransferEnd transfer_end_ = McuTransferEnd::Success;
    int version_ticks_ = 0;
    bool kind_accepted_ = false;
    bool waiting_kind_ = false;
    bool running_ = false;
    port_refusal_s refusal_;
};
