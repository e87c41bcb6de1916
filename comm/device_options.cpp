#include "comm/device_options.h"

#include "comm/link_session.h"
#include "core/value_text.h"
#include "platform/clock_timer.h"

#include <algorithm>
#include <utility>

namespace {
// acquire_link results
constexpr uint8_t kLinkOpened = 0;
constexpr uint8_t kLinkNotOpened = 1;
constexpr uint8_t kStaleAcquisitionDropped = 3;

const char* const kNotApplicable = "N/A";
} // namespace

DeviceOptions::DeviceOptions(LinkSession& link, QObject* parent)
    : QObject(parent), link_(link), address_access_(link.access())
{
    setObjectName(QStringLiteral("device_options"));
    Timer1 = new platform::ClockTimer(this, kOptionsPollMs, false, &link_.clock());
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->set_handler([this] { Timer1Timer(); });
    AccessWait = new platform::ClockTimer(this, kAccessWaitIntervalMs, false, &link_.clock());
    AccessWait->setObjectName(QStringLiteral("AccessWait"));
    AccessWait->set_handler([this] { AccessWaitTimer(); });
    init_option_replies();
    link_.port_use().add(PortOperation::Options, this, [this] { return accessing(); });
    link_.port_use().add(PortOperation::OptionsLink, this, [this] { return holds_link(); });

    connect(&link, &LinkSession::mcu_values_received, this,
            [this](int, const QList<quint16>& addresses, const QList<quint16>& values) {
                for (qsizetype i = 0; i < addresses.size() && i < values.size(); ++i)
                    option_reply_value(addresses[i], values[i]);
            });
    connect(&address_access_, &AddressAccess::address_write_done, this, [this](quint16 a) { option_reply_written(a); });
    connect(&address_access_, &AddressAccess::address_access_failed, this, [this] { option_reply_failed(); });
    // A window closed while its link was still opening lets it go once it is on line.
    connect(&link, &LinkSession::on_line_changed, this, [this](bool on) {
        if (on) {
            release_when_free();
        } else {
            release_when_free_ = false;
            opened_link_ = false;
        }
    });
}

DeviceOptions::~DeviceOptions()
{
    Timer1->set_enabled(false);
    AccessWait->set_enabled(false);
}


// ---------------------------------------------------------------- shown texts

void DeviceOptions::set_interval_text(const QString& text)
{
    interval_text_ = text;
    emit interval_text_changed(text);
}

void DeviceOptions::set_count_text(const QString& text)
{
    count_text_ = text;
    emit count_text_changed(text);
}

void DeviceOptions::set_status(const QString& text)
{
    status_text_ = text;
    emit status_changed(text);
}

void DeviceOptions::set_logic_status(const QString& text)
{
    logic_status_ = text;
    emit logic_status_changed(text);
}

void DeviceOptions::set_timer(bool on) { Timer1->set_enabled(on); }

// ---------------------------------------------------------------- replies

void DeviceOptions::init_option_replies()
{
    option_replies_ = {};

    option_reply_s& interval_write = option_replies_[option_interval_write];
    interval_write.failed = [this] {
        set_status(QStringLiteral("Save time write -->fail "));
        option_request_state = option_none;
        set_timer(true);
    };
    interval_write.written = [this](uint16_t address) {
        if (address != kAutoSaveIntervalAddress)
            return;
        option_request_state = option_none;
        set_timer(true);
        // An unknown count ("N/A", emptied) stays unknown.
        int32_t saves = 0;
        if (text_to_int32(count_text_.toLatin1(), &saves) && saves < INT32_MAX)
            set_count_text(QString::number(saves + 1));
        set_status(QStringLiteral("Save time write--> success "));
    };

    option_reply_s& interval_read = option_replies_[option_interval_read];
    interval_read.failed = [this] {
        set_interval_text(QString());
        option_request_state = option_none;
        set_timer(true);
    };
    interval_read.value = [this](uint16_t address, uint16_t value) {
        if (address != kAutoSaveIntervalAddress)
            return;
        set_interval_text(QString::number(value / kIntervalUnitsPerMinute));
        option_request_state = option_none;
        set_timer(true);
    };

    option_reply_s& count_read = option_replies_[option_flash_count_read];
    count_read.failed = [this] {
        option_request_state = option_none;
        set_count_text(QLatin1String(kNotApplicable));
        set_status(QStringLiteral("Read flash times -->fail"));
    };
    count_read.value = [this](uint16_t address, uint16_t value) {
        if (address != kFlashSaveCountAddress)
            return;
        set_count_text(QString::number(value));
        option_request_state = option_none;
        set_status(QStringLiteral("Read flash times -->successful"));
    };

    option_reply_s& pins_write = option_replies_[option_pins_write];
    pins_write.failed = [this] {
        option_request_state = option_none;
        set_logic_status(QStringLiteral("Set fail"));
    };
    pins_write.written = [this](uint16_t) {
        set_logic_status(QStringLiteral("Set successful"));
        option_request_state = option_none;
    };

    option_reply_s& pins_read = option_replies_[option_pins_read];
    pins_read.failed = [this] {
        set_logic_status(QStringLiteral("Read value fail"));
        option_request_state = option_none;
    };
    pins_read.value = [this](uint16_t address, uint16_t value) {
        if (address != kPresetPinsAddress)
            return;
        if (value == 0)
            emit preset_control_read(false, 0, 0);
        else
            emit preset_control_read(true, (value >> 8) + 1, (value & 0xFF) + 1);
        option_request_state = option_none;
        set_logic_status(QStringLiteral("Read value successful"));
    };
}

const option_reply_s* DeviceOptions::pending_reply() const
{
    if (option_request_state <= option_none || option_request_state >= kOptionRequestKinds)
        return nullptr;
    return &option_replies_[size_t(option_request_state)];
}

void DeviceOptions::option_reply_value(uint16_t address, uint16_t value)
{
    if (const option_reply_s* r = pending_reply(); r && r->value)
        r->value(address, value);
}

void DeviceOptions::option_reply_written(uint16_t address)
{
    if (const option_reply_s* r = pending_reply(); r && r->written)
        r->written(address);
}

void DeviceOptions::option_reply_failed()
{
    if (const option_reply_s* r = pending_reply(); r && r->failed)
        r->failed();
}

// ---------------------------------------------------------------- requests

void DeviceOptions::port_message(OptionAccess who)
{
    switch (who) {
    case OptionAccess::Set:
        emit message(LinkError::OptionsSetPortCantOpen);
        break;
    case OptionAccess::ReadValue:
        emit message(LinkError::OptionsReadPortCantOpen);
        break;
    case OptionAccess::Save:
        set_status(QStringLiteral("Com port can't open, please choose right com port"));
        break;
    case OptionAccess::Poll:
        set_status(QStringLiteral("Com port can't open, please rught com port"));
        break;
    case OptionAccess::Show:
        set_status(QStringLiteral("Com port can't opemn, please choose right com port"));
        break;
    }
}

bool DeviceOptions::own_access_running() const
{
    return own_access_started_ && address_access_.marks.access_busy && address_access_.access_number() == own_access_;
}

bool DeviceOptions::accessing() const { return own_access_running() || waiting(); }

bool DeviceOptions::logic_access_pending() const
{
    const auto logic = [](OptionRequest r) { return r == option_pins_write || r == option_pins_read; };
    return (own_access_running() && logic(own_request_))
           || std::any_of(waiting_.begin(), waiting_.end(), [&](const option_access_s& a) { return logic(a.request); });
}

bool DeviceOptions::holds_link() const { return opened_link_ && !release_when_free_ && link_.port_open(); }

void DeviceOptions::release_when_free()
{
    if (!release_when_free_ || !link_.device_on_line()
        || link_.port_use().holder({PortOperation::Options, PortOperation::OptionsLink, PortOperation::Connection}))
        return;
    release_when_free_ = false;
    opened_link_ = false;
    link_.rs232_release_link();
}

bool DeviceOptions::link_opening() const
{
    return opened_link_ && address_access_.marks.link_opened_for_operation && !link_.device_on_line() && link_.port_open();
}

bool DeviceOptions::refused(const option_access_s& a)
{
    // Another operation holds the port (an MCU update's hold among them), or its link is
    // opening or closing: the window says so (the poll without a "System Status" line every
    // second) and sends nothing. This window's own accesses, and "Save machine parameters"
    // on its link, follow each other; a link this window is still opening is waited for.
    const PortUse& use = link_.port_use();
    const auto refusal =
        link_opening() ? use.refusal(PortOperation::Options, {PortOperation::Options, PortOperation::OptionsLink,
                                                              PortOperation::MachineSave, PortOperation::Connection})
                       : use.refusal(PortOperation::Options,
                                     {PortOperation::Options, PortOperation::OptionsLink, PortOperation::MachineSave});
    if (!refusal)
        return false;
    if (refusal->running == PortOperation::McuUpdate && a.who != OptionAccess::Poll)
        address_access_.report_port_held();
    // An access of the window still in flight keeps its request: its reply is on its way.
    if (!own_access_running())
        option_request_state = option_none;
    emit port_in_use(*refusal, a.who);
    return true;
}

void DeviceOptions::request(const option_access_s& a)
{
    if (refused(a))
        return;
    // Another access holds the link (a read of this window, "Save machine parameters"), or
    // accesses wait for it already: this one follows them.
    if (address_access_.marks.access_busy || waiting()) {
        if (!waiting()) {
            wait_ticks_ = 0;
            AccessWait->set_enabled(true);
        }
        waiting_.push_back(a);
        return;
    }
    access(a);
}

bool DeviceOptions::access(const option_access_s& a)
{
    if (!link_.device_on_line() && !link_opening()) {
        uint8_t acquired = link_.rs232_acquire_link();
        if (acquired == kStaleAcquisitionDropped) // marks of an earlier operation: still off
            acquired = link_.rs232_acquire_link();
        if (acquired == kLinkNotOpened) {
            port_message(a.who);
            option_request_state = option_none;
            return false;
        }
        if (acquired == kLinkOpened)
            opened_link_ = true;
    }
    uint16_t address = a.address;
    uint16_t value = a.value;
    if (address_access_.rs232_address_access(&address, &value, 1, a.write ? 1 : 0) != 0) {
        // Another access holds the link: no reply will come for this one.
        option_request_state = option_none;
        if (a.who != OptionAccess::Poll) {
            option_request_state = a.request;
            option_reply_failed();
        }
        return false;
    }
    own_access_ = address_access_.access_number();
    own_access_started_ = true;
    own_request_ = a.request;
    option_request_state = a.request;
    return true;
}

void DeviceOptions::form_show(bool auto_save_disabled)
{
    release_when_free_ = false;
    if (!auto_save_disabled)
        request(option_access_s{kAutoSaveIntervalAddress, 0, false, option_interval_read, OptionAccess::Show});
    set_logic_status(QString());
}

void DeviceOptions::page_changed(int index)
{
    set_timer(index == kAutoSavePage);
    // Nothing stays pending but an access in flight, whose reply is on its way.
    option_request_state = own_access_running() ? own_request_ : option_none;
}

void DeviceOptions::Timer1Timer()
{
    // "Set" or "Read value" waits or runs: the poll reads after it.
    if (logic_access_pending())
        return;
    if (option_request_state != option_none || machine_save_ || waiting()) {
        set_timer(false);
        return;
    }
    const option_access_s poll{kFlashSaveCountAddress, 0, false, option_flash_count_read, OptionAccess::Poll};
    // Another access holds the link: the poll tries again on its next tick.
    if (refused(poll) || address_access_.marks.access_busy)
        return;
    access(poll);
}

void DeviceOptions::save_interval(const QString& text, bool auto_save_disabled)
{
    uint16_t value = kAutoSaveOff;
    if (!auto_save_disabled) {
        if (text.trimmed().isEmpty()) {
            set_status(QStringLiteral("key in value"));
            return;
        }
        int32_t minutes = 0;
        if (!text_to_int32(text.toLatin1(), &minutes)) {
            emit message(LinkError::OptionsNotAnInteger, text);
            return;
        }
        // Below the range (0 or negative) becomes 1 minute, above it 600.
        if (minutes < kIntervalMinMinutes) {
            minutes = kIntervalMinMinutes;
            set_interval_text(QString::number(minutes));
        } else if (minutes > kIntervalMaxMinutes) {
            minutes = kIntervalMaxMinutes;
            set_interval_text(QString::number(minutes));
        }
        value = uint16_t(minutes * kIntervalUnitsPerMinute);
    }
    pending_interval = value;
    set_timer(false);
    request(option_access_s{kAutoSaveIntervalAddress, value, true, option_interval_write, OptionAccess::Save});
}

void DeviceOptions::AccessWaitTimer()
{
    if (!address_access_.marks.access_busy) {
        const option_access_s next = waiting_.front();
        waiting_.pop_front();
        wait_ticks_ = 0;
        if (waiting_.empty())
            AccessWait->set_enabled(false);
        if (!refused(next))
            access(next);
        return;
    }
    if (++wait_ticks_ < kAccessWaitTicks)
        return;
    // The link stayed held: each waiting access fails as one that got no answer.
    AccessWait->set_enabled(false);
    const std::deque<option_access_s> failed = std::exchange(waiting_, {});
    for (const option_access_s& a : failed) {
        option_request_state = a.request;
        option_reply_failed();
    }
    option_request_state = own_access_running() ? own_request_ : option_none;
}

void DeviceOptions::set_pins(bool preset_control, int a_pin, int b_pin)
{
    set_logic_status(QStringLiteral("Connecting..."));
    uint16_t value = 0;
    if (preset_control) {
        if (a_pin == b_pin) {
            emit message(LinkError::OptionsHiPinIsLowPin);
            return;
        }
        if (a_pin < kFirstTtlInput || a_pin > kLastTtlInput || b_pin < kFirstTtlInput || b_pin > kLastTtlInput) {
            set_logic_status(QStringLiteral("Set fail")); // the spin fields allow 1..8 only
            return;
        }
        value = uint16_t(((a_pin - 1) << 8) + (b_pin - 1));
    }
    request(option_access_s{kPresetPinsAddress, value, true, option_pins_write, OptionAccess::Set});
}

void DeviceOptions::read_pins()
{
    set_logic_status(QStringLiteral("Connecting..."));
    request(option_access_s{kPresetPinsAddress, 0, false, option_pins_read, OptionAccess::ReadValue});
}

void DeviceOptions::form_close()
{
    set_timer(false);
    AccessWait->set_enabled(false);
    waiting_.clear();
    option_request_state = option_none;
    set_interval_text(QString());
    set_count_text(QString());
    // The window's read or write that still runs ends here: no reply is awaited any more. One
    // that "Save machine parameters" waits for runs to its end, on the link the request then
    // goes out on.
    if (own_access_running() && !machine_save_)
        address_access_.abandon_access();
    own_access_started_ = false;
    // A link another operation opened stays as it is; one this window is still opening goes
    // once it is on line, one that "Save machine parameters" uses once its request has ended.
    if (!opened_link_)
        return;
    if (link_.device_on_line() || address_access_.marks.link_opened_for_operation) {
        release_when_free_ = true;
        release_when_free();
    } else {
        opened_link_ = false;
    }
}

void DeviceOptions::machine_save_started()
{
    machine_save_ = true;
    // A read or write of the window in flight keeps its request: the request waits for it.
    if (!own_access_running())
        option_request_state = option_pins_write;
    set_timer(false);
}

void DeviceOptions::machine_save_ended(bool window_showing)
{
    machine_save_ = false;
    if (!own_access_running())
        option_request_state = option_none;
    if (window_showing)
        set_timer(true);
    release_when_free();
}
