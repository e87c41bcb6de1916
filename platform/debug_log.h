#pragma once
// Program-wide diagnostic log. The hidden "Debug View" windows attach as sinks; every
// line is also appended to the debug-log file (named by TESSALY_DEBUG_LOG, read once).
//
// Long dumps (pools, hash tables) cost nothing unless someone reads them: their writers ask
// debug_log_read() first, which is true only while a sink reads the channel (a plain sink
// always, a debug view while it is shown) or the log file is set.
#include <QString>
#include <functional>

namespace platform {

enum class DebugChannel { DebugView = 0, DebugView1 = 1 };

using DebugSink = std::function<void(const QString& line)>;

// Appends one line to the channel's sink (if any) and to the log file.
void debug_log(const QString& line, DebugChannel channel = DebugChannel::DebugView);

// Whether a line of the channel is read now: its sink reads, or the log file is set.
bool debug_log_read(DebugChannel channel);

// Attaches the sink of a channel (the memo of a debug window); empty detaches. `reads`: the
// sink's lines are read at once (false for a view that keeps lines while nobody looks).
// Returns the sink it replaced, so that a temporary sink can put it back.
DebugSink set_debug_sink(DebugChannel channel, DebugSink sink, bool reads = true);
// A view attached with reads = false says when it is shown (true) or hidden again.
void set_debug_sink_reads(DebugChannel channel, bool reads);

// Reads TESSALY_DEBUG_LOG again and opens the file it names (no file when it is empty). The
// first line logged reads it by itself; later changes of the environment count only after this.
void read_debug_log_environment();

} // namespace platform
