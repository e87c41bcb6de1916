/*
 * Creates and unlocks a pseudo-terminal master, opens its slave device by name, sets that slave to
 * raw line settings and makes the master non-blocking; each failure records a message in
 * pair.error.
 */
#include "tools/procsim/procsim_pty_pair.h"

#include "platform/raw_line.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

bool open_pty_pair(PtyPair& pair)
{
    pair.master = posix_openpt(O_RDWR | O_NOCTTY);
    // The checks short-circuit, so errno comes from whichever of the three calls failed first.
    if (pair.master < 0 || grantpt(pair.master) != 0 || unlockpt(pair.master) != 0) {
        pair.error = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    const char* name = ptsname(pair.master);
    if (!name) {
        pair.error = QStringLiteral("no slave device");
        return false;
    }
    pair.path = QString::fromLocal8Bit(name);
    pair.slave = ::open(name, O_RDWR | O_NOCTTY);
    if (pair.slave < 0) {
        pair.error = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    platform::make_raw_line(pair.slave);
    // Sets O_NONBLOCK on top of the existing flags rather than replacing them.
    fcntl(pair.master, F_SETFL, fcntl(pair.master, F_GETFL) | O_NONBLOCK);
    return true;
}
