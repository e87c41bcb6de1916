// Opening a heavy mixed design in the started program: a document of 118 modules (the end
// modules and every registered module type in turn, in eight chains, each module with its
// control window and its controls) and 200 panel controls on the Monitor window (mirrors of
// the module windows' controls, every class in turn) is made once, then opened by fresh child
// processes of this benchmark, each running the program's start-up (offscreen, its heap
// reserved as the entry does) and then File
// Open of that document. The clock stops when the first turn of the event loop after the open
// is done (a zero-time timer posted after the open has fired), as the user sees it; the
// resident memory is taken at the same moment. Medians of several children. Goals: under
// 0.1 s and under 10 MiB. Each child then saves the design under another name (File > Save
// As, whose bytes are read back as File > Open reads a file before they are written): goal
// under 0.1 s.
#include "bench_support.h"
#include "heavy_design.h"

#include "app/main_form.h"
#include "app/shell.h"
#include "core/doc/brix_document.h"
#include "core/doc/document_commands.h"
#include "designer/module_window_services.h"
#include "dsp/dsp_design.h"
#include "dsp/ui/dspd_form.h"
#include "platform/heap_reserve.h"
#include "support/msgbox_recorder.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {
constexpr int kChildLimitMs = 120000;
constexpr int kRuns = 7;
constexpr double kGoalSeconds = 0.1;
constexpr double kGoalMiB = 10.0;
constexpr double kGoalSaveSeconds = 0.1;

int maker(int argc, char** argv, const QString& path)
{
    QApplication app(argc, argv);
    MsgBoxRecorder boxes;
    ProgramShell shell;
    QString error;
    if (!shell.run_startup(&error)) {
        std::fprintf(stderr, "start-up failed: %s\n", qPrintable(error));
        return 1;
    }
    const bool made = bench::make_heavy_document(shell, path);
    shell.destroy_startup_windows();
    return made ? 0 : 1;
}

int opener(int argc, char** argv, const QString& path)
{
    platform::reserve_heap_in_huge_pages(platform::kStartupHeapReserve); // as the program's entry
    QApplication app(argc, argv);
    MsgBoxRecorder boxes;
    ProgramShell shell;
    QString error;
    if (!shell.run_startup(&error)) {
        std::fprintf(stderr, "start-up failed: %s\n", qPrintable(error));
        return 1;
    }
    QCoreApplication::processEvents();
    const long before = bench::resident_kib();
    QElapsedTimer t;
    t.start();
    const bool opened = shell.windows.MainForm->documents().load_design_file(path);
    const double open_seconds = double(t.nsecsElapsed()) / 1e9;
    if (!opened) {
        std::fprintf(stderr, "open failed: %s\n", boxes.describe().c_str());
        return 1;
    }
    // The first turn of the event loop after the open: what the open posted (layouts, paints
    // of the windows it showed, deferred work) runs before this timer fires.
    double seconds = 0.0;
    long after = 0;
    QEventLoop loop; // the application's own quit would close the main window
    QTimer::singleShot(0, &loop, [&] {
        seconds = double(t.nsecsElapsed()) / 1e9;
        after = bench::resident_kib();
        loop.quit();
    });
    loop.exec();
    // Module windows the open made (the others wait until they are needed).
    int modules = 0, made = 0;
    if (TDSPDForm* form = shell.design_windows.current()) {
        for (const dsp_node_s* m : form->design().modules()) {
            ++modules;
            made += shell.module_windows.made_window_of(m) ? 1 : 0;
        }
    }
    // Then File > Save As of the design just opened: the writer, the read-back of its bytes as
    // File > Open reads a file, and the all-or-nothing write.
    const QString saved = path + QStringLiteral(".saved.orv");
    shell.windows.MainForm->documents().hooks().file_dialog = [&](const file_dialog_request_s&) { return saved; };
    t.restart();
    const bool was_saved = shell.windows.MainForm->documents().file_save_as();
    const double save_seconds = double(t.nsecsElapsed()) / 1e9;
    QFile::remove(saved);
    // The read-back alone, on the bytes that save wrote.
    const QByteArray bytes = shell.windows.MainForm->documents().document_bytes();
    t.restart();
    const bool reopens = document_reopen_refusal(bytes).isEmpty();
    const double readback_seconds = double(t.nsecsElapsed()) / 1e9;
    if (!was_saved || !reopens) {
        std::fprintf(stderr, "save failed: %s\n", boxes.describe().c_str());
        return 1;
    }
    std::printf("open_s=%.6f\nloop_s=%.6f\ngrowth_kib=%ld\nwindows=%d/%d\nsave_s=%.6f\nreadback_s=%.6f\n", open_seconds,
                seconds, after - before, made, modules, save_seconds, readback_seconds);
    std::fflush(stdout);
    shell.destroy_startup_windows();
    return 0;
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
    const QString path = files.filePath(QStringLiteral("large.orv"));
    QByteArray out;
    if (!bench::run_child(env, {QStringLiteral("--make"), path}, &out, kChildLimitMs))
        return 1;
    std::printf("%s", out.constData());
    std::vector<double> seconds, opens, mib, saves, readbacks;
    for (int i = 0; i < kRuns; ++i) {
        if (!bench::run_child(env, {QStringLiteral("--open"), path}, &out, kChildLimitMs))
            return 1;
        double s = -1, o = -1, kib = 0, sv = -1, rb = -1;
        QByteArray windows;
        for (const QByteArray& line : out.split('\n')) {
            if (line.startsWith("open_s="))
                o = line.mid(7).toDouble();
            else if (line.startsWith("loop_s="))
                s = line.mid(7).toDouble();
            else if (line.startsWith("growth_kib="))
                kib = line.mid(11).toDouble();
            else if (line.startsWith("windows="))
                windows = line.mid(8);
            else if (line.startsWith("readback_s="))
                rb = line.mid(11).toDouble();
            else if (line.startsWith("save_s="))
                sv = line.mid(7).toDouble();
        }
        saves.push_back(sv);
        readbacks.push_back(rb);
        seconds.push_back(s);
        opens.push_back(o);
        mib.push_back(kib / 1024.0);
        std::printf("run %d: open %.3f s, to the end of the first loop turn %.3f s, memory +%.1f MiB, module windows "
                    "made %s, then saved in %.3f s\n",
                    i + 1, o, s, kib / 1024.0, windows.constData(), sv);
    }
    const double s = bench::median(seconds), m = bench::median(mib), o = bench::median(opens);
    std::printf("%-66s %10.3f s    (part of the figure below, no goal of its own)\n",
                "open of the heavy mixed design (File Open alone)", o);
    bench::report("open of the heavy mixed design to the end of the first loop turn", s, "s", "< 0.1 s", s < kGoalSeconds);
    bench::report("memory the open adds", m, "MiB", "< 10 MiB", m < kGoalMiB);
    const double sv = bench::median(saves), rb = bench::median(readbacks);
    std::printf("%-66s %10.3f s    (part of the figure below, no goal of its own)\n",
                "read-back of the saved bytes (as File Open reads them)", rb);
    bench::report("File Save As of the opened design, read back before it replaces", sv, "s", "< 0.1 s",
                  sv >= 0 && sv < kGoalSaveSeconds);
    return 0;
}
