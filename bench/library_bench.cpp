// Module library benchmark.
//  1. Start-up with every table loaded: the module catalogue read, the 104 types registered
//     with their function tables, every installed table checked, and the palette built;
//     median of several runs; goal under 0.3 s.
//  2. Compile (logic only, as compile_bench: no dialog, no pauses) of the largest design of
//     mixed types that fits the processor (DSP0 at most 103 %): eight paths from the Input to
//     the Output module, the registered types added in turn, cheapest first, one more round
//     after another until none fits; its median against the median of a 60-module design of
//     the starter types (the design of compile_bench), as a ratio; goal at most 1.5.
#include "app/shell.h"
#include "app/shell_design_services.h"
#include "core/ui/tree_form.h"
#include "dsp/compile_driver.h"
#include "dsp/dsp_design.h"
#include "dsp/fn_library.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

namespace {

constexpr int kStartRuns = 9;
constexpr int kCompileRuns = 40;
constexpr double kStartGoalSeconds = 0.3;
constexpr double kRatioGoal = 1.5;
constexpr float kCompileLimit = 103.0f;
constexpr int32_t kInput = 49, kOutput = 52;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The shell's services without message boxes, always off line.
struct QuietServices : ShellDesignServices {
    using ShellDesignServices::ShellDesignServices;
    void message(const QString&, const QString&, design_box_icon) override {}
    bool check_offline(bool) override { return true; }
};

struct Paths {
    explicit Paths(DspDesign& design) : d(design) {}
    DspDesign& d;
    dsp_node_s* in = nullptr;
    std::vector<dsp_node_s*> last; // the last module of each path
    int placed = 0;

    dsp_node_s* place(int32_t type)
    {
        dsp_node_s* m = d.add_module(type, {}, false, 0, 120 * (placed % 20), 80 * (placed / 20));
        ++placed;
        if (m)
            d.create_component_form(m, {});
        return m;
    }
    void start()
    {
        in = place(kInput);
        last.assign(8, nullptr);
    }
    // Appends a module to path k (its input 0 from the path's last output 0).
    bool append(int k, int32_t type)
    {
        dsp_node_s* m = place(type);
        if (!m)
            return false;
        dsp_node_s* from = last[static_cast<size_t>(k)] ? last[static_cast<size_t>(k)] : in;
        d.connect(from, last[static_cast<size_t>(k)] ? 0 : k, m, 0);
        last[static_cast<size_t>(k)] = m;
        return true;
    }
    void finish()
    {
        dsp_node_s* out = place(kOutput);
        for (int k = 0; k < 8; ++k) {
            dsp_node_s* from = last[static_cast<size_t>(k)] ? last[static_cast<size_t>(k)] : in;
            d.connect(from, last[static_cast<size_t>(k)] ? 0 : k, out, k);
        }
        d.design_changed(0);
    }
};

// 60 modules of the starter types on eight paths: per path an equaliser, a compressor, a
// high/low-pass and a band-pass filter, an invert, a 2-way crossover and a delay (56), and
// two further inverts on two paths.
void build_starter_design(DspDesign& d)
{
    Paths p{d};
    p.start();
    for (int k = 0; k < 8; ++k)
        for (int32_t t : {66, 45, 72, 73, 80, 77, 4})
            p.append(k, t);
    p.append(0, 80);
    p.append(1, 80);
    p.finish();
}

// The largest mixed design that fits: every registered type but the end modules, cheapest
// first (its load with one input and one output on DSP0), added round after round while
// the estimate stays within the compile limit.
int build_largest_design(DspDesign& d, const ModuleLibrary& library)
{
    struct candidate_s {
        int32_t type;
        float cost;
    };
    std::vector<candidate_s> types;
    for (const fn_descriptor_s* t : library.module_registry) {
        if (t->type_id == kInput || t->type_id == kOutput || t->blocks.empty() || !t->has_catalogue_row)
            continue;
        types.push_back({t->type_id, t->blocks.front().cost(1, 0, 1, 0)});
    }
    std::stable_sort(types.begin(), types.end(), [](const auto& a, const auto& b) { return a.cost < b.cost; });
    const fn_descriptor_s* in = library.find_module_by_id(kInput);
    const fn_descriptor_s* out = library.find_module_by_id(kOutput);
    float load = in->blocks.front().cost(0, 0, 8, 0) + out->blocks.front().cost(8, 0, 0, 0);
    Paths p{d};
    p.start();
    int added = 0, k = 0;
    for (bool more = true; more;) {
        more = false;
        for (const auto& c : types) {
            if (load + c.cost > kCompileLimit - 0.5f)
                continue;
            p.append(k, c.type);
            k = (k + 1) % 8;
            load += c.cost;
            ++added;
            more = true;
        }
    }
    p.finish();
    return added + 2;
}

double compile_median(DspDesign& design, QString* error)
{
    std::vector<double> times;
    for (int run = 0; run < kCompileRuns; ++run) {
        QElapsedTimer t;
        t.start();
        const int result = compile_design(design, 1, nullptr, error);
        times.push_back(static_cast<double>(t.nsecsElapsed()) / 1.0e6);
        if (result != kCompiled)
            return -1.0;
    }
    return median(times);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // 1. Start-up with every table.
    std::vector<double> starts;
    int registered = 0, problems = 0;
    for (int run = 0; run < kStartRuns; ++run) {
        ProgramShell shell;
        TTreeForm palette;
        palette.set_library(&shell.library);
        QElapsedTimer t;
        t.start();
        shell.library.load_catalogue();
        shell.library.init_dsp_function_lib();
        palette.load_component_tree(document_kind::single_design);
        starts.push_back(static_cast<double>(t.nsecsElapsed()) / 1.0e9);
        registered = shell.library.registration_count;
        problems = static_cast<int>(shell.library.load_errors.size());
    }
    const double start = median(starts);
    std::printf("start-up with all tables: %d types, %d table problems, median %.3f s over %d runs; goal under %.1f s: %s\n",
                registered, problems, start, kStartRuns, kStartGoalSeconds, start < kStartGoalSeconds ? "met" : "MISSED");

    // 2. Compile of the largest mixed design against the 60-module design.
    ProgramShell shell;
    QuietServices services(shell.context, shell.link);
    shell.library.load_catalogue();
    shell.library.init_dsp_function_lib();
    shell.context.editor_kind = document_kind::single_design;
    QString error;

    DspDesign starter(shell.context, shell.library, services);
    build_starter_design(starter);
    const float starter_load = starter.usage()[0].load;
    // The starter design's estimate lies above the compile limit: the passes are timed, not
    // the refusal, so the estimate is cleared (as compile_bench does).
    std::vector<double> starter_times;
    for (int run = 0; run < kCompileRuns; ++run) {
        starter.set_usage(0, dsp_usage_s{});
        QElapsedTimer t;
        t.start();
        if (compile_design(starter, 1, nullptr, &error) != kCompiled) {
            std::printf("60-module design: compile failed: %s\n", qPrintable(error));
            return 1;
        }
        starter_times.push_back(static_cast<double>(t.nsecsElapsed()) / 1.0e6);
    }
    const double starter_ms = median(starter_times);
    std::printf("60-module starter design: %d modules, DSP0 %.1f %%, compile median %.3f ms\n", starter.module_count(),
                starter_load, starter_ms);
    shell.context.parameter_table.clear();

    DspDesign largest(shell.context, shell.library, services);
    const int modules = build_largest_design(largest, shell.library);
    const float load = largest.usage()[0].load;
    const double largest_ms = compile_median(largest, &error);
    if (largest_ms < 0) {
        std::printf("largest design: compile failed: %s\n", qPrintable(error));
        return 1;
    }
    std::set<int32_t> kinds;
    for (const dsp_node_s* m : largest.modules())
        kinds.insert(m->type ? m->type->type_id : -1);
    const double ratio = largest_ms / starter_ms;
    std::printf("largest mixed design that fits: %d modules of %zu types, DSP0 %.1f %% (limit %.0f %%), %zu parameter "
                "rows, compile median %.3f ms\n",
                modules, kinds.size(), load, kCompileLimit, shell.context.parameter_table.size(), largest_ms);
    std::printf("compile ratio largest / 60-module: %.2f; goal at most %.1f: %s\n", ratio, kRatioGoal,
                ratio <= kRatioGoal ? "met" : "MISSED");
    return 0;
}
