// Compile at the processor's capacity, as the user feels it: the compile driver run in the
// started program (every start-up window made, the hidden debug views attached as in a real
// run, each module with its control window) on
//   1. the largest design of channel strips that the processor holds (DSP0's estimate at most
//      103 %), and
//   2. the 60-module strip with 150 wires (over 103 %: its last estimate is cleared before each
//      compile, so the passes run), its first compile of the session (the first of this
//      process) timed alone, then compiles each after an edit's design_changed (not timed),
// beside the compiler alone (no windows, no debug view) on the same designs. Medians of many
// runs, wall clock, the thread's processor time and its page faults (fresh memory, which a
// first compile meets); no debug-log file is set. The program is timed once start-up's work
// after the first screen is done.
#include "bench_support.h"

#include "app/shell.h"
#include "app/shell_design_services.h"
#include "core/orv.h"
#include "dsp/compile_driver.h"
#include "dsp/dsp_design_host.h"
#include "dsp/dsp_design.h"
#include "dsp/fn_library.h"
#include "dsp/ui/dspd_form.h"
#include "platform/heap_reserve.h"
#include "support/msgbox_recorder.h"
#include "support/sample_designs.h"

#include <QApplication>
#include <QTemporaryDir>

namespace {

constexpr int kRuns = 40;
constexpr double kCapacityGoalMs = 5.0;
constexpr double kStripProgramGoalMs = 2.0;
constexpr double kStripAloneGoalMs = 2.0;

struct timing_s {
    double wall_ms = 0.0;
    double cpu_ms = 0.0;
    double page_faults = 0.0; // of the thread: each is fresh memory touched
};

// Page faults of the calling thread so far.
long thread_page_faults()
{
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_minflt + u.ru_majflt;
}

// Median wall and processor time of `kRuns` compiles; false when one fails.
bool time_compiles(DspDesign& d, timing_s& out)
{
    std::vector<double> wall, cpu, faults;
    const bool over = d.usage()[0].load > kCompileLoadLimit;
    for (int r = 0; r < kRuns; ++r) {
        d.design_changed(0);
        if (over)
            d.set_usage(0, dsp_usage_s{});
        QString error;
        QElapsedTimer t;
        const long f0 = thread_page_faults();
        const double c0 = bench::thread_cpu_ms();
        t.start();
        const int result = compile_design(d, 1, nullptr, &error);
        wall.push_back(double(t.nsecsElapsed()) / 1e6);
        cpu.push_back(bench::thread_cpu_ms() - c0);
        faults.push_back(double(thread_page_faults() - f0));
        if (result != kCompiled) {
            std::fprintf(stderr, "compile failed: %s\n", qPrintable(error));
            return false;
        }
        QCoreApplication::processEvents();
    }
    out = {bench::median(wall), bench::median(cpu), bench::median(faults)};
    return true;
}

// The first compile of the session, alone; false when it fails.
bool time_first_compile(DspDesign& d, timing_s& out)
{
    if (d.usage()[0].load > kCompileLoadLimit)
        d.set_usage(0, dsp_usage_s{});
    QString error;
    QElapsedTimer t;
    const long f0 = thread_page_faults();
    const double c0 = bench::thread_cpu_ms();
    t.start();
    const int result = compile_design(d, 1, nullptr, &error);
    out = {double(t.nsecsElapsed()) / 1e6, bench::thread_cpu_ms() - c0, double(thread_page_faults() - f0)};
    if (result != kCompiled) {
        std::fprintf(stderr, "compile failed: %s\n", qPrintable(error));
        return false;
    }
    QCoreApplication::processEvents();
    return true;
}

// The shell's services without message boxes, always off line.
struct QuietServices : ShellDesignServices {
    using ShellDesignServices::ShellDesignServices;
    void message(const QString&, const QString&, design_box_icon) override {}
    bool check_offline(bool) override { return true; }
};

// The compiler alone: a bare program (no window), the designs built with their rows.
bool compiler_alone(timing_s& capacity, timing_s& strip, int& capacity_modules)
{
    ProgramShell shell;
    QuietServices services(shell.context, shell.link);
    shell.library.load_catalogue();
    shell.library.init_dsp_function_lib();
    shell.context.editor_kind = document_kind::single_design;
    {
        DspDesign d(shell.context, shell.library, services);
        sample_designs::build_to_capacity(d);
        d.design_changed(0);
        capacity_modules = d.module_count();
        if (!time_compiles(d, capacity))
            return false;
    }
    shell.context.parameter_table.clear();
    DspDesign d(shell.context, shell.library, services);
    sample_designs::build_strip(d);
    d.design_changed(0);
    return time_compiles(d, strip);
}

void print(const char* what, const timing_s& t, double goal)
{
    char goal_text[32];
    std::snprintf(goal_text, sizeof goal_text, "< %.0f ms", goal);
    bench::report(what, t.wall_ms, "ms", goal_text, t.wall_ms < goal);
    std::printf("%-66s %10.3f ms (processor time of the thread)\n", "", t.cpu_ms);
    std::printf("%-66s %10.0f    (page faults)\n", "", t.page_faults);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("TESSALY_DEBUG_LOG");
    QTemporaryDir runtime, home;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    platform::reserve_heap_in_huge_pages(platform::kStartupHeapReserve); // as the program's entry
    QApplication app(argc, argv);
    bench::link_installation(QCoreApplication::applicationDirPath(), home.path());
    qputenv("TESSALY_HOME", home.path().toLocal8Bit());
    MsgBoxRecorder boxes;

    // The started program first, so that its first compile is the first of the process.
    ProgramShell shell;
    QString error;
    if (!shell.run_startup(&error)) {
        std::fprintf(stderr, "start-up failed: %s\n", qPrintable(error));
        return 1;
    }
    // Up to the end of start-up's work after the first screen (its table check reads every
    // function-definition table), as before any click of the user's.
    if (!bench::run_until([&shell] { return shell.first_screen_work_done(); }, 10000)) {
        std::fprintf(stderr, "start-up did not finish its work after the first screen\n");
        return 1;
    }
    TDSPDForm* form = shell.design_windows.current();
    if (!form) {
        std::fprintf(stderr, "no design window\n");
        return 1;
    }
    timing_s program_capacity, program_strip, program_first;
    {
        DspDesign& d = form->design();
        const int wires = sample_designs::build_strip(d);
        form->design_changed(0);
        std::printf("strip: %d modules, %d wires, DSP0 %.1f %%\n", d.module_count(), wires, double(d.usage()[0].load));
        if (!time_first_compile(d, program_first))
            return 1;
        std::printf("strip compiled: %zu parameter rows, %d DSP and %d MCU hash entries\n",
                    shell.context.parameter_table.size(), d.tables.hash.dsp_entry_count(),
                    d.tables.hash.mcu_entry_count());
        if (!time_compiles(d, program_strip))
            return 1;
        d.delete_all_modules();
    }
    {
        DspDesign& d = form->design();
        sample_designs::build_to_capacity(d);
        form->design_changed(0);
        std::printf("design that fills the processor: %d modules, %d wires, DSP0 %.1f %%, %zu parameter rows\n",
                    d.module_count(), d.wire_count(), double(d.usage()[0].load), shell.context.parameter_table.size());
        if (!time_compiles(d, program_capacity))
            return 1;
        d.delete_all_modules();
    }
    shell.destroy_startup_windows();

    timing_s alone_capacity, alone_strip;
    int capacity_modules = 0;
    if (!compiler_alone(alone_capacity, alone_strip, capacity_modules))
        return 1;

    print("compile, design that fills the processor, started program", program_capacity, kCapacityGoalMs);
    print("compile, design that fills the processor, compiler alone", alone_capacity, kCapacityGoalMs);
    print("compile, 60-module / 150-wire strip, started program, first of the session", program_first,
          kStripProgramGoalMs);
    print("compile, 60-module / 150-wire strip, started program, after an edit", program_strip, kStripProgramGoalMs);
    print("compile, 60-module / 150-wire strip, compiler alone", alone_strip, kStripAloneGoalMs);
    std::printf("(%d modules fill the processor)\n", capacity_modules);
    return 0;
}
