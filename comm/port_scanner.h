#pragma once
// The link's port scanner: the system's port list, the idle probe of the remembered port, the
// scan of every port ("Detect") and the raw power frames on the power port. It owns the probe
// port, the power port `Connect_Comm` and their timers (Connect_Timer, Test_Timer,
// PortList_Timer, on the link's clock); probing waits while the link holds a port.
#include "comm/link_reports.h"
#include "comm/link_state.h"
#include "comm/port_probe.h"
#include "platform/probe_line.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

class QSocketNotifier;
class LinkDiagnostics;
class QThread;
class ClientLink;

namespace platform {
class SerialPort;
class ClockTimer;
class TimerClock;
} // namespace platform

constexpr int kProbeTickLimit = 20;
constexpr int kPortListRefreshMs = 5000;
constexpr int kProbeTickLimitInFrame = 100;

class PortScanner : public QObject {
    Q_OBJECT
public:
    // The link and its diagnostics outlive the scanner (its timers run on the link's clock);
    // its messages go to `reports`.
    PortScanner(ClientLink& link, LinkDiagnostics& diagnostics, LinkReports& reports, QObject* parent);
    ~PortScanner() override;

    void enumerate_ports(QStringList& list);
    // Reading the system's port list costs milliseconds: it is read at the start, when a
    // port combo box opens its list, and every kPortListRefreshMs while off line
    // (PortList_Timer), not on every probe.
    // How often the system's port list was read (each read costs milliseconds).
    quint64 port_enumerations() const { return port_enumerations_; }
    // Times the probe's answer timer woke the program (diagnostics and benchmarks).
    quint64 probe_wakes() const { return probe_wakes_; }
    void update_port_list();
    // Start of the run: lists the ports of TESSALY_PORTS at once and the system's ports on a
    // worker thread (they join the list when it delivers, on this thread), remembers the first
    // port when none is remembered yet, and probes it; the port list is read again every
    // kPortListRefreshMs.
    void start();
    // The start's listing of the system's ports has not delivered yet.
    bool system_listing_pending() const { return lister_ != nullptr; }
    // update_port_list while off line and not scanning (PortList_Timer, a combo box opening).
    void refresh_port_list();
    void start_probe(int node);
    void Connect_TimerTimer();
    void PortList_TimerTimer();
    void Test_TimerTimer();
    // Test_Timer's handler. On the real clock a probe that has nothing to read sleeps until
    // its time-out or until the port has a byte, and then runs the ticks it slept through;
    // a manual clock (tests) runs one tick per call.
    void Test_TimerWake();
    // Tries every port in turn; the first that answers becomes port_name.
    void start_port_detect();
    // A port chosen in a port combo box (connect window or main window): it becomes
    // port_name, the connect window shows "Check" and "Check <port>", and it is probed.
    void select_port(const QString& name);
    // Probing of the remembered port goes on (whoever held the port or stopped probing has
    // ended).
    void resume_probing();
    // An MCU update takes the port: a probe or scan under way goes, the power port closes;
    // resume_probing() starts again once it has ended.
    void give_port_to_update();
    // Stops probing, closes the probe's port and the power port.
    void rs232_stop_probing();
    void close_probe();
    // A raw power frame (AA C5 00 C4 00 01/00 ...) written byte by byte on Connect_Comm,
    // opened on port_name; false (nothing sent) when it cannot be opened.
    bool write_power_frame(bool on);
    // The port list's on-line mark of the link's port.
    void mark_series_port(const QString& port, bool on_line);
    // The port list in the connection memo ("connection messages" of the link window).
    void dump_port_list();
    // Probing, or scanning, runs.
    bool probing() const;
    // What the scanner does: Scanning, Probing (the remembered port's timer or a probe runs)
    // or OffLine.
    LinkState activity() const;

    // The remembered port.
    const QString& port_name() const { return port_name_; }
    // Remembers a port without probing it (the next connection opens it).
    void set_port_name(const QString& port) { port_name_ = port; }
    // Remembers the port a sequence opens: the port combo boxes show it (port_chosen). While
    // an MCU update holds the port, the remembered port stays (and is shown again).
    void remember_port(const QString& port);
    PortList port_list;
    int port_count = 0;
    int probe_port = -1;
    ProbeParser probe;
    int probe_ticks = 0;
    int probe_tick_limit = kProbeTickLimit;
    bool scan_active = false;
    int scan_port = -1;
    // The connect window opens the link: no probing meanwhile.
    void set_probe_suspended(bool on) { probe_suspended_ = on; }
    bool probe_suspended() const { return probe_suspended_; }

    platform::SerialPort* Connect_Comm;
    ProbeLine* probe_handle;
    platform::ClockTimer* Connect_Timer;
    platform::ClockTimer* Test_Timer;
    platform::ClockTimer* PortList_Timer;  // the system's port list is read again

signals:
    // Probing: a device answered on the port (connect window "Yes"), or none did ("No").
    void device_found(const QString& port);
    void device_not_found(const QString& port);
    // The connect window's status line.
    void connect_status(const QString& text);
    // The port list changed: the port combo boxes get the names.
    void port_list_changed(const QStringList& names);
    // The remembered port was chosen (a scan found it, start, a combo selection): the port
    // combo boxes show it.
    void port_chosen(const QString& port);
    // A port was chosen by hand and is about to be probed: the device label shows "Check".
    void port_checking(const QString& port);
    // The remembered port vanished from the system: the connect window shows the new one.
    void remembered_port_replaced(const QString& port);
    // A scan ("Detect") started or ended: the scan controls are disabled or enabled again.
    void scan_changed(bool active);
    // A scan probes a port (the preset manager and the preset window wait) or ended one.
    void scan_probe_busy(bool busy);
    // Probing stopped for a connection or an update: the connect window's port combo waits.
    void probing_stopped();
    // activity() changed in a step of the scanner.
    void activity_changed(LinkState activity);

private:
    QString port_name_;
    bool probe_suspended_ = false;
    // The probe's sleep between ticks (real clock only).
    void schedule_probe_wait();
    void set_probe_notifier(bool on);
    void memo(const QString& line);
    // An action that would use the port while an MCU update holds it: the message, and true.
    bool refuse_while_port_held();
    // Announces activity() when it differs from the one last announced.
    void settle();
    LinkState announced_ = LinkState::OffLine;

    ClientLink& link_;
    platform::TimerClock& clock_;
    LinkDiagnostics& diagnostics_; // the link window's "connection messages" box
    LinkReports& reports_;
    QSocketNotifier* probe_ready_ = nullptr;
    QElapsedTimer probe_clock_;
    qint64 probe_tick_due_ms_ = 0; // when the probe's next platform tick falls due
    quint64 port_enumerations_ = 0;
    quint64 probe_wakes_ = 0;

    // The start's worker that lists the system's ports, and what it found.
    void system_ports_listed();
    QThread* lister_ = nullptr;
    QMutex listed_mutex_;
    QStringList listed_;
    // Synchronous reads of the list since the worker started: its older result is dropped.
    quint64 listing_started_at_ = 0;
};
