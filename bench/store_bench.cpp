// A whole store of a design's tables into the processor simulator over a pseudo-terminal paced
// at 115200 baud both ways: a 1774-byte DSP table (100 parameter words), the processor's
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
#include "tools/procsim/procsim_pty.h"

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
    ProcSimPty sim;
    if (!sim.open()) {
        std::fprintf(stderr, "no pseudo-terminal: %s\n", qPrintable(sim.error_text()));
        return 1;
    }
    sim.set_pace(kBaud);
    quint64 bytes_in = 0, bytes_out = 0;
    QObject::connect(&sim, &ProcSimPty::bytes_received, [&](int n) { bytes_in += quint64(n); });
    const auto forward = sim.sim().output;
    sim.sim().output = [&](const QByteArray& b) {
        bytes_out += quint64(b.size());
        forward(b);
    };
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
    double total_seconds = 0.0, total_wire = 0.0;
    double best = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        sim.sim().presets[0] = ProcSim::Preset{};
        bench::run_for(100);
        const quint64 in0 = bytes_in, out0 = bytes_out;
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
        const double wire = double(bytes_in - in0 + bytes_out - out0) * 10.0 / kBaud;
        total_seconds += seconds;
        total_wire += wire;
        best = std::min(best, seconds);
        std::printf("round %d: %.3f s, wire time of its frames %.3f s (%llu bytes to, %llu from the processor)\n",
                    round + 1, seconds, wire, static_cast<unsigned long long>(bytes_in - in0),
                    static_cast<unsigned long long>(bytes_out - out0));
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
