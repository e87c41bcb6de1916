#include "platform/debug_log.h"

#include <QFile>

#include <array>
#include <memory>
#include <utility>

namespace platform {
namespace {
std::array<DebugSink, 2>& sinks()
{
    static std::array<DebugSink, 2> s;
    return s;
}

// The log file stays open between lines; it is opened again when TESSALY_DEBUG_LOG names
// another file. Every line is flushed, so readers see it at once.
struct log_file_s {
    QByteArray path;
    std::unique_ptr<QFile> file;
};
log_file_s& log_file()
{
    static log_file_s f;
    return f;
}

void append_to_file(const QString& line)
{
    log_file_s& lf = log_file();
    const QByteArray path = qgetenv("TESSALY_DEBUG_LOG");
    if (path.isEmpty()) {
        lf.file.reset();
        lf.path.clear();
        return;
    }
    if (!lf.file || lf.path != path) {
        lf.file = std::make_unique<QFile>(QFile::decodeName(path));
        lf.path = path;
        if (!lf.file->open(QIODevice::Append | QIODevice::WriteOnly)) {
            lf.file.reset();
            lf.path.clear();
            return;
        }
    }
    lf.file->write(line.toUtf8().append('\n'));
    lf.file->flush();
}
} // namespace

void debug_log(const QString& line, DebugChannel channel)
{
    auto& sink = sinks()[static_cast<int>(channel)];
    if (sink)
        sink(line);
    append_to_file(line);
}

DebugSink set_debug_sink(DebugChannel channel, DebugSink sink)
{
    return std::exchange(sinks()[static_cast<int>(channel)], std::move(sink));
}

} // namespace platform
