/*
 * Checks language names before they become "<name>.Lng" file names in the program folder and
 * builds those paths. lang_file_path returns an empty text for any name lang_name_safe_for_file
 * refuses.
 */
#include "admin/lang_names.h"

#include "admin/lang_table.h"

#include "platform/native_files.h"

bool lang_name_safe_for_file(const QByteArray& name)
{
    if (name.isEmpty() || name.size() > kLangNameMaxBytes || name.contains(".."))
        return false;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes 0x00 to 0x1F and 0x7F are refused; bytes from 0x80 up pass, so UTF-8 names are
        // allowed.
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F)
            return false;
    }
    return true;
}

bool lang_names_same_file(const QByteArray& a, const QByteArray& b)
{
    // Compares the decoded UTF-8 texts, so non-ASCII letters fold too; "DEFAULT" and "Default"
    // give the same file.
    return QString::fromUtf8(a).compare(QString::fromUtf8(b), Qt::CaseInsensitive) == 0;
}

bool lang_name_allowed(const QByteArray& name)
{
    return lang_name_safe_for_file(name) && !lang_names_same_file(name, kDefaultLanguage);
}

QString lang_file_path(const QString& program_dir, const QByteArray& name)
{
    if (!lang_name_safe_for_file(name))
        return {};
    return program_dir + QString::fromUtf8(name) + QLatin1String(kLangFileSuffix);
}

bool read_bounded_file(const QString& path, qint64 max_bytes, QByteArray& bytes, QString* error)
{
    return platform::read_regular_file(path, max_bytes, bytes, error);
}
