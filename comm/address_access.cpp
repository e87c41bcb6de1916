// The link object's single operations whose end the caller must know: MCU address reads and
// writes, client requests and DSP read-back, with the supervision that ends each of them
// by success or time-out; link acquisition and release; the interface lock; the preset
// change request.
#include "comm/serial_link.h"

#include "platform/serial_port.h"
#include "platform/vcl_timer.h"

#include <vector>

void SerialLink::trace(const QString& line)
{
    if (access_check)
        memo(line);
}

void SerialLink::clear_supervision()
{
    flags.await_on_line = 0;
    flags.await_reply = 0;
    flags.access_finished = 0;
}

void SerialLink::rs232_clear_access_state()
{
    Access_Timer->set_enabled(false);
    delayed_access_ = {};
    flags.access_busy = flags.access_read_pending = flags.access_write_pending = flags.request_waits = 0;
    flags.access_address = 0;
    flags.access_mode = 0;
    clear_supervision();
    flags.online_wait_ticks = flags.reply_wait_ticks = 0;
    flags.access_pending.clear();
    flags.dsp_read_pending.clear();
    flags.dsp_read_done.clear();
    flags.adr_ticks = 0;
    flags.wait_sequence = 0xFFFF;
}

uint8_t SerialLink::rs232_address_access(const uint16_t* addresses, const uint16_t* values, int count, int write)
{
    if (write != 0 && write != 1)
        return 2;
    if (count <= 0)
        return 3;
    if (flags.access_busy)
        return 4;
    flags.access_busy = 1;
    flags.access_read_pending = flags.access_write_pending = 0;
    clear_supervision();
    flags.request_waits = 0;
    flags.wait_sequence = 0xFFFF;
    flags.online_wait_ticks = flags.reply_wait_ticks = 0;
    flags.access_mode = 1;
    trace(QStringLiteral("1 Address access run success!"));
    trace(QStringLiteral("1 mode change (%1)").arg(flags.access_mode));
    if (write) {
        flags.request_waits = 1;
        flags.access_address = addresses[0];
    } else {
        for (int i = 0; i < count; ++i)
            flags.access_pending.push_front(pending_address_s{addresses[i], 0});
    }
    // The frames go out after a pause of access_start_delay_ms (the link may just have been
    // opened for this access); the event loop runs meanwhile, and the access holds the
    // sender (a second one gets 4).
    delayed_access_ = delayed_access_s{std::vector<uint16_t>(addresses, addresses + count),
                                       std::vector<uint16_t>(values, values + count), write};
    if (access_start_delay_ms <= 0) {
        start_delayed_access();
        return 0;
    }
    Access_Timer->set_interval(access_start_delay_ms);
    Access_Timer->set_enabled(true);
    return 0;
}

void SerialLink::Access_TimerTimer()
{
    Access_Timer->set_enabled(false);
    start_delayed_access();
}

void SerialLink::start_delayed_access()
{
    const delayed_access_s a = std::move(delayed_access_);
    delayed_access_ = {};
    if (!flags.access_busy || a.addresses.empty())
        return; // cleared meanwhile
    rs232_queue_mcu_access(a.addresses.data(), a.values.data(), int(a.addresses.size()), a.write);
    flags.await_on_line = 1;
    cmdwait->set_enabled(true);
    trace(QStringLiteral("1 wait clock on"));
}

void SerialLink::rs232_queue_mcu_access(const uint16_t* addresses, const uint16_t* values, int count, int write)
{
    if (count <= 0)
        return;
    if (write) {
        flags.access_write_pending = 1;
        queue_address_writes(engine_, addresses, count, values, 4, false, false);
        // Goes out with wait_for_reply when a supervised write asked for it.
        rs232_queue_control(engine_, 0x20, 0x00);
    } else {
        flags.access_read_pending = 1;
        flags.read_space = 4;
        rs232_queue_read_addresses(engine_, addresses, count);
    }
}

uint8_t SerialLink::rs232_send_request(uint8_t code, const uint8_t* payload, int length)
{
    if (code != 0xA0 && code != 0xC4)
        return 2;
    if (length <= 0)
        return 3;
    if (flags.access_busy)
        return 4;
    flags.access_busy = 1;
    flags.access_write_pending = 0;
    clear_supervision();
    flags.request_waits = 0;
    flags.wait_sequence = 0xFFFF;
    flags.online_wait_ticks = flags.reply_wait_ticks = 0;
    if (length != 2) {
        flags.access_busy = 0;
        return 2;
    }
    flags.request_waits = 1;
    flags.access_write_pending = 1;
    flags.access_mode = 2;
    flags.access_address = code;
    if (code == 0xA0)
        rs232_queue_a0_request(engine_, payload[0], payload[1]);
    else
        rs232_queue_control(engine_, payload[0], payload[1]);
    flags.await_on_line = 1;
    cmdwait->set_enabled(true);
    return 0;
}

void SerialLink::rs232_access_on_ack(uint8_t echo)
{
    if (echo != flags.wait_sequence || !flags.access_busy || !flags.access_write_pending || flags.access_mode == 0)
        return;
    const uint8_t mode = flags.access_mode;
    trace(QStringLiteral("3 get wait cmd (%1)").arg(mode));
    flags.wait_sequence = 0xFFFF;
    cmdwait->set_enabled(false);
    trace(QStringLiteral("3 wait time close"));
    flags.access_busy = flags.access_read_pending = flags.access_write_pending = 0;
    clear_supervision();
    flags.request_waits = 0;
    flags.reply_wait_ticks = 0;
    flags.access_pending.clear();
    trace(QStringLiteral("3 mode 1 wait write cmd success"));
    flags.access_mode = 0;
    trace(QStringLiteral("3 mode change (%1)").arg(flags.access_mode));
    if (mode == 1) {
        emit address_write_done(flags.access_address);
        requests_.comm_interface_sender_free();
    } else if (mode == 2) {
        requests_.comm_interface_on_reply(uint8_t(flags.access_address & 0xFF));
    }
}

bool SerialLink::rs232_access_reads(uint16_t address) const
{
    for (const auto& p : flags.access_pending)
        if (p.address == address)
            return true;
    return false;
}

bool SerialLink::rs232_access_on_reply(const uint16_t* addresses, int count)
{
    trace(QStringLiteral("4 get read cmd"));
    for (int i = 0; i < count; ++i) {
        for (auto it = flags.access_pending.begin(); it != flags.access_pending.end(); ++it) {
            if (it->address != addresses[i])
                continue;
            flags.access_pending.erase(it);
            cmdwait->set_enabled(false);
            trace(QStringLiteral("4 wait time close"));
            flags.access_busy = flags.access_read_pending = flags.access_write_pending = 0;
            clear_supervision();
            flags.request_waits = 0;
            flags.reply_wait_ticks = 0;
            flags.wait_sequence = 0xFFFF;
            flags.access_pending.clear();
            trace(QStringLiteral("4 read cmd success"));
            requests_.comm_interface_sender_free();
            return true;
        }
    }
    return false;
}

void SerialLink::rs232_dsp_reply(const uint16_t* addresses, const uint16_t* values, int count)
{
    for (int i = 0; i < count && i < 2; ++i) {
        for (auto it = flags.dsp_read_pending.begin(); it != flags.dsp_read_pending.end(); ++it) {
            if (it->address == addresses[i]) {
                pending_address_s node = *it;
                node.value = values[i];
                flags.dsp_read_pending.erase(it);
                flags.dsp_read_done.push_back(node);
                break;
            }
        }
    }
}

void SerialLink::Wait_On_Time()
{
    cmdwait->set_enabled(false);
    trace(QStringLiteral("2 wait on time"));
    const uint8_t mode = flags.access_mode;
    auto report_failure = [this, mode] {
        if (mode == 1)
            emit address_access_failed();
        else if (mode == 2)
            requests_.comm_interface_connect_error();
    };
    if (flags.await_on_line) {
        if (flags.device_on_line) {
            flags.await_on_line = 0;
            flags.await_reply = 1;
            trace(QStringLiteral("2 mode 2 online success"));
        } else if (flags.online_wait_ticks >= kOnLineWaitTicks) {
            flags.online_wait_ticks = 0;
            flags.await_on_line = 0;
            flags.access_finished = 1;
            trace(mode == 1 ? QStringLiteral("2 mode 1 online fail") : QStringLiteral("2 mode 2 online fail"));
            report_failure();
        } else {
            ++flags.online_wait_ticks;
        }
    } else if (flags.await_reply) {
        if (flags.reply_wait_ticks >= kReplyWaitTicks) {
            trace(mode == 1 ? QStringLiteral("2 mode 1 wait cmd fail") : QStringLiteral("2 mode 2 wait cmd fail"));
            report_failure();
            flags.await_reply = 0;
            flags.access_finished = 1;
        } else {
            ++flags.reply_wait_ticks;
        }
    } else {
        trace(QStringLiteral("2 wait time error"));
        flags.access_finished = 1;
    }
    if (!flags.access_finished) {
        trace(QStringLiteral("2 wait on time end"));
        cmdwait->set_enabled(true);
        return;
    }
    if (!flags.link_was_on_line && flags.link_opened_for_operation) {
        if (flags.device_on_line)
            go_off_line();
        else if (Series_Comm->is_open())
            link_failed(LinkFailure::NoAcknowledgement); // opened for the operation, never answered
    }
    flags.access_busy = flags.access_read_pending = flags.access_write_pending = 0;
    clear_supervision();
    flags.request_waits = 0;
    flags.background_operation = 0;
    flags.link_was_on_line = 0;
    flags.link_opened_for_operation = 0;
    flags.reply_wait_ticks = 0;
    flags.access_mode = 0;
    flags.wait_sequence = 0xFFFF;
    trace(QStringLiteral("2 mode change (%1)").arg(flags.access_mode));
    flags.access_pending.clear();
    trace(QStringLiteral("2 wait time close"));
    requests_.comm_interface_sender_free();
    update_state();
}

void SerialLink::rs232_read_dsp_values(int dsp, const uint16_t* addresses, int count)
{
    flags.read_space = dsp + 2;
    AdrTimer->set_enabled(true);
    flags.adr_ticks = 0;
    for (int i = 0; i < count; ++i)
        flags.dsp_read_pending.push_back(pending_address_s{addresses[i], 0});
    rs232_queue_read_addresses(engine_, addresses, count);
}

void SerialLink::AdrTimerTimer()
{
    if (flags.adr_ticks > kDspReadTicks) {
        AdrTimer->set_enabled(false);
        go_off_line();
        emit error(QStringLiteral("Error"), QStringLiteral("Read function values error, please try again."),
                   LinkIcon::Stop);
        return;
    }
    if (flags.adr_ticks == 0)
        emit status_line(QStringLiteral("Read function values...."), 0);
    if (!flags.dsp_read_pending.empty()) {
        ++flags.adr_ticks;
        return;
    }
    flags.adr_ticks = 0;
    AdrTimer->set_enabled(false);
    std::vector<uint16_t> a, v;
    for (const auto& n : flags.dsp_read_done) {
        a.push_back(n.address);
        v.push_back(n.value);
    }
    flags.dsp_read_done.clear();
    forward_dsp_values(0, a.data(), v.data(), int(a.size()));
    emit status_line(QStringLiteral("Read function values success "), 0);
    emit preset_selector_enabled(true);
}

// ---------------------------------------------------------------- link acquisition

uint8_t SerialLink::rs232_acquire_link()
{
    flags.background_operation = 1;
    if (flags.link_opened_for_operation && flags.link_was_on_line) {
        flags.link_opened_for_operation = 0;
        flags.link_was_on_line = 0;
        if (flags.device_on_line)
            go_off_line();
        return 3;
    }
    if (!flags.device_on_line && !flags.link_opened_for_operation && !flags.link_was_on_line) {
        const bool ok = go_on_line(port_name);
        flags.link_just_opened = ok ? 1 : 0;
        if (!ok) {
            flags.background_operation = 0;
            return 1;
        }
        flags.link_opened_for_operation = 1;
        return 0;
    }
    if (flags.device_on_line) {
        if (!flags.link_opened_for_operation && !flags.link_was_on_line)
            flags.link_was_on_line = 1;
        return 2;
    }
    flags.link_was_on_line = 0;
    return 1;
}

void SerialLink::rs232_release_link()
{
    if (flags.device_on_line && !flags.link_was_on_line && flags.link_opened_for_operation) {
        go_off_line();
        flags.link_opened_for_operation = 0;
        flags.background_operation = 0;
    }
}

// ---------------------------------------------------------------- interface lock

void SerialLink::rs232_lock_ui(int restore)
{
    if (restore == 0) {
        if (ui_locked_)
            return;
        ui_locked_ = true;
        emit lock_changed(true);
        return;
    }
    if (!ui_locked_)
        return;
    ui_locked_ = false;
    emit lock_changed(false);
}

// ---------------------------------------------------------------- preset change

void SerialLink::rs232_request_preset_change()
{
    flags.preset_change_pending = 1;
    rs232_queue_control(engine_, 0x22, uint8_t(current_preset_slot()));
}

void SerialLink::rs232_on_preset_report(uint8_t result, uint8_t preset)
{
    const QByteArray report = QByteArray::fromRawData("\x62", 1) + char(result) + char(preset);
    // The answer to a preset change whose wait ran out: the connection is ending.
    if (flags.preset_change_pending && engine_.closing() && sync.phase == SyncPhase::Idle) {
        flags.preset_change_pending = 0;
        emit status_line(QStringLiteral("The processor's answer to the preset change came too late."), kStatusColourRed);
        return;
    }
    if (flags.preset_change_pending || result == 2) {
        flags.preset_change_pending = 0;
        if (flags.forward_preset_report && result != 2) {
            flags.forward_preset_report = 0;
            emit preset_report(report);
        } else {
            flags.forward_preset_report = 0;
        }
        rs232_on_preset_change_result(0x62, result, preset);
        return;
    }
    if (flags.store_all_active || flags.retrieve_all_active)
        return;
    if (!flags.store_active && !flags.retrieve_mode)
        emit preset_report(report);
    else
        rs232_request_preset_change();
}

void SerialLink::rs232_on_preset_change_result(uint8_t, uint8_t result, uint8_t preset)
{
    auto refuse = [this](const QString& caption, const QString& text, LinkIcon icon) {
        close_at_next_ack();
        flags.sync_in_progress = 0;
        sync_stop();
        emit error(caption, text, icon);
    };
    auto read_versions = [this] {
        rs232_read_versions();
        if (sync.phase == SyncPhase::PresetChange)
            sync_start(SyncPhase::Versions);
    };
    switch (result) {
    case 1:
        read_versions();
        break;
    case 0:
        refuse(QStringLiteral("Warning"), QStringLiteral("Change preset fail."), LinkIcon::Warning);
        break;
    case 2:
        if (preset == current_preset_slot())
            read_versions();
        else
            refuse(QStringLiteral("Error"), QStringLiteral("Preset change function already set to TTL IN"),
                   LinkIcon::Stop);
        break;
    default:
        break;
    }
}
