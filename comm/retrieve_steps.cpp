#include "comm/retrieve_steps.h"

#include "comm/commands.h"
#include "comm/link_session.h"
#include "platform/serial_port.h"
#include "platform/clock_timer.h"

namespace {
constexpr int kPresetSlots = 3;
constexpr uint8_t kTableRequest = 0x40;
constexpr uint8_t kDspTable = 0x01;
constexpr uint8_t kMcuTable = 0x00;
constexpr int kMcuEndWordBytes = 2;

const char* const kMismatch = "MCU Firmware / Hardware mismatch.";
} // namespace

RetrieveSteps::RetrieveSteps(LinkSession& link, QObject* parent)
    : QObject(parent), link_(link), sync_(link.sync()), design_(link.open_design()), ports_(link.scanner()),
      lamps_(link.diagnostics())
{
    setObjectName(QStringLiteral("retrieve_steps"));
    ReStore_Timer = new platform::ClockTimer(this, kRetrieveStepMs, false, &link_.clock());
    ReStore_Timer->setObjectName(QStringLiteral("ReStore_Timer"));
    Preset_All_Timer = new platform::ClockTimer(this, kPresetAllStepMs, false, &link_.clock());
    Preset_All_Timer->setObjectName(QStringLiteral("Preset_All_Timer"));
    ReStore_Timer->set_handler([this] { ReStore_TimerTimer(); });
    Preset_All_Timer->set_handler([this] { Preset_All_TimerTimer(); });
    connect(&link, &LinkSession::no_preset_during_retrieve, this, [this] { failed_ = true; });
    connect(&link, &LinkSession::off_line_reset, this, [this] { failed_ = false; });
    // A retrieve holds the port from its start to its end; "Retrieve all presets" from its
    // start to the end of its last preset's retrieve.
    link_.port_use().add(PortOperation::Retrieve, this, [this] { return running() && !run_of_retrieve_all_; });
    link_.port_use().add(PortOperation::RetrieveAll, this, [this] { return retrieve_all_running(); });
}

bool RetrieveSteps::retrieve_all_running() const
{
    return retrieve_all_active_ || (running() && run_of_retrieve_all_);
}

RetrieveSteps::~RetrieveSteps()
{
    ReStore_Timer->set_enabled(false);
    Preset_All_Timer->set_enabled(false);
}

bool RetrieveSteps::running() const { return ReStore_Timer->enabled(); }

int RetrieveSteps::retrieve_all_slot() const
{
    return run_of_retrieve_all_ ? design_.current_preset_slot() : -1;
}

void RetrieveSteps::release_next_preset()
{
    if (unanswered_boxes_ > 0)
        --unanswered_boxes_;
}

QString RetrieveSteps::identified_port() const
{
    for (const port_node_s& n : ports_.port_list.nodes) {
        const QByteArray type(n.device_type.constData());
        if (type != "Null" && type != "???")
            return n.name;
    }
    return QString();
}

int RetrieveSteps::table_wait_ticks() const
{
    // A table that streams may take as long as its size on the line needs.
    const table_upload_s& u = sync_.upload();
    if (!u.dsp_upload_running && !u.mcu_upload_running)
        return kRetrieveTableTicks;
    return kRetrieveTableTicks + (table_stream_ms(u.table_length) + kRetrieveStepMs - 1) / kRetrieveStepMs;
}

// ---------------------------------------------------------------- one preset

void RetrieveSteps::retrieve_one()
{
    // Another operation holds the port (an MCU update's hold among them), or a retrieve runs:
    // nothing is opened, no port is taken.
    if (refused_for(*this, link_.port_use(), PortOperation::Retrieve))
        return;
    retrieve_all_active_ = false;
    link_.set_busy(LinkBusy::Rebuild, true);
    emit save_question();
    start_retrieve();
    ReStore_Timer->set_enabled(true);
}

void RetrieveSteps::start_retrieve()
{
    if (link_.device_on_line()) {
        sync_.rs232_read_versions();
    } else {
        // Only the first identified port is tried. The link counts as on line once the
        // processor has acknowledged, not when the port opens.
        const QString port = identified_port();
        if (!port.isEmpty()) {
            ports_.remember_port(port);
            if (link_.go_on_line(port))
                sync_.rs232_read_versions();
        }
    }
    link_.set_busy(LinkBusy::Retrieve, true);
    retrieve_ticks = 0;
    retrieve_done = retrieve_requested = retrieve_dsp_done = retrieve_mcu_done = 0;
    sync_.clear_retrieve_marks();
    sync_.set_versions_complete(false);
    failed_ = false;
    sync_.set_versions_for_window(true);
    emit sample_rate_enabled(false);
}

void RetrieveSteps::clear_marks()
{
    link_.set_busy(LinkBusy::Retrieve, false);
    sync_.clear_retrieve_marks();
}

void RetrieveSteps::end_failed(const QString& log_line)
{
    retrieve_ticks = 0;
    emit status_line(log_line, 0);
    failed_ = true;
    retrieve_done = 1;
    clear_marks();
}

void RetrieveSteps::ReStore_TimerTimer()
{
    ReStore_Timer->set_enabled(false);
    const table_upload_s& u = sync_.upload();
    const uint8_t slot = uint8_t(design_.current_preset_slot());
    if (!retrieve_requested) {
        if (link_.device_on_line() && sync_.versions_complete()) {
            if (const uint8_t code = sync_.rs232_version_mismatch()) {
                retrieve_done = 1;
                retrieve_ticks = 0;
                clear_marks();
                sync_.set_versions_for_window(false);
                link_.close_at_next_ack();
                sync_.set_mismatch_code(code);
                emit status_line(QLatin1String(kMismatch), 0);
                emit error(LinkError::FirmwareMismatch);
            } else {
                sync_.set_versions_complete(false);
                sync_.set_versions_for_window(false);
                retrieve_requested = 1;
                retrieve_ticks = 0;
                lamps_.set_led_type(LinkLed::DspUpload, 1);
                lamps_.set_led_type(LinkLed::McuUpload, 1);
                rs232_queue_control(link_.engine(), kTableRequest, kDspTable, slot);
                emit status_line(QStringLiteral("Reverse DSP table"), 0);
            }
        } else if (++retrieve_ticks >= kRetrieveLinkTicks) {
            // No processor, or one that never sends its versions.
            retrieve_ticks = 0;
            emit status_line(QStringLiteral("Can't connect to device "), 0);
            emit error(LinkError::DeviceNotFound);
            retrieve_done = 1;
            clear_marks();
            sync_.set_versions_for_window(false);
            if (link_.port_open())
                failed_ = true;
        }
    } else if (!retrieve_dsp_done) {
        if (u.retrieve_dsp_received) {
            retrieve_ticks = 0;
            emit status_line(QStringLiteral("Reverse DSP table success"), 0);
            retrieve_dsp_done = 1;
            lamps_.set_led_type(LinkLed::DspUpload, 1);
            lamps_.set_led_type(LinkLed::McuUpload, 1);
            rs232_queue_control(link_.engine(), kTableRequest, kMcuTable, slot);
            emit status_line(QStringLiteral("Reverse MCU table"), 0);
        } else if (++retrieve_ticks >= table_wait_ticks()) {
            sync_.free_uploaded_table(true);
            end_failed(QStringLiteral("Reverse DSP table fail..."));
        }
    } else if (!retrieve_mcu_done) {
        if (u.retrieve_mcu_received) {
            retrieve_ticks = 0;
            emit status_line(QStringLiteral("Reverse MCU table success"), 0);
            retrieve_mcu_done = 1;
        } else if (++retrieve_ticks >= table_wait_ticks()) {
            sync_.free_uploaded_table(false);
            end_failed(QStringLiteral("Reverse MCU table fail..."));
        }
    } else {
        retrieve_done = 1;
        rebuild();
    }
    if (!retrieve_done) {
        ReStore_Timer->set_enabled(true);
        return;
    }
    run_of_retrieve_all_ = false;
    link_.set_busy(LinkBusy::Retrieve, false);
    // However it ended, the retrieve no longer runs.
    link_.set_busy(LinkBusy::Rebuild, false);
    if (failed_) {
        failed_ = false;
        link_.go_off_line();
    }
    if (!link_.device_on_line() || link_.closing())
        emit sample_rate_enabled(true);
}

void RetrieveSteps::rebuild()
{
    emit status_line(QStringLiteral("Reverse DSP Table"), 0);
    const QByteArray dsp = sync_.uploaded_dsp_table();
    const QByteArray mcu = sync_.uploaded_mcu_table();
    sync_.free_uploaded_tables();
    bool ok = design_.reverse_dsp_table(dsp, int(dsp.size()));
    if (ok) {
        emit status_line(QStringLiteral("Reverse MCU Table"), 0);
        // The MCU table without its end word; one too short to hold it is refused.
        ok = mcu.size() >= kMcuEndWordBytes && design_.reverse_mcu_table(mcu, int(mcu.size()) - kMcuEndWordBytes);
    }
    link_.set_busy(LinkBusy::Rebuild, false);
    if (ok) {
        if (!retrieve_all_active_) {
            sync_.set_forward_preset_report(true);
            sync_.rs232_request_preset_change();
            sync_.resend_display();
            emit operation_started();
        }
        emit status_line(QStringLiteral("Reverse success"), 0);
        emit sample_rate_enabled(false);
    } else {
        emit status_line(QStringLiteral("Reverse fail"), 0);
        link_.go_off_line();
        emit sample_rate_enabled(true);
    }
}

// ---------------------------------------------------------------- all presets

void RetrieveSteps::retrieve_all(int current_slot)
{
    if (current_slot < 0 || current_slot >= kPresetSlots)
        return;
    // It waits for an MCU update and for a link that is closing; anything else that runs
    // refuses it.
    if (refused_for(*this, link_.port_use(), PortOperation::RetrieveAll, {PortOperation::McuUpdate, PortOperation::Connection}))
        return;
    retrieve_all_active_ = true;
    all_presets_slot = all_presets_start_slot = current_slot;
    Preset_All_Timer->set_enabled(true);
}

void RetrieveSteps::Preset_All_TimerTimer()
{
    Preset_All_Timer->set_enabled(false);
    if (!retrieve_all_active_)
        return;
    // A box about the last preset not answered yet: the next one does not begin over it.
    if (unanswered_boxes_ > 0) {
        Preset_All_Timer->set_enabled(true);
        return;
    }
    // A retrieve still going on, or an MCU update that holds the port, holds the next one back.
    if (link_.busy(LinkBusy::Retrieve) || running() || link_.port_use().runs(PortOperation::McuUpdate)) {
        Preset_All_Timer->set_enabled(true);
        return;
    }
    if (link_.port_open()) {
        // The last retrieve's link on line goes off line; a link still opening or closing is
        // waited for.
        if (link_.device_on_line() && !link_.closing())
            link_.go_off_line();
        Preset_All_Timer->set_enabled(true);
        return;
    }
    if (all_presets_slot != all_presets_start_slot) {
        emit preset_select_requested(all_presets_slot);
        const LinkDesignPort* design = design_.design_port();
        if (!design || design->current_preset_slot() != all_presets_slot) {
            // Retrieving now would rebuild another slot's design in its place.
            retrieve_all_active_ = false;
            emit status_line(QStringLiteral("Retrieve all presets stopped: preset %1 could not be selected.")
                                 .arg(all_presets_slot + 1),
                             0);
            return;
        }
    }
    link_.set_busy(LinkBusy::Rebuild, true);
    emit save_question();
    run_of_retrieve_all_ = true;
    start_retrieve();
    ReStore_Timer->set_enabled(true);
    all_presets_slot = (all_presets_slot + 1) % kPresetSlots;
    if (all_presets_slot == all_presets_start_slot) {
        retrieve_all_active_ = false;
        return;
    }
    Preset_All_Timer->set_enabled(true);
}
