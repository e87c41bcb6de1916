// Opening a large design in the started program: a document of 118 modules (the end modules,
// two compressors and inverters, in eight chains, each module with its control window and its
// controls) and 200 panel controls on the Monitor window (mirrors of the module windows'
// controls, every class in turn) is made once, then opened by
// fresh child processes of this benchmark, each running the program's start-up (offscreen)
// and then File Open of that document. Each child reports the time of the open and how much
// its resident memory grew; medians of several children. Goals: under 0.1 s and under 10 MiB.
#include "bench_support.h"

#include "app/main_form.h"
#include "app/shell.h"
#include "controls/control_registry.h"
#include "controls/param_control.h"
#include "core/doc/document_commands.h"
#include "designer/image_form.h"
#include "dsp/design_editor.h"
#include "dsp/dsp_design.h"
#include "dsp/ui/dspd_form.h"
#include "support/msgbox_recorder.h"
#include "support/sample_designs.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <map>

namespace {
constexpr int kModules = 118;
constexpr int kPanelControls = 200;
constexpr int kRuns = 7;
constexpr double kGoalSeconds = 0.1;
constexpr double kGoalMiB = 10.0;

// Makes the document at `path`: modules dropped as the user drops them, wired in strips, and
// mirrors of their controls pasted on the Monitor window, every control class in turn.
bool make_document(ProgramShell& shell, const QString& path)
{
    TDSPDForm* form = shell.design_windows.current();
    if (!form)
        return false;
    DesignEditor& editor = form->editor();
    DspDesign& d = form->design();
    dsp_node_s* in = editor.drop_module(sample_designs::kInput, "Input module", 10, 10);
    dsp_node_s* out = editor.drop_module(sample_designs::kOutput, "Output module", 10, 500);
    if (!in || !out)
        return false;
    std::vector<dsp_node_s*> last(8, in);
    for (int k = 0; k < kModules - 2; ++k) {
        const bool compressor = k < 2;
        dsp_node_s* m = editor.drop_module(compressor ? sample_designs::kCompressor : sample_designs::kInvert,
                                           compressor ? "Compressor" : "Invert", 100 + 60 * (k % 14), 40 + 45 * (k / 14));
        if (!m)
            return false;
        const int ch = k % 8;
        d.connect(last[static_cast<size_t>(ch)], last[static_cast<size_t>(ch)] == in ? ch : 0, m, 0);
        last[static_cast<size_t>(ch)] = m;
    }
    for (int ch = 0; ch < 8; ++ch)
        d.connect(last[static_cast<size_t>(ch)], last[static_cast<size_t>(ch)] == in ? ch : 0, out, ch);
    form->design_changed(0);

    TMainForm* main = shell.windows.MainForm;
    main->ShowImageControlWindow1->trigger();
    TImageForm* monitor = main->monitor_window();
    // Rows by the class of their module-window control, taken in turns.
    std::map<QByteArray, std::vector<int>> by_class;
    int main_controls = 0;
    for (int r = 0; r < shell.context.row_count(); ++r) {
        const QByteArray cls = control_class_name(shell.controls.main_control(r));
        if (!cls.isEmpty()) {
            by_class[cls].push_back(r);
            ++main_controls;
        }
    }
    const int mirrors = kPanelControls;
    int placed = 0;
    for (size_t turn = 0; placed < mirrors; ++turn) {
        bool any = false;
        for (const auto& [cls, rows] : by_class) {
            if (turn >= rows.size() || placed >= mirrors)
                continue;
            any = true;
            shell.context.control_clipboard.clear();
            shell.context.control_clipboard.push_back({rows[turn], cls});
            monitor->editor().mouse_down(panel_button::right, {10 + 70 * (placed % 20), 10 + 60 * (placed / 20)});
            monitor->Paste1Click();
            ++placed;
        }
        if (!any)
            break;
    }
    shell.context.control_clipboard.clear();
    std::printf("document: %d modules, %d wires, %d parameter rows, %d controls in module windows, %zu on the "
                "Monitor window\n",
                d.module_count(), d.wire_count(), shell.context.row_count(), main_controls,
                monitor->placed_controls().size());
    main->documents().hooks().file_dialog = [path](const file_dialog_request_s&) { return path; };
    return main->documents().file_save_as();
}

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
    const bool made = make_document(shell, path);
    shell.destroy_startup_windows();
    return made ? 0 : 1;
}

int opener(int argc, char** argv, const QString& path)
{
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
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    const long after = bench::resident_kib();
    if (!opened) {
        std::fprintf(stderr, "open failed: %s\n", boxes.describe().c_str());
        return 1;
    }
    std::printf("open_s=%.6f\ngrowth_kib=%ld\n", seconds, after - before);
    std::fflush(stdout);
    shell.destroy_startup_windows();
    return 0;
}

bool run_child(const QProcessEnvironment& env, const QStringList& args, QByteArray* out)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), args);
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        std::fprintf(stderr, "child %s failed: %s\n", qPrintable(args.join(' ')), p.readAllStandardError().constData());
        return false;
    }
    *out = p.readAllStandardOutput();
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
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("TESSALY_HOME", home.path());
    env.insert("TESSALY_AUTO_ANSWER", "1");
    env.remove("TESSALY_DEBUG_LOG");
    const QString path = files.filePath(QStringLiteral("large.orv"));
    QByteArray out;
    if (!run_child(env, {QStringLiteral("--make"), path}, &out))
        return 1;
    std::printf("%s", out.constData());
    std::vector<double> seconds, mib;
    for (int i = 0; i < kRuns; ++i) {
        if (!run_child(env, {QStringLiteral("--open"), path}, &out))
            return 1;
        double s = -1, kib = 0;
        for (const QByteArray& line : out.split('\n')) {
            if (line.startsWith("open_s="))
                s = line.mid(7).toDouble();
            else if (line.startsWith("growth_kib="))
                kib = line.mid(11).toDouble();
        }
        seconds.push_back(s);
        mib.push_back(kib / 1024.0);
        std::printf("run %d: open %.3f s, memory +%.1f MiB\n", i + 1, s, kib / 1024.0);
    }
    const double s = bench::median(seconds), m = bench::median(mib);
    bench::report("open of 118 modules and 200 panel controls, started program", s, "s", "< 0.1 s", s < kGoalSeconds);
    bench::report("memory the open adds", m, "MiB", "< 10 MiB", m < kGoalMiB);
    return 0;
}
