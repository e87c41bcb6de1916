#pragma once
// Waits on the link rather than on the clock: until nothing is in flight between the program
// and the processor.
#include "comm/frame_engine.h"
#include "comm/link_session.h"
#include "platform/serial_port.h"
#include "support/pump.h"

#include <QElapsedTimer>
#include <algorithm>

// Whether the link has nothing in flight: no frame waiting for its acknowledgement, no frame
// half received, nothing unread on its port. Frames still queued stay where they are until the
// send timer's next tick.
inline bool link_quiet(LinkSession& link)
{
    const FrameEngine& e = link.engine();
    return !e.awaiting_ack && !e.rx_partial
           && (!link.Series_Comm->is_open() || link.Series_Comm->bytes_available() == 0);
}

// Runs the event loop until the link is quiet and stays so through one more pass of the loop
// (bytes already on their way are read in that pass), then delivers what was posted; false when
// it is still busy after limit_ms.
inline bool wait_link_quiet(LinkSession& link, int limit_ms = 5000)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        if (!pump_until([&] { return link_quiet(link); }, int(std::max<qint64>(0, limit_ms - t.elapsed()))))
            return false;
        deliver_posted();
        if (link_quiet(link))
            return true;
    }
}
