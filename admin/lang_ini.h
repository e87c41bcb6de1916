#pragma once
// A small INI file: "[section]" lines and "key=value" lines, looked up by section and key
// without regard to case. Texts are held as UTF-8. A file is written as UTF-8 behind a
// byte-order mark; a value's backslashes, line feeds and carriage returns are escaped (two
// backslashes, backslash "n", backslash "r"), so every value reads back byte for byte. A file
// without the mark (an older one) is read as UTF-8, or as Windows-ANSI when it is not valid
// UTF-8, with its one escape: backslash "n" for a line break. Keys are kept as written and a
// value is the exact text after the first '=' (spaces kept). Lines that are neither (comments,
// blank lines) are kept as they stand, so reading and writing a file changes only the keys set.
#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

class IniFile {
public:
    // Reads the text of a file; never fails (a line without '=' outside brackets is kept as is).
    static IniFile parse(const QByteArray& text);
    // The text of the file: the byte-order mark, then lines ended by CR LF.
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

// Loads a language file (a regular file of at most kLangFileMaxBytes). Nothing when there is no
// such file (`error` left empty) or when it cannot be read: a FIFO, a folder, a device, a larger
// file (`error` names the file and why).
std::optional<IniFile> load_ini_file(const QString& path, QString* error = nullptr);
// Writes a language file in full or not at all (the old file stays on failure); false with
// `error` naming the file and the system's reason.
bool save_ini_file(const QString& path, const IniFile& ini, QString* error);
