#pragma once
// Collects the lines of one debug-log channel while it lives. The sink the channel had before
// (a debug window's memo, or nothing) is put back when the recorder goes, also when a failed
// assertion leaves the test early, so no sink is left pointing into a finished test.
#include "platform/debug_log.h"

#include <QStringList>

#include <utility>

class DebugLogRecorder {
public:
    explicit DebugLogRecorder(platform::DebugChannel channel = platform::DebugChannel::DebugView)
        : channel_(channel), previous_(platform::set_debug_sink(channel, [this](const QString& l) { lines << l; }))
    {
    }
    ~DebugLogRecorder() { platform::set_debug_sink(channel_, std::move(previous_)); }
    DebugLogRecorder(const DebugLogRecorder&) = delete;
    DebugLogRecorder& operator=(const DebugLogRecorder&) = delete;

    bool saw(const QString& line) const { return lines.contains(line); }
    int count(const QString& line) const { return static_cast<int>(lines.count(line)); }

    QStringList lines;

private:
    platform::DebugChannel channel_;
    platform::DebugSink previous_;
};
