/*
 * Builds paths under the program folder, which comes from TESSALY_HOME or else the executable's
 * folder and always ends in '/', and takes the file name from a path using either separator.
 */
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>

namespace platform {

QString program_dir()
{
    QString dir = QString::fromLocal8Bit(qgetenv("TESSALY_HOME"));
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QString program_file(const QString& relative)
{
    QString rel = relative;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Leading slashes are dropped so they do not double the folder's trailing '/': "\data\x"
    // becomes program_dir() + "data/x".
    while (rel.startsWith(QLatin1Char('/')))
        rel.remove(0, 1);
    return program_dir() + rel;
}

QString file_name_part(const QString& path)
{
    const qsizetype a = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype b = path.lastIndexOf(QLatin1Char('\\'));
    // With neither separator present both indexes are -1, so mid(0) returns the whole path.
    return path.mid(std::max(a, b) + 1);
}

} // namespace platform
