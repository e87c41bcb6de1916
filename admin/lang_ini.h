#pragma once
// A small INI file of 8-bit text: "[section]" lines and "key=value" lines, looked up by section
// and key without regard to case. Keys are kept as written (no escaping) and a value is the
// exact text after the first '=' (spaces kept); a line break inside a value is written as the
// two characters "\n" and read back as a line break. Lines that are neither (comments, blank
// lines) are kept as they stand, so reading and writing a file changes only the keys set.
#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

class IniFile {
public:
    // Reads the text of a file; never fails (a line without '=' outside brackets is kept as is).
    static IniFile parse(const QByteArray& text);
    // The text of the file, lines ended by CR LF.
    QByteArray to_bytes() const;

    // The value of a key, or nothing when the section or key is missing.
    std::optional<QByteArray> value(const QByteArray& section, const QByteArray& key) const;
    // The value read as a decimal integer, or nothing when missing or not a number.
    std::optional<int> int_value(const QByteArray& section, const QByteArray& key) const;
    // Writes a key: over the first key of that name in the section, else at the section's end,
    // else in a new section at the end of the file.
    void set(const QByteArray& section, const QByteArray& key, const QByteArray& value);

    int section_count() const { return static_cast<int>(sections_.size()); }

private:
    struct line_s {
        QByteArray key;   // empty for a kept line
        QByteArray value; // the value, or the kept line's text
        bool is_key = false;
    };
    struct section_s {
        QByteArray name;
        bool has_header = true; // false for the lines before the first section
        std::vector<line_s> lines;
    };
    section_s* find(const QByteArray& section);
    const section_s* find(const QByteArray& section) const;

    std::vector<section_s> sections_;
};

// Largest language file read.
inline constexpr qint64 kLangFileMaxBytes = 16 * 1024 * 1024;

// Loads a language file (a regular file of at most kLangFileMaxBytes); nothing when there is
// no such file or it cannot be read.
std::optional<IniFile> load_ini_file(const QString& path);
// Writes a language file through a save file (the old file stays on failure).
bool save_ini_file(const QString& path, const IniFile& ini, QString* error);
