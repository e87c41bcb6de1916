// A whole store of a design's tables into the processor simulator over a pseudo-terminal paced
// at 115200 baud both ways (the simulator in a thread of its own): a 1774-byte DSP table (100 parameter words), the processor's
// answer, then the 2048-byte MCU table and its answer, through the link's table store with its
// real timers. The time is set against the wire time of its frames (every byte both ways, ten
// bits a byte): the program's pace in percent of the wire's (goal: at least 95 %).
#include "bench_support.h"
#include "fixed_tables_design.h"

#include "comm/link_design_port.h"
#include "comm/link_session.h"
#include "comm/ui/com_form.h"
#include "comm/ui/connect_form.h"
#include "dsp/device_images.h"
#include "dsp/memory_pools.h"
#include "platform/clock_timer.h"
#include "tools/procsim/procsim_paced.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <functional>

namespace {
constexpr int kDspBytes = bench::kFixedDspBytes;
constexpr int kMcuBytes = bench::kFixedMcuBytes;
constexpr int kRounds = 5;
constexpr int kBaud = 115200;
constexpr double kGoalPercent = 95.0;

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    PacedProcSim sim;
    if (!sim.open(kBaud)) {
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
    if (!link.go_on_line(sim.device_path()) || !bench::wait_until([&] { return link.device_on_line(); }, 3000)) {
        std::fprintf(stderr, "simulator did not come on line\n");
        return 1;
    }
    const int frames = (kDspBytes + 9) / 10 + 2 + (kMcuBytes + 9) / 10 + 2;
    double total_seconds = 0.0, total_wire = 0.0;
    double best = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        sim.with_sim([](ProcSim& s) { s.presets[0] = ProcSim::Preset{}; });
        bench::run_for(100);
        const quint64 in0 = sim.bytes_in(), out0 = sim.bytes_out();
        QElapsedTimer t;
        t.start();
        link.send_configuration();
        if (!bench::wait_until([&] { return !link.table_store().running(); }, 30000)) {
            std::fprintf(stderr, "store did not end\n");
            return 1;
        }
        const double seconds = double(t.nsecsElapsed()) / 1e9;
        const ProcSim::Preset stored = sim.with_sim([](ProcSim& s) { return s.presets[0]; });
        if (link.table_store().failed(StoreTable::Dsp) || link.table_store().failed(StoreTable::Mcu)
            || stored.dsp_table != design.dsp || stored.mcu_table != design.mcu) {
            std::fprintf(stderr, "stored tables differ\n");
            return 1;
        }
        const quint64 to_sim = sim.bytes_in() - in0, from_sim = sim.bytes_out() - out0;
        const double wire = double(to_sim + from_sim) * 10.0 / kBaud;
        total_seconds += seconds;
        total_wire += wire;
        best = std::min(best, seconds);
        std::printf("round %d: %.3f s, wire time of its frames %.3f s (%llu bytes to, %llu from the processor)\n",
                    round + 1, seconds, wire, static_cast<unsigned long long>(to_sim),
                    static_cast<unsigned long long>(from_sim));
    }
    const double mean = total_seconds / kRounds, wire = total_wire / kRounds;
    const double percent = 100.0 * wire / mean;
    std::printf("store: %d frames (DSP %d bytes, MCU %d bytes) and two answers; best %.3f s\n", frames, kDspBytes,
                kMcuBytes, best);
    bench::report("store at 115200 baud, mean time", mean, "s", "", true);
    bench::report("store at 115200 baud, wire time of its frames", wire, "s", "", true);
    bench::report("store's pace in percent of the wire's", percent, "%", ">= 95 %", percent >= kGoalPercent);
    return 0;
}
