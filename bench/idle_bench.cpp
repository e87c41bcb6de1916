// CPU time of the program idle off line, as a share of one core. The link probes its
// remembered port all the time while off line; this measures what that costs:
//   1. the link object with its windows (connect window, link window, the shell's wiring)
//      in this process, real timers, probing a silent simulator port;
//   2. the same with a remembered port that cannot be opened;
//   3. the real program as its own process (offscreen), probing a silent simulator port,
//      when the program's executable sits beside this one;
//   4. the real program with a remembered port that cannot be opened (a port unplugged).
// Each is measured over three windows and the median is reported: other work on the machine
// makes single windows vary. Goal: under 2 % of one core for the idle program.
#include "bench_support.h"

#include "app/link_window_wiring.h"
#include "comm/link_session.h"
#include "comm/ui/com_form.h"
#include "comm/ui/connect_form.h"
#include "platform/clock_timer.h"
#include "platform/heap_reserve.h"
#include "tools/procsim/procsim_pty.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>
#include <sys/resource.h>
#include <unistd.h>

namespace {
constexpr int kWarmUpMs = 1000;
constexpr int kProgramWarmUpMs = 4000;
constexpr int kWindowMs = 4000; // one measurement window
constexpr int kWindows = 3;     // the median of these is reported (other work on the machine varies)
constexpr double kGoalPercent = 2.0;
const char* const kMissingPort = "/dev/tessaly-no-such-port";

double cpu_seconds_self()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// utime + stime of a process from /proc, in seconds; negative when it cannot be read.
double cpu_seconds_of(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1.0;
    const QByteArray line = f.readAll();
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return -1.0;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // After the name: state is field 3, utime field 14, stime field 15 (1-based in proc(5)).
    if (fields.size() < 13)
        return -1.0;
    const double ticks = double(sysconf(_SC_CLK_TCK));
    return (fields[11].toDouble() + fields[12].toDouble()) / ticks;
}

// Runs the event loop for ms milliseconds (sleeping while nothing happens).
void run_for(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Median over the windows of the percent of one core that `cpu_seconds` grows by.
double median_percent(const std::function<double()>& cpu_seconds, QString* all)
{
    std::vector<double> shares;
    for (int w = 0; w < kWindows; ++w) {
        const double before = cpu_seconds();
        QElapsedTimer wall;
        wall.start();
        run_for(kWindowMs);
        const double after = cpu_seconds();
        if (before < 0 || after < 0)
            return -1.0;
        shares.push_back(100.0 * (after - before) / (double(wall.nsecsElapsed()) / 1e9));
        *all += QStringLiteral(" %1").arg(shares.back(), 0, 'f', 2);
    }
    std::sort(shares.begin(), shares.end());
    return shares[shares.size() / 2];
}

// Percent of one core that the link objects take while idle, probing `port`.
double link_objects_percent(const QString& port, QString* all)
{
    qputenv("TESSALY_PORTS", port.toLocal8Bit());
    LinkSession link;
    TConnect_Form connect_window(link);
    TCOM_Form link_window(link);
    LinkWindowWiring shell(link, link_windows_s{nullptr, nullptr, nullptr, &link_window});
    link.start();
    run_for(kWarmUpMs);
    const double percent = median_percent(cpu_seconds_self, all);
    std::printf("idle_bench:   connection memo lines %d, port list reads %llu\n",
                link_window.Connect_Memo->document()->blockCount(),
                static_cast<unsigned long long>(link.scanner().port_enumerations()));
    return percent;
}

// Percent of one core that the real program takes idle, or a negative value when it is not
// there or did not start.
double program_percent(const QString& port, QString* all)
{
    const QString exe = QCoreApplication::applicationDirPath() + QStringLiteral("/tessaly");
    if (!QFileInfo::exists(exe))
        return -1.0;
    QTemporaryDir runtime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TESSALY_PORTS"), port);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TESSALY_AUTO_ANSWER"), QStringLiteral("1"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProgram(exe);
    program.start();
    if (!program.waitForStarted(5000))
        return -1.0;
    run_for(kProgramWarmUpMs);
    const qint64 pid = program.processId();
    const double percent = median_percent([pid] { return cpu_seconds_of(pid); }, all);
    program.kill();
    program.waitForFinished(5000);
    return percent;
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::reserve_heap_in_huge_pages(platform::kStartupHeapReserve); // as the program's entry
    QApplication app(argc, argv);
    ProcSimPty sim;
    if (!sim.open()) {
        std::fprintf(stderr, "no pseudo-terminal: %s\n", qPrintable(sim.error_text()));
        return 1;
    }
    sim.sim().faults.silent = true;

    QString windows;
    const double silent = link_objects_percent(sim.device_path(), &windows);
    std::printf("idle_bench: link objects probing a silent port: %.2f %% of one core (windows:%s)\n", silent,
                qPrintable(windows));
    windows.clear();
    const double missing = link_objects_percent(QLatin1String(kMissingPort), &windows);
    std::printf("idle_bench: link objects with a port that cannot be opened: %.2f %% of one core (windows:%s)\n",
                missing, qPrintable(windows));
    windows.clear();
    const double program = program_percent(sim.device_path(), &windows);
    if (program >= 0)
        std::printf("idle_bench: the program probing a silent port: %.2f %% of one core (windows:%s)\n", program,
                    qPrintable(windows));
    else
        std::printf("idle_bench: the program was not measured (executable missing or not started)\n");
    windows.clear();
    const double program_missing = program_percent(QLatin1String(kMissingPort), &windows);
    if (program_missing >= 0)
        std::printf("idle_bench: the program with a port that cannot be opened: %.2f %% of one core (windows:%s)\n",
                    program_missing, qPrintable(windows));
    bench::report("idle off line, link objects, silent port", silent, "%", "< 2 %", silent < kGoalPercent);
    bench::report("idle off line, link objects, port that cannot be opened", missing, "%", "< 2 %", missing < kGoalPercent);
    if (program >= 0)
        bench::report("idle off line, the program, silent port", program, "%", "< 2 %", program < kGoalPercent);
    if (program_missing >= 0)
        bench::report("idle off line, the program, port that cannot be opened", program_missing, "%", "< 2 %",
                      program_missing < kGoalPercent);
    return 0;
}
