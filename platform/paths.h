#pragma once
// The program folder: TESSALY_HOME when set, else the folder of the executable.
#include <QString>

namespace platform {

// The program folder with a trailing '/'.
QString program_dir();

// A file of the program folder; backslashes of the relative name become '/'.
QString program_file(const QString& relative);

// The file-name part of a path; splits at both '/' and '\'.
QString file_name_part(const QString& path);

} // namespace platform
