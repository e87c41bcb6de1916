#pragma once
// Program-wide diagnostic log. The hidden "Debug View" windows attach as sinks; every
// line is also appended to the file named by TESSALY_DEBUG_LOG when it is set.
#include <QString>
#include <functional>

namespace platform {

enum class DebugChannel { DebugView = 0, DebugView1 = 1 };

using DebugSink = std::function<void(const QString& line)>;

// Appends one line to the channel's sink (if any) and to the log file.
void debug_log(const QString& line, DebugChannel channel = DebugChannel::DebugView);

// Attaches the sink of a channel (the memo of a debug window); empty detaches. Returns the
// sink it replaced, so that a temporary sink can put it back.
DebugSink set_debug_sink(DebugChannel channel, DebugSink sink);

} // namespace platform
