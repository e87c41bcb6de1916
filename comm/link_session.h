#pragma once
// The serial link to the processor: one object that owns the protocol port `Series_Comm`,
// the frame engine, the engine timers and the on-line mark, with clients of its own: the port
// scanner (port list, probe, power port), address access (with the request queue), design
// synchronisation (versions, table uploads), the open design's side (its port, the values read
// for it) and the link window's diagnostics. The shell holds one for the whole run; windows
// call its operations and follow its signals (they set their own controls, and only they show
// message boxes). Every timer runs on the link's clock, on which tests tick them.
#include "comm/address_access.h"
#include "comm/client_link.h"
#include "comm/design_sync.h"
#include "comm/commands.h"
#include "comm/frame_engine.h"
#include "comm/link_diagnostics.h"
#include "comm/link_design_port.h"
#include "comm/link_errors.h"
#include "comm/link_reports.h"
#include "comm/link_state.h"
#include "comm/link_sync.h"
#include "comm/open_design_link.h"
#include "comm/port_scanner.h"
#include "comm/port_use.h"
#include "platform/probe_line.h"
#include "comm/table_store.h"
#include "comm/third_party_store.h"
#include "core/online_state.h"
#include "core/parameter_writer.h"
#include "platform/clock_timer.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

class QSocketNotifier;

namespace platform {
class SerialPort;
} // namespace platform

class LinkSession : public QObject, public ClientLink, public OnlineState, public ParameterWriter, public DisplayListSync,
                    private LinkHost, private TableStoreHost, private ThirdPartyHost, private LinkReports {
    Q_OBJECT
    platform::TimerClock clock_; // before the timers that run on it
    PortUse port_use_;           // before the parts that register with it
public:
    explicit LinkSession(QObject* parent = nullptr);
    ~LinkSession() override;

    // Start of the run: fills the port list, remembers its first port when none is
    // remembered yet and starts probing it.
    void start();

    // The clock of the link's timers and of its clients' (a test sets it manual and ticks
    // them).
    platform::TimerClock& clock() override { return clock_; }

    LinkState state() const override { return state_; }
    // The processor acknowledged on the open port (or a sequence that held the link gave it
    // back on line).
    bool device_on_line() const override { return device_on_line_; }
    bool port_open() const override;
    bool closing() const override { return engine_.closing(); }
    // The end of the windows that followed it: the port closes, probing stops, the link is off
    // line with its timers stopped (start() begins again).
    void stop();
    FrameEngine& engine() override { return engine_; }

    // Returns everything to the off-line state: marks, queues, upload state, timers; the
    // windows follow off_line_reset() and the other signals.
    void reset_off_line();
    // The frame log, the lamps and the link window's check boxes.
    LinkDiagnostics& diagnostics() { return *diagnostics_; }

    // --- going on and off line
    // Opens the protocol link on the port and queues D0 01; false when the port cannot be
    // opened (probing resumes, nothing is shown).
    bool go_on_line(const QString& port) override;
    // go_on_line for a window's sequence (a store, an operation that acquires the link): the
    // processor's first acknowledgement declares it on line even while a 3rd Party store that
    // found the link on line runs. The mark lasts until that acknowledgement, the return to
    // off line or forget_sequence_opening().
    bool go_on_line_for_sequence(const QString& port) override;
    void forget_sequence_opening() override { opened_for_sequence_ = false; }
    bool opened_for_sequence() const { return opened_for_sequence_; }
    // Queues D0 02; the port closes when the processor acknowledges it, or by the failure
    // rules (time-outs, busy and send-again answers are all bounded). Nothing while the port
    // is closed.
    // `frame_log_text` is the frame log's line for it (the 3rd Party store writes its own).
    void go_off_line(const QString& frame_log_text = QStringLiteral("OFF-Line.")) override;
    // Ends the connection without D0 02: the next accepted acknowledgement closes the port
    // (a refused preset change, a version mismatch).
    void close_at_next_ack() override;
    // Closes the port at once, without D0 02 (the end of a DSP code update), returns to off
    // line and stops probing, so that an MCU update can take the port.
    void close_at_once() override;
    // Start of a user synchronisation: on line on port_name and the preset change; the
    // synchronisation (design_sync.cpp) follows the processor's answers.
    void connect_and_change_preset();
    // Sends the DSP image of the open single-processor design for a store; the table store
    // (link_session_store.cpp) follows the processor's answers with the MCU image, resends
    // and failures.
    void send_configuration() override;
    TableStore& table_store() { return table_store_; }
    // The "3rd Party Control" table store (link_session_store.cpp): opens the link when off
    // line, sends the block, waits for the processor's confirmation and reports the result
    // through third_party_result(). Refused (result 4, with what runs) while another operation
    // holds the port.
    void rs232_store_third_party(const QByteArray& block);
    ThirdPartyStore& third_party_store() { return third_party_store_; }

    // --- ports and probing (PortScanner)
    PortScanner& scanner() { return *scanner_; }
    // The control frame C4 00 00 (power off) on the protocol link.
    void queue_power_off();


    // --- address access, request supervision, link acquisition (AddressAccess)
    AddressAccess& access() { return *access_; }
    // AddressAccess's link acquisition.
    uint8_t rs232_acquire_link() override;
    void rs232_release_link() override;
    // 0 locks (lock_changed(true) once), 1 restores (lock_changed(false), only while locked
    // and no MCU update holds the port).
    void rs232_lock_ui(int restore) override;
    bool rs232_ui_locked() const { return ui_locked_; }

    // --- an MCU firmware update holds the port
    // From the end of its hardware-kind request (the update's own use of the link) to its end,
    // an MCU firmware update holds the remembered port, which its loader transfer opens on a
    // port of its own: nothing else opens, probes or writes it. Meanwhile go_on_line and
    // rs232_acquire_link refuse (a status line says why), probing and "Detect" do nothing,
    // parameter writes and power frames are refused, the synchronisation, "Detect", a port
    // choice and the power frames are refused with PortHeldByUpdate, and the interface lock
    // stays on. port_held_changed tells the windows that disable further actions. The port's
    // model holds which update it is (the MCU update that runs); none: the update let go.
    void hold_port_for_update(QObject* update) override;

    // Which operation holds the port, the update's hold among them. The session registers the
    // synchronisation, the 3rd Party Control store and its own port while it is opening or
    // closing; every other operation registers itself.
    PortUse& port_use() override { return port_use_; }
    const PortUse& port_use() const override { return port_use_; }

    // What the link is busy with besides a synchronisation (set by the sequence that runs).
    bool busy(LinkBusy what) const override { return busy_[size_t(what)]; }
    void set_busy(LinkBusy what, bool on) override { busy_[size_t(what)] = on; }

    // --- synchronisation with the open design (DesignSync) and the design's side of the
    // link (OpenDesignLink)
    DesignSync& sync() { return *sync_; }
    OpenDesignLink& open_design() { return open_design_; }
    // A sequence that held the link (a store, a retrieve the user chose) gives it back on
    // line: writes go out again and the processor counts as on line.
    void resume_on_line() override;

    // A received record (n, sequence, code, data, checksum) to its handler (commands.cpp),
    // then to the clients that subscribed to its code.
    void rs232_dispatch(const QByteArray& record);
    // Received records of `code` go to `handler`, after the link's own handler, for as long
    // as `owner` lives.
    void subscribe(uint8_t code, QObject* owner, std::function<void(const QByteArray&)> handler) override;


    // Components and timers.
    platform::SerialPort* Series_Comm;
    platform::ClockTimer* Tx_Witch;
    platform::ClockTimer* Writ_Timer;
    platform::ClockTimer* Timer_200ms;

signals:
    // The link's state changed (enter()): the windows set their own controls from it.
    void state_changed(LinkState state);
    // device_on_line was set by an accepted acknowledgement (true) or cleared by the return
    // to off line (false): the on-line lamp follows.
    void on_line_changed(bool on_line);
    // writes_go_out() changed: the status window's link pane follows.
    void writing_changed(bool on);
    // A line of the "System Status" log in a colour (0 normal).
    void status_line(const QString& text, int colour);
    // The interface lock: every window disables its part of the locked controls (saving
    // their own enabled states) or gives them their states back.
    void lock_changed(bool locked);
    // An MCU firmware update took the port (true) or gave it back.
    void port_held_changed(bool held);
    // A message for a window to show in a box. It comes from receive and timer handlers:
    // connect it queued, so that the box opens after the handler has returned.
    void error(LinkError code, const QString& detail = QString());
    // An operation was refused because another holds the port (the window words it).
    void port_in_use(const port_refusal_s& refusal);
    // The program's status dialog (caption, text, button set 0, 1 or 2).
    void status_dialog_requested(const QString& caption, const QString& text, int type);

    // The protocol port could not be opened (go_on_line); an opened one shows as the state
    // Connecting.
    void port_open_failed();
    // go_off_line is about to queue D0 02: writes waiting to be sent go now (connect it
    // directly), later ones are refused.
    void closing_soon();
    // go_off_line queued D0 02.
    void off_line_requested();
    // The link ended (its close path or a failure): "Data synchronize" enabled again.
    void link_ended();
    // The return to off line: every window shows "Communication off" again.
    void off_line_reset();
    // The preset window's preset selector.
    void preset_selector_enabled(bool on);
    // The processor holds no preset while a retrieve runs: the retrieve fails.
    void no_preset_during_retrieve();
    // The main window's sample-rate combo box.
    void sample_rate_enabled(bool on);
    // Panel windows back to edit mode, meters reset, parameter menus for on-line use.
    void panels_edit_mode();
    // The synchronisation came on line in sync: the open panels register their meters and
    // switch to control mode, the mode window checks "Control".
    void panels_control_mode();
    // set_communication_on: the connect window's status line "Machine on <port>".
    void communication_on(const QString& port);
    void meters_reset();
    void param_menus_visible(bool on);
    // A preset report (status 0x62, result, preset) for the preset window.
    void preset_report(const QByteArray& data);
    // Replies that the synchronisation, the version check and the firmware windows take:
    // the system words 0x0002..0x0023, the version words 0x1020..0x104C and the
    // hardware-kind word 0x101E when no request of the link asked for it.
    void system_words_received(const QList<quint16>& addresses, const QList<quint16>& values);
    void version_words_received(const QList<quint16>& addresses, const QList<quint16>& values);
    void firmware_words_received(const QList<quint16>& addresses, const QList<quint16>& values);
    // Status frames of a table store (0x20, 0x22, 0x40 with their result).
    void table_store_status(int status, int result);
    // The "3rd Party Control" table store ended (0 stored, 1 could not connect, 2 no
    // confirmation and off line, 3 no confirmation while on line, 4 the port was in use:
    // `refusal` says by what).
    void third_party_result(int result, const port_refusal_s& refusal);

    // Values read from the processor, for the windows that asked for them (the developer
    // test window, the options window): MCU words of unit 0; display values; DSP words read
    // back while the DSP test runs (bytes exchanged, as that window reads them).
    void mcu_values_received(int unit, const QList<quint16>& addresses, const QList<quint16>& values);
    void display_values_received(int count, int first_position, const QByteArray& values);
    void dsp_values_received(const QList<quint16>& addresses, const QList<quint16>& values);

    // A received frame failed its checksum (its code byte may be damaged too): a client
    // whose answer it may have been asks again.
    void frame_damaged(int code);

    // Diagnostics of the link window.
    void connect_memo(const QString& line);
    void receive_event(int count);

private:
    // What the user sets now goes to the processor: on line, writes not held by a
    // synchronisation that has not found the processor's preset to match, not closing. The
    // status window shows "Communication on" for it.
    bool writes_go_out() const { return device_on_line_ && !writes_held_ && !engine_.closing(); }
    // An action that would use the port while the update holds it: the message, and true.
    bool refuse_while_port_held();
    // The operations the session registers with port_use_.
    void register_port_users();
    // OnlineState (the design asks through it): off line, true; on line, false, and with
    // `warn` the status dialog "Warning" / "You must first disconnect from the device." is
    // asked for.
    bool check_offline(bool warn) override;
    // ParameterWriter and DisplayListSync (the design writes and registers through them).
    int write_dsp_values(int dsp, const uint16_t* addresses, int count, const uint16_t* values) override;
    int write_mcu_values(int unit, const uint16_t* addresses, int count, const uint16_t* values) override;
    bool dsp_write_waiting(int dsp, uint16_t address) const override;
    bool may_register_meters() const override;
    void send_display_add(int start_index, int word_count, const uint16_t* addresses) override;
    void send_display_delete(int pair_count, const uint8_t* pairs) override;
    // LinkReports: the clients' messages leave as status_line, error and connect_memo.
    void report_status(const QString& text, int colour) override { emit status_line(text, colour); }
    void report_error(LinkError code, const QString& detail) override { emit error(code, detail); }
    void report_memo(const QString& line) override { emit connect_memo(line); }
    void report_port_in_use(const port_refusal_s& refusal) override { emit port_in_use(refusal); }
    // The clients' facts that the windows follow through the link.
    void relay_client_signals();
    // LinkHost
    void link_write(const QByteArray& bytes) override;
    void link_timer(LinkTimer timer, bool on) override;
    void link_log(const QString& line) override;
    void link_on_line() override;
    bool link_declares_on_line() override;
    void link_no_preset() override;
    void link_failed(LinkFailure why) override;
    void link_closed(uint8_t status) override;
    void link_device_error(uint8_t status) override;
    void link_ack_echo(uint8_t echo, uint8_t status) override;
    void link_dispatch(const QByteArray& record) override;
    void link_damaged_frame(uint8_t code) override;
    // TableStoreHost
    bool store_design_open() const override;
    QByteArray store_image(StoreTable table) override;
    void store_led(StoreTable table, bool lit, int type) override;
    void store_failed(StoreTable table, StoreFailure why) override;
    void store_late_answer(StoreTable table, bool accepted) override;
    // ThirdPartyHost
    bool third_party_on_line() const override;
    bool third_party_port_held() const override;
    std::optional<port_refusal_s> third_party_refusal() const override;
    bool third_party_open_link() override;
    void third_party_close_link() override;
    void third_party_send(const QByteArray& block) override;
    void third_party_report(uint8_t result) override;

    // --- timer handlers (tests tick the timers on the manual clock)
    void Tx_WitchTimer();
    void Timer_200msTimer();
    void Writ_TimerTimer();
    void transmit_next();
    // Receive event of Series_Comm with the bytes that arrived.
    void Series_CommRxChar(const QByteArray& bytes);

    // --- receive handlers by code (commands.cpp)
    static const std::array<rx_handler_s, 6> rx_handler_info;
    static const std::array<RxHandler, 256>& rx_handler_table();
    void rs232_rx_display_values(const QByteArray& record);
    void rs232_rx_address_values(const QByteArray& record);
    void rs232_rx_ignore_fc(const QByteArray& record);
    void rs232_rx_ignore_b0(const QByteArray& record);
    void rs232_rx_status(const QByteArray& record);
    void rs232_rx_resend_display(const QByteArray& record);
    struct record_subscriber_s {
        QPointer<QObject> owner;
        std::function<void(const QByteArray&)> handler;
    };
    std::array<std::vector<record_subscriber_s>, 256> subscribers_;

    // --- for the synchronisation
    // On line for operation: "Communication on", the log lines, the parameter menus.
    void set_communication_on();
    // While a synchronisation has not found the processor's preset to match (or the user
    // has not chosen Overwrite or Retrieve), parameter writes and display-list frames are
    // held back: the writers return 0 and nothing goes out.
    void hold_writes(bool held)
    {
        writes_held_ = held;
        announce_writing();
    }

    void bind(platform::ClockTimer* t, void (LinkSession::*handler)());
    void close_series_and_reset();
    void memo(const QString& line) { emit connect_memo(line); }
    // The state is set where each transition happens (the port opens, the processor
    // answers, D0 02 or a refusal closes, the port closes, the scanner's activity while it
    // is closed); enter() is its only writer and announces writes_go_out() with it.
    void enter(LinkState state);
    void announce_writing();
    // The processor counts as on line: the lamp, on_line_changed, the state.
    void come_on_line();

    FrameEngine engine_;
    LinkDiagnostics* diagnostics_;
    OpenDesignLink open_design_;
    PortScanner* scanner_; // before the address access, which takes its remembered port
    AddressAccess* access_;
    DesignSync* sync_;
    TableStore table_store_;
    ThirdPartyStore third_party_store_;
    LinkState state_ = LinkState::OffLine;
    std::array<bool, kLinkBusyKinds> busy_{};
    bool ui_locked_ = false;
    bool link_locked_ = false; // rs232_lock_ui's own part of the lock
    void apply_lock();
    bool writes_held_ = false;
    bool writing_ = false; // writes_go_out() as last announced
    bool device_on_line_ = false;
    bool opened_for_sequence_ = false;
    // Whether a parameter write may go out now; a write while the link closes is refused
    // with a status-log line.
    bool writes_allowed(int count);

    bool first_reset_done_ = false;
};
