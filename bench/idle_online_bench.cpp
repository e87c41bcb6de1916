// The program idle on line while the processor reports 32 meters every 100 ms: the whole
// program in this process (offscreen, real timers) with a compiled design whose module windows
// show at least 32 meters, on line in sync with the simulator program (beside this one, holding
// the same preset and moving its meters). The share of one core this process takes, median of
// several windows; goal under 1 %.
#include "bench_support.h"

#include "app/msg_form.h"
#include "app/shell.h"
#include "app/shell_design_answers.h"
#include "comm/link_session.h"
#include "comm/ui/connect_form.h"
#include "core/build_config.h"
#include "designer/module_window_services.h"
#include "dsp/compile_driver.h"
#include "dsp/dsp_design.h"
#include "dsp/ui/dspd_form.h"
#include "platform/clock_timer.h"
#include "platform/heap_reserve.h"
#include "platform/serial_port.h"
#include "support/msgbox_recorder.h"
#include "tools/procsim/procsim_pty.h"

#include <QApplication>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <map>

namespace {
// Counts what wakes the event loop during the measurement: timer expiries and socket
// activations, by the object they reach (named by its nearest named ancestor).
class WakeCounter : public QObject {
public:
    // The filter stays installed on the application, but it records only while this flag is true;
    // main sets it just before the first measuring window and clears it after the last.
    bool counting = false;
    // Keys read like "timer <class> in <name>". Being a std::map, the printout at the end is
    // sorted by key, and each count is divided by the counted seconds there.
    std::map<QString, long> counts;

protected:
    // Installed on the application, the filter sees events bound for every object in this process,
    // including the link's socket notifiers and the program's timers.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (counting && (e->type() == QEvent::Timer || e->type() == QEvent::SockAct)) {
            QString name;
            // Walks up the parent chain until an object with a non-empty name is found, so an
            // unnamed timer inside a named window is listed under that window; with no named
            // ancestor the name becomes "?".
            for (QObject* p = o; p && name.isEmpty(); p = p->parent())
                name = p->objectName();
            const char* kind = e->type() == QEvent::Timer ? "timer " : "socket ";
            ++counts[QLatin1String(kind) + QLatin1String(o->metaObject()->className()) + QStringLiteral(" in ")
                     + (name.isEmpty() ? QStringLiteral("?") : name)];
        }
        // Returns false so that every event is still delivered unchanged; counting must not alter
        // what is measured.
        return false;
    }
};

constexpr int32_t kInputType = 49;
constexpr int32_t kOutputType = 52;
constexpr int32_t kCompressorType = 45;
constexpr int32_t kInvertType = 80;
// The pass condition needs at least this many entries in the design's display list.
constexpr int kMeters = 32;
constexpr int kMeterReportMs = 100;
constexpr int kWindowMs = 5000;
// The reported share is the median of the five windows, so one disturbed window does not decide
// the result.
constexpr int kWindows = 5;
constexpr double kGoalPercent = 1.0;
} // namespace

int main(int argc, char** argv)
{
    // Offscreen is set only if the caller has not chosen a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("TESSALY_DEBUG_LOG");
    // Both directories are removed when main returns; the runtime one serves as XDG_RUNTIME_DIR
    // and the other as the program's home.
    QTemporaryDir runtime, home;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    platform::reserve_heap_in_huge_pages(platform::kStartupHeapReserve); // as the program's entry
    QApplication app(argc, argv);
    bench::link_installation(QCoreApplication::applicationDirPath(), home.path());
    qputenv("TESSALY_HOME", home.path().toLocal8Bit());
    qputenv("TESSALY_AUTO_ANSWER", "1");
    const QString simulator = QCoreApplication::applicationDirPath() + QStringLiteral("/procsim");
    // A missing simulator is not a failure: the bench prints a note and exits with 0.
    if (!QFileInfo::exists(simulator)) {
        std::printf("idle_online_bench: no simulator program beside this one; nothing measured\n");
        return 0;
    }

    // The preset the simulator program holds: compiled here and saved for it.
    ProcSimPty local;
    if (!local.open()) {
        std::fprintf(stderr, "no pseudo-terminal: %s\n", qPrintable(local.error_text()));
        return 1;
    }
    local.sim().set_hardware(build_has_advanced_hardware());
    // The pseudo-terminal path is put in TESSALY_PORTS before start-up, so the shell looks for the
    // device there.
    qputenv("TESSALY_PORTS", local.device_path().toLocal8Bit());
    MsgBoxRecorder boxes;
    ProgramShell shell;
    QString error;
    if (!shell.run_startup(&error)) {
        std::fprintf(stderr, "start-up failed: %s\n", qPrintable(error));
        return 1;
    }
    TDSPDForm* form = shell.design_windows.current();
    DspDesign& d = form->design();
    std::vector<dsp_node_s*> metered;
    // Creates a component form only when add_module returns a module, and returns whatever
    // add_module gave.
    auto place = [&](int32_t type, int x, int y) {
        dsp_node_s* m = d.add_module(type, QByteArray(), false, 0, x, y);
        if (m)
            d.create_component_form(m, QByteArray());
        return m;
    };
    // Input -> compressor -> invert on each of the eight channels -> Output.
    dsp_node_s* in = place(kInputType, 10, 10);
    dsp_node_s* out = place(kOutputType, 10, 900);
    metered = {in, out};
    // Channel ch of the Input feeds the compressor's input 0, and the invert feeds Output channel
    // ch. Rows sit 90 apart, so the last one is at y = 100 + 90 * 7 = 730; metered ends with 2 + 8
    // = 10 modules.
    for (int ch = 0; ch < 8; ++ch) {
        dsp_node_s* c = place(kCompressorType, 100, 100 + 90 * ch);
        dsp_node_s* v = place(kInvertType, 200, 100 + 90 * ch);
        d.connect(in, ch, c, 0);
        d.connect(c, 0, v, 0);
        d.connect(v, 0, out, ch);
        metered.push_back(c);
    }
    d.design_changed(0);
    shell.context.current_file_name = QStringLiteral("/tmp/bench_idle.orv");
    // Any non-zero result counts as a failed compile; the tables below are built only from a
    // compiled design.
    if (compile_design(d, 1, nullptr, &error) != 0) {
        std::fprintf(stderr, "compile failed: %s\n", qPrintable(error));
        return 1;
    }
    QByteArray dsp, mcu;
    shell.link_design.build_dsp_table(&dsp);
    shell.link_design.build_mcu_table(&mcu);
    // The compiled tables become preset 0 of the local simulator, which is then written to a file
    // in the temporary home for the peer program to load.
    local.sim().presets[0] = ProcSim::Preset{dsp, mcu, {}, true};
    local.sim().apply_preset_system_words();
    const QString presets = home.filePath(QStringLiteral("bench_presets.bin"));
    if (!local.sim().save_presets(presets)) {
        std::fprintf(stderr, "presets not saved\n");
        return 1;
    }
    // Opening a module window registers that module's meters; their number is read back from
    // display_list after sync.
    for (dsp_node_s* m : metered)
        shell.module_windows.show(m);

    QProcess peer;
    QStringList peer_options = {QStringLiteral("--presets"), presets, QStringLiteral("--meters"),
                                QString::number(kMeterReportMs)};
    if (build_has_advanced_hardware())
        peer_options << QStringLiteral("--advanced");
    peer.start(simulator, peer_options);
    // The peer's first output line is the device name it serves; the link scanner is pointed at it
    // below.
    if (!peer.waitForStarted(5000) || !bench::run_until([&] { return peer.canReadLine(); }, 5000)) {
        std::fprintf(stderr, "simulator program did not start\n");
        return 1;
    }
    LinkSession& link = shell.link;
    link.scanner().set_port_name(QString::fromLocal8Bit(peer.readLine()).trimmed());
    // On line alone is not enough; the sync must be finished and the message window must already
    // show the sample rate.
    const auto in_sync = [&] {
        return shell.panel_actions.control_radio_checked() && link.device_on_line() && !link.sync().in_progress()
               && shell.windows.MSGForm->MSG_RzRichEdit->toPlainText().contains(QStringLiteral("Sample Rate:"));
    };
    shell.windows.Connect_Form->on_RzBitBtn->click();
    // After sync, the bench also waits for the access AdrTimer to stop, so its traffic falls
    // outside the measurement.
    if (!bench::run_until(in_sync, 30000) || !bench::run_until([&] { return !link.access().AdrTimer->enabled(); }, 30000)) {
        std::fprintf(stderr, "not in sync with the simulator program: %s\n", boxes.describe().c_str());
        return 1;
    }
    const int meters = form->design().tables.display_list.size();
    // One unmeasured second lets start-of-session traffic die down before the first window.
    bench::run_for(1000);
    std::vector<double> shares, wakes;
    QString all;
    WakeCounter wake_counter;
    app.installEventFilter(&wake_counter);
    QElapsedTimer counted;
    counted.start();
    wake_counter.counting = true;
    for (int w = 0; w < kWindows; ++w) {
        const double before = bench::cpu_seconds_self();
        const long switches = bench::voluntary_switches();
        QElapsedTimer wall;
        wall.start();
        bench::run_for(kWindowMs);
        // Share of one core = CPU time over wall time; for example, 0.03 s of CPU in a 5.0 s
        // window gives 100 * 0.03 / 5.0 = 0.6 %.
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        shares.push_back(100.0 * (bench::cpu_seconds_self() - before) / seconds);
        // Voluntary context switches per second, that is, how often the process went to sleep and
        // woke again.
        wakes.push_back(double(bench::voluntary_switches() - switches) / seconds);
        all += QStringLiteral(" %1").arg(shares.back(), 0, 'f', 2);
    }
    wake_counter.counting = false;
    // Covers all five windows, and turns each counted wake source into a rate per second.
    const double counted_s = double(counted.nsecsElapsed()) / 1e9;
    std::printf("%d meters registered, reported every %d ms; windows:%s\n", meters, kMeterReportMs, qPrintable(all));
    // The program's own timers that run (their expiries are the unnamed QTimers above).
    std::vector<QObject*> roots(shell.startup_windows_made().begin(), shell.startup_windows_made().end());
    // Null startup windows are skipped in the loop below.
    roots.push_back(&shell.link);
    roots.push_back(&shell.panel_actions);
    for (QObject* root : roots)
        if (root)
            for (platform::ClockTimer* t : root->findChildren<platform::ClockTimer*>())
                if (t->enabled())
                    std::printf("running timer %s of %s, every %d ms\n", qPrintable(t->objectName()),
                                qPrintable(t->parent() ? t->parent()->objectName() : QString()), t->interval());
    // The stores' own timers (no QObject holds them).
    for (platform::ClockTimer* t : {link.table_store().Store_Timer, link.third_party_store().third_party_Timer})
        if (t->enabled())
            std::printf("running timer %s of the link's stores, every %d ms\n", qPrintable(t->objectName()),
                        t->interval());
    std::printf("event-loop wake sources a second (timer expiries and socket activations):\n");
    for (const auto& [what, n] : wake_counter.counts)
        std::printf("  %8.2f  %s\n", double(n) / counted_s, qPrintable(what));
    const double median = bench::median(shares);
    bench::report("idle on line, 32 meters every 100 ms, share of one core", median, "%", "< 1 %",
                  meters >= kMeters && median < kGoalPercent);
    // Reported for information only; this line never fails.
    bench::report("idle on line, wake-ups a second (the process's sleeps)", bench::median(wakes), "/s", "", true);
    // The result of waiting for the port to close is ignored; the peer is killed whether or not
    // the port closed.
    link.go_off_line();
    bench::run_until([&] { return !link.Series_Comm->is_open(); }, 5000);
    peer.kill();
    peer.waitForFinished(5000);
    // The startup windows are torn down while the shell and the application still exist.
    shell.destroy_startup_windows();
    return 0;
}
