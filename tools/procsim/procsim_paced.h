#pragma once
// A simulated processor on a pseudo-terminal that runs in a thread of its own behind a serial
// line of a given speed. Every byte takes ten bit times on the line, in each direction
// independently: a frame the program writes reaches the simulator when its last byte has been
// carried, the simulator answers at that very moment, and its answer reaches the program when
// the answer's last byte has been carried. The thread waits on the line and on the next due
// time with sub-millisecond precision, so the simulator is never slower than the wire, and
// the program under measure shares nothing with it (no event loop, no timer).
#include "tools/procsim/procsim_core.h"
#include "tools/procsim/procsim_pty_pair.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

class PacedProcSim {
public:
    PacedProcSim();
    ~PacedProcSim();
    PacedProcSim(const PacedProcSim&) = delete;
    PacedProcSim& operator=(const PacedProcSim&) = delete;

    // Creates the pseudo-terminal and starts the thread, the line at `baud` (ten bits a byte;
    // 0: bytes pass at once). False with error_text() on failure.
    bool open(int baud);
    QString device_path() const { return pty_.path; }
    QString error_text() const { return pty_.error; }

    // Runs f with the simulator while its thread keeps off it.
    template <class F>
    auto with_sim(F f)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return f(sim_);
    }

    // Bytes the simulator has taken from the line, and put on it.
    quint64 bytes_in() const { return bytes_in_.load(); }
    quint64 bytes_out() const { return bytes_out_.load(); }

    // Line events, each with the monotonic time in ns it happened on the line: when a chunk
    // the program wrote was read, when it was complete at the simulator, and when an answer
    // was complete at the program's end. For benches that show where time goes.
    struct line_event_s {
        int64_t ns = 0;
        char what = 0; // 'w' written by the program, 'r' reached the simulator, 'a' answer carried
        int bytes = 0;
    };
    void set_event_log(bool on) { log_events_ = on; }
    std::vector<line_event_s> take_events();

private:
    struct chunk_s {
        int64_t due_ns = 0;
        QByteArray bytes;
    };
    void run();
    void answer(const QByteArray& bytes);
    void note(int64_t ns, char what, int bytes);

    ProcSim sim_;
    std::mutex mutex_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    PtyPair pty_;
    int wake_[2] = {-1, -1};
    int64_t byte_ns_ = 0;
    // Both directions of the line: what is on its way and when the line is free again.
    std::deque<chunk_s> to_sim_, to_program_;
    int64_t to_sim_free_ns_ = 0, to_program_free_ns_ = 0;
    int64_t feed_ns_ = 0; // line time of the chunk being fed (the simulator answers at once)
    std::atomic<quint64> bytes_in_{0}, bytes_out_{0};
    bool log_events_ = false;
    std::vector<line_event_s> events_;
};
