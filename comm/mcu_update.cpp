#include "comm/mcu_update.h"

#include "comm/address_access.h"
#include "comm/client_link.h"
#include "comm/port_scanner.h"
#include "comm/port_use.h"
#include "platform/clock_timer.h"

McuUpdate::McuUpdate(ClientLink& link, AddressAccess& access, PortScanner& ports, LoaderPort& port, QObject* parent)
    : QObject(parent), link_(link), access_(access), ports_(ports),
      transfer_(std::make_unique<McuTransfer>(port, link.clock()))
{
    version_timer = new platform::ClockTimer(this, kVersionWaitMs, false, &link_.clock());
    version_timer->setObjectName(QStringLiteral("version_timer"));
    version_timer->set_handler([this] { version_timerTimer(); });
    // The kind read's supervision gave up (the reads that asked again included): the link is
    // released by it, and the update ends now rather than at the wait's end.
    connect(&access, &AddressAccess::address_access_failed, this, [this] {
        if (!waiting_kind_)
            return;
        waiting_kind_ = false;
        finish(McuUpdateEnd::NoKindAnswer, QStringLiteral("Update not successful. Please try again. "));
    });
    connect(transfer_.get(), &McuTransfer::finished, this, [this](McuTransferEnd end) {
        transfer_end_ = end;
        finish(McuUpdateEnd::Transfer, mcu_transfer_end_text(end), end != McuTransferEnd::Success);
    });
}

McuUpdate::~McuUpdate()
{
    // The link outlives the update: it gets its port back.
    if (running_)
        link_.hold_port_for_update(nullptr);
}


void McuUpdate::request_version(const std::vector<firmware_segment_s>& segments, FirmwareTarget target)
{
    stop();
    if (const auto refusal = link_.port_use().refusal(PortOperation::McuUpdate)) {
        refusal_ = *refusal;
        emit ended(McuUpdateEnd::LinkInUse, QString(), true);
        return;
    }
    segments_ = segments;
    target_ = target;
    version_ticks_ = 0;
    kind_accepted_ = false;
    running_ = true;
    // The port the user chose: the kind read opens the link on it, and the loader's transfer
    // opens it again, whatever happens to the remembered port meanwhile.
    port_ = ports_.port_name();
    if (!access_.request_hardware_kind()) {
        finish(McuUpdateEnd::VersionRequest, QString());
        return;
    }
    // The link is open for the kind read: from here nothing else takes the port.
    link_.hold_port_for_update(this);
    waiting_kind_ = true;
    version_timer->set_enabled(true);
}

void McuUpdate::on_firmware_words(const QList<quint16>& addresses, const QList<quint16>& values)
{
    for (qsizetype i = 0; i < addresses.size() && i < values.size(); ++i)
        if (addresses[i] == 0x101E)
            on_hardware_kind(values[i]);
}

void McuUpdate::on_hardware_kind(uint16_t value)
{
    if (!waiting_kind_)
        return;
    waiting_kind_ = false;
    version_timer->set_enabled(false);
    link_.rs232_release_link();
    const uint8_t kind = uint8_t(value & 0xFF);
    if (kind == kAdvancedKind && target_ == FirmwareTarget::Standard) {
        finish(McuUpdateEnd::WrongDevice, QStringLiteral("Device connected is the wrong version for this firmware."));
        return;
    }
    if (kind == kStandardHardwareKind && target_ == FirmwareTarget::Advanced) {
        finish(McuUpdateEnd::WrongDevice,
               QStringLiteral("Device connected is the wrong standard version for this firmware."));
        return;
    }
    if (kind != kAdvancedKind && kind != kStandardHardwareKind) {
        finish(McuUpdateEnd::WrongDevice,
               QStringLiteral("The device reports an unknown hardware kind (%1); the firmware was not written.")
                   .arg(value, 4, 16, QLatin1Char('0')));
        return;
    }
    kind_accepted_ = true;
    version_ticks_ = 0;
    version_timer->set_enabled(true);
}

void McuUpdate::version_timerTimer()
{
    ++version_ticks_;
    if (kind_accepted_) {
        if (!link_.device_on_line()) {
            version_timer->set_enabled(false);
            ports_.rs232_stop_probing();
            transfer_->start_transfer(port_, segments_, target_);
        } else if (version_ticks_ >= kVersionWaitTicks) {
            version_timer->set_enabled(false);
            link_.rs232_release_link();
            finish(McuUpdateEnd::StillOnLine, QStringLiteral("Communication error. re-start ORV"));
        }
        return;
    }
    if (version_ticks_ >= kVersionWaitTicks) {
        version_timer->set_enabled(false);
        waiting_kind_ = false;
        link_.rs232_release_link();
        finish(McuUpdateEnd::NoKindAnswer, QStringLiteral("Update not successful. Please try again. "));
    }
}

void McuUpdate::stop()
{
    version_timer->set_enabled(false);
    // Stopped while the kind is being read: the update ends as a failed one, the link that
    // was opened for the read goes off line, and a late answer finds nobody waiting.
    if (waiting_kind_)
        access_.abandon_access();
    waiting_kind_ = false;
    kind_accepted_ = false;
    if (transfer_->running())
        transfer_->stop_transfer();
    if (running_)
        link_.hold_port_for_update(nullptr);
    running_ = false;
}

void McuUpdate::finish(McuUpdateEnd end, const QString& text, bool error)
{
    version_timer->set_enabled(false);
    running_ = false;
    link_.hold_port_for_update(nullptr);
    // Ended before its transfer: probing goes on (after a transfer it waits for the window).
    if (end != McuUpdateEnd::Transfer)
        ports_.resume_probing();
    emit stopped();
    emit ended(end, text, error);
}
