#include "tools/procsim/procsim_pty.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

ProcSimPty::ProcSimPty(QObject* parent) : QObject(parent)
{
    sim_.output = [this](const QByteArray& b) { write_out(b); };
}

ProcSimPty::~ProcSimPty()
{
    delete notifier_;
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
}

bool ProcSimPty::open()
{
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        error_ = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    const char* name = ptsname(master_);
    if (!name) {
        error_ = QStringLiteral("no slave device");
        return false;
    }
    path_ = QString::fromLocal8Bit(name);
    slave_ = ::open(name, O_RDWR | O_NOCTTY);
    if (slave_ < 0) {
        error_ = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    termios t{};
    if (tcgetattr(slave_, &t) == 0) {
        cfmakeraw(&t);
        cfsetispeed(&t, B115200);
        cfsetospeed(&t, B115200);
        tcsetattr(slave_, TCSANOW, &t);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    notifier_ = new QSocketNotifier(master_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { poll(); });
    return true;
}

void ProcSimPty::poll()
{
    if (master_ < 0)
        return;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0)
            break;
        if (byte_ns_ > 0) {
            // Each byte arrives once the line has carried it after the one before.
            const int64_t now = clock_.nsecsElapsed();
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
    while (in < inbox_due_.size() && inbox_due_[in] <= now)
        ++in;
    if (in > 0) {
        const QByteArray carried = inbox_.left(qsizetype(in));
        inbox_.remove(0, qsizetype(in));
        inbox_due_.erase(inbox_due_.begin(), inbox_due_.begin() + std::ptrdiff_t(in));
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
        write_now(carried);
    }
    if (pace_timer_) {
        const bool waiting = !inbox_due_.empty() || !outbox_due_.empty();
        if (waiting && !pace_timer_->isActive())
            pace_timer_->start();
        else if (!waiting)
            pace_timer_->stop();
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
    write_now(bytes);
}

void ProcSimPty::write_now(const QByteArray& bytes)
{
    if (master_ < 0)
        return;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            break;
        }
        done += n;
    }
}
