#pragma once
// The language files: one INI file per language, "<name>.Lng" in the program folder ("Default"
// has one of the designed texts). Section "Globe" holds "FontType" and "FontSize"; every
// other section is a window, keyed by component, menu item or catalogue entry name.
#include "admin/lang_ini.h"
#include "admin/lang_table.h"

#include <QString>

inline constexpr const char* kLangGlobeSection = "Globe";
inline constexpr const char* kLangFontTypeKey = "FontType";
inline constexpr const char* kLangFontSizeKey = "FontSize";

// Writes a language's texts into `ini` over the keys it holds: "Default" gives the default font
// and every item's default text, a language its entry's font (none without an entry) and each
// item's first translation in it. Two items of one window and key write one entry; the later
// one in the list wins. `progress` (percent) follows the writer: reset from 100, one step per
// item below 85, and 70 at the end when still below 85.
void fill_lng_file(IniFile& ini, const lang_table_s& table, const QByteArray& language, int& progress);

// Writes the file of a language in `program_dir` (keys written over those of an existing file).
// False with `error` for a name that cannot be a file name, an existing file that cannot be read
// (a FIFO, a folder, a device: it stays as it is) or a file that cannot be written.
bool write_lng_file(const QString& program_dir, const lang_table_s& table, const QByteArray& language,
                    int& progress, QString* error);
// Removes a language's file (nothing for an unsafe name); true when no such file is left.
bool delete_lng_file(const QString& program_dir, const QByteArray& language);
// Renames a language's file when it exists (an existing file of the new name is replaced).
bool rename_lng_file(const QString& program_dir, const QByteArray& old_name, const QByteArray& new_name);
