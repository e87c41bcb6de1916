#include "tools/procsim/procsim_pty.h"

#include "platform/raw_line.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <stdlib.h>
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
    platform::make_raw_line(slave_);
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
        sim_.feed(QByteArray(buf, int(n)));
        emit bytes_received(int(n));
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
    if (line_rate_ == 0) {
        line_timer_->stop();
        const QByteArray rest = std::move(paced_);
        paced_.clear();
        write_raw(rest);
    }
}

void ProcSimPty::write_out(const QByteArray& bytes)
{
    if (line_rate_ == 0) {
        write_raw(bytes);
        return;
    }
    if (paced_.isEmpty()) {
        line_clock_.start();
        line_sent_ = 0;
        line_timer_->start();
    }
    paced_.append(bytes);
}

void ProcSimPty::pace()
{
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
