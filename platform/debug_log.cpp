#include "platform/debug_log.h"

#include <QFile>

#include <array>

namespace platform {
namespace {
std::array<DebugSink, 2>& sinks()
{
    static std::array<DebugSink, 2> s;
    return s;
}
} // namespace

void debug_log(const QString& line, DebugChannel channel)
{
    auto& sink = sinks()[static_cast<int>(channel)];
    if (sink)
        sink(line);
    const QByteArray path = qgetenv("TESSALY_DEBUG_LOG");
    if (path.isEmpty())
        return;
    QFile f(QFile::decodeName(path));
    if (f.open(QIODevice::Append | QIODevice::WriteOnly)) {
        f.write(line.toUtf8());
        f.write("\n");
    }
}

void set_debug_sink(DebugChannel channel, DebugSink sink)
{
    sinks()[static_cast<int>(channel)] = std::move(sink);
}

} // namespace platform
