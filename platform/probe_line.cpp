/*
 * Drives a serial line through a nonblocking file descriptor held in fd_, which is -1 while
 * closed. open puts the line in raw mode and drops DTR and RTS. write pushes out a whole buffer,
 * and a caller polls for input with bytes_available and reads it a byte at a time with read_byte.
 */
#include "platform/probe_line.h"

#include "platform/raw_line.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

bool ProbeLine::open()
{
    // Any descriptor already held is closed first, so calling open twice does not leak one.
    close();
    const QByteArray path = QFile::encodeName(name_);
    if (path.isEmpty())
        return false;
    // O_NONBLOCK keeps this open and later reads and writes from blocking, and O_NOCTTY keeps the
    // line from becoming the process's controlling terminal.
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    if (!platform::make_raw_line(fd)) {
        ::close(fd);
        return false;
    }
    // A pseudo-terminal has no modem lines: failing here is harmless.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIC, &lines);
    fd_ = fd;
    return true;
}

void ProbeLine::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool ProbeLine::write(const QByteArray& bytes)
{
    if (fd_ < 0)
        return false;
    qsizetype done = 0;
    int tries = 0;
    // A write may take fewer bytes than asked, and the loop resumes at done. EINTR retries without
    // limit. EAGAIN (full output buffer) retries at once, and the third within one call gives up.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN && ++tries < 3)
            continue;
        return false;
    }
    return true;
}

qint64 ProbeLine::bytes_available() const
{
    if (fd_ < 0)
        return 0;
    int n = 0;
    // FIONREAD counts queued input bytes; a failed ioctl reads as none available.
    return ioctl(fd_, FIONREAD, &n) == 0 ? n : 0;
}

bool ProbeLine::read_byte(uint8_t* byte)
{
    if (fd_ < 0)
        return false;
    char c = 0;
    for (;;) {
        // On this nonblocking descriptor an empty queue yields -1 with EAGAIN, so false means no
        // byte yet as well as error or end of file.
        const ssize_t n = ::read(fd_, &c, 1);
        if (n == 1) {
            *byte = static_cast<uint8_t>(c);
            return true;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return false;
    }
}
