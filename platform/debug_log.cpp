/*
 * Sends each log line to the channel's sink when one is set, and appends it to the file named by
 * TESSALY_DEBUG_LOG, which is looked up on first use and then kept open. A channel counts as read
 * when its sink is set and reads, or when the file is open.
 */
#include "platform/debug_log.h"

#include <QFile>

#include <array>
#include <memory>
#include <utility>

namespace platform {
namespace {
struct sink_s {
    DebugSink write;
    bool reads = false;
};

std::array<sink_s, 2>& sinks()
{
    // One slot per DebugChannel, indexed by its enum value.
    static std::array<sink_s, 2> s;
    return s;
}

// The log file stays open between lines; every line is flushed, so readers see it at once.
struct log_file_s {
    bool environment_read = false;
    std::unique_ptr<QFile> file;
};
log_file_s& log_file()
{
    static log_file_s f;
    return f;
}

QFile* open_log_file()
{
    log_file_s& lf = log_file();
    if (!lf.environment_read)
        read_debug_log_environment();
    return lf.file.get();
}
} // namespace

void read_debug_log_environment()
{
    log_file_s& lf = log_file();
    lf.environment_read = true;
    // The old file is closed first, so an empty or unopenable path leaves no file at all.
    lf.file.reset();
    const QByteArray path = qgetenv("TESSALY_DEBUG_LOG");
    if (path.isEmpty())
        return;
    auto file = std::make_unique<QFile>(QFile::decodeName(path));
    if (file->open(QIODevice::Append | QIODevice::WriteOnly))
        lf.file = std::move(file);
}

bool debug_log_read(DebugChannel channel)
{
    const sink_s& sink = sinks()[static_cast<int>(channel)];
    return (sink.write && sink.reads) || open_log_file();
}

void debug_log(const QString& line, DebugChannel channel)
{
    const sink_s& sink = sinks()[static_cast<int>(channel)];
    if (sink.write)
        sink.write(line);
    if (QFile* file = open_log_file()) {
        file->write(line.toUtf8().append('\n'));
        file->flush();
    }
}

DebugSink set_debug_sink(DebugChannel channel, DebugSink sink, bool reads)
{
    sink_s& s = sinks()[static_cast<int>(channel)];
    s.reads = reads;
    // Returns the previous sink so that a caller can put it back.
    return std::exchange(s.write, std::move(sink));
}

void set_debug_sink_reads(DebugChannel channel, bool reads)
{
    sinks()[static_cast<int>(channel)].reads = reads;
}

} // namespace platform
