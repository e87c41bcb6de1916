// Frames per second the link carries to the processor simulator over a pseudo-terminal paced
// at 115200 baud both ways when a 2048-byte table is stored (the simulator in a thread of its
// own, as a processor answers whatever the program does), against the frames per second the
// wire carries for the same bytes (each frame and its acknowledgement, ten bits a byte): the
// link's pace in percent of the wire's (goal: at least 95 %). Real timers, real serial port,
// stop-and-wait with acknowledgements. The program beside a minimal client of the protocol on
// the same paced line is paced_link_bench.
#include "bench_support.h"

#include "comm/commands.h"
#include "comm/link_session.h"
#include "comm/ui/com_form.h"
#include "comm/ui/connect_form.h"
#include "dsp/device_images.h"
#include "dsp/memory_pools.h"
#include "tools/procsim/procsim_paced.h"
#include "platform/clock_timer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {
constexpr int kTableBytes = 2048;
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
    const auto received = [&] { return sim.with_sim([](ProcSim& s) { return s.received.size(); }); };
    qputenv("TESSALY_PORTS", sim.device_path().toLocal8Bit());
    LinkSession link;
    TConnect_Form connect_window(link);
    TCOM_Form link_window(link);
    link.start();
    link.scanner().Connect_Timer->set_enabled(false);
    if (!link.go_on_line(sim.device_path()) || !bench::wait_until([&] { return link.device_on_line(); }, 3000)) {
        std::fprintf(stderr, "simulator did not come on line\n");
        return 1;
    }
    QByteArray table(kTableBytes, '\0');
    for (int i = 0; i < kTableBytes; ++i)
        table[i] = char(i * 7);
    bench::empty_command_lists(table);
    const int frames_per_table = (kTableBytes + 9) / 10 + 2;
    double best = 0.0;
    double total_frames = 0.0;
    double total_seconds = 0.0, total_wire = 0.0;
    for (int round = 0; round < kRounds; ++round) {
        bench::run_for(100);
        const quint64 in0 = sim.bytes_in(), out0 = sim.bytes_out();
        const size_t before = received();
        QElapsedTimer t;
        t.start();
        FrameEngine& e = link.engine();
        rs232_queue_table_mark(e, 2, 0);
        rs232_queue_table_data(e, table);
        rs232_queue_table_mark(e, 2, 1);
        if (!bench::wait_until([&] { return received() >= before + size_t(frames_per_table)
                                    && e.tx_queue().empty() && !e.awaiting_ack; },
                       30000)) {
            std::fprintf(stderr, "table not carried\n");
            return 1;
        }
        const double seconds = double(t.nsecsElapsed()) / 1e9;
        const double fps = frames_per_table / seconds;
        best = std::max(best, fps);
        total_frames += frames_per_table;
        total_seconds += seconds;
        total_wire += double(sim.bytes_in() - in0 + sim.bytes_out() - out0) * 10.0 / kBaud;
        if (sim.with_sim([](ProcSim& s) { return s.presets[0].dsp_table; }) != table) {
            std::fprintf(stderr, "stored table differs\n");
            return 1;
        }
    }
    const double mean = total_frames / total_seconds;
    const double wire = total_frames / total_wire;
    std::printf("link_bench: %d frames per %d-byte table; best %.0f frames/s\n", frames_per_table, kTableBytes, best);
    bench::report("link at 115200 baud, frames per second", mean, "f/s", "", true);
    bench::report("the wire at 115200 baud, frames per second of the same bytes", wire, "f/s", "", true);
    bench::report("link's pace in percent of the wire's", 100.0 * mean / wire, "%", ">= 95 %",
                  100.0 * mean / wire >= kGoalPercent);
    return 0;
}
