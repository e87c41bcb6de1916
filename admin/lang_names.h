#pragma once
// Language names become file names ("<name>.Lng" in the program folder): a name is used as
// one only when it cannot leave that folder or name a device.
#include <QByteArray>
#include <QString>

inline constexpr const char* kLangFileSuffix = ".Lng";
// Longest language name, so that "<name>.Lng" stays a valid file name.
inline constexpr int kLangNameMaxBytes = 200;

// Whether a name may become a file name: not empty, at most kLangNameMaxBytes, no '/' or '\',
// no "..", no control character.
bool lang_name_safe_for_file(const QByteArray& name);
// Whether a new language may take this name: safe as a file name and not "Default" in any case.
bool lang_name_allowed(const QByteArray& name);
// Whether two names give the same file on a file system that ignores case.
bool lang_names_same_file(const QByteArray& a, const QByteArray& b);
// "<program_dir><name>.Lng", or an empty text for a name that is not safe.
QString lang_file_path(const QString& program_dir, const QByteArray& name);

// Reads a regular file of at most `max_bytes`; false with `error` naming the file and why for a
// missing file, a FIFO (without waiting on it), a device, a folder or a larger file.
bool read_bounded_file(const QString& path, qint64 max_bytes, QByteArray& bytes, QString* error);
