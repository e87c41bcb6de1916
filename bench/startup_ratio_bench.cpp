// Start-up under a real X server with a window manager, as a ratio to a plain Qt program: this
// benchmark starts its own Xvfb and a light window manager on it (openbox, installed for the
// benchmarks by scripts/deps.sh `install_bench_deps`; without one it says so and measures
// without), and then, in turns, fresh child processes of itself that either run the program's
// start-up as its entry does (heap reserve, library warm-ups, single instance, splash, every
// start-up window, about picture and icon) or open one empty main window with Qt alone; their
// runtime folder is in memory, as a desktop session's is. Each child stamps the monotonic clock
// when its message loop first runs; the parent stamps it just before starting the child.
// Medians of several runs of each; goal: the program within 1.5 times the plain one.
#include "bench_support.h"

#include "app/shell.h"
#include "app/startup.h"
#include "core/build_config.h"
#include "platform/heap_reserve.h"
#include "platform/library_warm_up.h"
#include "platform/single_instance.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>
#include <string>

#include <sys/resource.h>

namespace {
constexpr int kRuns = 9;
constexpr double kGoalRatio = 1.5;

// Minor page faults of this process so far.
long page_faults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

int program_child(int argc, char** argv)
{
    platform::reserve_heap_in_huge_pages(platform::kStartupHeapReserve);
    const auto font_config = platform::LibraryWarmUp::font_config();
    QApplication app(argc, argv);
    const auto picture_formats = platform::LibraryWarmUp::picture_formats();
    app.setQuitOnLastWindowClosed(false);
    const auto title = application_title(build::edition());
    platform::SingleInstance instance(title.value_or(QApplication::applicationName()));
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
        std::printf("loop_ns=%lld\nfaults=%ld\n", static_cast<long long>(bench::monotonic_ns()), page_faults());
        std::fflush(stdout);
        // Then the splash's tick and the work left for after the first screen.
        bench::run_until([&] { return shell.first_screen_work_done(); }, 30000);
        std::printf("settled_ns=%lld\n", static_cast<long long>(bench::monotonic_ns()));
        std::fflush(stdout);
        app.quit();
    });
    app.exec();
    shell.destroy_startup_windows();
    return 0;
}

int plain_child(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow main;
    main.setWindowTitle(QStringLiteral("plain"));
    main.resize(800, 600);
    main.show();
    QTimer::singleShot(0, &app, [&] {
        std::printf("loop_ns=%lld\nfaults=%ld\n", static_cast<long long>(bench::monotonic_ns()), page_faults());
        std::fflush(stdout);
        app.quit();
    });
    return app.exec();
}

// Seconds from the start of a child to its first turn of the message loop (and, in
// *settled, to the end of the work the program leaves for after its first screen; in *faults,
// the child's page faults until its loop); negative on failure.
double run_child(const QProcessEnvironment& env, const char* mode, double* settled = nullptr, double* faults = nullptr)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProgram(QCoreApplication::applicationFilePath());
    p.setArguments({QString::fromLatin1(mode)});
    const int64_t start = bench::monotonic_ns();
    p.start();
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        std::fprintf(stderr, "%s child failed: %s\n", mode, p.readAllStandardError().constData());
        return -1.0;
    }
    double loop = -1.0;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        if (line.startsWith("loop_ns="))
            loop = double(line.mid(8).toLongLong() - start) / 1e9;
        else if (settled && line.startsWith("settled_ns="))
            *settled = double(line.mid(11).toLongLong() - start) / 1e9;
        else if (faults && line.startsWith("faults="))
            *faults = line.mid(7).toDouble();
    }
    return loop;
}

// Starts Xvfb on the first free display from :90; the display name, or empty.
QString start_xvfb(QProcess& server)
{
    for (int n = 90; n < 160; ++n) {
        if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n))
            || QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
            continue;
        server.setProgram(QStringLiteral("Xvfb"));
        server.setArguments({QStringLiteral(":%1").arg(n), QStringLiteral("-screen"), QStringLiteral("0"),
                             QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        server.start();
        if (!server.waitForStarted(5000))
            return {};
        if (bench::run_until([&] { return QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)); }, 5000))
            return QStringLiteral(":%1").arg(n);
        server.kill();
        server.waitForFinished(2000);
    }
    return {};
}

// Starts openbox on `display`; true once it runs (its start-up command has run).
bool start_window_manager(QProcess& wm, const QString& display, const QString& marker)
{
    const QString exe = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (exe.isEmpty())
        return false;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    wm.setProcessEnvironment(env);
    wm.setProgram(exe);
    wm.setArguments({QStringLiteral("--startup"), QStringLiteral("touch ") + marker});
    wm.start();
    if (!wm.waitForStarted(5000))
        return false;
    return bench::run_until([&] { return QFileInfo::exists(marker); }, 10000);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--program")
        return program_child(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--plain")
        return plain_child(argc, argv);

    QCoreApplication app(argc, argv);
    QProcess server;
    const QString display = start_xvfb(server);
    if (display.isEmpty()) {
        std::printf("startup_ratio_bench: no Xvfb could be started; nothing measured\n");
        return 0;
    }
    // A desktop session's runtime folder is in memory (/run/user/<uid>); where this machine has
    // such a folder for anyone, the children's is made there too, so that the single-instance
    // lock's sync to disk costs what it costs on a desktop.
    const QString memory_folder = QStringLiteral("/dev/shm");
    const QFileInfo shm(memory_folder);
    QTemporaryDir runtime(shm.isDir() && shm.isWritable() ? memory_folder + QStringLiteral("/tessaly-bench-XXXXXX")
                                                          : QDir::tempPath() + QStringLiteral("/tessaly-bench-XXXXXX"));
    QProcess wm;
    const bool managed = start_window_manager(wm, display, runtime.filePath(QStringLiteral("wm-started")));
    std::printf("window manager: %s\n", managed ? "openbox" : "none found (install_bench_deps in scripts/deps.sh)");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", display);
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("TESSALY_AUTO_ANSWER", "1");
    env.remove("TESSALY_DEBUG_LOG");
    env.remove("WAYLAND_DISPLAY");

    // One start of each first, so both find the fonts and libraries in the page cache.
    run_child(env, "--plain");
    run_child(env, "--program");
    std::vector<double> program, plain, settled, program_faults, plain_faults;
    for (int i = 0; i < kRuns; ++i) {
        double s = -1.0, fa = 0, fb = 0;
        const double a = run_child(env, "--plain", nullptr, &fa);
        const double b = run_child(env, "--program", &s, &fb);
        if (a < 0 || b < 0)
            break;
        plain.push_back(a);
        program.push_back(b);
        settled.push_back(s);
        plain_faults.push_back(fa);
        program_faults.push_back(fb);
        std::printf("run %d: plain Qt program %.3f s, program %.3f s (work after the first screen done at %.3f s)\n",
                    i + 1, a, b, s);
    }
    if (managed) {
        wm.terminate();
        wm.waitForFinished(5000);
    }
    server.terminate();
    server.waitForFinished(5000);
    if (program.empty())
        return 1;
    const double pm = bench::median(program), qm = bench::median(plain);
    const double ratio = pm / qm;
    const char* where = managed ? "under Xvfb and openbox" : "under Xvfb, no window manager";
    bench::report((std::string("start-up to the message loop ") + where + ", program").c_str(), pm, "s", "", true);
    bench::report((std::string("start-up to the message loop ") + where + ", plain Qt").c_str(), qm, "s", "", true);
    bench::report("start-up ratio program / plain Qt program", ratio, "x", "<= 1.5x", ratio <= kGoalRatio);
    bench::report("start-up, work after the first screen done (splash tick incl.)",
                  bench::median(settled), "s", "", true);
    bench::report("page faults until the message loop, program", bench::median(program_faults), "", "", true);
    bench::report("page faults until the message loop, plain Qt", bench::median(plain_faults), "", "", true);
    return 0;
}
