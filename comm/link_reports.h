#pragma once
// The one channel through which the link and its clients tell the user something: a line of
// the "System Status" log, a message for a window to show in a box, a line of the connection
// memo (the link window), an operation refused because the port is in use. The link session
// passes each on as its signals status_line, error, connect_memo and port_in_use, which the
// windows follow.
#include "comm/link_errors.h"
#include "comm/port_use.h"

#include <QString>

// Colours of report_status lines (0 is the normal colour).
constexpr int kStatusColourRed = 255;
constexpr int kStatusColourBlue = 0xFF0000;

class LinkReports {
public:
    virtual void report_status(const QString& text, int colour) = 0;
    virtual void report_error(LinkError code, const QString& detail = QString()) = 0;
    virtual void report_memo(const QString& line) = 0;
    // An operation refused because another holds the port (the windows word it).
    virtual void report_port_in_use(const port_refusal_s& refusal) = 0;

protected:
    ~LinkReports() = default;
};
