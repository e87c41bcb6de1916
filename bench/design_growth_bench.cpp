// What an edit of the DSP design costs as the design grows: design_changed (loop check, active
// paths, module pictures, load estimate and partition) after one wire in the middle is cut or
// made again, on designs of 10 to 400 modules with three wires a module (an Input module, 4 x 4
// mixers each fed on three inputs by the modules before it, the Output module fed by the last
// ones). Medians of the thread's processor time over many runs; the growth is given as the
// exponent of the curve between 50 and 400 modules (1.0 is linear).
#include "bench_support.h"

#include "app/shell.h"
#include "app/shell_design_services.h"
#include "dsp/dsp_design_host.h"
#include "dsp/dsp_design.h"
#include "dsp/fn_library.h"

#include <QApplication>

#include <cmath>

namespace {

constexpr double kGoalAt100Ms = 0.25;
constexpr double kGoalExponent = 1.2; // linear, with room for the machine's noise

// Input module, Output module and a 4 x 4 mixer; no tables are named, so nothing is read.
const char kCatalogue[] =
    "Input module,1,,,,Input,60,90,0,8,,1,,E,00000000E,49\n"
    "Output module,1,,,,Output,60,90,8,0,,1,,00000000E,E,52\n"
    "BigMixer_1,1,,,,Mixer*4x4,60,40,4,4,,1,,0000E,0000E,32\n";

// Input, n - 2 mixers each fed on three inputs by the three modules before it, and the Output
// module fed by the last six outputs: n modules, 3 (n - 2) + 6 wires, no loop.
void build(DspDesign& d, int n)
{
    std::vector<dsp_node_s*> mods;
    mods.push_back(d.add_module(49, {}, false, 0, 0, 0));
    for (int k = 1; k <= n - 2; ++k) {
        dsp_node_s* m = d.add_module(32, {}, false, 0, (20 * k) % 2400, (10 * k) % 1900);
        for (int i = 0; i < 3; ++i) {
            dsp_node_s* from = mods[static_cast<size_t>(std::max(0, k - 1 - i))];
            const int out = (k + i) % std::max<int>(1, from->output_count);
            d.connect(from, out, m, i);
        }
        mods.push_back(m);
    }
    dsp_node_s* out = d.add_module(52, {}, false, 0, 2200, 1000);
    for (int i = 0; i < 6; ++i)
        d.connect(mods[mods.size() - 1 - static_cast<size_t>(i / 4)], i % 4, out, i);
}

struct QuietServices : ShellDesignServices {
    using ShellDesignServices::ShellDesignServices;
    void message(const QString&, const QString&, design_box_icon) override {}
};

struct point_s {
    int modules = 0;
    int wires = 0;
    double ms = 0.0;
    double estimate_ms = 0.0;
};

point_s measure(ProgramShell& shell, DspDesignHost& services, int n)
{
    DspDesign design(shell.context, shell.library, services);
    build(design, n);
    design.design_changed(kResetCompiled);
    const int runs = n <= 100 ? 400 : 100;
    dsp_node_s* cut_from = design.modules()[static_cast<size_t>(n / 2 - 1)];
    dsp_node_s* cut_to = design.modules()[static_cast<size_t>(n / 2)];
    std::vector<double> ms, est;
    for (int r = 0; r < runs; ++r) {
        if (dsp_wire_s* w = cut_to->inputs[0].wire)
            design.delete_wire(w);
        else
            design.connect(cut_from, 0, cut_to, 0);
        const double c0 = bench::thread_cpu_ms();
        design.design_changed(kResetCompiled);
        ms.push_back(bench::thread_cpu_ms() - c0);
        const double c1 = bench::thread_cpu_ms();
        design.check_resource(1);
        est.push_back(bench::thread_cpu_ms() - c1);
    }
    return {n, design.wire_count(), bench::median(ms), bench::median(est)};
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ProgramShell shell;
    QuietServices services(shell.context, shell.link);
    shell.library.load_catalogue_bytes(QByteArray(kCatalogue), QStringLiteral("Fun_Obj_table"));
    shell.library.init_dsp_function_lib();
    shell.context.editor_kind = document_kind::single_design;

    std::vector<point_s> curve;
    for (int n : {10, 25, 50, 100, 200, 400}) {
        curve.push_back(measure(shell, services, n));
        const point_s& p = curve.back();
        std::printf("%4d modules, %4d wires: design_changed %8.3f ms (%.2f us a module), estimate alone %8.3f ms\n",
                    p.modules, p.wires, p.ms, 1000.0 * p.ms / p.modules, p.estimate_ms);
    }
    const point_s& at100 = curve[3];
    const point_s& at50 = curve[2];
    const point_s& at400 = curve[5];
    const double exponent = std::log(at400.ms / at50.ms) / std::log(double(at400.modules) / at50.modules);
    bench::report("design_changed, 100 modules / 300 wires", at100.ms, "ms", "< 0.25 ms", at100.ms < kGoalAt100Ms);
    bench::report("design_changed at 400 modules", at400.ms, "ms", "(linear)", true);
    bench::report("growth exponent of design_changed, 50 to 400 modules", exponent, "", "<= 1.2 (linear)",
                  exponent <= kGoalExponent);
    shell.library.free_dsp_function_lib();
    return 0;
}
