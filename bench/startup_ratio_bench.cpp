// Start-up under a real X server with a window manager, as a ratio to a plain Qt program: this
// benchmark starts its own Xvfb and a light window manager on it (openbox, installed for the
// benchmarks by scripts/deps.sh `install_bench_deps`; without one it says so and measures
// without), and then, in turns, fresh child processes of itself that either run the program's
// start-up as its entry does (heap reserve, library warm-ups, single instance, splash, every
// start-up window, about picture and icon) or open one empty main window with Qt alone; their
// runtime folder is in memory, as a desktop session's is. Each child stamps the monotonic clock
// when its message loop first runs; the parent stamps it just before starting the child.
// Medians of several runs of each; goal: the program within 1.5 times the plain one.
//
// A third child builds a window set like the program's start-up in Qt alone, without any of the
// program's work: the entry's heap reserve and warm-ups, a splash shown first, a main window
// with menus and tool bars, about as many windows and widgets of each Qt kind as the program
// makes, and the five windows the program shows at start. Its time is what those windows cost
// any Qt program on this machine; the benchmark prints it and the widget counts of both.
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
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>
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

// What a child prints when its message loop first runs.
void print_loop_stamp()
{
    std::printf("loop_ns=%lld\nfaults=%ld\n", static_cast<long long>(bench::monotonic_ns()), page_faults());
    std::fflush(stdout);
}

void print_widget_count()
{
    std::printf("widgets=%lld\n", static_cast<long long>(QApplication::allWidgets().size()));
    std::fflush(stdout);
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
        print_loop_stamp();
        print_widget_count();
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
        print_loop_stamp();
        app.quit();
    });
    return app.exec();
}

// Widgets of one Qt kind that the program's start-up windows hold, about as many (the widgets
// Qt makes inside them, such as scroll bars and headers, come with them).
struct widget_kind_s {
    int count;
    QWidget* (*make)(QWidget* parent, const QString& text);
};

const widget_kind_s kStartupWidgetKinds[] = {
    {119, [](QWidget* p, const QString& t) -> QWidget* { return new QLabel(t, p); }},
    {112, [](QWidget* p, const QString& t) -> QWidget* { return new QPushButton(t, p); }},
    {70, [](QWidget* p, const QString& t) -> QWidget* { return new QRadioButton(t, p); }},
    {64, [](QWidget* p, const QString&) -> QWidget* { return new QLineEdit(p); }},
    {53, [](QWidget* p, const QString& t) -> QWidget* { return new QGroupBox(t, p); }},
    {23, [](QWidget* p, const QString& t) -> QWidget* { return new QCheckBox(t, p); }},
    {17,
     [](QWidget* p, const QString& t) -> QWidget* {
         auto* box = new QComboBox(p);
         box->addItems({t, t + QStringLiteral(" 2"), t + QStringLiteral(" 3")});
         return box;
     }},
    {11, [](QWidget* p, const QString&) -> QWidget* { return new QProgressBar(p); }},
    {10, [](QWidget* p, const QString&) -> QWidget* { return new QPlainTextEdit(p); }},
    {5, [](QWidget* p, const QString&) -> QWidget* { return new QTableWidget(8, 4, p); }},
    {5, [](QWidget* p, const QString&) -> QWidget* { return new QListWidget(p); }},
    {4, [](QWidget* p, const QString&) -> QWidget* { return new QSpinBox(p); }},
    {2, [](QWidget* p, const QString&) -> QWidget* { return new QTreeWidget(p); }},
    {2, [](QWidget* p, const QString&) -> QWidget* { return new QTabWidget(p); }},
    {1, [](QWidget* p, const QString&) -> QWidget* { return new QScrollArea(p); }},
    {1, [](QWidget* p, const QString&) -> QWidget* { return new QSplitter(p); }},
};
constexpr size_t kStartupWindows = 42;   // top-level windows at the program's loop, besides the splash
constexpr int kWindowsShownAtStart = 5;  // besides the splash: main, status, presets, palette, design
constexpr int kMenus = 20;
constexpr int kToolBars = 5;
constexpr int kToolButtonsPerBar = 8;

int window_set_child(int argc, char** argv)
{
    platform::reserve_heap_in_huge_pages(platform::kStartupHeapReserve);
    const auto font_config = platform::LibraryWarmUp::font_config();
    QApplication app(argc, argv);
    const auto picture_formats = platform::LibraryWarmUp::picture_formats();

    QWidget splash(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint);
    QImage picture(400, 250, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    auto* image = new QLabel(&splash);
    image->setPixmap(QPixmap::fromImage(picture));
    image->setGeometry(0, 0, 400, 250);
    auto* bar = new QProgressBar(&splash);
    bar->setGeometry(0, 250, 400, 16);
    splash.resize(400, 266);
    splash.show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    std::vector<std::unique_ptr<QWidget>> windows;
    auto main = std::make_unique<QMainWindow>();
    main->setWindowTitle(QStringLiteral("Main"));
    for (int m = 0; m < kMenus; ++m) {
        QMenu* menu = main->menuBar()->addMenu(QStringLiteral("Menu %1").arg(m));
        for (int i = 0; i < 6; ++i)
            menu->addAction(QStringLiteral("Command %1.%2").arg(m).arg(i));
    }
    for (int t = 0; t < kToolBars; ++t) {
        QToolBar* tools = main->addToolBar(QStringLiteral("Tools %1").arg(t));
        for (int i = 0; i < kToolButtonsPerBar; ++i)
            tools->addAction(QStringLiteral("Tool %1").arg(i));
    }
    main->statusBar();
    main->resize(1000, 75);
    main->setFixedHeight(main->sizeHint().height());
    windows.push_back(std::move(main));
    while (windows.size() < kStartupWindows) {
        auto w = std::make_unique<QWidget>();
        w->setWindowTitle(QStringLiteral("Window %1").arg(windows.size() + 1));
        w->resize(420, 320);
        windows.push_back(std::move(w));
    }
    int made = 0;
    for (const widget_kind_s& kind : kStartupWidgetKinds)
        for (int i = 0; i < kind.count; ++i, ++made) {
            QWidget* parent = windows[1 + made % (windows.size() - 1)].get();
            QWidget* w = kind.make(parent, QStringLiteral("Text %1").arg(made));
            w->setObjectName(QStringLiteral("Widget%1").arg(made));
            w->setGeometry((made * 37) % 300, (made * 23) % 260, 100, 22);
        }
    for (int i = 0; i < kWindowsShownAtStart; ++i)
        windows[i]->show();
    bar->setValue(100);
    splash.repaint();
    QTimer::singleShot(0, &app, [&] {
        print_loop_stamp();
        print_widget_count();
        app.quit();
    });
    return app.exec();
}

// What one start of a child gave: seconds from its start to its first turn of the message loop
// (negative on failure) and to the end of the work the program leaves for after its first screen,
// its page faults until its loop, the widgets it has then.
struct child_run_s {
    double loop = -1.0;
    double settled = -1.0;
    double faults = 0;
    double widgets = 0;
};

child_run_s run_child(const QProcessEnvironment& env, const char* mode)
{
    child_run_s run;
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProgram(QCoreApplication::applicationFilePath());
    p.setArguments({QString::fromLatin1(mode)});
    const int64_t start = bench::monotonic_ns();
    p.start();
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        std::fprintf(stderr, "%s child failed: %s\n", mode, p.readAllStandardError().constData());
        return run;
    }
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        if (line.startsWith("loop_ns="))
            run.loop = double(line.mid(8).toLongLong() - start) / 1e9;
        else if (line.startsWith("settled_ns="))
            run.settled = double(line.mid(11).toLongLong() - start) / 1e9;
        else if (line.startsWith("faults="))
            run.faults = line.mid(7).toDouble();
        else if (line.startsWith("widgets="))
            run.widgets = line.mid(8).toDouble();
    }
    return run;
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
    if (argc > 1 && QByteArray(argv[1]) == "--window-set")
        return window_set_child(argc, argv);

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

    // One start of each first, so that all find the fonts and libraries in the page cache.
    const char* const modes[] = {"--plain", "--program", "--window-set"};
    for (const char* mode : modes)
        run_child(env, mode);
    std::vector<child_run_s> runs[3];
    for (int i = 0; i < kRuns; ++i) {
        child_run_s r[3];
        for (int m = 0; m < 3; ++m)
            r[m] = run_child(env, modes[m]);
        if (r[0].loop < 0 || r[1].loop < 0 || r[2].loop < 0)
            break;
        for (int m = 0; m < 3; ++m)
            runs[m].push_back(r[m]);
        std::printf("run %d: plain Qt program %.3f s, program %.3f s (work after the first screen done at %.3f s), "
                    "its window set in Qt alone %.3f s\n",
                    i + 1, r[0].loop, r[1].loop, r[1].settled, r[2].loop);
    }
    if (managed) {
        wm.terminate();
        wm.waitForFinished(5000);
    }
    server.terminate();
    server.waitForFinished(5000);
    if (runs[0].empty())
        return 1;
    const auto median_of = [&](int mode, double child_run_s::*field) {
        std::vector<double> v;
        for (const child_run_s& r : runs[mode])
            v.push_back(r.*field);
        return bench::median(v);
    };
    const double qm = median_of(0, &child_run_s::loop), pm = median_of(1, &child_run_s::loop),
                 window_set = median_of(2, &child_run_s::loop);
    const double ratio = pm / qm;
    const std::string where = managed ? "under Xvfb and openbox" : "under Xvfb, no window manager";
    const std::string to_loop = "start-up to the message loop " + where;
    bench::report((to_loop + ", program").c_str(), pm, "s", "", true);
    bench::report((to_loop + ", plain Qt").c_str(), qm, "s", "", true);
    bench::report("start-up ratio program / plain Qt program", ratio, "x", "<= 1.5x", ratio <= kGoalRatio);
    bench::report("start-up, work after the first screen done (splash tick incl.)", median_of(1, &child_run_s::settled),
                  "s", "", true);
    bench::report((to_loop + ", the program's window set in Qt alone").c_str(), window_set, "s", "", true);
    bench::report("start-up ratio window set in Qt alone / plain Qt program", window_set / qm, "x", "", true);
    bench::report("widgets at the message loop, program", median_of(1, &child_run_s::widgets), "", "", true);
    bench::report("widgets at the message loop, window set in Qt alone", median_of(2, &child_run_s::widgets), "", "",
                  true);
    bench::report("page faults until the message loop, program", median_of(1, &child_run_s::faults), "", "", true);
    bench::report("page faults until the message loop, plain Qt", median_of(0, &child_run_s::faults), "", "", true);
    return 0;
}
