// Start-up benchmark: time from process start to the first turn of the message loop with
// every window created (offscreen), median of several runs, and the peak memory of a run.
// Each run is a fresh child process of this program; the child stamps the monotonic clock
// when its message loop first runs, the parent stamps it just before starting the child.
#include "bench_support.h"

#include "app/shell.h"
#include "app/startup.h"
#include "core/build_config.h"
#include "platform/heap_reserve.h"
#include "platform/single_instance.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {
constexpr int kRuns = 7;
constexpr double kTargetSeconds = 0.5;

int64_t monotonic_ns()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

long peak_rss_kb()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

// One start as the program's entry runs it; prints the loop stamp and the peak memory.
int child(int argc, char** argv)
{
    platform::reserve_heap_in_huge_pages(platform::kStartupHeapReserve);
    QApplication app(argc, argv);
    const auto title = application_title(build::edition());
    platform::SingleInstance instance(title.value_or(QStringLiteral("tessaly")));
    if (!instance.acquire()) {
        std::fprintf(stderr, "another copy holds the lock\n");
        return 2;
    }
    ProgramShell shell;
    QString error;
    if (!shell.run_startup(&error)) {
        std::fprintf(stderr, "start-up failed: %s\n", qPrintable(error));
        return 1;
    }
    QTimer::singleShot(0, &app, [&] {
        std::printf("loop_ns=%lld\n", static_cast<long long>(monotonic_ns()));
        app.quit();
    });
    app.exec();
    std::printf("maxrss_kb=%ld\n", peak_rss_kb());
    std::fflush(stdout);
    shell.destroy_startup_windows();
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--child")
        return child(argc, argv);

    QCoreApplication app(argc, argv);
    QTemporaryDir runtime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("TESSALY_AUTO_ANSWER", "1");
    env.remove("TESSALY_DEBUG_LOG");

    std::vector<double> seconds;
    long max_rss = 0;
    for (int i = 0; i < kRuns; ++i) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProgram(QCoreApplication::applicationFilePath());
        p.setArguments({"--child"});
        const int64_t start = monotonic_ns();
        p.start();
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            std::fprintf(stderr, "run %d failed: %s\n", i + 1, p.readAllStandardError().constData());
            return 1;
        }
        int64_t loop = 0;
        long rss = 0;
        for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
            if (line.startsWith("loop_ns="))
                loop = line.mid(8).toLongLong();
            else if (line.startsWith("maxrss_kb="))
                rss = line.mid(10).toLong();
        }
        const double s = double(loop - start) / 1e9;
        seconds.push_back(s);
        max_rss = std::max(max_rss, rss);
        std::printf("run %d: %.3f s to the message loop, peak memory %ld KiB\n", i + 1, s, rss);
    }
    // First starts: a program folder of its own each time, without an account file (the two
    // built-in passwords are hashed).
    std::vector<double> first;
    for (int i = 0; i < kRuns; ++i) {
        QTemporaryDir home;
        bench::link_installation(QCoreApplication::applicationDirPath(), home.path());
        QFile::remove(home.filePath(QStringLiteral("AUD.DAT"))); // a link to one a run left
        QProcessEnvironment fresh = env;
        fresh.insert("TESSALY_HOME", home.path() + QLatin1Char('/'));
        QProcess p;
        p.setProcessEnvironment(fresh);
        p.setProgram(QCoreApplication::applicationFilePath());
        p.setArguments({"--child"});
        const int64_t start = monotonic_ns();
        p.start();
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            std::fprintf(stderr, "first start %d failed: %s\n", i + 1, p.readAllStandardError().constData());
            return 1;
        }
        for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
            if (line.startsWith("loop_ns="))
                first.push_back(double(line.mid(8).toLongLong() - start) / 1e9);
    }
    std::sort(first.begin(), first.end());
    if (!first.empty())
        std::printf("first start (no account file): median %.3f s over %zu runs (min %.3f, max %.3f)\n",
                    first[first.size() / 2], first.size(), first.front(), first.back());
    std::sort(seconds.begin(), seconds.end());
    const double median = seconds[seconds.size() / 2];
    std::printf("start-up: median %.3f s over %d runs (min %.3f, max %.3f), target under %.1f s: %s\n", median, kRuns,
                seconds.front(), seconds.back(), kTargetSeconds, median < kTargetSeconds ? "met" : "MISSED");
    std::printf("peak memory: %ld KiB\n", max_rss);
    return 0;
}
