// A whole store of a design's tables into the processor simulator over a pseudo-terminal: a
// 1774-byte DSP table (100 parameter words), the processor's answer, then the 2048-byte MCU
// table and its answer, through the link's table store with its real timers. The time is
// given as a ratio to the bound that one frame per transmit tick (10 ms) sets (goal: within
// 1.1).
#include "bench_support.h"
#include "fixed_tables_design.h"

#include "comm/link_design_port.h"
#include "comm/link_session.h"
#include "comm/ui/com_form.h"
#include "comm/ui/connect_form.h"
#include "dsp/device_images.h"
#include "dsp/memory_pools.h"
#include "platform/vcl_timer.h"
#include "tools/procsim/procsim_pty.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <functional>

namespace {
constexpr int kDspBytes = bench::kFixedDspBytes;
constexpr int kMcuBytes = bench::kFixedMcuBytes;
constexpr int kRounds = 5;

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ProcSimPty sim;
    if (!sim.open()) {
        std::fprintf(stderr, "no pseudo-terminal: %s\n", qPrintable(sim.error_text()));
        return 1;
    }
    qputenv("TESSALY_PORTS", sim.device_path().toLocal8Bit());
    bench::FixedTablesDesign design;
    LinkSession link;
    link.open_design().set_design_port(design);
    TConnect_Form connect_window(link);
    TCOM_Form link_window(link);
    link.start();
    link.scanner().Connect_Timer->set_enabled(false);
    if (!link.go_on_line(sim.device_path()) || !bench::run_until([&] { return link.device_on_line(); }, 3000)) {
        std::fprintf(stderr, "simulator did not come on line\n");
        return 1;
    }
    const int frames = (kDspBytes + 9) / 10 + 2 + (kMcuBytes + 9) / 10 + 2;
    double total_seconds = 0.0;
    double best = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        sim.sim().presets[0] = ProcSim::Preset{};
        QElapsedTimer t;
        t.start();
        link.send_configuration();
        if (!bench::run_until([&] { return !link.table_store().running(); }, 30000)) {
            std::fprintf(stderr, "store did not end\n");
            return 1;
        }
        const double seconds = double(t.nsecsElapsed()) / 1e9;
        if (link.table_store().failed(StoreTable::Dsp) || link.table_store().failed(StoreTable::Mcu) || sim.sim().presets[0].dsp_table != design.dsp
            || sim.sim().presets[0].mcu_table != design.mcu) {
            std::fprintf(stderr, "stored tables differ\n");
            return 1;
        }
        total_seconds += seconds;
        best = std::min(best, seconds);
    }
    const double bound = frames * kTransmitIntervalMs / 1000.0;
    const double mean = total_seconds / kRounds;
    std::printf("store_bench: %d frames (DSP %d bytes, MCU %d bytes) and two answers\n", frames, kDspBytes, kMcuBytes);
    std::printf("store_bench: mean %.3f s, best %.3f s\n", mean, best);
    std::printf("store_bench: bound of one frame per %d ms tick: %.3f s, ratio %.2f (goal 1.10)\n",
                kTransmitIntervalMs, bound, mean / bound);
    return 0;
}
