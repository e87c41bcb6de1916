// Time of one design_changed after an edit (loop check, active paths, load estimate) and the
// module pictures the design window draws for it at its next paint, on a design of 100
// modules and 300 wires. Prints the median of many runs and the share of each step; target:
// under 2 ms.
#include "app/shell.h"
#include "core/orv.h"
#include "dsp/dsp_design_host.h"
#include "dsp/dsp_design.h"
#include "dsp/fn_library.h"
#include "dsp/ui/module_pictures.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRuns = 300;
constexpr double kTargetMs = 2.0;

// Input module, Output module and a 4 x 4 mixer; no tables are named, so nothing is read.
const char kCatalogue[] =
    "Input module,1,,,,Input,60,90,0,8,,1,,E,00000000E,49\n"
    "Output module,1,,,,Output,60,90,8,0,,1,,00000000E,E,52\n"
    "BigMixer_1,1,,,,Mixer*4x4,60,40,4,4,,1,,0000E,0000E,32\n";

// Input, 98 mixers each fed on three inputs by the three modules before it, and the Output
// module fed by the last six outputs: 100 modules, 294 + 6 = 300 wires, no loop.
void build(DspDesign& d)
{
    std::vector<dsp_node_s*> mods;
    mods.push_back(d.add_module(49, {}, false, 0, 0, 0));
    for (int k = 1; k <= 98; ++k) {
        dsp_node_s* m = d.add_module(32, {}, false, 0, 20 * k, 10 * k);
        for (int i = 0; i < 3; ++i) {
            dsp_node_s* from = mods[static_cast<size_t>(std::max(0, k - 1 - i))];
            const int out = (k + i) % std::max<int>(1, from->output_count);
            d.connect(from, out, m, i);
        }
        mods.push_back(m);
    }
    dsp_node_s* out = d.add_module(52, {}, false, 0, 2200, 1000);
    for (int i = 0; i < 6; ++i)
        d.connect(mods[static_cast<size_t>(98 - i / 4)], i % 4, out, i);
}

// The shell's services without message boxes.
struct QuietServices : ShellDesignServices {
    using ShellDesignServices::ShellDesignServices;
    void message(const QString&, const QString&, design_box_icon) override {}
};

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

    DspDesign design(shell.context, shell.library, services);
    build(design);
    std::printf("design: %d modules, %d wires\n", design.module_count(), design.wire_count());
    if (!design.design_changed(kResetCompiled)) {
        std::printf("the design holds a loop\n");
        return 1;
    }

    // The pictures the design window paints from.
    ModulePictures pictures;
    const auto draw_pictures = [&pictures](DspDesign& d) {
        for (const dsp_node_s* m : d.modules())
            pictures.shown(*m);
    };
    draw_pictures(design);

    // Every run follows an edit: one wire in the middle of the design is cut or made again,
    // so active paths, module pictures and the estimate change each time.
    dsp_node_s* cut_from = design.modules()[49];
    dsp_node_s* cut_to = design.modules()[50];
    std::vector<double> ms;
    ms.reserve(kRuns);
    for (int r = 0; r < kRuns; ++r) {
        if (dsp_wire_s* w = cut_to->inputs[0].wire)
            design.delete_wire(w);
        else
            design.connect(cut_from, 0, cut_to, 0);
        QElapsedTimer t;
        t.start();
        design.design_changed(kResetCompiled);
        draw_pictures(design);
        ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];

    // Where the time goes: the steps of design_changed one by one.
    auto median_of = [&design](auto step) {
        std::vector<double> v;
        for (int r = 0; r < kRuns; ++r) {
            QElapsedTimer t;
            t.start();
            step(design);
            v.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        }
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("  loop check %.3f ms, active paths %.3f ms, module pictures %.3f ms, estimate %.3f ms\n",
                median_of([](DspDesign& d) { d.check_system_loop(); }),
                median_of([](DspDesign& d) { d.mark_active_paths(); }),
                median_of(draw_pictures),
                median_of([](DspDesign& d) { d.check_resource(1); }));
    std::printf("design_changed with the pictures: median %.3f ms, min %.3f ms, max %.3f ms over %d runs (target < %.1f ms)\n",
                median, ms.front(), ms.back(), kRuns, kTargetMs);
    std::printf("DSP0 load %.1f %%, %u lines\n", static_cast<double>(design.usage()[0].load),
                design.usage()[0].lines);
    shell.library.free_dsp_function_lib();
    return median < kTargetMs ? 0 : 2;
}
