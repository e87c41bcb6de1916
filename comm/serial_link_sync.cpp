// Going on line in sync. After the preset change (address_access.cpp) the link reads the
// processor's versions, asks for its DSP and MCU tables and its system words, and decides
// once all three are in: in sync ("Communication on", panels in control mode), offered to a
// user who may modify designs (Retrieve / Overwrite / Cancel), or refused (off line). Every
// step waits at most kSyncStepTicks of Sync_Timer for its answer; a processor that stays
// silent ends the attempt with a message instead of leaving it running.
#include "comm/serial_link.h"

#include "platform/serial_port.h"
#include "platform/vcl_timer.h"

namespace {
constexpr int kSingleDesign = 1;
constexpr uint8_t kTableRequest = 0x40;
constexpr uint8_t kDspTable = 0x01;
constexpr uint8_t kMcuTable = 0x00;
constexpr uint8_t kMcuSpace = 4;

const char* const kMismatch = "MCU Firmware / Hardware mismatch.";
const char* const kOfferText = "This preset does not match what is stored in the processor.\nWhat would you like to do?";
const char* const kRefusalText = "This preset does not match what is stored in the process.\nYou can't connect this device.";
} // namespace

// ---------------------------------------------------------------- state of the attempt

void SerialLink::sync_start(SyncPhase phase)
{
    sync.phase = phase;
    sync.ticks = 0;
    Sync_Timer->set_enabled(true);
}

void SerialLink::sync_stop()
{
    sync = sync_s{};
    Sync_Timer->set_enabled(false);
}

void SerialLink::Sync_TimerTimer()
{
    if (sync.phase == SyncPhase::Idle) {
        Sync_Timer->set_enabled(false);
        return;
    }
    if (++sync.ticks < kSyncStepTicks)
        return;
    QString text;
    switch (sync.phase) {
    case SyncPhase::PresetChange:
        text = sync.answer_damaged ? QStringLiteral("The processor's answer to the preset change was damaged.")
                                   : QStringLiteral("The processor did not answer the preset change.");
        break;
    case SyncPhase::Versions:
        text = QStringLiteral("The processor did not send its versions.");
        break;
    case SyncPhase::Tables:
        text = !sync.dsp_table_in   ? QStringLiteral("The processor did not send its DSP table.")
               : !sync.mcu_table_in ? QStringLiteral("The processor did not send its MCU table.")
                                    : QStringLiteral("The processor did not send its system words.");
        break;
    case SyncPhase::Idle:
        break;
    }
    sync_stop();
    flags.sync_in_progress = 0;
    emit status_line(text, kStatusColourRed);
    go_off_line();
    emit error(QStringLiteral("Error"), text, LinkIcon::Stop);
    update_state();
}

// ---------------------------------------------------------------- versions

uint8_t SerialLink::rs232_version_mismatch() const
{
    return version_mismatch(device_versions, build_has_advanced_hardware());
}

void SerialLink::rs232_on_version_words(const uint16_t* addresses, const uint16_t* values, int count)
{
    // Only the words of a read that runs count: a set is never made of an earlier read's.
    if (!versions_reading_)
        return;
    bool last = false;
    for (int i = 0; i < count; ++i) {
        const int index = version_index(addresses[i]);
        if (index >= 0) {
            device_versions[size_t(index)] = values[i];
            versions_seen_ |= 1u << index;
        }
        if (addresses[i] == kVersionLastAddress)
            last = true;
    }
    if (sync.phase == SyncPhase::Versions)
        sync_progress();
    if (versions_seen_ != kAllVersionWords) {
        // A reply ended with words missing: asked for again, unless a read that asks again
        // is on its way already (its reply ends the next time).
        if (last) {
            if (versions_reask_outstanding_)
                versions_reask_outstanding_ = false;
            else
                reask_versions();
        }
        return;
    }
    versions_reading_ = false;
    versions_reask_outstanding_ = false;
    if (flags.versions_for_window) {
        flags.versions_complete = 1;
        return;
    }
    if (const uint8_t code = rs232_version_mismatch()) {
        flags.sync_in_progress = 0;
        sync_stop();
        close_at_next_ack();
        version_mismatch_code = code;
        emit error(QStringLiteral("Error"), QLatin1String(kMismatch), LinkIcon::Stop);
        return;
    }
    if (!flags.store_active)
        request_device_tables();
}

void SerialLink::rs232_read_hardware_kind()
{
    flags.hardware_kind_request = 1;
    flags.hardware_kind = 0;
    const uint16_t addresses[1] = {kHardwareKindAddress};
    const uint16_t values[1] = {0};
    access_->rs232_queue_mcu_access(addresses, values, 1, 0);
}

// ---------------------------------------------------------------- tables and system words

void SerialLink::request_device_tables()
{
    if (!design_ || design_->editor_kind() != kSingleDesign) {
        sync_stop();
        return;
    }
    set_led_type(LinkLed::DspUpload, 1);
    set_led_type(LinkLed::McuUpload, 1);
    const uint8_t slot = uint8_t(current_preset_slot());
    rs232_queue_control(engine_, kTableRequest, kDspTable, slot);
    rs232_queue_control(engine_, kTableRequest, kMcuTable, slot);
    rs232_queue_read_block(engine_, kMcuSpace, kSystemFirstAddress, kSystemReadCount);
    // Marks of an earlier upload never count for this one; the name is built afresh.
    table_upload.dsp_table_match = table_upload.mcu_table_match = false;
    system_file_name_bytes.clear();
    system_file_name.clear();
    sync_start(SyncPhase::Tables);
}

void SerialLink::sync_table_in(bool dsp)
{
    if (sync.phase != SyncPhase::Tables)
        return;
    (dsp ? sync.dsp_table_in : sync.mcu_table_in) = true;
    sync_progress();
    sync_in_step();
}

void SerialLink::rs232_on_system_words(const uint16_t* addresses, const uint16_t* values, int count)
{
    bool rate = false;
    for (int i = 0; i < count; ++i) {
        const uint16_t a = addresses[i];
        if (a >= kSystemFirstAddress && a < kSystemRateAddress) {
            system_file_name_bytes.append(char(values[i] & 0xFF));
            system_file_name_bytes.append(char(values[i] >> 8));
        } else if (a >= kSystemRateAddress && a < kSystemRateAddress + 2) {
            device_96k = values[i] & 1u;
            rate = true;
        }
    }
    const qsizetype end = system_file_name_bytes.indexOf('\0');
    system_file_name = QString::fromLatin1(end < 0 ? system_file_name_bytes : system_file_name_bytes.left(end));
    if (sync.phase != SyncPhase::Tables)
        return;
    sync_progress();
    if (rate)
        sync.system_words_in = true;
    sync_in_step();
}

void SerialLink::sync_in_step()
{
    if (sync.phase == SyncPhase::Tables && sync.dsp_table_in && sync.mcu_table_in && sync.system_words_in)
        sync_decide();
}

void SerialLink::sync_decide()
{
    sync_stop();
    table_upload_s& u = table_upload;
    if (u.dsp_table_match && u.mcu_table_match) {
        u.uploaded_dsp_table.clear();
        u.uploaded_mcu_table.clear();
        u.uploaded_dsp_table_length = u.uploaded_mcu_table_length = 0;
        writes_held_ = false;
        set_communication_on();
        emit meters_reset();
        forward_read_variables();
        flags.sync_in_progress = 0;
        forward_display_resend(system_file_name);
        emit panels_control_mode();
    } else if (!user_ || user_->may_modify_design()) {
        emit status_dialog_requested(QStringLiteral("Warning"), QLatin1String(kOfferText), 1);
    } else {
        flags.sync_in_progress = 0;
        go_off_line();
        emit error(QStringLiteral("Error"), QLatin1String(kRefusalText), LinkIcon::Stop);
    }
    update_state();
}

void SerialLink::set_communication_on()
{
    flags.device_on_line = 1;
    set_led(LinkLed::OnLine, true);
    emit on_line_changed(true);
    scanner_->mark_series_port(true);
    emit communication_on(Series_Comm->port_name());
    emit param_menus_visible(true);
    emit status_line(QStringLiteral("System File Name:"), 0);
    emit status_line(system_file_name, 0);
    emit status_line(device_96k ? QStringLiteral("Sample Rate: 96k") : QStringLiteral("Sample Rate: 48k"), 0);
    emit sample_rate_enabled(false);
}
