#pragma once
// Design synchronisation, a client of the link: the preset change, the processor's version
// words, the upload of its DSP and MCU tables with their compare, the system words (file
// name, sample rate) and the decision once all are in, comparing with and rebuilding the open
// design through the link's OpenDesignLink. It owns the state of one synchronisation and its
// supervision timer Sync_Timer (on the link's clock).
#include "comm/link_reports.h"
#include "comm/link_state.h"
#include "comm/link_sync.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class AddressAccess;
class ClientLink;
class LinkDiagnostics;
class LinkSession;
class OpenDesignLink;

namespace platform {
class ClockTimer;
}

class DesignSync : public QObject {
    Q_OBJECT
public:
    // The link outlives its synchronisation; its messages go to `reports`.
    DesignSync(LinkSession& link, LinkReports& reports);
    ~DesignSync() override;

    // The display list again under the processor's system file name.
    void resend_display();

    // --- one synchronisation
    // Start of a user synchronisation on the open link: writes are held and the preset
    // change is asked for.
    void start_preset_change();
    const sync_s& attempt() const { return sync_; }
    platform::ClockTimer* Sync_Timer;

    // --- preset change
    void rs232_request_preset_change();

    // --- versions
    // F4 block read of the 24 version words from 0x1020. The words of this read (and of the
    // reads that ask again for words a damaged frame lost) make a fresh set; the compare runs
    // once the set is complete.
    void rs232_read_versions();
    // The version check window's read of the hardware-kind word 0x101E: its low byte becomes
    // hardware_kind() when the reply arrives.
    void rs232_read_hardware_kind();
    // The compare of device_versions with this build's versions; 0 when compatible.
    uint8_t rs232_version_mismatch() const;
    const device_versions_t& device_versions() const { return device_versions_; }
    // The mismatch that ended the last connection (0 none).
    uint8_t mismatch_code() const { return mismatch_code_; }
    void set_mismatch_code(uint8_t code) { mismatch_code_ = code; }

    // --- tables and system words
    // C4 40 01 p, C4 40 00 p and the F4 read of the system words (single-processor design).
    void request_device_tables();
    // "UPLOAD-D" of the link window: the processor is asked for its DSP table.
    void request_dsp_table_upload();
    const table_upload_s& upload() const { return upload_; }
    // The uploaded tables, each cut to the length that arrived.
    QByteArray uploaded_dsp_table() const { return upload_.uploaded_dsp_table.left(upload_.uploaded_dsp_table_length); }
    QByteArray uploaded_mcu_table() const { return upload_.uploaded_mcu_table.left(upload_.uploaded_mcu_table_length); }
    void free_uploaded_table(bool dsp);
    void free_uploaded_tables();
    // A retrieve waits afresh for both tables.
    void clear_retrieve_marks() { upload_.retrieve_dsp_received = upload_.retrieve_mcu_received = false; }
    const QString& system_file_name() const { return system_file_name_; }
    uint32_t device_96k() const { return device_96k_; }

    // --- marks of the synchronisation that other sequences set and read
    // A connection or its synchronisation runs (meters and parameter menus wait for it).
    bool in_progress() const { return in_progress_; }
    void set_in_progress(bool on) { in_progress_ = on; }
    // A window (version check, store, retrieve) asked for the versions: a complete set marks
    // versions_complete() instead of leading on to the tables.
    bool versions_for_window() const { return versions_for_window_; }
    void set_versions_for_window(bool on) { versions_for_window_ = on; }
    bool versions_complete() const { return versions_complete_; }
    void set_versions_complete(bool on) { versions_complete_ = on; }
    // The hardware-kind word was asked for by rs232_read_hardware_kind; its low byte once in.
    bool hardware_kind_requested() const { return hardware_kind_requested_; }
    void set_hardware_kind_requested(bool on) { hardware_kind_requested_ = on; }
    uint8_t hardware_kind() const { return hardware_kind_; }
    void set_hardware_kind(uint8_t kind) { hardware_kind_ = kind; }
    // A preset change waits for the processor's report.
    bool preset_change_pending() const { return preset_change_pending_; }
    // The report of the next preset change goes to the preset window too (after a retrieve).
    void set_forward_preset_report(bool on) { forward_preset_report_ = on; }

    // --- return to off line
    // The attempt ends (its timer stops).
    void stop();
    // The return to off line, first part: the attempt ends and its marks (in progress,
    // versions for a window, hardware-kind request, preset change) are cleared.
    void end_attempt();
    // Second part: the upload state, the version read and the system words are forgotten.
    void reset_off_line();

signals:
    // Nothing the user sets goes to the processor until its preset is known to match (true).
    void writes_held(bool held);
    // The processor's preset and tables match the open design: writes go out, the link is on
    // line for operation.
    void in_sync();
    // The preset window's preset selector (disabled while the preset change runs).
    void preset_selector_enabled(bool on);
    void meters_reset();
    // In sync: the open panels register their meters and switch to control mode.
    void panels_control_mode();
    // The program's status dialog (caption, text, button set): the offer to retrieve or
    // overwrite a preset that differs.
    void status_dialog_requested(const QString& caption, const QString& text, int type);
    // A preset report (status 0x62, result, preset) for the preset window.
    void preset_report(const QByteArray& data);

private:
    // What it takes from the link's receive path (subscribed in the constructor).
    // The supervision of a synchronisation (500 ms): an answer that does not come within
    // kSyncStepTicks ends it with a message and goes off line.
    void Sync_TimerTimer();
    void rs232_on_preset_change_result(uint8_t status, uint8_t result, uint8_t preset);
    void rs232_on_preset_report(uint8_t result, uint8_t preset);
    // Version words 0x1020..0x104C: stored; after 0x104C the window that asked is told
    // (versions_for_window), or a mismatch ends the connection ("MCU Firmware / Hardware
    // mismatch."), or the tables are asked for (unless a store runs).
    void rs232_on_version_words(const uint16_t* addresses, const uint16_t* values, int count);
    // A frame failed its checksum: a preset-change answer was damaged, or a version read
    // lost words.
    void on_damaged_frame();
    // Table records of an upload (header with begin or end, data).
    void on_table_header(const QByteArray& record);
    void on_table_data(const QByteArray& record);
    // System words 0x0002..0x0023: the file name, the sample rate; the decision follows once
    // both tables and the rate word are in, whatever their order.
    void rs232_on_system_words(const uint16_t* addresses, const uint16_t* values, int count);

    void start(SyncPhase phase);
    void progress() { sync_.ticks = 0; }
    void table_in(bool dsp);
    void in_step();
    void decide();
    void reask_versions();

    ClientLink& link_;
    OpenDesignLink& design_;
    AddressAccess& address_access_;
    LinkDiagnostics& lamps_;
    LinkReports& reports_;
    sync_s sync_;
    table_upload_s upload_;
    QString system_file_name_;      // the processor's system file, from the system words
    QByteArray system_file_name_bytes_; // as received (the name ends at its first zero byte)
    uint32_t device_96k_ = 0;       // 1 when the processor runs at 96 kHz
    device_versions_t device_versions_{};
    uint8_t mismatch_code_ = 0;
    // The version read: which words of the table arrived, whether a read of them runs, and
    // the reads that asked again.
    uint32_t versions_seen_ = 0;
    bool versions_reading_ = false;
    bool versions_reask_outstanding_ = false;
    int version_reasks_ = 0;
    bool in_progress_ = false;
    bool versions_for_window_ = false;
    bool versions_complete_ = false;
    bool hardware_kind_requested_ = false;
    uint8_t hardware_kind_ = 0;
    bool preset_change_pending_ = false;
    bool forward_preset_report_ = false;
};
