// Going on line in sync with a design of 60 modules, the whole program in this process
// (offscreen, real timers) against the processor simulator on a pseudo-terminal:
//   1. the time from "Data synchronize" to the end of the synchronisation (panels in control
//      mode, "Sample Rate:" logged), as a ratio to the bound that one frame per 10 ms
//      transmit tick sets for the frames exchanged meanwhile (goal: within 1.5 x);
//   2. the CPU use of the program idle on line while the processor (the simulator program,
//      beside this one) reports 20 or more meters every 100 ms (goal: under 2 % of one core;
//      median of three windows).
#include "app/shell_design_answers.h"
#include "app/msg_form.h"
#include "app/shell.h"
#include "comm/link_sync.h"
#include "comm/link_session.h"
#include "comm/ui/connect_form.h"
#include "dsp/compile_driver.h"
#include "dsp/dsp_design.h"
#include "dsp/ui/dspd_form.h"
#include "platform/serial_port.h"
#include "support/msgbox_recorder.h"
#include "tools/procsim/procsim_pty.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <vector>

namespace {
constexpr int kModules = 60;
constexpr int32_t kInputType = 49;
constexpr int32_t kOutputType = 52;
constexpr int32_t kInvertType = 80;
constexpr int kChannels = 8;
constexpr int kChainedInverters = 51;
constexpr int kCompressors = 2;
constexpr int32_t kCompressorType = 45;
constexpr int kMeterReportMs = 100;
constexpr int kMinMeters = 20;
constexpr int kWindowMs = 4000;
constexpr int kWindows = 3;
constexpr double kGoalRatio = 1.5;
constexpr double kGoalPercent = 2.0;

bool run_until(const std::function<bool()>& done, int limit_ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > limit_ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

void run_for(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double cpu_seconds_self()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Median over the windows of the percent of one core this process takes.
double median_percent(QString* all)
{
    std::vector<double> shares;
    for (int w = 0; w < kWindows; ++w) {
        const double before = cpu_seconds_self();
        QElapsedTimer wall;
        wall.start();
        run_for(kWindowMs);
        shares.push_back(100.0 * (cpu_seconds_self() - before) / (double(wall.nsecsElapsed()) / 1e9));
        *all += QStringLiteral(" %1").arg(shares.back(), 0, 'f', 2);
    }
    std::sort(shares.begin(), shares.end());
    return shares[shares.size() / 2];
}

// A program folder of its own: the build's installation files linked in (the program writes
// its working files there).
void link_installation(const QString& from, const QString& to)
{
    const QDir installed(from);
    for (const QString& name : installed.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
        QFile::link(installed.filePath(name), QDir(to).filePath(name));
}

int count_frames(const ProcSim& sim, size_t from, bool acknowledgements)
{
    int n = 0;
    for (size_t i = from; i < sim.received.size(); ++i)
        if ((uint8_t(sim.received[i][3]) == 0xC0) == acknowledgements)
            ++n;
    return n;
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir runtime, home;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QApplication app(argc, argv);
    link_installation(QCoreApplication::applicationDirPath(), home.path());
    qputenv("TESSALY_HOME", home.path().toLocal8Bit());
    qputenv("TESSALY_AUTO_ANSWER", "1");

    ProcSimPty sim;
    if (!sim.open()) {
        std::fprintf(stderr, "no pseudo-terminal: %s\n", qPrintable(sim.error_text()));
        return 1;
    }
    sim.sim().set_hardware(build_has_advanced_hardware());
    qputenv("TESSALY_PORTS", sim.device_path().toLocal8Bit());
    MsgBoxRecorder boxes;
    ProgramShell shell;
    QString error;
    if (!shell.run_startup(&error)) {
        std::fprintf(stderr, "start-up failed: %s\n", qPrintable(error));
        return 1;
    }

    // Eight chains of inverters from the input's channels to the output's (the first chain
    // with two compressors), and inverters beside them: 60 modules, as many connected as the
    // DSP's load allows; the end modules' and compressors' meters report.
    TDSPDForm* form = shell.design_windows.current();
    if (!form) {
        std::fprintf(stderr, "no design window\n");
        return 1;
    }
    DspDesign& d = form->design();
    std::vector<dsp_node_s*> modules;
    auto place = [&](int32_t type, int x, int y) {
        dsp_node_s* m = d.add_module(type, QByteArray(), false, 0, x, y);
        if (m) {
            d.create_component_form(m, QByteArray());
            modules.push_back(m);
        }
        return m;
    };
    dsp_node_s* in = place(kInputType, 10, 10);
    dsp_node_s* out = place(kOutputType, 10, 900);
    std::vector<dsp_node_s*> metered = {in, out};
    if (!in || !out) {
        std::fprintf(stderr, "end modules not placed\n");
        return 1;
    }
    int connected = 0;
    for (int ch = 0; ch < kChannels; ++ch) {
        dsp_node_s* prev = in;
        int from = ch;
        const int length = kChainedInverters / kChannels + (ch < kChainedInverters % kChannels ? 1 : 0);
        for (int k = 0; k < length + (ch == 0 ? kCompressors : 0); ++k) {
            const bool compressor = ch == 0 && k < kCompressors;
            dsp_node_s* m = place(compressor ? kCompressorType : kInvertType, 100 + 90 * k, 100 + 90 * ch);
            if (!m || !d.connect(prev, from, m, 0)) {
                std::fprintf(stderr, "chain %d not built\n", ch);
                return 1;
            }
            if (compressor)
                metered.push_back(m);
            prev = m;
            from = 0;
            ++connected;
        }
        if (!d.connect(prev, 0, out, ch)) {
            std::fprintf(stderr, "chain %d not ended\n", ch);
            return 1;
        }
    }
    while (int(modules.size()) < kModules)
        if (!place(kInvertType, 100 + 90 * int(modules.size() % 10), 1000)) {
            std::fprintf(stderr, "inverter not placed\n");
            return 1;
        }
    d.design_changed(0);
    shell.context.current_file_name = QStringLiteral("/tmp/bench60.orv");
    if (compile_design(d, 1, nullptr, &error) != 0) {
        std::fprintf(stderr, "compile failed: %s\n", qPrintable(error));
        return 1;
    }
    QByteArray dsp, mcu;
    shell.link_design.build_dsp_table(&dsp);
    shell.link_design.build_mcu_table(&mcu);
    sim.sim().presets[0] = ProcSim::Preset{dsp, mcu, {}, true};
    sim.sim().apply_preset_system_words();
    for (dsp_node_s* m : metered)
        shell.module_windows.show(m);

    LinkSession& link = shell.link;
    // The end of a synchronisation: panels in control mode, "Sample Rate:" logged.
    const auto in_sync = [&] {
        return shell.panel_actions.control_radio_checked() && link.device_on_line() && !link.sync().in_progress()
               && shell.windows.MSGForm->MSG_RzRichEdit->toPlainText().contains(QStringLiteral("Sample Rate:"));
    };
    ProcSim& s = sim.sim();
    const size_t first = s.received.size();
    QElapsedTimer t;
    t.start();
    shell.windows.Connect_Form->on_RzBitBtn->click();
    const bool synchronised = run_until([&] { return in_sync(); }, 30000);
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    if (!synchronised) {
        std::fprintf(stderr, "not in sync: %s\n", boxes.describe().c_str());
        return 1;
    }
    const int pc_frames = count_frames(s, first, false);
    const int pc_acks = count_frames(s, first, true);
    // The processor's frames: every one the PC acknowledged, plus its acknowledgements of ours.
    const int exchanged = pc_frames + pc_acks;
    const double bound = exchanged * kTransmitIntervalMs / 1000.0;
    std::printf("sync_bench: %d modules, DSP table %lld bytes, MCU table %lld bytes\n", kModules,
                static_cast<long long>(dsp.size()), static_cast<long long>(mcu.size()));
    std::printf("sync_bench: Data synchronize to control mode: %.3f s; frames: %d commands from the PC, %d frames "
                "from the processor (each acknowledged)\n",
                seconds, pc_frames, pc_acks);
    std::printf("sync_bench: bound of one frame per %d ms tick: %.3f s, ratio %.2f (goal within %.1f): %s\n",
                kTransmitIntervalMs, bound, seconds / bound, kGoalRatio, seconds / bound <= kGoalRatio ? "met" : "not met");

    // Idle on line. The simulator of this process would count as the program's own work: the
    // processor is played by the simulator program (beside this one) holding the same preset
    // and reporting moving meters; the program goes on line with it again.
    run_until([&] { return !link.access().AdrTimer->enabled(); }, 30000); // the variables read back
    link.go_off_line();
    run_until([&] { return !link.Series_Comm->is_open(); }, 5000);
    const QString simulator = QCoreApplication::applicationDirPath() + QStringLiteral("/procsim");
    const QString presets = home.filePath(QStringLiteral("bench_presets.bin"));
    if (!QFileInfo::exists(simulator) || !s.save_presets(presets)) {
        std::printf("sync_bench: idle on line not measured (no simulator program beside this one)\n");
        shell.destroy_startup_windows();
        return 0;
    }
    QProcess peer;
    QStringList peer_options = {QStringLiteral("--presets"), presets, QStringLiteral("--meters"),
                                QString::number(kMeterReportMs)};
    if (build_has_advanced_hardware())
        peer_options << QStringLiteral("--advanced");
    peer.start(simulator, peer_options);
    if (!peer.waitForStarted(5000) || !run_until([&] { return peer.canReadLine(); }, 5000)) {
        std::fprintf(stderr, "simulator program did not start\n");
        return 1;
    }
    link.scanner().set_port_name(QString::fromLocal8Bit(peer.readLine()).trimmed());
    shell.panel_actions.set_control_radio(false);
    shell.windows.Connect_Form->on_RzBitBtn->click();
    if (!run_until([&] { return in_sync(); }, 30000) || !run_until([&] { return !link.access().AdrTimer->enabled(); }, 30000)) {
        std::fprintf(stderr, "not in sync with the simulator program: %s\n", boxes.describe().c_str());
        return 1;
    }
    const int meters = form->design().tables.display_list.size();
    run_for(1000);
    QString windows;
    const double median = median_percent(&windows);
    std::printf("sync_bench: idle on line, %d meters registered (at least %d wanted), reported every %d ms: "
                "%.2f %% of one core (windows:%s) (goal under %.1f %%): %s\n",
                meters, kMinMeters, kMeterReportMs, median, qPrintable(windows), kGoalPercent,
                meters >= kMinMeters && median < kGoalPercent ? "met" : "not met");
    link.go_off_line();
    run_until([&] { return !link.Series_Comm->is_open(); }, 5000);
    peer.kill();
    peer.waitForFinished(5000);
    shell.destroy_startup_windows();
    return 0;
}
