// Opening the largest panel the program accepts: documents of 4096 group buttons (the most a
// design may hold), on the Monitor window alone (rows of ten) and nested three levels deep,
// with 1024 and 2048 buttons beside them to show how the times grow. Fresh child processes of
// this benchmark run the program's start-up (offscreen), then File Open of a document and the
// Monitor window shown, timed until the event loop has drawn it, and then File > New, timed
// until the new design's windows are drawn. Medians of several children; the open also in
// processor time of the program's thread, which other work on a shared machine does not
// lengthen. Goals: an open under 1 s and a New under 1 s for 4096 buttons, each growing in
// proportion to the buttons (4096 against 2048: under 2.5 times).
#include "bench_support.h"

#include "app/main_form.h"
#include "app/shell.h"
#include "core/doc/document.h"
#include "core/doc/document_commands.h"
#include "core/globe.h"
#include "designer/group_windows.h"
#include "designer/image_form.h"
#include "support/msgbox_recorder.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <map>

namespace {
constexpr int kChildLimitMs = 300000;
constexpr int kRuns = 5;
constexpr double kGoalSeconds = 1.0;
constexpr double kGoalGrowth = 2.5;

// One button's record; its window 150 x 200 beside the Monitor window.
group_button_record_s button_record(int level, int group, int member, int serial, const group_button_record_s* parent,
                                    int index)
{
    group_button_record_s b;
    b.left = 10 + (index % 40) * 60;
    b.top = 10 + (index / 40) * 32;
    b.width = 57;
    b.height = 30;
    b.caption = "Group" + QByteArray::number(group) + '_' + QByteArray::number(member);
    b.level = level;
    b.group_number = group;
    b.member_number = member;
    b.window_number = serial;
    if (parent) {
        b.parent_level = parent->level;
        b.parent_group_number = parent->group_number;
        b.parent_member_number = parent->member_number;
        b.parent_window_number = parent->window_number;
    }
    b.colour = 0x0000FF;
    b.window_left = 700;
    b.window_top = 100;
    b.window_width = 150;
    b.window_height = 200;
    return b;
}

// `count` buttons on the Monitor window in rows of ten.
std::vector<std::vector<group_button_record_s>> flat_panel(int count)
{
    std::vector<std::vector<group_button_record_s>> levels(1);
    for (int i = 0; i < count; ++i)
        levels[0].push_back(button_record(0, i / 10 + 1, i % 10 + 1, i + 1, nullptr, i));
    return levels;
}

// 4096 buttons: four rows of ten on the Monitor window, ten rows of ten in each of their
// windows, and the rest in rows of ten in the first window of level 1.
std::vector<std::vector<group_button_record_s>> nested_panel()
{
    std::vector<std::vector<group_button_record_s>> levels(3);
    int serial = 0;
    for (int i = 0; i < 40; ++i)
        levels[0].push_back(button_record(0, i / 10 + 1, i % 10 + 1, ++serial, nullptr, i));
    for (const group_button_record_s& p : levels[0])
        for (int i = 0; i < 100; ++i)
            levels[1].push_back(button_record(1, i / 10 + 1, i % 10 + 1, ++serial, &p, i));
    const group_button_record_s inner = levels[1][0];
    for (int i = 0; serial < kMaxGroupButtons; ++i)
        levels[2].push_back(button_record(2, i / 10 + 1, i % 10 + 1, ++serial, &inner, i));
    return levels;
}

bool start(ProgramShell& shell)
{
    QString error;
    if (!shell.run_startup(&error)) {
        std::fprintf(stderr, "start-up failed: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

int maker(int argc, char** argv, const QString& folder)
{
    QApplication app(argc, argv);
    MsgBoxRecorder boxes;
    ProgramShell shell;
    if (!start(shell))
        return 1;
    design_document_s doc;
    doc_error_s error;
    if (!read_design_document(shell.windows.MainForm->documents().document_bytes(), doc, error)) {
        std::fprintf(stderr, "empty design: %s\n", qPrintable(error.message()));
        return 1;
    }
    const std::map<QString, std::vector<std::vector<group_button_record_s>>> panels = {
        {QStringLiteral("flat_1024"), flat_panel(1024)},
        {QStringLiteral("flat_2048"), flat_panel(2048)},
        {QStringLiteral("flat_4096"), flat_panel(4096)},
        {QStringLiteral("nested_4096"), nested_panel()},
    };
    for (const auto& [name, levels] : panels) {
        doc.monitor.levels = levels;
        QString why;
        if (!save_file_bytes(QDir(folder).filePath(name + QStringLiteral(".orv")), write_design_document(doc), &why)) {
            std::fprintf(stderr, "%s\n", qPrintable(why));
            return 1;
        }
    }
    shell.destroy_startup_windows();
    return 0;
}

// Notes when the window watched (any window when none is named) is drawn.
struct PaintWatch : QObject {
    QWidget* window = nullptr;
    bool painted = false;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            auto* w = qobject_cast<QWidget*>(o);
            if (w && (window ? w->window() == window : w->isWindow()))
                painted = true;
        }
        return false;
    }
};

// Runs the event loop until the watched window has been drawn; the seconds since t started.
double until_drawn(PaintWatch& watch, const QElapsedTimer& t)
{
    if (!bench::run_until([&] { return watch.painted; }, 60000))
        return -1;
    return double(t.nsecsElapsed()) / 1e9;
}

int opener(int argc, char** argv, const QString& path)
{
    QApplication app(argc, argv);
    MsgBoxRecorder boxes;
    ProgramShell shell;
    if (!start(shell))
        return 1;
    TMainForm* main = shell.windows.MainForm;
    TImageForm* monitor = main->monitor_window();
    PaintWatch watch;
    qApp->installEventFilter(&watch);
    bench::run_for(200);

    // Open, then the Monitor window (which a new design closes) shown with its buttons.
    watch.window = monitor;
    watch.painted = false;
    QElapsedTimer t;
    t.start();
    const double cpu0 = bench::thread_cpu_ms();
    if (!main->documents().load_design_file(path)) {
        std::fprintf(stderr, "open failed: %s\n", boxes.describe().c_str());
        return 1;
    }
    const double read_s = double(t.nsecsElapsed()) / 1e9;
    main->ShowImageControlWindow1->trigger();
    const double open_s = until_drawn(watch, t);
    const double open_cpu_s = (bench::thread_cpu_ms() - cpu0) / 1e3;
    const int buttons = monitor->groups().levels().button_count();
    const size_t windows = monitor->groups().windows().size();

    // New, until the new design's windows are drawn.
    bench::run_for(200);
    watch.window = nullptr;
    watch.painted = false;
    t.restart();
    if (!main->documents().file_new()) {
        std::fprintf(stderr, "New failed: %s\n", boxes.describe().c_str());
        return 1;
    }
    const double new_s = until_drawn(watch, t);
    std::printf("read_s=%.6f\nopen_s=%.6f\nopen_cpu_s=%.6f\nnew_s=%.6f\nbuttons=%d\nwindows=%zu\n", read_s, open_s,
                open_cpu_s, new_s, buttons, windows);
    std::fflush(stdout);
    shell.destroy_startup_windows();
    return 0;
}

struct figures_s {
    double open_s = 0, open_cpu_s = 0, new_s = 0;
};

bool measure(const QProcessEnvironment& env, const QString& path, const char* name, figures_s& f)
{
    std::vector<double> opens, cpus, news;
    for (int i = 0; i < kRuns; ++i) {
        QByteArray out;
        if (!bench::run_child(env, {QStringLiteral("--open"), path}, &out, kChildLimitMs))
            return false;
        double o = -1, c = -1, n = -1;
        int buttons = 0, windows = 0;
        for (const QByteArray& line : out.split('\n')) {
            if (line.startsWith("open_s="))
                o = line.mid(7).toDouble();
            else if (line.startsWith("open_cpu_s="))
                c = line.mid(11).toDouble();
            else if (line.startsWith("new_s="))
                n = line.mid(6).toDouble();
            else if (line.startsWith("buttons="))
                buttons = line.mid(8).toInt();
            else if (line.startsWith("windows="))
                windows = line.mid(8).toInt();
        }
        opens.push_back(o);
        cpus.push_back(c);
        news.push_back(n);
        std::printf("%s run %d: %d buttons, %d windows made; open %.3f s (processor %.3f s), New %.3f s\n", name, i + 1,
                    buttons, windows, o, c, n);
    }
    f.open_s = bench::median(opens);
    f.open_cpu_s = bench::median(cpus);
    f.new_s = bench::median(news);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && QByteArray(argv[1]) == "--make")
        return maker(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (argc > 2 && QByteArray(argv[1]) == "--open")
        return opener(argc, argv, QString::fromLocal8Bit(argv[2]));

    QCoreApplication app(argc, argv);
    QTemporaryDir runtime, home, files;
    bench::link_installation(QCoreApplication::applicationDirPath(), home.path());
    const QProcessEnvironment env = bench::program_environment(runtime.path(), home.path());
    QByteArray out;
    if (!bench::run_child(env, {QStringLiteral("--make"), files.path()}, &out, kChildLimitMs))
        return 1;
    std::map<QString, figures_s> f;
    for (const char* name : {"flat_1024", "flat_2048", "flat_4096", "nested_4096"})
        if (!measure(env, files.filePath(QString::fromLatin1(name) + QStringLiteral(".orv")), name,
                     f[QString::fromLatin1(name)]))
            return 1;
    const figures_s& flat = f[QStringLiteral("flat_4096")];
    const figures_s& half = f[QStringLiteral("flat_2048")];
    const figures_s& nested = f[QStringLiteral("nested_4096")];
    bench::report("open of 4096 group buttons on the Monitor window, until drawn", flat.open_s, "s", "< 1 s",
                  flat.open_s < kGoalSeconds);
    bench::report("the same, processor time of the program's thread", flat.open_cpu_s, "s", "< 1 s",
                  flat.open_cpu_s < kGoalSeconds);
    bench::report("open of 4096 group buttons nested three levels deep, until drawn", nested.open_s, "s", "< 1 s",
                  nested.open_s < kGoalSeconds);
    bench::report("File > New after 4096 buttons on the Monitor window, until drawn", flat.new_s, "s", "< 1 s",
                  flat.new_s < kGoalSeconds);
    bench::report("File > New after 4096 nested buttons, until drawn", nested.new_s, "s", "< 1 s",
                  nested.new_s < kGoalSeconds);
    const double open_growth = flat.open_s / std::max(half.open_s, 1e-6);
    const double new_growth = flat.new_s / std::max(half.new_s, 1e-6);
    bench::report("open growth, 4096 against 2048 buttons", open_growth, "x", "< 2.5 x", open_growth < kGoalGrowth);
    bench::report("File > New growth, 4096 against 2048 buttons", new_growth, "x", "< 2.5 x", new_growth < kGoalGrowth);
    return 0;
}
