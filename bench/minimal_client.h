#pragma once
// A minimal client of the frame protocol for the benches: each frame as soon as the one before
// is acknowledged, the processor's frames acknowledged at once, nothing else around it. What
// the program's pace is set against on the same paced line.
#include "comm/frame.h"
#include "platform/raw_line.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace bench {

inline uint8_t frame_code(const QByteArray& frame) { return frame::byte_at(frame, 3); }

// The minimal client: the port, its sequence numbers, and what the processor sent.
class MinimalClient {
public:
    explicit MinimalClient(int fd) : fd_(fd) {}

    // Sends one payload; waits for its acknowledgement. False after a time-out.
    bool send(const QByteArray& payload)
    {
        const uint8_t seq = next_seq();
        if (!write_all(frame::build(seq, payload)))
            return false;
        return read_until([&] { return acked_ == seq; });
    }
    // Waits until the processor has sent `n` frames of its own.
    bool wait_processor_frames(int n)
    {
        return read_until([&] { return processor_frames_ >= n; });
    }
    int processor_frames() const { return processor_frames_; }

private:
    uint8_t next_seq()
    {
        const uint8_t s = seq_;
        seq_ = uint8_t(seq_ + 1);
        return s;
    }
    bool write_all(const QByteArray& b)
    {
        qsizetype done = 0;
        while (done < b.size()) {
            const ssize_t n = ::write(fd_, b.constData() + done, size_t(b.size() - done));
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                return false;
            if (n > 0)
                done += n;
        }
        return true;
    }
    template <class Done>
    bool read_until(Done done)
    {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > 5000)
                return false;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            char buf[512];
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n > 0) {
                rx_.append(buf, n);
                if (!parse())
                    return false;
            }
        }
        return true;
    }
    // Takes whole frames off the receive buffer: acknowledgements note their echo, the
    // processor's other frames are acknowledged at once (meter reports and mode frames are not).
    bool parse()
    {
        for (;;) {
            const qsizetype start = rx_.indexOf(char(frame::kStart));
            if (start < 0) {
                rx_.clear();
                return true;
            }
            rx_.remove(0, start);
            if (rx_.size() < 2)
                return true;
            const int n = uint8_t(rx_[1]) - frame::kLengthBase;
            if (n < 3) {
                rx_.remove(0, 1);
                continue;
            }
            if (rx_.size() < 2 + n)
                return true;
            const QByteArray f = rx_.left(2 + n);
            rx_.remove(0, 2 + n);
            const uint8_t code = frame_code(f);
            if (code == frame::kCodeAck) {
                acked_ = frame::byte_at(f, 5);
                continue;
            }
            ++processor_frames_;
            if (code == frame::kCodeDisplayValues || code == frame::kCodeMode)
                continue;
            QByteArray ack(3, '\0');
            ack[0] = char(frame::kCodeAck);
            ack[2] = char(frame::byte_at(f, 2));
            if (!write_all(frame::build(next_seq(), ack)))
                return false;
        }
    }

    int fd_;
    uint8_t seq_ = 0;
    int acked_ = -1;
    int processor_frames_ = 0;
    QByteArray rx_;
};

inline int open_raw(const QString& path)
{
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    platform::make_raw_line(fd);
    return fd;
}


} // namespace bench
