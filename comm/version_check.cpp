/*
 * Formats version texts and runs one version check over the link. check() asks the port-use
 * registry for the port, goes on line, requests the hardware kind and the version words, and
 * starts Timer1. Each Timer1Timer tick re-arms the timer until the words are complete or the tick
 * budget is spent; it then goes off line, either fills the "Current" column or reports a failure,
 * and finish() resets the sync's flags. running_ guards check() against re-entry, and it is also
 * what the registry reads to learn that the check holds the port.
 */
#include "comm/version_check.h"

#include "comm/link_session.h"
#include "core/build_config.h"
#include "platform/clock_timer.h"


QString version_words_text(const std::array<uint16_t, 3>& words)
{
    return QStringLiteral("%1.%2.%3").arg(words[0]).arg(words[1]).arg(words[2]);
}

QString program_version_text(const QString& file_version)
{
    const qsizetype dot = file_version.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? file_version.left(dot) : file_version;
}

std::array<QString, kVersionRows> compatible_version_texts(bool advanced_hardware)
{
    std::array<QString, kVersionRows> out;
    const auto& rows = version_rows(advanced_hardware);
    for (size_t r = 0; r < rows.size(); ++r)
        out[r] = version_words_text(rows[r].values);
    return out;
}

version_fields_t current_version_fields(const device_versions_t& versions, uint8_t mismatch, uint8_t hardware_kind)
{
    version_fields_t out;
    // The bits are the same in both hardware configurations; only the values differ.
    const auto& rows = version_rows(false);
    for (size_t r = 0; r < rows.size(); ++r) {
        // The device's words hold three per row: row r reads words r*3, r*3 + 1 and r*3 + 2.
        const std::array<uint16_t, 3> words = {versions[r * 3], versions[r * 3 + 1], versions[r * 3 + 2]};
        out[r].text = version_words_text(words);
        out[r].mismatch = (mismatch & rows[r].bit) != 0;
    }
    out[0].text += hardware_kind == kAdvancedHardwareKind ? QStringLiteral(" - Advanced") : QStringLiteral(" - Standard");
    return out;
}

// ---------------------------------------------------------------- the check

VersionCheck::VersionCheck(LinkSession& link, QObject* parent)
    : QObject(parent), link_(link), sync_(link.sync()), ports_(link.scanner())
{
    setObjectName(QStringLiteral("version_check"));
    Timer1 = new platform::ClockTimer(this, kVersionCheckTimerMs, false, &link_.clock());
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->set_handler([this] { Timer1Timer(); });
    program_version_ = program_version_text(QString::fromLatin1(build::kVersionText));
    compatible_ = compatible_version_texts(build_has_advanced_hardware());
    // The registry asks this lambda whether the check holds the port; the answer is true from a
    // successful go_on_line until finish().
    link_.port_use().add(PortOperation::VersionCheck, this, [this] { return running_; });
}

VersionCheck::~VersionCheck() { Timer1->set_enabled(false); }


void VersionCheck::check()
{
    // A second "Check" while one runs is ignored.
    if (running_)
        return;
    // Another operation holds the port (an MCU update's hold among them): nothing is opened.
    if (refused_for(*this, link_.port_use(), PortOperation::VersionCheck))
        return;
    // The flag is set before going on line and is cleared on every exit: by the failure branch
    // below or by finish().
    sync_.set_versions_for_window(true);
    emit check_enabled(false);
    if (!link_.go_on_line(ports_.port_name())) {
        sync_.set_versions_for_window(false);
        // Refused while an MCU update holds the port: the hold's own message.
        emit error(link_.port_use().runs(PortOperation::McuUpdate) ? LinkError::PortHeldByUpdate : LinkError::CantConnect);
        emit check_enabled(true);
        return;
    }
    // running_ is set only once the link is open, so a port that fails to open leaves the model
    // idle.
    running_ = true;
    sync_.set_versions_complete(false);
    // Each check starts its tick count from 0.
    wait_ticks = 0;
    // Sets the hardware-kind request and clears the kind before the read goes out.
    sync_.rs232_read_hardware_kind();
    sync_.rs232_read_versions();
    Timer1->set_enabled(true);
}

void VersionCheck::Timer1Timer()
{
    Timer1->set_enabled(false);
    // Re-arms while the words are incomplete and wait_ticks is at most 49, so wait_ticks reaches
    // 50 before the check gives up.
    if (!sync_.versions_complete() && wait_ticks <= kVersionCheckTicks - 1) {
        ++wait_ticks;
        Timer1->set_enabled(true);
        return;
    }
    go_off_line();
    // Words that came only after the last tick count as a time-out.
    if (sync_.versions_complete() && wait_ticks < kVersionCheckTicks)
        show_current_versions();
    else
        emit error(LinkError::CantConnect);
    // finish() runs on success and on a time-out alike, so "Check" is always enabled again.
    finish();
}

void VersionCheck::go_off_line()
{
    Timer1->set_enabled(false);
    link_.go_off_line();
}

void VersionCheck::show_current_versions()
{
    // current_ is replaced only here, on a successful check, so a failed check keeps the previous
    // texts.
    current_ = current_version_fields(sync_.device_versions(), sync_.rs232_version_mismatch(), sync_.hardware_kind());
    emit current_changed();
}

void VersionCheck::finish()
{
    sync_.set_versions_for_window(false);
    // Clears the hardware-kind request and its value, so the next check reads the kind fresh.
    sync_.set_hardware_kind_requested(false);
    sync_.set_hardware_kind(0);
    running_ = false;
    emit check_enabled(true);
}
