// A 64 KiB MCU image written and verified through the simulator's loader over a
// pseudo-terminal paced at 115200 baud both ways (the simulator in a thread of its own), against the time the same frames take on the
// line (ten bits a byte, both directions): the program's pace in percent of the wire's (goal:
// at least 95 %). Real timers, real serial port, one frame in flight at a time.
#include "bench_support.h"

#include "comm/mcu_transfer.h"
#include "platform/clock_timer.h"
#include "tools/procsim/procsim_paced.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <optional>

namespace {
constexpr int kImageBytes = 64 * 1024;
constexpr double kGoalPercent = 95.0;
constexpr int kBaud = 115200;
constexpr int kRounds = 3;
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<double> percents;
    double wire_s = 0;
    for (int round = 0; round < kRounds; ++round) {
        PacedProcSim sim;
        if (!sim.open(kBaud)) {
            std::fprintf(stderr, "no pseudo-terminal: %s\n", qPrintable(sim.error_text()));
            return 1;
        }
        std::vector<firmware_segment_s> segments(2);
        for (int s = 0; s < 2; ++s) {
            segments[size_t(s)].address = s == 0 ? 0x4000 : 0xC000;
            segments[size_t(s)].index = s;
            for (int i = 0; i < kImageBytes / 2; ++i)
                segments[size_t(s)].bytes.append(char((i * 31 + s) & 0xFF));
            segments[size_t(s)].byte_count = kImageBytes / 2;
        }
        SerialLoaderLine port;
        const platform::TimerClock clock;
        McuTransfer transfer(port, clock);
        std::optional<McuTransferEnd> end;
        QObject::connect(&transfer, &McuTransfer::finished, [&](McuTransferEnd e) { end = e; });
        QElapsedTimer t;
        t.start();
        transfer.start_transfer(sim.device_path(), segments, FirmwareTarget::Standard);
        bench::wait_until([&] { return end.has_value(); }, 600000);
        const double took = double(t.nsecsElapsed()) / 1e9;
        struct { QByteArray low, high; quint64 bytes_in = 0, bytes_out = 0; } loader;
        sim.with_sim([&](ProcSim& s) {
            loader = {s.loader.flash(0x4000, kImageBytes / 2), s.loader.flash(0xC000, kImageBytes / 2), s.loader.bytes_in,
                      s.loader.bytes_out};
        });
        if (!end || *end != McuTransferEnd::Success || loader.low != segments[0].bytes || loader.high != segments[1].bytes) {
            std::fprintf(stderr, "firmware_bench: the image was not written and verified\n");
            return 1;
        }
        const quint64 bytes = loader.bytes_in + loader.bytes_out + 7; // and the start frame
        wire_s = double(bytes) * 10.0 / kBaud;
        percents.push_back(100.0 * wire_s / took);
        std::printf("firmware_bench: round %d: %.2f s for %llu bytes of frames (wire %.2f s)\n", round + 1, took,
                    static_cast<unsigned long long>(bytes), wire_s);
    }
    const double percent = bench::median(percents);
    bench::report("64 KiB firmware write and verify, pace in percent of the wire's", percent, "%", ">= 95 %",
                  percent >= kGoalPercent);
    return 0;
}
