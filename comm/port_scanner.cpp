/*
 * Probes serial ports for a device that answers, driven by three timers on the link's clock.
 * Connect_Timer picks a port: the remembered one when idle, or the next one in turn during a scan.
 * start_probe opens that port and writes probe_frame, then Test_Timer reads the answer a byte per
 * tick through ProbeParser until it answers or the tick limit passes, and hands control back to
 * Connect_Timer. PortList_Timer and a one-shot worker thread refresh port_list, which may replace
 * the remembered port. Most steps end in settle(), and each entry point stands down while the link
 * has its port open or an MCU update holds it.
 */
#include "comm/port_scanner.h"

#include "comm/client_link.h"
#include "comm/link_diagnostics.h"
#include "comm/port_use.h"

#include "platform/serial_port.h"
#include "platform/clock_timer.h"

#include <QMutexLocker>
#include <QSocketNotifier>
#include <QThread>
#include <algorithm>

namespace {
const QByteArray kPowerOnFrame = QByteArray::fromHex("aac500c400018a");
const QByteArray kPowerOffFrame = QByteArray::fromHex("aac500c4000089");
} // namespace

namespace {
// Connect_Timer's period: once a probe ends and re-enables it, the next probe starts on its next
// tick.
constexpr int kConnectIntervalMs = 50;
// Test_Timer's starting period; schedule_probe_wait changes it on the real clock, between 1 ms
// while bytes arrive and a longer sleep while none do.
constexpr int kTestIntervalMs = 1;
} // namespace

PortScanner::PortScanner(ClientLink& link, LinkDiagnostics& diagnostics, LinkReports& reports, QObject* parent)
    : QObject(parent), link_(link), clock_(link.clock()), diagnostics_(diagnostics), reports_(reports)
{
    setObjectName(QStringLiteral("port_scanner"));
    Connect_Comm = new platform::SerialPort(this);
    probe_handle = new ProbeLine;
    // Builds a timer that calls the given member handler through a member pointer, so one lambda
    // serves all three timers.
    auto make_timer = [this](const char* name, int ms, void (PortScanner::*handler)()) {
        auto* t = new platform::ClockTimer(this, ms, false, &clock_);
        t->setObjectName(QLatin1String(name));
        t->set_handler([this, handler] { (this->*handler)(); });
        return t;
    };
    Connect_Timer = make_timer("Connect_Timer", kConnectIntervalMs, &PortScanner::Connect_TimerTimer);
    Test_Timer = make_timer("Test_Timer", kTestIntervalMs, &PortScanner::Test_TimerWake);
    PortList_Timer = make_timer("PortList_Timer", kPortListRefreshMs, &PortScanner::PortList_TimerTimer);
}

PortScanner::~PortScanner()
{
    // The finished connection is cut first so system_ports_listed is not called on this object
    // while it is being destroyed; the thread is joined before it is deleted, since its lambda
    // writes listed_ under this object's mutex.
    if (lister_) {
        lister_->disconnect(this);
        lister_->wait();
        delete lister_;
        lister_ = nullptr;
    }
    PortList_Timer->set_enabled(false);
    Connect_Timer->set_enabled(false);
    Test_Timer->set_enabled(false);
    // close_probe deletes the read notifier before the handle it watches is closed and deleted.
    close_probe();
    delete probe_handle;
    Connect_Comm->close();
}

bool PortScanner::probing() const { return Connect_Timer->enabled() || Test_Timer->enabled(); }

void PortScanner::memo(const QString& line) { reports_.report_memo(line); }

bool PortScanner::refuse_while_port_held()
{
    if (!link_.port_use().runs(PortOperation::McuUpdate))
        return false;
    reports_.report_error(LinkError::PortHeldByUpdate);
    return true;
}

void PortScanner::enumerate_ports(QStringList& list)
{
    // Counted so system_ports_listed can tell whether a synchronous read happened after its worker
    // started.
    ++port_enumerations_;
    list = platform::enumerate_serial_ports();
}

void PortScanner::mark_series_port(const QString& port, bool on_line)
{
    // A port not in the list is ignored.
    const int i = port_list.find(port);
    if (i >= 0)
        port_list.nodes[size_t(i)].on_line = on_line;
}

void PortScanner::dump_port_list()
{
    if (!diagnostics_.connection_messages())
        return;
    memo(QStringLiteral("PortName:") + port_name_);
    memo(QStringLiteral("list lth:") + QString::number(port_count));
    memo(QStringLiteral("node map:"));
    for (const port_node_s& n : port_list.nodes) {
        memo(QStringLiteral("Prot:") + n.name);
        memo(QStringLiteral("Type:") + QString::fromLatin1(n.device_type.constData()));
        memo(QStringLiteral("Can Line:") + (n.identified ? QStringLiteral("True") : QStringLiteral("False")));
    }
    memo(QStringLiteral("list map:"));
    memo(port_list.port_names.join(QLatin1Char('\n')));
}

void PortScanner::update_port_list()
{
    QStringList fresh;
    enumerate_ports(fresh);
    QString remembered = port_name_;
    const QString before = remembered;
    // update may replace the remembered port when it has left the system; `before` lets that
    // replacement be announced apart from the list change, and both signals fire only when update
    // reports a change.
    const bool changed = port_list.update(fresh, &remembered);
    port_name_ = remembered;
    if (changed) {
        emit port_list_changed(port_list.port_names);
        if (remembered != before)
            emit remembered_port_replaced(remembered);
    }
    port_count = port_list.count();
    dump_port_list();
}

void PortScanner::close_probe()
{
    set_probe_notifier(false);
    probe_handle->close();
}

void PortScanner::set_probe_notifier(bool on)
{
    // Switching off, or having no open handle, drops the notifier; a later call builds a new one.
    if (!on || !probe_handle->is_open()) {
        delete probe_ready_;
        probe_ready_ = nullptr;
        return;
    }
    // A notifier bound to an earlier descriptor (the port was reopened) is replaced, since a
    // QSocketNotifier watches one fixed descriptor.
    if (probe_ready_ && probe_ready_->socket() != probe_handle->handle()) {
        delete probe_ready_;
        probe_ready_ = nullptr;
    }
    if (!probe_ready_) {
        probe_ready_ = new QSocketNotifier(probe_handle->handle(), QSocketNotifier::Read, this);
        // The notifier disables itself on its first event so it does not fire again while the byte
        // waits; Test_TimerWake then runs the due ticks, and schedule_probe_wait re-arms it.
        connect(probe_ready_, &QSocketNotifier::activated, this, [this] {
            probe_ready_->setEnabled(false);
            if (Test_Timer->enabled())
                Test_TimerWake();
        });
    }
    probe_ready_->setEnabled(true);
}

void PortScanner::Test_TimerWake()
{
    ++probe_wakes_;
    // A manual clock runs exactly one tick per wake, so a test controls the count.
    if (clock_.manual()) {
        Test_TimerTimer();
        return;
    }
    // The platform ticks that fell due while the probe slept, at least the one that woke it.
    const int tick_ms = platform::ClockTimer::kFastInterval;
    const qint64 now = probe_clock_.elapsed();
    int due = 1;
    // Example with a 10 ms tick: due at 100 and now 135 gives (35 / 10) + 1 = 4 ticks, and the
    // next due time becomes 140; a wake before the due time still runs one tick.
    if (now >= probe_tick_due_ms_)
        due = int((now - probe_tick_due_ms_) / tick_ms) + 1;
    probe_tick_due_ms_ = std::max(probe_tick_due_ms_ + qint64(due) * tick_ms, now);
    // Stops early when a tick ends the probe, because an answer or a time-out disables Test_Timer.
    for (int i = 0; i < due && Test_Timer->enabled(); ++i)
        Test_TimerTimer();
    if (Test_Timer->enabled())
        schedule_probe_wait();
}

void PortScanner::schedule_probe_wait()
{
    // Reading an answer: one byte a tick, as the timer gives them.
    if (!probe_handle->is_open() || probe_handle->bytes_available() > 0 || probe.in_frame()) {
        set_probe_notifier(false);
        Test_Timer->set_interval(1);
        return;
    }
    // Nothing to read: sleep until the tick that times the probe out, or until a byte comes.
    const int remaining = std::max(0, probe_tick_limit - probe_ticks) + 1;
    const int tick_ms = platform::ClockTimer::kFastInterval;
    // At least 2 ms, so a due time already past never gives a zero or negative interval.
    Test_Timer->set_interval(std::max(2, int(probe_tick_due_ms_ - probe_clock_.elapsed()) + (remaining - 1) * tick_ms));
    set_probe_notifier(true);
}

void PortScanner::start_probe(int node)
{
    if (node < 0 || node >= port_list.count())
        return;
    // Never into the port of the live connection, nor while an MCU update holds the port.
    if (link_.port_open() || link_.port_use().runs(PortOperation::McuUpdate)) {
        Connect_Timer->set_enabled(false);
        return;
    }
    probe_port = node;
    close_probe();
    const QString name = port_list.nodes[size_t(node)].name;
    probe_handle->set_port_name(name);
    if (!probe_handle->open()) {
        close_probe();
        memo(name + QStringLiteral(" OPEN false"));
        // No device answers on a port that cannot be opened (a device unplugged, a
        // simulator ended): the windows show that at once. The next tick tries again.
        port_node_s& n = port_list.nodes[size_t(node)];
        n.device_type = "Null";
        n.identified = false;
        emit device_not_found(name);
        if (!scan_active)
            emit connect_status(QStringLiteral("No Device on ") + name);
        return;
    }
    probe_handle->write(probe_frame);
    // The parser and tick count restart for this probe, and Connect_Timer stops so no second probe
    // starts while this one waits for its answer.
    probe.reset();
    probe_ticks = 0;
    Connect_Timer->set_enabled(false);
    probe_tick_limit = kProbeTickLimit;
    Test_Timer->set_enabled(true);
    // On the real clock the first tick falls due one fast interval from now and the wait is set at
    // once; a manual clock leaves the ticks to its driver.
    if (!clock_.manual()) {
        if (!probe_clock_.isValid())
            probe_clock_.start();
        probe_tick_due_ms_ = probe_clock_.elapsed() + platform::ClockTimer::kFastInterval;
        schedule_probe_wait();
    }
    dump_port_list();
}

void PortScanner::PortList_TimerTimer() { refresh_port_list(); }

void PortScanner::refresh_port_list()
{
    // Off line and not scanning: the port list of a scan, of an open link or of an MCU update
    // (and with it the remembered port) stays put.
    if (!scan_active && !link_.port_open() && !link_.port_use().runs(PortOperation::McuUpdate))
        update_port_list();
}

void PortScanner::Connect_TimerTimer()
{
    // Probing waits while the link, or an MCU update, holds a port; the return to off line
    // starts it again, and so does an update that ends before its transfer (after a transfer
    // the firmware window does when it closes).
    if (link_.port_open() || link_.port_use().runs(PortOperation::McuUpdate)) {
        Connect_Timer->set_enabled(false);
        settle();
        return;
    }
    if (!scan_active) {
        // Only the remembered port is probed; the port list is read by PortList_Timer.
        if (port_list.empty())
            emit device_not_found(QString());
        const int i = port_list.find(port_name_);
        if (i >= 0)
            start_probe(i);
        settle();
        return;
    }
    // scan_port starts at -1 (start_port_detect), so the first tick probes node 0; a later tick
    // runs only once the previous probe has enabled Connect_Timer again.
    ++scan_port;
    // Past the last node the scan ends with no port answering: rs232_lock_ui gets 1 again and the
    // error is reported.
    if (scan_port >= port_list.count()) {
        scan_active = false;
        link_.rs232_lock_ui(1);
        emit connect_status(QString());
        emit scan_changed(false);
        settle();
        reports_.report_error(LinkError::NoDeviceOrUnstable);
        return;
    }
    emit scan_probe_busy(true);
    // A port that fails to open leaves Connect_Timer enabled, so the next tick moves on to the
    // next node.
    start_probe(scan_port);
    settle();
}

void PortScanner::Test_TimerTimer()
{
    if (link_.port_use().runs(PortOperation::McuUpdate)) {
        Test_Timer->set_enabled(false);
        close_probe();
        settle();
        return;
    }
    // A suspension stops the timer without closing the probe port or enabling Connect_Timer.
    if (probe_suspended_) {
        Test_Timer->set_enabled(false);
        settle();
        return;
    }
    // Once a frame has begun, the limit rises once from kProbeTickLimit to kProbeTickLimitInFrame
    // (20 to 100 ticks), giving a slow answer time to finish; the equality test keeps it from
    // being raised again.
    if (probe.in_frame() && probe_tick_limit == kProbeTickLimit)
        probe_tick_limit = kProbeTickLimitInFrame;
    // probe_port can fall outside a list that shrank meanwhile; the handle's own port name is then
    // used and no node is marked.
    port_node_s* node = probe_port >= 0 && probe_port < port_list.count() ? &port_list.nodes[size_t(probe_port)] : nullptr;
    const QString name = node ? node->name : probe_handle->port_name();
    auto unlock_after_scan_probe = [this] {
        if (!scan_active)
            return;
        link_.rs232_lock_ui(1);
        emit scan_probe_busy(false);
    };
    // On a time-out the node is marked unidentified and Connect_Timer restarts, which probes the
    // next port in a scan or the remembered port again otherwise.
    if (probe_ticks >= probe_tick_limit) {
        unlock_after_scan_probe();
        close_probe();
        if (node) {
            node->device_type = "Null";
            node->identified = false;
        }
        Test_Timer->set_enabled(false);
        emit device_not_found(name);
        Connect_Timer->set_enabled(true);
        if (!scan_active)
            emit connect_status(QStringLiteral("No Device on ") + name);
        settle();
        return;
    }
    uint8_t byte = 0;
    // One byte per tick; when feed reports a complete frame, the node takes the parsed device
    // type.
    if (probe_handle->read_byte(&byte) && probe.feed(byte) && node) {
        node->device_type = probe.device_type();
        node->identified = true;
        dump_port_list();
    }
    // Each tick without an answer counts toward the limit, whether or not a byte came.
    if (!probe.answered()) {
        ++probe_ticks;
        return;
    }
    unlock_after_scan_probe();
    emit device_found(name);
    emit connect_status(QStringLiteral("Device on ") + name);
    // A scan that gets an answer makes the answering port the remembered one and ends.
    if (scan_active) {
        remember_port(name);
        scan_active = false;
        emit scan_changed(false);
    }
    Test_Timer->set_enabled(false);
    close_probe();
    Connect_Timer->set_enabled(true);
    settle();
}

void PortScanner::start_port_detect()
{
    if (refuse_while_port_held() || link_.port_open())
        return;
    // No probe starts here; the scan advances only on Connect_TimerTimer calls.
    scan_port = -1;
    scan_active = true;
    emit scan_changed(true);
    emit connect_status(QStringLiteral("Detecting port, please wait"));
    link_.rs232_lock_ui(0);
    settle();
}

void PortScanner::select_port(const QString& name)
{
    // The update's port stays the remembered one until the update has ended.
    if (refuse_while_port_held()) {
        // The refused choice is answered with the kept port, so the combo boxes switch back.
        emit port_chosen(port_name_);
        return;
    }
    Connect_Timer->set_enabled(false);
    Test_Timer->set_enabled(false);
    port_name_ = name;
    emit port_checking(name);
    emit connect_status(QStringLiteral("Check ") + name);
    emit port_chosen(name);
    // With the link open the port is only remembered; resume_probing starts its probe later.
    if (!link_.port_open())
        Connect_Timer->set_enabled(true);
    settle();
}

void PortScanner::start()
{
    // The system's list costs a fifth of a second (the device manager): it is read by a worker
    // while the first screen comes up.
    ++port_enumerations_;
    QString remembered = port_name_;
    // The environment's ports are merged with the names already listed, so a list exists before
    // the worker's slower system read delivers.
    port_list.update(platform::merge_port_lists(platform::environment_serial_ports(), port_list.port_names),
                     &remembered);
    port_name_ = remembered;
    port_count = port_list.count();
    emit port_list_changed(port_list.port_names);
    if (port_name_.isEmpty() && !port_list.empty())
        remember_port(port_list.nodes.front().name);
    scan_active = false;
    Connect_Timer->set_enabled(true);
    PortList_Timer->set_enabled(true);
    settle();
    // A second start while the worker runs does not start another.
    if (lister_)
        return;
    // Snapshot of the read counter; system_ports_listed drops the worker's list if a synchronous
    // read happened since.
    listing_started_at_ = port_enumerations_;
    // The worker only writes listed_ under the mutex; port_list itself changes back on this
    // thread, in system_ports_listed.
    lister_ = QThread::create([this] {
        const QStringList ports = platform::system_serial_ports();
        const QMutexLocker lock(&listed_mutex_);
        listed_ = ports;
    });
    lister_->setObjectName(QStringLiteral("port lister"));
    connect(lister_, &QThread::finished, this, &PortScanner::system_ports_listed);
    lister_->start();
}

void PortScanner::system_ports_listed()
{
    // lister_ is cleared first so system_listing_pending reports false and a later start may
    // create a new worker; wait() joins the finished thread before it is deleted.
    QThread* done = lister_;
    lister_ = nullptr;
    done->wait();
    delete done;
    QStringList system;
    {
        const QMutexLocker lock(&listed_mutex_);
        // The swap also leaves listed_ empty for a later worker.
        system.swap(listed_);
    }
    // A list read since, or a scan, a link or an MCU update that holds the list, wins over
    // this one.
    if (port_enumerations_ != listing_started_at_ || scan_active || link_.port_open()
        || link_.port_use().runs(PortOperation::McuUpdate))
        return;
    QString remembered = port_name_;
    const QString before = remembered;
    if (port_list.update(platform::merge_port_lists(platform::environment_serial_ports(), system), &remembered)) {
        port_name_ = remembered;
        emit port_list_changed(port_list.port_names);
        if (remembered != before)
            emit remembered_port_replaced(remembered);
    }
    port_count = port_list.count();
    if (port_name_.isEmpty() && !port_list.empty())
        remember_port(port_list.nodes.front().name);
    dump_port_list();
}

void PortScanner::give_port_to_update()
{
    // Unlike rs232_stop_probing, this ends any scan and emits no probing_stopped.
    scan_active = false;
    Connect_Timer->set_enabled(false);
    Test_Timer->set_enabled(false);
    close_probe();
    Connect_Comm->close();
    settle();
}

void PortScanner::resume_probing()
{
    Connect_Timer->set_enabled(true);
    settle();
}

LinkState PortScanner::activity() const
{
    // A scan counts as Scanning even between its probes.
    if (scan_active)
        return LinkState::Scanning;
    if (Connect_Timer->enabled() || Test_Timer->enabled())
        return LinkState::Probing;
    return LinkState::OffLine;
}

void PortScanner::settle()
{
    const LinkState now = activity();
    if (now == announced_)
        return;
    announced_ = now;
    emit activity_changed(now);
}

void PortScanner::rs232_stop_probing()
{
    Connect_Timer->set_enabled(false);
    Test_Timer->set_enabled(false);
    close_probe();
    emit probing_stopped();
    Connect_Comm->close();
    settle();
}

bool PortScanner::write_power_frame(bool on)
{
    if (refuse_while_port_held())
        return false;
    // The power port is closed and reopened on each call, so it follows the current remembered
    // port.
    Connect_Comm->close();
    Connect_Comm->set_port_name(port_name_);
    if (!Connect_Comm->open())
        return false;
    for (char c : on ? kPowerOnFrame : kPowerOffFrame)
        Connect_Comm->write(QByteArray(1, c));
    return true;
}


void PortScanner::remember_port(const QString& port)
{
    // The update's port stays the remembered one until the update has ended.
    if (link_.port_use().runs(PortOperation::McuUpdate) && port != port_name_) {
        emit port_chosen(port_name_);
        return;
    }
    port_name_ = port;
    emit port_chosen(port);
}
