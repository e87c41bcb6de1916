#pragma once
// The one channel through which the link and its clients tell the user something: a line of
// the "System Status" log, a message for a window to show in a box, a line of the connection
// memo (the link window). The link session passes each on as its signals status_line, error and
// connect_memo, which the windows follow.
#include "comm/link_errors.h"

#include <QString>

// Colours of report_status lines (0 is the normal colour).
constexpr int kStatusColourRed = 255;
constexpr int kStatusColourBlue = 0xFF0000;

class LinkReports {
public:
    virtual void report_status(const QString& text, int colour) = 0;
    virtual void report_error(LinkError code, const QString& detail = QString()) = 0;
    virtual void report_memo(const QString& line) = 0;

protected:
    ~LinkReports() = default;
};
