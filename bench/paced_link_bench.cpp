// The link over a line paced at 115200 baud both ways: the processor simulator runs as its own
// program with `--baud 115200`, so every byte takes the time the serial line takes. A link
// session (the program's link object with its connect and link windows, none of the program's
// other windows or models) stores a design's tables into it (a 1774-byte DSP table, the
// processor's answer, a 2048-byte MCU table and its answer); beside it a minimal client of the
// same protocol sends the very same frames with nothing else around it: each frame as soon as
// the one before is acknowledged (waiting only where the link session waits for the
// processor's answer), the processor's frames acknowledged at once. The frames are those the
// link session sent, taken once against an unpaced simulator in this process. Result: the
// client's time over the link session's, in percent (goal: the link session keeps at least
// 95 % of the client's pace).
#include "bench_support.h"
#include "fixed_tables_design.h"
#include "minimal_client.h"

#include "comm/frame.h"
#include "comm/link_design_port.h"
#include "comm/link_session.h"
#include "comm/table_store.h"
#include "comm/ui/com_form.h"
#include "comm/ui/connect_form.h"
#include "platform/raw_line.h"
#include "platform/serial_port.h"
#include "platform/clock_timer.h"
#include "tools/procsim/procsim_pty.h"

#include <QApplication>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>

namespace {
constexpr int kRounds = 5;
constexpr int kBaud = 115200;
constexpr double kGoalPercent = 95.0;


// One frame of the link session, with the number of the processor's own frames (not
// acknowledgements) it had received when it sent it.
struct sent_frame_s {
    QByteArray payload;
    int processor_frames_before = 0;
};

uint8_t code_of(const QByteArray& frame) { return frame::byte_at(frame, 3); }

// The link session's frames of a store, taken against an unpaced simulator in this process.
bool capture_store(std::vector<sent_frame_s>& out)
{
    ProcSimPty sim;
    if (!sim.open())
        return false;
    // For each frame of the processor's own: how many frames it had received when it sent it.
    std::vector<size_t> emitted_at;
    const auto forward = sim.sim().output;
    sim.sim().output = [&](const QByteArray& bytes) {
        for (qsizetype i = 0; i + 3 < bytes.size();) {
            if (uint8_t(bytes[i]) != frame::kStart) {
                ++i;
                continue;
            }
            const int n = uint8_t(bytes[i + 1]) - frame::kLengthBase;
            if (code_of(bytes.mid(i)) != frame::kCodeAck)
                emitted_at.push_back(sim.sim().received.size());
            i += 2 + std::max(n, 1);
        }
        forward(bytes);
    };
    bench::FixedTablesDesign design;
    LinkSession link;
    link.open_design().set_design_port(design);
    TConnect_Form connect_window(link);
    TCOM_Form link_window(link);
    link.start();
    link.scanner().Connect_Timer->set_enabled(false);
    if (!link.go_on_line(sim.device_path()) || !bench::run_until([&] { return link.device_on_line(); }, 3000))
        return false;
    bench::run_for(100);
    const size_t first = sim.sim().received.size();
    emitted_at.clear();
    link.send_configuration();
    const bool done = bench::run_until([&] { return !link.table_store().running(); }, 30000);
    const std::vector<QByteArray> received = sim.sim().received;
    link.go_off_line();
    bench::run_until([&] { return !link.Series_Comm->is_open(); }, 3000);
    out.clear();
    for (size_t j = first; j < received.size(); ++j) {
        const QByteArray& f = received[j];
        if (code_of(f) == frame::kCodeAck || code_of(f) == frame::kCodeMode)
            continue;
        // Sent after the processor's frames that came while it held j frames of ours or fewer.
        const int before = int(std::count_if(emitted_at.begin(), emitted_at.end(), [j](size_t at) { return at <= j; }));
        out.push_back({f.mid(3, f.size() - 4), before});
    }
    return done && !link.table_store().failed(StoreTable::Dsp) && !link.table_store().failed(StoreTable::Mcu);
}

// The simulator program, paced; its device path.
QString start_simulator(QProcess& p)
{
    const QString simulator = QCoreApplication::applicationDirPath() + QStringLiteral("/procsim");
    if (!QFileInfo::exists(simulator))
        return {};
    p.start(simulator, {QStringLiteral("--baud"), QString::number(kBaud)});
    if (!p.waitForStarted(5000) || !bench::run_until([&] { return p.canReadLine(); }, 5000))
        return {};
    return QString::fromLocal8Bit(p.readLine()).trimmed();
}

void stop_simulator(QProcess& p)
{
    p.kill();
    p.waitForFinished(5000);
}

// Seconds of a link session's store against a paced simulator; negative on failure.
double link_session_store()
{
    QProcess peer;
    const QString port = start_simulator(peer);
    if (port.isEmpty())
        return -1.0;
    bench::FixedTablesDesign design;
    LinkSession link;
    link.open_design().set_design_port(design);
    TConnect_Form connect_window(link);
    TCOM_Form link_window(link);
    link.start();
    link.scanner().Connect_Timer->set_enabled(false);
    double seconds = -1.0;
    if (link.go_on_line(port) && bench::wait_until([&] { return link.device_on_line(); }, 5000)) {
        bench::run_for(300);
        QElapsedTimer t;
        t.start();
        link.send_configuration();
        if (bench::wait_until([&] { return !link.table_store().running(); }, 60000) && !link.table_store().failed(StoreTable::Dsp)
            && !link.table_store().failed(StoreTable::Mcu))
            seconds = double(t.nsecsElapsed()) / 1e9;
        link.go_off_line();
        bench::wait_until([&] { return !link.Series_Comm->is_open(); }, 3000);
    }
    stop_simulator(peer);
    return seconds;
}

// Seconds of the minimal client's store against a paced simulator; negative on failure.
double client_store(const std::vector<sent_frame_s>& frames)
{
    QProcess peer;
    const QString port = start_simulator(peer);
    if (port.isEmpty())
        return -1.0;
    const int fd = bench::open_raw(port);
    double seconds = -1.0;
    if (fd >= 0) {
        bench::MinimalClient client(fd);
        // On line first (D0 01), as the link session was when it began the store.
        QByteArray on_line(2, '\0');
        on_line[0] = char(frame::kCodeMode);
        on_line[1] = char(frame::kModeOnLine);
        if (client.send(on_line)) {
            const int base = client.processor_frames();
            QElapsedTimer t;
            t.start();
            bool ok = true;
            for (const sent_frame_s& f : frames) {
                ok = client.wait_processor_frames(base + f.processor_frames_before) && client.send(f.payload);
                if (!ok)
                    break;
            }
            // The store ends with the processor's answer to the MCU table.
            if (ok && client.wait_processor_frames(base + frames.back().processor_frames_before + 1))
                seconds = double(t.nsecsElapsed()) / 1e9;
        }
        ::close(fd);
    }
    stop_simulator(peer);
    return seconds;
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<sent_frame_s> frames;
    if (!capture_store(frames) || frames.empty()) {
        std::fprintf(stderr, "the store could not be taken down\n");
        return 1;
    }
    int answers = 0;
    for (const sent_frame_s& f : frames)
        answers = std::max(answers, f.processor_frames_before);
    std::printf("store: %zu frames from the link session, %d answers of the processor before its last frame\n",
                frames.size(), answers);
    std::vector<double> session, client;
    for (int r = 0; r < kRounds; ++r) {
        const double c = client_store(frames);
        const double p = link_session_store();
        if (c < 0 || p < 0) {
            std::fprintf(stderr, "round %d failed (client %.3f, link session %.3f)\n", r + 1, c, p);
            return 1;
        }
        client.push_back(c);
        session.push_back(p);
        std::printf("round %d: minimal client %.3f s, link session %.3f s\n", r + 1, c, p);
    }
    const double sm = bench::median(session), cm = bench::median(client);
    const double percent = 100.0 * cm / sm;
    bench::report("store at 115200 baud both ways, link session alone", sm, "s", "", true);
    bench::report("store at 115200 baud both ways, minimal client", cm, "s", "", true);
    bench::report("link session's pace in percent of the minimal client's", percent, "%", ">= 95 %",
                  percent >= kGoalPercent);
    return 0;
}
