/*
 * Carries bytes between a pseudo-terminal and a ProcSim on a thread of its own, timing each
 * direction like a serial line. run() queues what the program writes in to_sim_ and feeds each
 * chunk to the simulator when its due time comes. The simulator's answers, queued by answer() in
 * to_program_, are written to the terminal when their own due time comes. The queues, the
 * simulator and the event log are shared with callers under mutex_. A byte on the wake pipe makes
 * the thread look at the queues again.
 */
#include "tools/procsim/procsim_paced.h"


#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {
int64_t now_ns()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}
} // namespace

PacedProcSim::PacedProcSim()
{
    sim_.output = [this](const QByteArray& b) { answer(b); };
}

PacedProcSim::~PacedProcSim()
{
    // The wake byte ends a ppoll that may be waiting with no timeout. The thread is joined before
    // the descriptors it uses are closed.
    stop_ = true;
    if (wake_[1] >= 0) {
        const char c = 0;
        [[maybe_unused]] const ssize_t n = ::write(wake_[1], &c, 1);
    }
    if (thread_.joinable())
        thread_.join();
    for (int fd : {pty_.slave, pty_.master, wake_[0], wake_[1]})
        if (fd >= 0)
            ::close(fd);
}

bool PacedProcSim::open(int baud)
{
    // A byte takes ten bit times: at 115200 baud that is 10e9 / 115200 = 86805 ns. A rate of 0
    // makes every due time the moment the bytes were seen.
    byte_ns_ = baud > 0 ? int64_t(10) * 1000000000 / baud : 0;
    if (!open_pty_pair(pty_))
        return false;
    // The pipe is non-blocking, so the thread's drain loop ends once the pipe is empty.
    if (::pipe2(wake_, O_NONBLOCK | O_CLOEXEC) != 0) {
        pty_.error = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    thread_ = std::thread([this] { run(); });
    return true;
}

std::vector<PacedProcSim::line_event_s> PacedProcSim::take_events()
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<line_event_s> e;
    e.swap(events_);
    return e;
}

// Must be called with mutex_ held, since mutex_ guards events_.
void PacedProcSim::note(int64_t ns, char what, int bytes)
{
    if (log_events_)
        events_.push_back({ns, what, bytes});
}

// Under the lock: the simulator put a frame on the line, at the line time of what it answers
// (or now, for what it sends by itself).
void PacedProcSim::answer(const QByteArray& bytes)
{
    // While a chunk is being fed, answers start at that chunk's line time, not at the clock. For
    // example, a 10-byte answer to a chunk due at T is due at T + 868050 ns at 86805 ns per byte,
    // or later if earlier answers still occupy the line.
    const int64_t at = feed_ns_ > 0 ? feed_ns_ : now_ns();
    to_program_free_ns_ = std::max(to_program_free_ns_, at) + byte_ns_ * bytes.size();
    to_program_.push_back({to_program_free_ns_, bytes});
    bytes_out_ += quint64(bytes.size());
    // No wake is needed from the line thread itself, because run() works out the next due time
    // after feeding. Frames sent through with_sim() from another thread may come while run() waits
    // with a longer timeout or none.
    if (std::this_thread::get_id() != thread_.get_id() && wake_[1] >= 0) {
        const char c = 0;
        [[maybe_unused]] const ssize_t n = ::write(wake_[1], &c, 1);
    }
}

void PacedProcSim::run()
{
    // Wake-ups as close to the due time as the kernel allows.
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    QByteArray carried;
    while (!stop_) {
        int64_t now = now_ns();
        int64_t next = -1;
        carried.clear();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Only chunks whose last byte has been carried are fed. feed_ns_ is reset afterwards,
            // so answers sent from elsewhere are timed from the clock.
            while (!to_sim_.empty() && to_sim_.front().due_ns <= now) {
                const chunk_s c = std::move(to_sim_.front());
                to_sim_.pop_front();
                note(c.due_ns, 'r', int(c.bytes.size()));
                bytes_in_ += quint64(c.bytes.size());
                feed_ns_ = c.due_ns;
                sim_.feed(c.bytes);
                feed_ns_ = 0;
            }
            while (!to_program_.empty() && to_program_.front().due_ns <= now) {
                note(to_program_.front().due_ns, 'a', int(to_program_.front().bytes.size()));
                carried.append(to_program_.front().bytes);
                to_program_.pop_front();
            }
            if (!to_sim_.empty())
                next = to_sim_.front().due_ns;
            if (!to_program_.empty())
                next = next < 0 ? to_program_.front().due_ns : std::min(next, to_program_.front().due_ns);
        }
        // Carried bytes are written outside the lock, so a slow terminal does not hold up
        // with_sim(). On EAGAIN the loop waits up to 10 ms for room; any error other than EINTR
        // drops the rest.
        qsizetype done = 0;
        while (done < carried.size() && !stop_) {
            const ssize_t n = ::write(pty_.master, carried.constData() + done, size_t(carried.size() - done));
            if (n > 0) {
                done += n;
            } else if (n < 0 && errno == EAGAIN) {
                pollfd p{pty_.master, POLLOUT, 0};
                ::poll(&p, 1, 10);
            } else if (n < 0 && errno != EINTR) {
                break;
            }
        }
        pollfd fds[2] = {{pty_.master, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        now = now_ns();
        timespec wait{};
        timespec* timeout = nullptr;
        // With nothing queued the wait has no timeout, and only the terminal or the wake pipe ends
        // it.
        if (next >= 0) {
            const int64_t left = std::max<int64_t>(0, next - now);
            wait.tv_sec = time_t(left / 1000000000);
            wait.tv_nsec = long(left % 1000000000);
            timeout = &wait;
        }
        // A timeout or an error goes back to the top of the loop, where due chunks are handled.
        if (::ppoll(fds, 2, timeout, nullptr) <= 0)
            continue;
        if (fds[1].revents & POLLIN) {
            char drain[64];
            while (::read(wake_[0], drain, sizeof drain) > 0) {
            }
        }
        if (fds[0].revents & POLLIN) {
            char buf[4096];
            for (;;) {
                const ssize_t n = ::read(pty_.master, buf, sizeof buf);
                if (n <= 0)
                    break;
                const int64_t at = now_ns();
                std::lock_guard<std::mutex> lock(mutex_);
                note(at, 'w', int(n));
                // A chunk of n bytes read at time t is due once the line has carried it after
                // whatever was already on it: max(free, t) + n byte times.
                to_sim_free_ns_ = std::max(to_sim_free_ns_, at) + byte_ns_ * n;
                to_sim_.push_back({to_sim_free_ns_, QByteArray(buf, int(n))});
            }
        }
    }
}
