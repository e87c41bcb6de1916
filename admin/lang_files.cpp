/*
 * Writes, removes and renames the per-language INI files built from the language table.
 * write_lng_file resolves the path with lang_file_path, where an empty path means an unusable
 * name. It loads the existing keys so that entries without a translation survive, lets
 * fill_lng_file lay the fonts and texts over them, then saves. progress is an in-out percentage
 * that the caller carries across calls.
 */
#include "admin/lang_files.h"

#include "admin/lang_names.h"

#include <QFile>
#include <QFileInfo>

namespace {
constexpr int kProgressFull = 100;
constexpr int kProgressItemsEnd = 85;
constexpr int kProgressWritten = 70;
} // namespace

void fill_lng_file(IniFile& ini, const lang_table_s& table, const QByteArray& language, int& progress)
{
    // A value of 100 from a finished run starts the next language again from 0.
    if (progress >= kProgressFull)
        progress = 0;
    // The default language writes the designed texts. Other languages write only what the table
    // holds for them.
    const bool designed = language == kDefaultLanguage;
    if (designed) {
        ini.set(kLangGlobeSection, kLangFontTypeKey, table.default_font_name);
        ini.set(kLangGlobeSection, kLangFontSizeKey, QByteArray::number(table.default_font_size));
    } else if (const lang_entry_s* entry = table.language(language)) {
        ini.set(kLangGlobeSection, kLangFontTypeKey, entry->font_name);
        ini.set(kLangGlobeSection, kLangFontSizeKey, QByteArray::number(entry->font_size));
    }
    for (const lang_item_s& item : table.items) {
        if (designed) {
            ini.set(item.form, item.key, item.default_text);
        } else if (const lang_text_s* t = item.text_in(language)) {
            ini.set(item.form, item.key, t->text);
        }
        // Example: 120 items from 0 climb to 85 and stop there. 10 items reach 10, and the step
        // below then sets progress to 70.
        if (progress < kProgressItemsEnd)
            ++progress;
    }
    if (progress < kProgressItemsEnd)
        progress = kProgressWritten;
}

bool write_lng_file(const QString& program_dir, const lang_table_s& table, const QByteArray& language,
                    int& progress, QString* error)
{
    const QString path = lang_file_path(program_dir, language);
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("The language name \"%1\" cannot be a file name.").arg(QString::fromUtf8(language));
        return false;
    }
    // The keys of an existing file are kept: one that cannot be read is not written over.
    QString unreadable;
    // Any text in unreadable refuses the write, whatever the optional held.
    IniFile ini = load_ini_file(path, &unreadable).value_or(IniFile());
    if (!unreadable.isEmpty()) {
        if (error)
            *error = unreadable;
        return false;
    }
    fill_lng_file(ini, table, language, progress);
    return save_ini_file(path, ini, error);
}

bool delete_lng_file(const QString& program_dir, const QByteArray& language)
{
    const QString path = lang_file_path(program_dir, language);
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // A dangling symlink counts as existing, so the link itself is removed.
    if (!info.exists() && !info.isSymLink())
        return true;
    // A folder or other non-regular entry is refused and left in place.
    if (!info.isFile() && !info.isSymLink())
        return false;
    return QFile::remove(path);
}

bool rename_lng_file(const QString& program_dir, const QByteArray& old_name, const QByteArray& new_name)
{
    const QString from = lang_file_path(program_dir, old_name);
    const QString to = lang_file_path(program_dir, new_name);
    if (from.isEmpty() || to.isEmpty())
        return false;
    const QFileInfo info(from);
    // A missing source leaves nothing to rename, so it counts as success. An existing source that
    // is not a regular file is refused.
    if (!info.isFile())
        return !info.exists();
    if (from == to)
        return true;
    // A target that exists but is not a regular file is refused. A regular one is removed first,
    // because QFile::rename does not overwrite an existing file.
    if (QFileInfo::exists(to) && !QFileInfo(to).isFile())
        return false;
    QFile::remove(to);
    return QFile::rename(from, to);
}
