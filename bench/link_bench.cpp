// Frames per second the link carries to the processor simulator over a pseudo-terminal paced
// at 115200 baud both ways when a 2048-byte table is stored (the simulator in a thread of its
// own, as a processor answers whatever the link does), against the frames per second the
// wire carries for the same bytes (each frame and its acknowledgement, ten bits a byte): the
// link's pace in percent of the wire's. Real timers, real serial port, stop-and-wait with
// acknowledgements; a link session alone (the program's link object with its connect and link
// windows). Between the link session's rounds a minimal client of the protocol sends the very
// same frames over the same kind of line: the link session's pace in percent of the client's
// (goal: at least 95 %); every wake-up on both sides costs the client as much as the link
// session, the link session's own waits are what the ratio shows.
#include "bench_support.h"
#include "minimal_client.h"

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


// Seconds of the minimal client's table (the link session's very frames) over a line of its own;
// negative on failure.
double client_table(const std::vector<QByteArray>& payloads)
{
    PacedProcSim sim;
    if (!sim.open(kBaud))
        return -1.0;
    const int fd = bench::open_raw(sim.device_path());
    if (fd < 0)
        return -1.0;
    bench::MinimalClient client(fd);
    double seconds = -1.0;
    if (client.send(QByteArray("\xD0\x01", 2))) {
        QElapsedTimer t;
        t.start();
        bool ok = true;
        for (const QByteArray& p : payloads)
            if (!(ok = client.send(p)))
                break;
        if (ok)
            seconds = double(t.nsecsElapsed()) / 1e9;
    }
    ::close(fd);
    return seconds;
}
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
    std::vector<QByteArray> payloads; // the link session's frames of a table, for the minimal client
    std::vector<double> client_seconds;
    double best = 0.0;
    double total_frames = 0.0;
    double total_seconds = 0.0, total_wire = 0.0;
    for (int round = 0; round < kRounds; ++round) {
        bench::run_for(100);
        const quint64 in0 = sim.bytes_in(), out0 = sim.bytes_out();
        const size_t before = received();
        sim.set_event_log(round == kRounds - 1);
        sim.take_events();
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
        if (payloads.empty())
            sim.with_sim([&](ProcSim& s) {
                for (size_t i = before; i < s.received.size(); ++i)
                    if (bench::frame_code(s.received[i]) != frame::kCodeAck)
                        payloads.push_back(s.received[i].mid(3, s.received[i].size() - 4));
            });
        const double c = client_table(payloads);
        if (c < 0) {
            std::fprintf(stderr, "the minimal client's table was not carried\n");
            return 1;
        }
        client_seconds.push_back(c);
        std::printf("round %d: link session %.3f s, minimal client %.3f s\n", round + 1, seconds, c);
    }
    // Where the time between frames goes (last round): from the moment an answer's last byte
    // reached the link session to the moment its next frame was on the line.
    std::vector<double> reaction_us;
    const std::vector<PacedProcSim::line_event_s> events = sim.take_events();
    for (size_t i = 0; i + 1 < events.size(); ++i) {
        if (events[i].what == 'a' && events[i + 1].what == 'w')
            reaction_us.push_back(double(events[i + 1].ns - events[i].ns) / 1e3);
    }
    if (!reaction_us.empty()) {
        std::sort(reaction_us.begin(), reaction_us.end());
        std::printf("link session's reaction to an answer: median %.0f us, 90th percentile %.0f us (%zu frames)\n",
                    bench::median(reaction_us), reaction_us[reaction_us.size() * 9 / 10], reaction_us.size());
    }
    const double mean = total_frames / total_seconds;
    const double wire = total_frames / total_wire;
    std::printf("link_bench: %d frames per %d-byte table; best %.0f frames/s\n", frames_per_table, kTableBytes, best);
    bench::report("link at 115200 baud, frames per second", mean, "f/s", "", true);
    bench::report("the wire at 115200 baud, frames per second of the same bytes", wire, "f/s", "", true);
    const double client = frames_per_table / bench::median(client_seconds);
    const double percent = 100.0 * mean / client;
    bench::report("minimal client at 115200 baud, frames per second", client, "f/s", "", true);
    bench::report("link's pace in percent of the wire's", 100.0 * mean / wire, "%", "", true);
    bench::report("link's pace in percent of the minimal client's", percent, "%", ">= 95 %", percent >= kGoalPercent);
    return 0;
}
