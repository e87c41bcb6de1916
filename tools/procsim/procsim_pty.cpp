/*
 * Runs a ProcSim behind a pseudo-terminal on the Qt event loop. A socket notifier calls poll()
 * when the program writes, and the simulator's output goes through write_out(). There are two
 * optional ways to slow the line. set_pace() gives each byte in each direction its own due time,
 * released by pace_step() on a 1 ms timer. set_line_rate() throttles output only, to a byte rate
 * released by pace() on a 2 ms timer. When both are set, pacing by baud takes precedence.
 */
#include "tools/procsim/procsim_pty.h"


#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <sys/ioctl.h>
#include <unistd.h>

ProcSimPty::ProcSimPty(QObject* parent) : QObject(parent)
{
    sim_.output = [this](const QByteArray& b) { write_out(b); };
}

ProcSimPty::~ProcSimPty()
{
    // The notifier is deleted before the descriptor it watches is closed.
    delete notifier_;
    if (pty_.slave >= 0)
        ::close(pty_.slave);
    if (pty_.master >= 0)
        ::close(pty_.master);
}

void ProcSimPty::unplug()
{
    // A nonzero TIOCSPTLCK locks the slave side, so new opens of the device path fail while the
    // descriptors held here stay open.
    int locked = 1;
    if (pty_.master >= 0)
        ::ioctl(pty_.master, TIOCSPTLCK, &locked);
}

bool ProcSimPty::open()
{
    if (!open_pty_pair(pty_))
        return false;
    notifier_ = new QSocketNotifier(pty_.master, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { poll(); });
    return true;
}

void ProcSimPty::poll()
{
    if (pty_.master < 0)
        return;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(pty_.master, buf, sizeof buf);
        if (n <= 0)
            break;
        if (byte_ns_ > 0) {
            // Each byte arrives once the line has carried it after the one before.
            const int64_t now = clock_.nsecsElapsed();
            // Due times are set per byte, not per read, so the simulator receives bytes as the
            // line would deliver them. A frame is complete only once its last byte's time has
            // passed.
            for (ssize_t i = 0; i < n; ++i) {
                in_free_ns_ = std::max(in_free_ns_, now) + byte_ns_;
                inbox_.append(buf[i]);
                inbox_due_.push_back(in_free_ns_);
            }
            pace_step();
            continue;
        }
        sim_.feed(QByteArray(buf, int(n)));
        emit bytes_received(int(n));
    }
}

void ProcSimPty::set_pace(int baud)
{
    byte_ns_ = baud > 0 ? int64_t(10) * 1000000000 / baud : 0;
    // The clock and the timer are made once, the first time pacing is turned on; the clock is the
    // time base of every due time.
    if (byte_ns_ > 0 && !pace_timer_) {
        clock_.start();
        pace_timer_ = new QTimer(this);
        pace_timer_->setTimerType(Qt::PreciseTimer);
        pace_timer_->setInterval(1);
        connect(pace_timer_, &QTimer::timeout, this, [this] { pace_step(); });
    }
}

void ProcSimPty::pace_step()
{
    const int64_t now = clock_.nsecsElapsed();
    size_t in = 0;
    // Due times rise along each queue, so the bytes that are due form a prefix of it.
    while (in < inbox_due_.size() && inbox_due_[in] <= now)
        ++in;
    if (in > 0) {
        const QByteArray carried = inbox_.left(qsizetype(in));
        inbox_.remove(0, qsizetype(in));
        inbox_due_.erase(inbox_due_.begin(), inbox_due_.begin() + std::ptrdiff_t(in));
        // Feeding can queue answers in the outbox, due one byte time later at the earliest, so
        // they go out in a later step.
        sim_.feed(carried);
        emit bytes_received(int(carried.size()));
    }
    size_t out = 0;
    while (out < outbox_due_.size() && outbox_due_[out] <= now)
        ++out;
    if (out > 0) {
        const QByteArray carried = outbox_.left(qsizetype(out));
        outbox_.remove(0, qsizetype(out));
        outbox_due_.erase(outbox_due_.begin(), outbox_due_.begin() + std::ptrdiff_t(out));
        write_raw(carried);
    }
    // The timer runs only while a byte is still waiting in either direction.
    if (pace_timer_) {
        const bool waiting = !inbox_due_.empty() || !outbox_due_.empty();
        if (waiting && !pace_timer_->isActive())
            pace_timer_->start();
        else if (!waiting)
            pace_timer_->stop();
    }
}

void ProcSimPty::set_line_rate(int bytes_per_second)
{
    line_rate_ = std::max(0, bytes_per_second);
    if (!line_timer_) {
        line_timer_ = new QTimer(this);
        line_timer_->setTimerType(Qt::PreciseTimer);
        line_timer_->setInterval(2);
        connect(line_timer_, &QTimer::timeout, this, [this] { pace(); });
    }
    // Turning the rate off sends whatever is still queued at once.
    if (line_rate_ == 0) {
        line_timer_->stop();
        const QByteArray rest = std::move(paced_);
        paced_.clear();
        write_raw(rest);
    }
}

void ProcSimPty::write_out(const QByteArray& bytes)
{
    if (byte_ns_ > 0) {
        const int64_t now = clock_.nsecsElapsed();
        for (char c : bytes) {
            out_free_ns_ = std::max(out_free_ns_, now) + byte_ns_;
            outbox_.append(c);
            outbox_due_.push_back(out_free_ns_);
        }
        if (pace_timer_ && !pace_timer_->isActive())
            pace_timer_->start();
        return;
    }
    if (line_rate_ == 0) {
        write_raw(bytes);
        return;
    }
    // A burst that starts on an empty queue restarts the clock and the count, so idle time earns
    // no credit of bytes.
    if (paced_.isEmpty()) {
        line_clock_.start();
        line_sent_ = 0;
        line_timer_->start();
    }
    paced_.append(bytes);
}

void ProcSimPty::pace()
{
    // Counts the bytes owed since the burst began: at 1000 bytes/s, after 7 ms, 7 bytes are due,
    // less those already written.
    const qint64 due = line_clock_.elapsed() * line_rate_ / 1000 - line_sent_;
    if (due <= 0)
        return;
    const QByteArray now = paced_.left(due);
    paced_.remove(0, now.size());
    line_sent_ += now.size();
    write_raw(now);
    if (paced_.isEmpty())
        line_timer_->stop();
}

void ProcSimPty::write_raw(const QByteArray& bytes)
{
    if (pty_.master < 0)
        return;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(pty_.master, bytes.constData() + done, size_t(bytes.size() - done));
        // EAGAIN and EINTR retry at once; any other error drops the rest of the bytes.
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            break;
        }
        done += n;
    }
}
