#pragma once
// "LangSet.Dat", the language table file in the program folder: the auto-save flag, the
// default font, the current language, the languages and the items with their translations.
// Little-endian int32 integers; a string is an int32 byte count and that many bytes. No header.
// Texts are written as UTF-8; a file with a text that is not valid UTF-8 (an older one) is read
// as Windows-ANSI, every text of it.
//
// The reader checks every count and length against the bytes left and refuses a file that
// ends early, has bytes after its last item, or names a language that cannot be a file name.
#include "admin/lang_table.h"

#include <QString>

inline constexpr const char* kLangSetFileName = "LangSet.Dat";
// Largest table file read (a harvested table of every window is far smaller).
inline constexpr qint64 kLangSetMaxBytes = 64 * 1024 * 1024;

struct lang_file_error_s {
    QString message;     // what is wrong, for the user
    qsizetype offset = 0; // byte offset where reading stopped
};

// The file's bytes for a table.
QByteArray write_lang_set(const lang_table_s& table);
// Reads a table from the file's bytes into `table` (emptied first). False with `error`, and
// `table` empty, on a damaged file.
bool read_lang_set(const QByteArray& bytes, lang_table_s& table, lang_file_error_s& error);

// The table file of a program folder (ending in '/').
QString lang_set_path(const QString& program_dir);
// Loads the table file; false with `error` when it cannot be read or is damaged.
bool load_lang_set(const QString& path, lang_table_s& table, lang_file_error_s& error);
// Writes the table file in full or not at all (the old file stays on failure); false with
// `error` naming the file and the system's reason.
bool save_lang_set(const QString& path, const lang_table_s& table, QString* error);
