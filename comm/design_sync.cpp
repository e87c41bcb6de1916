// Design synchronisation. After the preset change the link reads the processor's versions,
// asks for its DSP and MCU tables and its system words, and decides once all three are in: in
// sync ("Communication on", panels in control mode), offered to a user who may modify designs
// (Retrieve / Overwrite / Cancel), or refused (off line). Every step waits at most
// kSyncStepTicks of Sync_Timer for its answer; a processor that stays silent ends the attempt
// with a message instead of leaving it running. Only a single-processor design takes part, as
// only DSP0 reaches the processor.
#include "comm/design_sync.h"

#include "comm/commands.h"
#include "comm/link_session.h"
#include "platform/debug_log.h"
#include "platform/text8.h"
#include "platform/clock_timer.h"

#include <cstdlib>

namespace {
// Passed as p0 to rs232_queue_control, which then sends the three-byte form C4 [0x40, value,
// slot]; kDspTable and kMcuTable are the value bytes.
constexpr uint8_t kTableRequest = 0x40;
constexpr uint8_t kDspTable = 0x01;
constexpr uint8_t kMcuTable = 0x00;
// Space byte of the F4 block read of the system words.
constexpr uint8_t kMcuSpace = 4;
// First data byte of a status record that carries a preset report; data bytes 2 and 3 are then the
// result and the preset.
constexpr uint8_t kPresetReportStatus = 0x62;

const char* const kOfferText = "This preset does not match what is stored in the processor.\nWhat would you like to do?";

// Byte 0 of a record is n; an empty record reads as 0, so the length checks in the handlers reject
// it.
int record_n(const QByteArray& r) { return r.isEmpty() ? 0 : static_cast<uint8_t>(r[0]); }
// Data byte k (1-based) of a record.
uint8_t data_byte(const QByteArray& r, int k) { return frame::byte_at(r, 2 + k); }
// Two upper-case hex digits with a leading zero, e.g. 0x0a gives "0A", for the table dump.
QString hex2(uint8_t b) { return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper(); }
} // namespace

// Parented to the link, so Qt deletes it with the link; the design, address access and diagnostics
// references all come from that same link.
DesignSync::DesignSync(LinkSession& link, LinkReports& reports)
    : QObject(&link), link_(link), design_(link.open_design()), address_access_(link.access()),
      lamps_(link.diagnostics()), reports_(reports)
{
    setObjectName(QStringLiteral("design_sync"));
    // Ticks every kSyncTimerMs on the link's clock; start() and stop() switch it on and off, and
    // each tick goes to Sync_TimerTimer.
    Sync_Timer = new platform::ClockTimer(this, kSyncTimerMs, false, &link_.clock());
    Sync_Timer->setObjectName(QStringLiteral("Sync_Timer"));
    Sync_Timer->set_handler([this] { Sync_TimerTimer(); });
    // The replies it follows: the system and version words, the processor's tables, its
    // preset reports, and a damaged frame that may have been one of them.
    connect(&link, &LinkSession::system_words_received, this,
            [this](const QList<quint16>& a, const QList<quint16>& v) {
                rs232_on_system_words(a.constData(), v.constData(), int(a.size()));
            });
    connect(&link, &LinkSession::version_words_received, this,
            [this](const QList<quint16>& a, const QList<quint16>& v) {
                rs232_on_version_words(a.constData(), v.constData(), int(a.size()));
            });
    connect(&link, &LinkSession::frame_damaged, this, [this] { on_damaged_frame(); });
    // Table header and data records come through the link's per-code subscription rather than its
    // signals.
    link_.subscribe(frame::kCodeTableHeader, this, [this](const QByteArray& r) { on_table_header(r); });
    link_.subscribe(frame::kCodeTableUpload, this, [this](const QByteArray& r) { on_table_data(r); });
    // A status record is taken as a preset report only when n is at least 6 and its first data
    // byte is the report status.
    link_.subscribe(frame::kCodeStatus, this, [this](const QByteArray& r) {
        if (record_n(r) >= 6 && data_byte(r, 1) == kPresetReportStatus)
            rs232_on_preset_report(data_byte(r, 2), data_byte(r, 3));
    });
}

// The timer is stopped before this object and its handler go.
DesignSync::~DesignSync() { Sync_Timer->set_enabled(false); }

// ---------------------------------------------------------------- state of the attempt

void DesignSync::start_preset_change()
{
    // Nothing is written to the processor until its preset is known to match.
    emit writes_held(true);
    // The selector stays disabled during the attempt.
    emit preset_selector_enabled(false);
    // A user synchronisation, not a window's version check: the versions lead on to the
    // tables.
    versions_for_window_ = false;
    versions_complete_ = false;
    // The request is queued before the timer starts, so the step's wait counts from the request.
    rs232_request_preset_change();
    start(SyncPhase::PresetChange);
}

// Each phase gets a fresh tick count; the marks of answers already in (tables, system words) are
// kept, and only stop() clears them.
void DesignSync::start(SyncPhase phase)
{
    sync_.phase = phase;
    sync_.ticks = 0;
    Sync_Timer->set_enabled(true);
}

void DesignSync::stop()
{
    // Resetting sync_ to its default value clears the tick count and every mark of answers
    // received, so the next attempt starts from nothing.
    sync_ = sync_s{};
    Sync_Timer->set_enabled(false);
}

// Each tick without progress adds one; progress() puts the count back to 0, so only a step that
// stays silent for kSyncStepTicks ticks ends the attempt.
void DesignSync::Sync_TimerTimer()
{
    // A tick after the attempt ended only switches the timer off.
    if (sync_.phase == SyncPhase::Idle) {
        Sync_Timer->set_enabled(false);
        return;
    }
    if (++sync_.ticks < kSyncStepTicks)
        return;
    QString text;
    switch (sync_.phase) {
    case SyncPhase::PresetChange:
        text = sync_.answer_damaged ? QStringLiteral("The processor's answer to the preset change was damaged.")
                                   : QStringLiteral("The processor did not answer the preset change.");
        break;
    case SyncPhase::Versions:
        text = QStringLiteral("The processor did not send its versions.");
        break;
    case SyncPhase::Tables:
        // In the tables phase the message names the first answer still missing, in the order DSP
        // table, MCU table, system words.
        text = !sync_.dsp_table_in   ? QStringLiteral("The processor did not send its DSP table.")
               : !sync_.mcu_table_in ? QStringLiteral("The processor did not send its MCU table.")
                                    : QStringLiteral("The processor did not send its system words.");
        break;
    case SyncPhase::Idle:
        break;
    }
    // The attempt is cleared before going off line, so answers that arrive late fail the phase
    // checks in the handlers.
    stop();
    in_progress_ = false;
    reports_.report_status(text, kStatusColourRed);
    link_.go_off_line();
    reports_.report_error(LinkError::SyncTimedOut, text);
}

// ---------------------------------------------------------------- versions

uint8_t DesignSync::rs232_version_mismatch() const
{
    // The compare takes this build's hardware choice as well as the device's version words; a
    // nonzero result is the mismatch code.
    return version_mismatch(device_versions_, build_has_advanced_hardware());
}

void DesignSync::rs232_on_version_words(const uint16_t* addresses, const uint16_t* values, int count)
{
    // Only the words of a read that runs count: a set is never made of an earlier read's.
    if (!versions_reading_)
        return;
    // Set when the reply reached kVersionLastAddress, the end of a block read, even when words
    // before it were lost.
    bool last = false;
    for (int i = 0; i < count; ++i) {
        const int index = version_index(addresses[i]);
        if (index >= 0) {
            device_versions_[size_t(index)] = values[i];
            // Each known address sets its bit, and kAllVersionWords is the mask of a complete set;
            // an address for which version_index gives a negative index is skipped.
            versions_seen_ |= 1u << index;
        }
        if (addresses[i] == kVersionLastAddress)
            last = true;
    }
    // Any version reply counts as progress of the versions step.
    if (sync_.phase == SyncPhase::Versions)
        progress();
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
    // The set is complete: later version replies are ignored until another read starts.
    versions_reading_ = false;
    versions_reask_outstanding_ = false;
    // A window's read ends here; the window learns of it through versions_complete_.
    if (versions_for_window_) {
        versions_complete_ = true;
        return;
    }
    // A mismatch closes the link at the next acknowledgement and keeps the code for
    // mismatch_code(); the tables are not asked for.
    if (const uint8_t code = rs232_version_mismatch()) {
        in_progress_ = false;
        stop();
        link_.close_at_next_ack();
        mismatch_code_ = code;
        reports_.report_error(LinkError::FirmwareMismatch);
        return;
    }
    // While a store runs, the tables are not requested from here.
    if (!link_.busy(LinkBusy::Store))
        request_device_tables();
}

void DesignSync::rs232_read_hardware_kind()
{
    // hardware_kind_ reads 0 until the reply sets it through set_hardware_kind.
    hardware_kind_requested_ = true;
    hardware_kind_ = 0;
    const uint16_t addresses[1] = {kHardwareKindAddress};
    const uint16_t values[1] = {0};
    // The single word goes through the MCU address access with a value of 0.
    address_access_.rs232_queue_mcu_access(addresses, values, 1, 0);
}

// ---------------------------------------------------------------- tables and system words

void DesignSync::request_device_tables()
{
    // Only a single-kind design is compared; otherwise the attempt just ends, with no message, and
    // the link is left as it is.
    if (!design_.single_design_kind()) {
        stop();
        return;
    }
    // Both upload lamps are set to type 1 before the requests go out; on_table_header lights each
    // one when its table begins.
    lamps_.set_led_type(LinkLed::DspUpload, 1);
    lamps_.set_led_type(LinkLed::McuUpload, 1);
    const uint8_t slot = uint8_t(design_.current_preset_slot());
    // Three requests in one queue: DSP table, MCU table, then the system words; their answers may
    // arrive in any order, as in_step waits for all three.
    rs232_queue_control(link_.engine(), kTableRequest, kDspTable, slot);
    rs232_queue_control(link_.engine(), kTableRequest, kMcuTable, slot);
    rs232_queue_read_block(link_.engine(), kMcuSpace, kSystemFirstAddress, kSystemReadCount);
    // Marks of an earlier upload never count for this one; the name is built afresh.
    upload_.dsp_table_match = upload_.mcu_table_match = false;
    system_file_name_bytes_.clear();
    system_file_name_.clear();
    // The tables phase starts only after the requests are queued, and each of the three answers
    // resets its tick count.
    start(SyncPhase::Tables);
}

void DesignSync::table_in(bool dsp)
{
    // Tables that arrive outside the tables phase (an UPLOAD-D or a retrieve) do not count toward
    // a decision.
    if (sync_.phase != SyncPhase::Tables)
        return;
    (dsp ? sync_.dsp_table_in : sync_.mcu_table_in) = true;
    progress();
    in_step();
}

void DesignSync::rs232_on_system_words(const uint16_t* addresses, const uint16_t* values, int count)
{
    // Marks a reply that carried the sample-rate word; only that word completes the system words.
    bool rate = false;
    for (int i = 0; i < count; ++i) {
        const uint16_t a = addresses[i];
        // Addresses below the rate word hold the file name, two characters per word, low byte
        // first: 0x4241 gives "AB".
        if (a >= kSystemFirstAddress && a < kSystemRateAddress) {
            system_file_name_bytes_.append(char(values[i] & 0xFF));
            system_file_name_bytes_.append(char(values[i] >> 8));
        } else if (a >= kSystemRateAddress && a < kSystemRateAddress + 2) {
            device_96k_ = values[i] & 1u;
            rate = true;
        }
    }
    // The name is rebuilt from all bytes so far on each reply and cut at the first zero byte, so a
    // name split over several replies still comes out whole.
    const qsizetype end = system_file_name_bytes_.indexOf('\0');
    system_file_name_ = platform::shown_file_name(end < 0 ? system_file_name_bytes_ : system_file_name_bytes_.left(end));
    // The name is kept even outside the tables phase; only the decision waits for that phase.
    if (sync_.phase != SyncPhase::Tables)
        return;
    progress();
    if (rate)
        sync_.system_words_in = true;
    in_step();
}

// Called after each answer; the decision runs once, since decide() stops the attempt and that
// clears the marks.
void DesignSync::in_step()
{
    if (sync_.phase == SyncPhase::Tables && sync_.dsp_table_in && sync_.mcu_table_in && sync_.system_words_in)
        decide();
}

void DesignSync::decide()
{
    // The timer stops before any branch, so the offer to the user has no time limit.
    stop();
    // Both marks come from the compare in on_table_header; a table that arrived short, or during a
    // retrieve, leaves its mark false.
    if (upload_.dsp_table_match && upload_.mcu_table_match) {
        // In sync, the copies of the uploaded tables are no longer kept.
        free_uploaded_tables();
        emit in_sync();
        emit meters_reset();
        address_access_.read_design_variables();
        in_progress_ = false;
        design_.forward_display_resend(system_file_name_);
        emit panels_control_mode();
    } else if (design_.user_may_modify_design()) {
        // The offer uses the dialog with button set 1; in_progress_ stays set in this branch.
        emit status_dialog_requested(QStringLiteral("Warning"), QLatin1String(kOfferText), 1);
    } else {
        in_progress_ = false;
        link_.go_off_line();
        reports_.report_error(LinkError::PresetDiffers);
    }
}

// Uses the name from the last system words, which is empty after reset_off_line.
void DesignSync::resend_display() { design_.forward_display_resend(system_file_name_); }

// ---------------------------------------------------------------- preset change

void DesignSync::rs232_request_preset_change()
{
    // The pending mark tells rs232_on_preset_report that the next report answers this request.
    preset_change_pending_ = true;
    // Sent as C4 [0x22, slot] without waiting for a reply.
    rs232_queue_control(link_.engine(), 0x22, uint8_t(design_.current_preset_slot()));
}

void DesignSync::rs232_on_preset_report(uint8_t result, uint8_t preset)
{
    // The report is rebuilt as status, result, preset for the preset window.
    const QByteArray report = QByteArray::fromRawData("\x62", 1) + char(result) + char(preset);
    // The answer to a preset change whose wait ran out: the connection is ending.
    if (preset_change_pending_ && link_.closing() && sync_.phase == SyncPhase::Idle) {
        preset_change_pending_ = false;
        reports_.report_status(QStringLiteral("The processor's answer to the preset change came too late."), kStatusColourRed);
        return;
    }
    // Result 2 is handled as an answer even when no change is pending.
    if (preset_change_pending_ || result == 2) {
        preset_change_pending_ = false;
        // The forward mark lasts for one report only and is cleared either way; a report with
        // result 2 is never forwarded.
        if (forward_preset_report_ && result != 2) {
            forward_preset_report_ = false;
            emit preset_report(report);
        } else {
            forward_preset_report_ = false;
        }
        // The status byte passed here is not used by rs232_on_preset_change_result.
        rs232_on_preset_change_result(0x62, result, preset);
        return;
    }
    // Reports that no request is waiting for are dropped while a store-all or retrieve-all
    // operation uses the port.
    if (link_.port_use().runs(PortOperation::StoreAll) || link_.port_use().runs(PortOperation::RetrieveAll))
        return;
    // Outside a store or retrieve the report goes to the preset window; during one, the preset
    // change is asked for again.
    if (!link_.busy(LinkBusy::Store) && !link_.busy(LinkBusy::Retrieve))
        emit preset_report(report);
    else
        rs232_request_preset_change();
}

void DesignSync::rs232_on_preset_change_result(uint8_t, uint8_t result, uint8_t preset)
{
    // refuse ends the connection at the next acknowledgement rather than at once, and stops the
    // attempt.
    auto refuse = [this](LinkError why) {
        link_.close_at_next_ack();
        in_progress_ = false;
        stop();
        reports_.report_error(why);
    };
    // The versions phase starts only when the attempt is still in its preset-change phase; a
    // report outside an attempt still starts a version read.
    auto read_versions = [this] {
        rs232_read_versions();
        if (sync_.phase == SyncPhase::PresetChange)
            start(SyncPhase::Versions);
    };
    // Result 1 leads to the versions and 0 refuses; 2 leads on only when the reported preset is
    // the open design's slot; other results are ignored.
    switch (result) {
    case 1:
        read_versions();
        break;
    case 0:
        refuse(LinkError::ChangePresetFail);
        break;
    case 2:
        if (preset == design_.current_preset_slot())
            read_versions();
        else
            refuse(LinkError::PresetChangeSetToTtlIn);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- version read

void DesignSync::rs232_read_versions()
{
    // Each read starts a fresh set: the words, the mask of words seen, and the count of re-asks.
    device_versions_ = {};
    versions_seen_ = 0;
    versions_reading_ = true;
    versions_reask_outstanding_ = false;
    version_reasks_ = 0;
    // Reads kVersionReadCount words from kVersionFirstAddress in space 4.
    rs232_queue_read_block(link_.engine(), 4, kVersionFirstAddress, kVersionReadCount);
}

void DesignSync::reask_versions()
{
    // At most kVersionReasks re-asks per read; after that nothing more is asked for, and
    // versions_reading_ stays set.
    if (!versions_reading_ || version_reasks_ >= kVersionReasks)
        return;
    ++version_reasks_;
    // Marks that a second reply is coming, so the end of the current short reply does not ask yet
    // again.
    versions_reask_outstanding_ = true;
    rs232_queue_read_block(link_.engine(), 4, kVersionFirstAddress, kVersionReadCount);
}

void DesignSync::on_damaged_frame()
{
    // Kept only for the timeout message of the preset-change step.
    if (sync_.phase == SyncPhase::PresetChange)
        sync_.answer_damaged = true;
    // A damaged frame during the version read may have carried some of its words.
    if (versions_reading_ && !versions_reask_outstanding_)
        reask_versions();
}

void DesignSync::end_attempt()
{
    hardware_kind_requested_ = false;
    in_progress_ = false;
    preset_change_pending_ = false;
    versions_for_window_ = false;
    versions_complete_ = false;
    stop();
}

void DesignSync::reset_off_line()
{
    // Every upload field goes back to its default, including the match, received and expected
    // marks.
    upload_ = table_upload_s{};
    versions_reading_ = versions_reask_outstanding_ = false;
    system_file_name_.clear();
    system_file_name_bytes_.clear();
    device_96k_ = 0;
}

// ---------------------------------------------------------------- table uploads

void DesignSync::request_dsp_table_upload()
{
    lamps_.set_led_type(LinkLed::DspUpload, 1);
    lamps_.set_led_type(LinkLed::McuUpload, 1);
    // The same DSP request as in request_device_tables, but with no MCU table, no system words and
    // no phase, so table_in ignores its result.
    rs232_queue_control(link_.engine(), 0x40, 0x01, uint8_t(design_.current_preset_slot()));
}

// Empties the buffer and its length, so uploaded_dsp_table() or uploaded_mcu_table() then returns
// an empty array.
void DesignSync::free_uploaded_table(bool dsp)
{
    (dsp ? upload_.uploaded_dsp_table : upload_.uploaded_mcu_table).clear();
    (dsp ? upload_.uploaded_dsp_table_length : upload_.uploaded_mcu_table_length) = 0;
}

void DesignSync::free_uploaded_tables()
{
    free_uploaded_table(true);
    free_uploaded_table(false);
}

void DesignSync::on_table_header(const QByteArray& record)
{
    const int n = record_n(record);
    // A record with n below 5 cannot hold both space and sub.
    if (n < 5)
        return;
    const uint8_t space = data_byte(record, 1);
    const uint8_t sub = data_byte(record, 2);
    table_upload_s& u = upload_;
    if (sync_.phase == SyncPhase::Tables)
        progress();
    // sub 0 begins an upload and sub 1 ends it; other values are ignored.
    if (sub == 0) {
        if (n < 7)
            return; // a begin without its length
        // The length is big-endian in data bytes 3 and 4: 0x01 0x2C gives 300.
        const int length = (data_byte(record, 3) << 8) | data_byte(record, 4);
        // Space 2 is the DSP table and 4 the MCU table; a begin for an upload already running does
        // not restart it, but it still resets the data counters below.
        if (space == 2 && !u.dsp_upload_running) {
            lamps_.set_led(LinkLed::DspUpload, true);
            u.dsp_upload_running = true;
            // The buffer is rounded up to an even size because data arrive in byte pairs: a length
            // of 301 gives 302 bytes.
            u.uploaded_dsp_table = QByteArray((length + 1) & ~1, '\0');
            u.table_length = length;
            u.dsp_table_match = false;
            u.dsp_table_expected = true;
        } else if (space == 4 && !u.mcu_upload_running) {
            lamps_.set_led(LinkLed::McuUpload, true);
            u.mcu_upload_running = true;
            u.uploaded_mcu_table = QByteArray((length + 1) & ~1, '\0');
            u.table_length = length;
            u.mcu_table_match = false;
            u.mcu_table_expected = true;
        }
        // 255 as the previous index lets a first data record with index 0 pass the step check (|0
        // - 255| = 255).
        u.table_last_index = 255;
        u.table_received = 0;
        return;
    }
    if (sub != 1)
        return;
    // An end counts only for a table whose begin was seen; an end for any other table just resets
    // the index.
    const bool dsp = space == 2 && u.dsp_table_expected;
    const bool mcu = space == 4 && u.mcu_table_expected;
    if (dsp || mcu) {
        lamps_.set_led(dsp ? LinkLed::DspUpload : LinkLed::McuUpload, false);
        (dsp ? u.dsp_upload_running : u.mcu_upload_running) = false;
        QByteArray& table = dsp ? u.uploaded_dsp_table : u.uploaded_mcu_table;
        // The dump shows the DSP words with their two stored bytes swapped, and leaves out the
        // last two bytes of the MCU table.
        if (lamps_.upload_table_show()) {
            reports_.report_memo((dsp ? QStringLiteral("DSP Table Lth:") : QStringLiteral("MCU Table Lth:"))
                 + QString::number(u.table_length));
            const int end = dsp ? u.table_length : u.table_length - 2;
            for (int k = 0; k + 1 < end && k + 1 < table.size(); k += 2) {
                const uint8_t b0 = static_cast<uint8_t>(table[k]);
                const uint8_t b1 = static_cast<uint8_t>(table[k + 1]);
                reports_.report_memo(dsp ? hex2(b1) + hex2(b0) : hex2(b0) + hex2(b1));
            }
        }
        bool& match = dsp ? u.dsp_table_match : u.mcu_table_match;
        // Only a table whose received count equals the announced length is compared; the count
        // grows by 2 per pair, so with an odd length it ends one above (301 gives 302).
        if (u.table_received == u.table_length) {
            const QByteArray exact = table.left(u.table_length);
            // During a retrieve the table is not compared; only its arrival is marked for the
            // retrieve.
            if (!link_.busy(LinkBusy::Retrieve))
                match = dsp ? design_.forward_compare_dsp_table(0, exact, u.table_length)
                            : design_.forward_compare_mcu_table(exact, u.table_length - 2);
            else
                (dsp ? u.retrieve_dsp_received : u.retrieve_mcu_received) = true;
            (dsp ? u.uploaded_dsp_table_length : u.uploaded_mcu_table_length) = u.table_length;
            if (lamps_.connection_messages())
                reports_.report_memo(QStringLiteral("Check:") + (match ? QStringLiteral("True") : QStringLiteral("False")));
        } else {
            match = false;
        }
        // compared is false during a retrieve: no status message and no step in the
        // synchronisation.
        const bool compared = !link_.busy(LinkBusy::Retrieve);
        if (compared) {
            if (match) {
                reports_.report_status(dsp ? QStringLiteral("DSP table check success.")
                                     : QStringLiteral("MCU table check success."),
                                 0);
            } else {
                reports_.report_status(dsp ? QStringLiteral("DSP table check fail.") : QStringLiteral("MCU table check fail."),
                                 0);
                // A failed check clears in_progress_ at once, though the decision still waits for
                // the other answers.
                in_progress_ = false;
            }
        }
        (dsp ? u.dsp_table_expected : u.mcu_table_expected) = false;
        u.table_last_index = 0;
        // The synchronisation decides once both tables and the system words are in.
        if (compared)
            table_in(dsp);
        return;
    }
    u.table_last_index = 0;
}

void DesignSync::on_table_data(const QByteArray& record)
{
    const int n = record_n(record);
    if (n < 4)
        return;
    table_upload_s& u = upload_;
    if (sync_.phase == SyncPhase::Tables)
        progress();
    const int index = data_byte(record, 1);
    // Records must come in order: the index steps by one, or by 255 when it wraps between 255 and
    // 0; a repeated or skipped record is dropped whole and its bytes are not counted.
    const int step = std::abs(index - u.table_last_index);
    if (step != 1 && step != 255)
        return;
    // Data go to the DSP buffer while its upload runs, otherwise to the MCU one; with neither
    // running, the bytes are counted but not stored.
    QByteArray* table = u.dsp_upload_running ? &u.uploaded_dsp_table
                        : u.mcu_upload_running ? &u.uploaded_mcu_table : nullptr;
    // The MCU table's pairs are stored byte-swapped, the DSP table's as received.
    const bool swap = !u.dsp_upload_running;
    // Data start at record byte 4, after n, sequence, code and index, and stop at the announced
    // length; e.g. n = 8 gives pairs at bytes 4-5 and 6-7.
    for (int k = 4; k + 1 <= n - 1 && u.table_received < u.table_length; k += 2) {
        // The bound check keeps the writes inside the buffer sized at the begin.
        if (table && u.table_received + 1 < table->size()) {
            const char b0 = record[k];
            const char b1 = record[k + 1];
            (*table)[u.table_received] = swap ? b1 : b0;
            (*table)[u.table_received + 1] = swap ? b0 : b1;
        }
        u.table_received += 2;
    }
    // Kept for the step check of the next record.
    u.table_last_index = index;
}

