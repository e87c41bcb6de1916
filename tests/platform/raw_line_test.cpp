// The raw line settings on a pseudo-terminal: every byte value crosses unchanged both ways
// (no CR/LF translation, no XON/XOFF taken as flow control, no interrupt or erase
// character, no echo), at 115200 baud, and what waited in the line is dropped.
#include "platform/raw_line.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Opens a pseudo-terminal pair; slave stays -1 when any step fails, which each test checks before
// going on.
class Pty {
public:
    Pty()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0)
            slave = ::open(ptsname(master), O_RDWR | O_NOCTTY | O_NONBLOCK);
    }
    ~Pty()
    {
        // Closes only the ends that were opened.
        if (slave >= 0)
            ::close(slave);
        if (master >= 0)
            ::close(master);
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    // Reads from fd until want bytes came or nothing more arrives within 200 ms.
    static QByteArray read_some(int fd, int want)
    {
        QByteArray got;
        while (got.size() < want) {
            pollfd p{fd, POLLIN, 0};
            // A timeout or a poll error ends the read, so bytes missing after 200 ms of quiet give
            // a short result.
            if (::poll(&p, 1, 200) <= 0)
                break;
            char buf[512];
            const ssize_t n = ::read(fd, buf, sizeof buf);
            // An error such as EAGAIN on the non-blocking end, or end of file, stops the loop with
            // what has come so far.
            if (n <= 0)
                break;
            got.append(buf, n);
        }
        return got;
    }

    int master = -1;
    int slave = -1;
};

QByteArray every_byte_value()
{
    // Holds the values 0 to 255 in order, each once, control characters included.
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    return all;
}

} // namespace

TEST(RawLine, EveryByteValueCrossesUnchangedBothWaysAndNothingIsEchoed)
{
    Pty pty;
    ASSERT_GE(pty.slave, 0);
    ASSERT_TRUE(platform::make_raw_line(pty.slave));
    const QByteArray all = every_byte_value();

    ASSERT_EQ(::write(pty.master, all.constData(), size_t(all.size())), ssize_t(all.size()));
    EXPECT_EQ(Pty::read_some(pty.slave, 256), all) << "from the processor's side to the program's";
    // Nothing coming back on the master after the slave has taken the bytes shows that echo is
    // off.
    EXPECT_TRUE(Pty::read_some(pty.master, 1).isEmpty()) << "nothing echoed back";

    ASSERT_EQ(::write(pty.slave, all.constData(), size_t(all.size())), ssize_t(all.size()));
    EXPECT_EQ(Pty::read_some(pty.master, 256), all) << "from the program's side to the processor's";
}

TEST(RawLine, RunsAt115200EightBitsNoParityOneStopBit)
{
    Pty pty;
    ASSERT_GE(pty.slave, 0);
    ASSERT_TRUE(platform::make_raw_line(pty.slave));
    termios t{};
    ASSERT_EQ(tcgetattr(pty.slave, &t), 0);
    EXPECT_EQ(cfgetispeed(&t), speed_t(B115200));
    EXPECT_EQ(cfgetospeed(&t), speed_t(B115200));
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), tcflag_t(0));
    // With VMIN and VTIME both 0, a read returns at once with whatever is there.
    EXPECT_EQ(t.c_cc[VMIN], 0) << "a read never waits for a byte";
    EXPECT_EQ(t.c_cc[VTIME], 0);
}

TEST(RawLine, BytesThatWaitedBeforeTheSetUpAreDropped)
{
    Pty pty;
    ASSERT_GE(pty.slave, 0);
    // Written before the setup; only the two bytes sent afterwards may arrive, so what waited must
    // have been flushed.
    ASSERT_EQ(::write(pty.master, "\xAA\xC4stale", 7), 7);
    ASSERT_TRUE(platform::make_raw_line(pty.slave));
    ASSERT_EQ(::write(pty.master, "\xAA\xC5", 2), 2);
    EXPECT_EQ(Pty::read_some(pty.slave, 2), QByteArray("\xAA\xC5", 2));
}

TEST(RawLine, ADescriptorThatIsNoTerminalIsRefused)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // A pipe is no terminal, and -1 is no descriptor at all; both are refused.
    EXPECT_FALSE(platform::make_raw_line(fds[0]));
    EXPECT_FALSE(platform::make_raw_line(-1));
    ::close(fds[0]);
    ::close(fds[1]);
}
