// Time of one rebuild of a 60-module design (150 wires, channel bindings of every kind) from
// its DSP and MCU images: check, modules with their parameter rows, line scan, wires, silent
// compile, rebinding and the compile with the MCU table. Prints the median of many runs, in
// wall-clock time and in the thread's processor time (steadier on a loaded machine);
// target: under 20 ms.
#include "app/shell.h"
#include "core/design_context.h"
#include "core/orv.h"
#include "dsp/compile_driver.h"
#include "dsp/design_rebuild.h"
#include "dsp/dsp_design_host.h"
#include "dsp/device_images.h"
#include "dsp/dsp_design.h"
#include "dsp/fn_library.h"
#include "support/sample_designs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {
using namespace sample_designs;

// Forty runs is an even count, so each median below is the element at index 20 after sorting, the
// upper of the two middle values.
constexpr int kRuns = 40;
// Checked only against the median wall-clock time of the whole rebuild; the DSP step and processor
// time are printed without a target.
constexpr double kTargetMs = 20.0;

// Catalogue rows of the starter types, added when the installed catalogue lacks them.
const std::pair<int32_t, const char*> kStarterRows[] = {
    {kDelay, "Delay_1output,2,,El_Delay_1output,Fn_Delay_1output,Delay,70,20,1,1,,3,0,0E,0E,4"},
    {kBigMixer, "BigMixer_1,2,,El_BigMixer_1,Fn_BigMixer_1,Mixer 4*4,70,50,4,4,,3,0,0000E,0000E,32"},
    {kEq4, "Eq_4_Band,2,,El_Eq_4_Band,Fn_Eq_4_Band,EQ 4 Band,70,20,1,1,,3,0,0E,0E,66"},
    {kCompressor, "Compressor,2,,El_Compressor,Fn_Compressor,Compressor,70,20,1,1,,3,0,0E,0E,45"},
    {kHighLowPass, "Filter_High_Low_Pass,2,,El_Filter_High_Low_Pass,Fn_Filter_High_Low_Pass,High-Low Pass,70,20,1,1,,3,0,0E,0E,72"},
    {kSelector5, "Selector_5,2,,El_Selector_5,Fn_Selector_5,Selector 5*1,70,60,5,1,,3,0,00000E,0E,196"},
};

// Loads the installed catalogue, then reloads it from the file's bytes with every missing starter
// row appended; the file on disk is not rewritten.
void load_catalogue(ModuleLibrary& library)
{
    library.load_catalogue();
    TOrv* catalogue = library.module_catalogue.get();
    QByteArray extra;
    for (const auto& [type, row] : kStarterRows) {
        bool found = false;
        // Each starter type rescans the catalogue from its first record; once a match is found the
        // short-circuit skips further reads, but the walk still runs to the end.
        for (catalogue->first(); !catalogue->end_record(); catalogue->next())
            found = found || catalogue->get_int(TOrv::kCatalogue, 16) == type;
        // Column 16 held no such type number, so this starter row is queued for appending.
        if (!found)
            extra += QByteArray(row) + '\n';
    }
    // With every starter present, the catalogue stays exactly as the library loaded it.
    if (extra.isEmpty())
        return;
    QFile f(catalogue->file_path());
    // A file that cannot be opened gives an empty array, so the catalogue is then built from the
    // queued rows alone.
    QByteArray all = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    // Without this newline, the first appended row would join the file's last row.
    if (!all.isEmpty() && !all.endsWith('\n'))
        all += '\n';
    catalogue->load_bytes(all + extra, QString::fromLatin1(kFunObjTable));
    catalogue->kind = TOrv::kCatalogue;
}

using outs = std::vector<std::pair<dsp_node_s*, int>>;

// A few rows of every kind bound to channels: check buttons to TTL inputs and outputs, knobs
// to analogue inputs.
void bind_channels(DesignContext& ctx)
{
    // Each kind is capped: TTL inputs go up to 12 rows on channels 1 to 8 (the ninth Bypass row
    // wraps to channel 1), while TTL outputs and analogue inputs each take up to 8 rows on
    // channels 1 to 8.
    int ttl_in = 0, ttl_out = 0, analog = 0;
    for (int r = 0; r < ctx.row_count(); ++r) {
        const parameterlist& p = ctx.parameter_table[static_cast<size_t>(r)];
        // Rows that already have a link or a channel are left as they are.
        if (p.level_link != -1 || p.level_channel != -1)
            continue;
        if (p.display_text == "Bypass" && ttl_in < 12)
            ctx.set_ttl_in_channel(r, 1 + ttl_in++ % 8);
        else if (p.display_text == "Mute" && ttl_out < 8)
            ctx.set_ttl_out_channel(r, 1 + ttl_out++);
        else if (p.display_text == "Threshold" && analog < 8)
            ctx.set_ttl_analog_channel(r, 1 + analog++);
    }
}

double thread_ms()
{
    timespec ts{};
    // This is the processor time of the calling thread only, not of the whole process.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    // For example, 2 s and 500000 ns give 2000.5 ms.
    return static_cast<double>(ts.tv_sec) * 1.0e3 + static_cast<double>(ts.tv_nsec) / 1.0e6;
}

double median_of(std::vector<double> v)
{
    // Sorting a copy leaves the caller's vector in its original order.
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The shell's services without message boxes, always off line.
struct QuietServices : ShellDesignServices {
    using ShellDesignServices::ShellDesignServices;
    // Messages are dropped, so no run waits on a dialog.
    void message(const QString&, const QString&, design_box_icon) override {}
    bool check_offline(bool) override { return true; }
};

} // namespace

int main(int argc, char** argv)
{
    // A platform the caller sets in the environment is kept; otherwise the offscreen one is used.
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
    bind_channels(shell.context);
    QString error;
    design.set_usage(0, dsp_usage_s{}); // the bench times the rebuild, not the load refusal
    // The images below are built from the pools this compile fills, so a failed compile ends the
    // bench.
    if (compile_design(design, 1, nullptr, &error) != kCompiled) {
        std::printf("compile failed: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    // The images are built once, outside the timing, so every run rebuilds from the same bytes.
    const device_images_s images = build_device_images(design.tables.pools, image_header_s{0, 0, "bench.orv"});
    std::printf("design: %d modules, %d wires, %zu parameter rows; DSP image %lld bytes\n", design.module_count(),
                wires, shell.context.parameter_table.size(), static_cast<long long>(images.dsp.size()));

    const design_env_s env{shell.context, shell.library, services};
    std::vector<double> times, dsp_times, cpu_times;
    for (int run = 0; run < kRuns; ++run) {
        rebuild_failure_s failure;
        // The processor stamp is taken before the wall timer starts, so both cover the same work.
        const double cpu_start = thread_ms();
        QElapsedTimer t;
        t.start();
        std::unique_ptr<RebuiltDesign> r = reverse_dsp_table(env, images.dsp, images.dsp.size(), &failure);
        // Read before the MCU step, this value covers the DSP table alone; the next reading covers
        // both steps.
        dsp_times.push_back(static_cast<double>(t.nsecsElapsed()) / 1.0e6);
        // A null result skips the MCU step and marks the run as failed.
        const bool ok = r && reverse_mcu_table(*r, images.mcu, images.mcu.size(), &failure);
        times.push_back(static_cast<double>(t.nsecsElapsed()) / 1.0e6);
        cpu_times.push_back(thread_ms() - cpu_start);
        if (!ok) {
            std::printf("rebuild failed: %s %s\n", failure.text.toLocal8Bit().constData(),
                        failure.detail.toLocal8Bit().constData());
            return 1;
        }
        // Only the first run prints the counts and whether the rebuilt tables equal the images.
        if (run == 0)
            std::printf("rebuilt: %d modules, %d wires; tables equal: DSP %s, MCU %s\n", r->design()->module_count(),
                        r->design()->wire_count(), r->dsp_matches ? "yes" : "no", r->mcu_matches ? "yes" : "no");
    }
    // Sorting in place makes front and back the minimum and maximum reported below.
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    const double cpu = median_of(cpu_times);
    std::printf("DSP table step: median %.3f ms; processor time of the whole rebuild: median %.3f ms\n",
                median_of(dsp_times), cpu);
    std::printf("rebuild: median %.3f ms over %d runs (min %.3f, max %.3f); target under %.1f ms: %s\n", median, kRuns,
                times.front(), times.back(), kTargetMs, median < kTargetMs ? "met" : "MISSED");
    return 0;
}
