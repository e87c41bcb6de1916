/*
 * Reads one key from the INI file that program_file names for kSettingsFile, giving the fallback
 * when that file does not exist or lacks the key.
 */
#include "platform/settings.h"

#include "platform/paths.h"

#include <QFileInfo>
#include <QSettings>

namespace platform {

QString program_setting(const QString& key, const QString& fallback)
{
    const QString path = program_file(QLatin1String(kSettingsFile));
    if (!QFileInfo(path).isFile())
        return fallback;
    const QSettings settings(path, QSettings::IniFormat);
    return settings.value(key, fallback).toString();
}

} // namespace platform
