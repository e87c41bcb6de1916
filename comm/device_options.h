#pragma once
// The processor's own settings in MCU memory, read and written one word at a time through the
// link's address access: the auto-save interval, the count of flash saves and the two TTL
// inputs that select the preset. The model runs the requests of the "Options" window, keeps
// which one awaits its reply (`option_request_state`) and routes the replies of the link
// (values, acknowledged writes, time-outs) to the reply functions of that request. It holds
// the texts the window shows and reports each change by a signal; the window shows them and
// forwards its controls' values. Timer1 polls the flash-save count; its handler calls
// Timer1Timer(), which tests run through the link's manual clock. The window's accesses follow
// one another: "Save", "Set" and "Read value" pressed while another access holds the link (a
// read of the window among them) wait for it (AccessWait), and the reply of the access in
// flight is taken by its own request. "Save machine parameters", which shares the window's
// link, waits for the window's access as well, and the poll waits for it.
#include "comm/link_errors.h"
#include "comm/link_state.h"
#include "comm/port_use.h"

#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>

class AddressAccess;
class ClientLink;
class LinkSession;

namespace platform {
class ClockTimer;
}

constexpr uint16_t kAutoSaveIntervalAddress = 0x1012; // minutes x 24; 0xFFFF: off
constexpr uint16_t kFlashSaveCountAddress = 0x1014;
constexpr uint16_t kPresetPinsAddress = 0x1016;       // ((A - 1) << 8) + (B - 1); 0: off
constexpr uint16_t kAutoSaveOff = 0xFFFF;
constexpr int kIntervalUnitsPerMinute = 24;
constexpr int kIntervalMinMinutes = 1;
constexpr int kIntervalMaxMinutes = 600;
constexpr int kFirstTtlInput = 1;
constexpr int kLastTtlInput = 8;
constexpr int kOptionsPollMs = 1000; // Timer1
constexpr int kAutoSavePage = 1;     // the tab on which Timer1 polls
// "Save", "Set" or "Read value" met another access holding the link (a read of the window, of
// its poll): it waits for that access to end, checked every 100 ms, at most as long as the
// link supervises an access (10 s) and a second more.
constexpr int kAccessWaitIntervalMs = 100;
constexpr int kAccessWaitTicks = 110;

// `option_request_state`: the request whose reply is awaited.
enum OptionRequest : int32_t {
    option_none = 0,
    option_interval_write = 1,
    option_interval_read = 2,
    option_flash_count_read = 3,
    option_pins_write = 4, // also while the main window's "Save machine parameters" runs
    option_pins_read = 5,
};
constexpr int kOptionRequestKinds = 6;

// What each request does with its reply; any function may be absent.
struct option_reply_s {
    std::function<void()> failed;
    std::function<void(uint16_t address, uint16_t value)> value;
    std::function<void(uint16_t address)> written;
};

// Which handler met a link that could not be opened (each words its message its own way).
enum class OptionAccess { Set, ReadValue, Save, Poll, Show };

class DeviceOptions : public QObject {
    Q_OBJECT
public:
    // Takes the link's value, write and failure reports at once. The link outlives the model.
    explicit DeviceOptions(LinkSession& link, QObject* parent = nullptr);
    ~DeviceOptions() override;

    // Fills the reply table (the constructor calls it).
    void init_option_replies();

    // Replies of the link. Each runs the function of the pending request's record; a value or
    // a write of another address than the request's changes nothing.
    void option_reply_value(uint16_t address, uint16_t value);
    void option_reply_written(uint16_t address);
    void option_reply_failed();

    // --- the window's handlers
    // The window shows: unless auto-save is disabled the interval is read; the logic status
    // is emptied.
    void form_show(bool auto_save_disabled);
    // A tab became active: Timer1 runs on the auto-save tab only; nothing stays pending.
    void page_changed(int index);
    // Timer1: stops while a request is pending, otherwise reads the flash-save count.
    void Timer1Timer();
    // "Save": the interval typed (minutes, clamped to 1..600 and shown back) or auto-save off.
    // An empty field gives "key in value"; a text that is not a number a message box. While
    // another access holds the link the write waits for it to end (AccessWait).
    void save_interval(const QString& text, bool auto_save_disabled);
    // AccessWait: the access that waits longest goes out once the link is free; after
    // kAccessWaitTicks without that, every waiting access fails as one that got no answer.
    void AccessWaitTimer();
    // An access of "Save", "Set" or "Read value" waits for the link.
    bool waiting() const { return !waiting_.empty(); }
    // "Set": the preset-control pins (1..8 each), or 0 when preset control is off. Equal pins
    // are refused with a message box. Refused while another operation holds the port; waits
    // while another access holds the link.
    void set_pins(bool preset_control, int a_pin, int b_pin);
    // "Read value": the preset-control pins; refused and waiting as "Set".
    void read_pins();
    // The window closed: Timer1 off, nothing pending, the interval and the count emptied, and
    // the link released when this window opened it.
    void form_close();

    // --- the main window's "Save machine parameters" request
    // It starts (it may still wait for the window's access): Timer1 off, and state 4 unless an
    // access of the window is in flight, whose reply keeps its own request.
    void machine_save_started();
    // It ended (either way): state 0, Timer1 on again when the window is showing; the link of
    // a window that closed meanwhile is released.
    void machine_save_ended(bool window_showing);

    // A read or write of this window (or one that waits for the link) runs: the port's model
    // (PortUse) counts it as the Options window's operation.
    bool accessing() const;
    // The link this window opened for its reads and writes is open and still the window's:
    // from its opening until the window closes (or the link ends). Meanwhile the port's model
    // counts it as the Options window's link.
    bool holds_link() const;
    // The auto-save status shows `text` (the window's wording of a refusal).
    void show_status(const QString& text) { set_status(text); }

    int32_t option_request_state = option_none;
    // The 16-bit value of the pending auto-save write.
    uint16_t pending_interval = 0;

    // What the window shows, as last set by the model.
    const QString& interval_text() const { return interval_text_; }
    const QString& count_text() const { return count_text_; }
    const QString& status_text() const { return status_text_; }
    const QString& logic_status() const { return logic_status_; }

    platform::ClockTimer* Timer1;
    platform::ClockTimer* AccessWait;

signals:
    // The interval field (minutes), the flash-save count, the auto-save status, the logic
    // status.
    void interval_text_changed(const QString& text);
    void count_text_changed(const QString& text);
    void status_changed(const QString& text);
    void logic_status_changed(const QString& text);
    // The pins read back: preset control on with pins A and B (1..8), or off (the pins keep
    // their values).
    void preset_control_read(bool on, int a_pin, int b_pin);
    // A message box (shown by the window during the handler that caused it).
    void message(LinkError code, const QString& detail = QString());
    // The handler `who` was refused because another operation holds the port: the window
    // words it, in a box for "Set" and "Read value", else in the auto-save status.
    void port_in_use(const port_refusal_s& refusal, OptionAccess who);

private:
    // A read or write of the window, as its handler asks for it.
    struct option_access_s {
        uint16_t address = 0;
        uint16_t value = 0;
        bool write = false;
        OptionRequest request = option_none;
        OptionAccess who = OptionAccess::Poll;
    };
    // A handler's access: refused while another operation holds the port (port_in_use); while
    // another access holds the link it waits (AccessWait); otherwise it starts.
    void request(const option_access_s& a);
    // Another operation holds the port (the window's own accesses and "Save machine
    // parameters" aside): the handler says so, and nothing is sent.
    bool refused(const option_access_s& a);
    // Opens the link when off line, then starts the access and marks the request pending.
    // False when nothing was started: another operation holds the port (port_in_use), or the
    // link could not be opened (the handler's message is shown), or another access holds the
    // link (the request fails at once, except the poll, which tries again on its next tick).
    bool access(const option_access_s& a);
    // The window's last access still runs: its reply is awaited.
    bool own_access_running() const;
    // The link this window opened is not yet on line.
    bool link_opening() const;
    // "Set" or "Read value" waits or runs (their replies do not start the poll again).
    bool logic_access_pending() const;
    void port_message(OptionAccess who);
    void set_interval_text(const QString& text);
    void set_count_text(const QString& text);
    void set_status(const QString& text);
    void set_logic_status(const QString& text);
    void set_timer(bool on);
    const option_reply_s* pending_reply() const;
    // Releases this window's link when the window has closed and the link is on line and free.
    void release_when_free();

    ClientLink& link_;
    AddressAccess& address_access_;
    std::array<option_reply_s, kOptionRequestKinds> option_replies_{};
    QString interval_text_;
    QString count_text_ = QStringLiteral("0");
    QString status_text_;
    QString logic_status_;
    // This window's request opened the link (it is released when the window closes).
    bool opened_link_ = false;
    // The window closed while that link was still opening or "Save machine parameters" used
    // it: released once it is on line and free.
    bool release_when_free_ = false;
    // Accesses of the handlers waiting for the link, oldest first; the ticks the oldest waited.
    std::deque<option_access_s> waiting_;
    int wait_ticks_ = 0;
    // The number of this window's last address access (AddressAccess::access_number()), and
    // its request.
    uint32_t own_access_ = 0;
    bool own_access_started_ = false;
    OptionRequest own_request_ = option_none;
    // "Save machine parameters" runs (from its press to its end).
    bool machine_save_ = false;
};
