#include "comm/link_session.h"

#include "comm/device_errors.h"
#include "core/build_config.h"
#include "platform/debug_log.h"
#include "platform/paths.h"
#include "platform/serial_port.h"
#include "platform/clock_timer.h"

namespace {
QString connect_text()
{
    switch (build::edition()) {
    case build::kEditionKLT8: return QStringLiteral("Connect to KLT...");
    case build::kEditionQZ310: return QStringLiteral("Connect to QZ310...");
    default: return QStringLiteral("Connect to ORV...");
    }
}
} // namespace

LinkSession::LinkSession(QObject* parent)
    : QObject(parent), engine_(*this), diagnostics_(new LinkDiagnostics(engine_, this)), open_design_(*this),
      scanner_(new PortScanner(*this, *diagnostics_, *this, this)),
      access_(new AddressAccess(*this, open_design_, *scanner_, *this, this)),
      sync_(new DesignSync(*this, *this)), table_store_(*this, engine_, clock_), third_party_store_(*this, clock_)
{
    setObjectName(QStringLiteral("link_session"));
    Series_Comm = new platform::SerialPort(this);
    Series_Comm->set_receive_handler([this](const QByteArray& b) { Series_CommRxChar(b); });

    auto make_timer = [this](const char* name, int ms) {
        auto* t = new platform::ClockTimer(this, ms, false, &clock_);
        t->setObjectName(QLatin1String(name));
        return t;
    };
    Tx_Witch = make_timer("Tx_Witch", kTransmitIntervalMs);
    Writ_Timer = make_timer("Writ_Timer", kAckWaitIntervalMs);
    Timer_200ms = make_timer("Timer_200ms", kKeepAliveIntervalMs);
    bind(Tx_Witch, &LinkSession::Tx_WitchTimer);
    bind(Writ_Timer, &LinkSession::Writ_TimerTimer);
    bind(Timer_200ms, &LinkSession::Timer_200msTimer);
    relay_client_signals();
    register_port_users();

    reset_off_line();
}

void LinkSession::register_port_users()
{
    port_use_.add(PortOperation::Synchronise, this, [this] { return sync_->in_progress(); });
    port_use_.add(PortOperation::ThirdPartyStore, this, [this] { return third_party_store_.running(); });
    // Opening for an operation that has not come on line, or closing after one.
    port_use_.add(PortOperation::Connection, this,
                  [this] { return Series_Comm->is_open() && state_ != LinkState::OnLine; });
}

void LinkSession::relay_client_signals()
{
    // What the scanner does is the link's state while the port is closed.
    connect(scanner_, &PortScanner::activity_changed, this, [this](LinkState activity) {
        if (!Series_Comm->is_open())
            enter(activity);
    });
    connect(sync_, &DesignSync::writes_held, this, [this](bool held) { hold_writes(held); });
    connect(sync_, &DesignSync::in_sync, this, [this] {
        hold_writes(false);
        set_communication_on();
    });
    connect(sync_, &DesignSync::preset_selector_enabled, this, &LinkSession::preset_selector_enabled);
    connect(sync_, &DesignSync::meters_reset, this, &LinkSession::meters_reset);
    connect(sync_, &DesignSync::panels_control_mode, this, &LinkSession::panels_control_mode);
    connect(sync_, &DesignSync::status_dialog_requested, this, &LinkSession::status_dialog_requested);
    connect(sync_, &DesignSync::preset_report, this, &LinkSession::preset_report);
    connect(access_, &AddressAccess::preset_selector_enabled, this, &LinkSession::preset_selector_enabled);
    // The link opened for an operation never answered.
    connect(access_, &AddressAccess::operation_link_unanswered, this,
            [this] { link_failed(LinkFailure::NoAcknowledgement); });
    connect(&open_design_, &OpenDesignLink::mcu_values_received, this, &LinkSession::mcu_values_received);
    connect(&open_design_, &OpenDesignLink::display_values_received, this, &LinkSession::display_values_received);
    connect(&open_design_, &OpenDesignLink::dsp_values_received, this, &LinkSession::dsp_values_received);
}

LinkSession::~LinkSession()
{
    Series_Comm->close();
}

bool LinkSession::check_offline(bool warn)
{
    if (!device_on_line())
        return true;
    if (warn)
        emit status_dialog_requested(QStringLiteral("Warning"), QStringLiteral("You must first disconnect from the device."), 0);
    return false;
}

void LinkSession::stop()
{
    close_at_once();
    // The clients' timers too (they are the link's children) and the stores'.
    for (platform::ClockTimer* t : findChildren<platform::ClockTimer*>())
        t->set_enabled(false);
    table_store_.Store_Timer->set_enabled(false);
    third_party_store_.third_party_Timer->set_enabled(false);
}

void LinkSession::bind(platform::ClockTimer* t, void (LinkSession::*handler)())
{
    t->set_handler([this, handler] { (this->*handler)(); });
}

void LinkSession::start()
{
    // The scanner announces its activity, which is the state while the port is closed.
    scanner_->start();
}

// ---------------------------------------------------------------- state

bool LinkSession::port_open() const { return Series_Comm->is_open(); }

uint8_t LinkSession::rs232_acquire_link() { return access_->rs232_acquire_link(); }

void LinkSession::rs232_release_link() { access_->rs232_release_link(); }

void LinkSession::enter(LinkState s)
{
    if (s != state_) {
        state_ = s;
        emit state_changed(s);
    }
    announce_writing();
}

void LinkSession::announce_writing()
{
    if (writes_go_out() == writing_)
        return;
    writing_ = !writing_;
    emit writing_changed(writing_);
}

// ---------------------------------------------------------------- frame protocol

void LinkSession::transmit_next()
{
    engine_.transmit_next();
}

void LinkSession::Tx_WitchTimer()
{
    engine_.on_transmit_timer();
}

void LinkSession::Timer_200msTimer()
{
    engine_.on_keepalive_timer();
}

void LinkSession::Writ_TimerTimer()
{
    engine_.on_ack_timeout();
}

void LinkSession::Series_CommRxChar(const QByteArray& bytes)
{
    engine_.receive(bytes);
    if (engine_.frame_log_on())
        emit receive_event(int(bytes.size()));
}

void LinkSession::link_write(const QByteArray& bytes) { Series_Comm->write(bytes); }

void LinkSession::link_timer(LinkTimer timer, bool on)
{
    platform::ClockTimer* t = timer == LinkTimer::Transmit ? Tx_Witch
                            : timer == LinkTimer::KeepAlive ? Timer_200ms : Writ_Timer;
    t->set_enabled(on);
}

void LinkSession::link_log(const QString& line) { diagnostics_->log_line(line); }

void LinkSession::link_on_line() { come_on_line(); }

void LinkSession::come_on_line()
{
    device_on_line_ = true;
    diagnostics_->set_led(LinkLed::OnLine, true);
    emit on_line_changed(true);
    // A connection that is closing stays Closing; a sequence may give back a link whose port
    // has closed meanwhile.
    if (Series_Comm->is_open() && !engine_.closing())
        enter(LinkState::OnLine);
    else
        announce_writing();
}

void LinkSession::resume_on_line()
{
    writes_held_ = false;
    come_on_line();
}

bool LinkSession::link_declares_on_line()
{
    if (!opened_for_sequence_ && third_party_store_.was_on_line())
        return false;
    opened_for_sequence_ = false;
    return true;
}

void LinkSession::link_no_preset()
{
    // A longer sequence runs: it handles the preset itself; a retrieve fails.
    if (sync_->versions_for_window() || busy(LinkBusy::Store) || busy(LinkBusy::Background)
        || port_use_.runs(PortOperation::DspUpdate) || busy(LinkBusy::Retrieve)) {
        if (busy(LinkBusy::Retrieve))
            emit no_preset_during_retrieve();
        return;
    }
    emit status_dialog_requested(QStringLiteral("Status"),
                                 QStringLiteral("No preset currently in processor\nyou may store up to 3."), 2);
}

void LinkSession::close_series_and_reset()
{
    Writ_Timer->set_enabled(false);
    scanner_->mark_series_port(Series_Comm->port_name(), false);
    Series_Comm->close();
    reset_off_line();
    open_design_.forward_clear_display_list();
}

void LinkSession::link_failed(LinkFailure why)
{
    sync_->set_in_progress(false);
    switch (why) {
    case LinkFailure::NoAcknowledgement:
        emit status_line(QStringLiteral("The processor stopped answering: the connection ended."), kStatusColourRed);
        break;
    case LinkFailure::Busy:
        emit status_line(QStringLiteral("The processor stayed busy: the connection ended."), kStatusColourRed);
        break;
    case LinkFailure::SendAgain:
        emit status_line(QStringLiteral("The processor kept asking for frames again: the connection ended."),
                         kStatusColourRed);
        break;
    }
    emit link_ended();
    close_series_and_reset();
    scanner_->resume_probing();
}

void LinkSession::link_closed(uint8_t status)
{
    if (status == frame::kAckDspUpdate)
        emit status_line(QLatin1String(device_error(status)->log_text), kStatusColourRed);
    scanner_->resume_probing();
    emit link_ended();
    close_series_and_reset();
}

void LinkSession::link_device_error(uint8_t status)
{
    const device_error_s* e = device_error(status);
    if (!e) {
        platform::debug_log(QStringLiteral("acknowledgement status %1").arg(status, 2, 16, QLatin1Char('0')));
        return;
    }
    emit status_line(QLatin1String(e->log_text), kStatusColourRed);
    if (e->alarm_text)
        emit status_line(QLatin1String(e->alarm_text), kStatusColourRed);
}

void LinkSession::link_ack_echo(uint8_t echo, uint8_t) { access_->rs232_access_on_ack(echo); }

void LinkSession::link_dispatch(const QByteArray& record) { rs232_dispatch(record); }

void LinkSession::reset_off_line()
{
    // 1. Marks of the sequences (a retrieve's failure is cleared by off_line_reset).
    sync_->end_attempt();
    opened_for_sequence_ = false;
    set_busy(LinkBusy::Store, false);
    emit preset_selector_enabled(true);
    // 2. Controls locked while communicating; panels back to edit mode.
    rs232_lock_ui(1);
    if (first_reset_done_)
        emit panels_edit_mode();
    // 3. Retrieve and background marks, DSP read-back.
    set_busy(LinkBusy::Retrieve, false);
    set_busy(LinkBusy::Background, false);
    access_->reset_off_line();
    // 4. Meters; the windows show "Communication off".
    if (first_reset_done_)
        emit meters_reset();
    emit off_line_reset();
    scanner_->mark_series_port(Series_Comm->port_name(), false);
    // 5. Off line.
    device_on_line_ = false;
    diagnostics_->set_led(LinkLed::OnLine, false);
    emit on_line_changed(false);
    // 6. Store and upload state, engine.
    table_store_.reset();
    sync_->reset_off_line();
    open_design_.reset_off_line();
    if (first_reset_done_)
        emit param_menus_visible(false);
    writes_held_ = false;
    // The engine forgets the last accepted status and the no-preset count.
    engine_.reset();
    // 7. Frame log.
    emit diagnostics_->frame_log_reset();
    // 8. Transmit timers, sample rate.
    Tx_Witch->set_enabled(false);
    Timer_200ms->set_enabled(false);
    emit sample_rate_enabled(true);
    first_reset_done_ = true;
    // Every caller has closed the port (a test may reset an open one: it waits for the
    // processor again).
    enter(Series_Comm->is_open() ? LinkState::Connecting : scanner_->activity());
}

// ---------------------------------------------------------------- frame log

// ---------------------------------------------------------------- on and off line

bool LinkSession::go_on_line(const QString& port)
{
    if (port_use_.runs(PortOperation::McuUpdate)) {
        emit status_line(QStringLiteral("The MCU firmware update is using ") + port
                             + QStringLiteral(": the connection waits until it has ended."),
                         kStatusColourRed);
        return false;
    }
    scanner_->rs232_stop_probing();
    if (Series_Comm->is_open()) {
        Series_Comm->close();
        // What the caller set up for this connection outlives the close of the old one.
        const bool syncing = sync_->in_progress();
        const bool versions_for_window = sync_->versions_for_window();
        const bool store_active = busy(LinkBusy::Store);
        reset_off_line();
        sync_->set_in_progress(syncing);
        sync_->set_versions_for_window(versions_for_window);
        set_busy(LinkBusy::Store, store_active);
    }
    Series_Comm->set_port_name(port);
    rs232_lock_ui(0);
    if (!Series_Comm->open()) {
        scanner_->resume_probing();
        // The lock saved the connect window's combo disabled: unlock first, then enable it.
        rs232_lock_ui(1);
        emit port_open_failed();
        return false;
    }
    engine_.prepare_connection();
    rs232_queue_mode(engine_, 1);
    if (!engine_.tx_queue().empty())
        engine_.transmit_next();
    diagnostics_->log_line(QStringLiteral("ON-Line."));
    engine_.arm_transmit(true);
    Timer_200ms->set_enabled(false);
    emit status_line(connect_text(), kStatusColourBlue);
    scanner_->mark_series_port(Series_Comm->port_name(), true);
    // A refusal that ended the connection before the port opened closes it at the first
    // accepted acknowledgement.
    enter(engine_.closing() ? LinkState::Closing : LinkState::Connecting);
    return true;
}

void LinkSession::go_off_line(const QString& frame_log_text)
{
    // A closed port has no connection to end (and a D0 02 left queued would end the next).
    if (!Series_Comm->is_open())
        return;
    // Writes still waiting elsewhere (the output queue) go out ahead of D0 02.
    if (!engine_.closing())
        emit closing_soon();
    rs232_queue_mode(engine_, 2);
    if (!engine_.tx_queue().empty())
        engine_.transmit_next();
    diagnostics_->log_line(frame_log_text);
    emit off_line_requested();
    enter(LinkState::Closing);
}

bool LinkSession::go_on_line_for_sequence(const QString& port)
{
    const bool ok = go_on_line(port);
    opened_for_sequence_ = ok;
    return ok;
}

void LinkSession::queue_power_off()
{
    if (refuse_while_port_held())
        return;
    rs232_queue_control(engine_, 0x00, 0x00);
}

void LinkSession::close_at_next_ack()
{
    engine_.close_at_next_ack();
    if (Series_Comm->is_open())
        enter(LinkState::Closing);
}

void LinkSession::close_at_once()
{
    engine_.abandon_connection();
    Writ_Timer->set_enabled(false);
    Series_Comm->close();
    reset_off_line();
    scanner_->rs232_stop_probing();
}

void LinkSession::connect_and_change_preset()
{
    // Another operation holds the port (an MCU update's hold among them): nothing is opened.
    if (refused_for(*this, port_use_, PortOperation::Synchronise))
        return;
    scanner_->set_probe_suspended(true);
    sync_->set_in_progress(true);
    if (go_on_line(scanner_->port_name())) {
        sync_->start_preset_change();
    } else {
        sync_->set_in_progress(false);
        // go_on_line shows nothing; the user learns which port failed.
        emit status_line(QStringLiteral("Com port can't open: ") + scanner_->port_name(), kStatusColourRed);
    }
    scanner_->set_probe_suspended(false);
}

// ---------------------------------------------------------------- writers on the link

bool LinkSession::writes_allowed(int count)
{
    if (!device_on_line_ || count <= 0 || writes_held_ || port_use_.runs(PortOperation::McuUpdate))
        return false;
    // A write after "Communication off" would be dropped when the link closes.
    if (engine_.closing()) {
        emit status_line(QStringLiteral("Write refused: the connection to the processor is closing."), kStatusColourRed);
        return false;
    }
    return true;
}

int LinkSession::write_dsp_values(int dsp, const uint16_t* addresses, int count, const uint16_t* values)
{
    if (!writes_allowed(count))
        return 0;
    queue_address_writes(engine_, addresses, count, values, uint8_t(dsp + 1), true, true);
    return count;
}

int LinkSession::write_mcu_values(int unit, const uint16_t* addresses, int count, const uint16_t* values)
{
    if (!writes_allowed(count))
        return 0;
    queue_address_writes(engine_, addresses, count, values, uint8_t(unit * 64 + 4), false, true);
    return count;
}

bool LinkSession::dsp_write_waiting(int dsp, uint16_t address) const
{
    // F2 space, then (address, value) pairs high first; the space of a DSP word names the DSP
    // and the address's bit 15.
    const uint8_t space = uint8_t(dsp + 1 + ((address & 0x8000) ? 1 : 0));
    const auto writes = [&](const QByteArray& payload) {
        if (frame::byte_at(payload, 0) != frame::kCodeWrite || frame::byte_at(payload, 1) != space)
            return false;
        for (qsizetype i = 2; i + 3 < payload.size(); i += 4)
            if (((frame::byte_at(payload, i) << 8) | frame::byte_at(payload, i + 1)) == address)
                return true;
        return false;
    };
    for (const frame_node_s& n : engine_.tx_queue())
        if (writes(n.payload))
            return true;
    // The frame in flight: start, length, sequence, then the payload, then the checksum.
    const QByteArray& f = engine_.last_frame;
    return (engine_.awaiting_ack || engine_.resend_pending) && f.size() > 4 && writes(f.mid(3, f.size() - 4));
}

bool LinkSession::may_register_meters() const
{
    return !sync_->in_progress() && device_on_line_ && !sync_->preset_change_pending() && !writes_held_
           && !engine_.closing() && !port_use_.runs(PortOperation::McuUpdate);
}

void LinkSession::send_display_add(int start_index, int word_count, const uint16_t* addresses)
{
    // The list is sent whole again once the preset is known to match.
    if (word_count > 0 && !writes_held_ && !port_use_.runs(PortOperation::McuUpdate))
        rs232_queue_display_add(engine_, start_index, addresses, word_count);
}

void LinkSession::send_display_delete(int pair_count, const uint8_t* pairs)
{
    if (pair_count > 0 && !writes_held_ && !port_use_.runs(PortOperation::McuUpdate))
        rs232_queue_display_delete(engine_, pairs, pair_count);
}

void LinkSession::link_damaged_frame(uint8_t code)
{
    // The synchronisation asks again first, then the address access.
    emit frame_damaged(code);
    access_->on_damaged_frame();
}

// ---------------------------------------------------------------- interface lock

void LinkSession::rs232_lock_ui(int restore)
{
    link_locked_ = restore == 0;
    apply_lock();
}

void LinkSession::apply_lock()
{
    const bool locked = link_locked_ || port_use_.runs(PortOperation::McuUpdate);
    if (locked == ui_locked_)
        return;
    ui_locked_ = locked;
    emit lock_changed(locked);
}

// ---------------------------------------------------------------- the port held by an MCU update

void LinkSession::hold_port_for_update(QObject* update)
{
    const bool on = update != nullptr;
    if (on == port_use_.runs(PortOperation::McuUpdate))
        return;
    port_use_.hold_for_update(update);
    apply_lock();
    emit port_held_changed(on);
    // A probe under way goes; the next probe waits for the end of the update.
    // (the scanner announces its activity).
    if (on)
        scanner_->give_port_to_update();
}

bool LinkSession::refuse_while_port_held()
{
    if (!port_use_.runs(PortOperation::McuUpdate))
        return false;
    emit error(LinkError::PortHeldByUpdate);
    return true;
}

// ---------------------------------------------------------------- on line for operation

void LinkSession::set_communication_on()
{
    come_on_line();
    scanner_->mark_series_port(Series_Comm->port_name(), true);
    emit communication_on(Series_Comm->port_name());
    emit param_menus_visible(true);
    emit status_line(QStringLiteral("System File Name:"), 0);
    emit status_line(sync_->system_file_name(), 0);
    emit status_line(sync_->device_96k() ? QStringLiteral("Sample Rate: 96k") : QStringLiteral("Sample Rate: 48k"), 0);
    emit sample_rate_enabled(false);
}
