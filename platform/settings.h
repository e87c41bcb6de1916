#pragma once
// Settings of an installation: the INI file "Tessaly.ini" in the program folder, read only.
// A key is "Group/name"; a missing file or key gives the fallback.
#include <QString>

namespace platform {

inline constexpr char kSettingsFile[] = "Tessaly.ini";

QString program_setting(const QString& key, const QString& fallback);

} // namespace platform
