/*
 * Sets a descriptor's terminal to raw 115200 8N1 without flow control, then drops whatever input
 * and output was pending.
 */
#include "platform/raw_line.h"

#include <termios.h>

namespace platform {

bool make_raw_line(int fd)
{
    termios t{};
    if (fd < 0 || tcgetattr(fd, &t) != 0)
        return false;
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS);
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    // With VMIN and VTIME both zero, read returns at once, even when no byte is waiting.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, B115200);
    cfsetospeed(&t, B115200);
    if (tcsetattr(fd, TCSANOW, &t) != 0)
        return false;
    tcflush(fd, TCIOFLUSH);
    return true;
}

} // namespace platform
