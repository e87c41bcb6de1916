// Time of one compile (logic only: refusal checks, partition, DSP passes, MCU table, commit,
// dumps; no dialog and no pauses) of a design of 60 modules of the starter types and 150
// wires. Prints the median of many runs; target: under 10 ms.
#include "app/shell.h"
#include "core/orv.h"
#include "dsp/compile_driver.h"
#include "dsp/dsp_design_host.h"
#include "dsp/dsp_design.h"
#include "dsp/fn_library.h"
#include "support/sample_designs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
using namespace sample_designs;

constexpr int kRuns = 60;
constexpr double kTargetMs = 10.0;

// Catalogue rows of the starter types, added when the installed catalogue lacks them.
const std::pair<int32_t, const char*> kStarterRows[] = {
    {kDelay, "Delay_1output,2,,El_Delay_1output,Fn_Delay_1output,Delay,70,20,1,1,,3,0,0E,0E,4"},
    {kBigMixer, "BigMixer_1,2,,El_BigMixer_1,Fn_BigMixer_1,Mixer 4*4,70,50,4,4,,3,0,0000E,0000E,32"},
    {kEq4, "Eq_4_Band,2,,El_Eq_4_Band,Fn_Eq_4_Band,EQ 4 Band,70,20,1,1,,3,0,0E,0E,66"},
    {kCompressor, "Compressor,2,,El_Compressor,Fn_Compressor,Compressor,70,20,1,1,,3,0,0E,0E,45"},
    {kHighLowPass, "Filter_High_Low_Pass,2,,El_Filter_High_Low_Pass,Fn_Filter_High_Low_Pass,High-Low Pass,70,20,1,1,,3,0,0E,0E,72"},
    {kSelector5, "Selector_5,2,,El_Selector_5,Fn_Selector_5,Selector 5*1,70,60,5,1,,3,0,00000E,0E,196"},
};

void load_catalogue(ModuleLibrary& library)
{
    library.load_catalogue();
    TOrv* module_catalogue = library.module_catalogue.get();
    QByteArray extra;
    for (const auto& [type, row] : kStarterRows) {
        bool found = false;
        for (module_catalogue->first(); !module_catalogue->end_record(); module_catalogue->next())
            found = found || module_catalogue->get_int(TOrv::kCatalogue, 16) == type;
        if (!found)
            extra += QByteArray(row) + '\n';
    }
    if (extra.isEmpty())
        return;
    QFile f(module_catalogue->file_path());
    QByteArray all = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    if (!all.isEmpty() && !all.endsWith('\n'))
        all += '\n';
    module_catalogue->load_bytes(all + extra, QString::fromLatin1(kFunObjTable));
    module_catalogue->kind = TOrv::kCatalogue;
}

// The shell's services without message boxes, always off line.
struct QuietServices : ShellDesignServices {
    using ShellDesignServices::ShellDesignServices;
    void message(const QString&, const QString&, design_box_icon) override {}
    bool check_offline(bool) override { return true; }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ProgramShell shell;
    QuietServices services(shell.context, shell.link);
    load_catalogue(shell.library);
    shell.library.init_dsp_function_lib();
    shell.context.editor_kind = document_kind::single_design;
    shell.context.set_sample_rate_code(0);

    DspDesign design(shell.context, shell.library, services);
    const int wires = build_strip(design);
    design.design_changed(0);
    std::printf("design: %d modules, %d wires, %zu parameter rows\n", design.module_count(), wires,
                shell.context.parameter_table.size());

    std::vector<double> times;
    QString error;
    for (int run = 0; run < kRuns; ++run) {
        // The estimate of one DSP holds more than 103 %: the bench times the passes, not the
        // refusal, so the last estimate is cleared before each compile.
        design.set_usage(0, dsp_usage_s{});
        QElapsedTimer t;
        t.start();
        const int result = compile_design(design, 1, nullptr, &error);
        times.push_back(static_cast<double>(t.nsecsElapsed()) / 1.0e6);
        if (result != kCompiled) {
            std::printf("compile failed: %s\n", error.toLocal8Bit().constData());
            return 1;
        }
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("compile: median %.3f ms over %d runs (min %.3f, max %.3f); target under %.1f ms: %s\n",
                median, kRuns, times.front(), times.back(), kTargetMs, median < kTargetMs ? "met" : "MISSED");
    return 0;
}
