/*
 * Reads and writes an INI file held as a list of sections, each a list of lines that are either
 * key/value pairs or kept text, so writing reproduces everything but the values changed. parse
 * splits the bytes into that list and unescapes values by the rule the byte-order mark selects.
 * value, int_value and set look sections and keys up without regard to case through find. to_bytes
 * writes the mark and the current escape, so a file read in the older form is written back in the
 * current one.
 */
#include "admin/lang_ini.h"

#include "admin/lang_names.h"
#include "platform/native_files.h"
#include "platform/text8.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// The three bytes of the UTF-8 byte-order mark; sizeof also counts the terminating zero.
constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

bool same_name(const QByteArray& a, const QByteArray& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A value on one line: a backslash is written as two, a line feed as backslash "n", a carriage
// return as backslash "r".
QByteArray escape_value(const QByteArray& v)
{
    QByteArray out;
    out.reserve(v.size());
    for (char c : v) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// Reverses escape_value. A backslash not followed by a backslash, 'n' or 'r', including a lone
// final one, is copied unchanged; e.g. the bytes 'a', '\\', 'n' give 'a' and a line feed.
QByteArray unescape_value(const QByteArray& v)
{
    QByteArray out;
    out.reserve(v.size());
    for (qsizetype i = 0; i < v.size(); ++i) {
        // A zero byte past the end, so a trailing backslash matches no escape.
        const char next = i + 1 < v.size() ? v[i + 1] : '\0';
        if (v[i] == '\\' && (next == '\\' || next == 'n' || next == 'r')) {
            out += next == 'n' ? '\n' : next == 'r' ? '\r' : '\\';
            // Skips the escape letter just consumed.
            ++i;
        } else {
            out += v[i];
        }
    }
    return out;
}

// Files written before the byte-order mark knew one escape: backslash "n" for any line break.
QByteArray unescape_older_value(const QByteArray& v)
{
    QByteArray out = v;
    // Every backslash-n becomes a line feed, even one behind another backslash; any other
    // backslash stays.
    out.replace("\\n", "\n");
    return out;
}

} // namespace

IniFile IniFile::parse(const QByteArray& file_bytes)
{
    // A file of ours starts with the UTF-8 byte-order mark; an older one is UTF-8 or, when it
    // is not valid UTF-8, Windows-ANSI, with the older escape.
    const bool current = file_bytes.startsWith(kUtf8Mark);
    // Subtracting one from sizeof drops exactly the three mark bytes.
    const QByteArray text = current ? file_bytes.mid(qsizetype(sizeof(kUtf8Mark)) - 1)
                                    : platform::utf8_from_text_file(file_bytes);
    IniFile ini;
    // A headerless section collects lines before the first '[' line; it is removed below when
    // empty, so to_bytes writes nothing for it.
    ini.sections_.push_back(section_s{QByteArray(), false, {}});
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        QByteArray line = text.mid(start, end - start);
        // A final line feed gives no empty last line, since the loop ends when start reaches the
        // size; e.g. "a=1\n" yields one line.
        start = end + 1;
        // CR LF endings lose the CR; to_bytes writes CR LF again.
        if (line.endsWith('\r'))
            line.chop(1);
        const QByteArray trimmed = line.trimmed();
        // E.g. "  [ Main ]" opens the section "Main", because the name is trimmed again inside the
        // brackets; "[]" opens one with an empty name.
        if (trimmed.startsWith('[') && trimmed.endsWith(']') && trimmed.size() >= 2) {
            ini.sections_.push_back(section_s{trimmed.mid(1, trimmed.size() - 2).trimmed(), true, {}});
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        // A key needs a non-blank name before its '=' and no leading ';'. "=x" and " =x" stay as
        // kept lines. The key is trimmed and the value is not: "a = b" gives the key "a" and the
        // value " b".
        if (eq > 0 && !trimmed.startsWith(';') && !line.left(eq).trimmed().isEmpty())
            ini.sections_.back().lines.push_back(line_s{line.left(eq).trimmed(), current ? unescape_value(line.mid(eq + 1)) : unescape_older_value(line.mid(eq + 1)), true});
        else
            ini.sections_.back().lines.push_back(line_s{QByteArray(), line, false});
    }
    if (ini.sections_.front().lines.empty())
        ini.sections_.erase(ini.sections_.begin());
    return ini;
}

// Kept lines are written as stored; key lines as key, '=' and the escaped value, so a value with a
// line break stays on one line.
QByteArray IniFile::to_bytes() const
{
    QByteArray out = kUtf8Mark;
    for (const section_s& s : sections_) {
        if (s.has_header)
            out += '[' + s.name + "]\r\n";
        for (const line_s& l : s.lines)
            out += (l.is_key ? l.key + '=' + escape_value(l.value) : l.value) + "\r\n";
    }
    return out;
}

IniFile::section_s* IniFile::find(const QByteArray& section)
{
    // Only sections with a header match, so the leading headerless section is never found, even
    // for an empty name; of duplicate sections the first wins.
    auto it = std::find_if(sections_.begin(), sections_.end(),
                           [&](const section_s& s) { return s.has_header && same_name(s.name, section); });
    return it == sections_.end() ? nullptr : &*it;
}

const IniFile::section_s* IniFile::find(const QByteArray& section) const
{
    return const_cast<IniFile*>(this)->find(section);
}

std::optional<QByteArray> IniFile::value(const QByteArray& section, const QByteArray& key) const
{
    const section_s* s = find(section);
    if (!s)
        return std::nullopt;
    for (const line_s& l : s->lines)
        if (l.is_key && same_name(l.key, key))
            return l.value;
    return std::nullopt;
}

std::optional<int> IniFile::int_value(const QByteArray& section, const QByteArray& key) const
{
    const std::optional<QByteArray> v = value(section, key);
    if (!v)
        return std::nullopt;
    bool ok = false;
    // Surrounding spaces are ignored, and other text or an int overflow gives nothing: " 12 "
    // gives 12, "12px" nothing.
    const int n = v->trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

void IniFile::set(const QByteArray& section, const QByteArray& key, const QByteArray& value)
{
    section_s* s = find(section);
    // A missing section is appended, with a header, at the end of the file.
    if (!s) {
        sections_.push_back(section_s{section, true, {}});
        s = &sections_.back();
    }
    for (line_s& l : s->lines)
        if (l.is_key && same_name(l.key, key)) {
            // Only the first matching key changes; later duplicates keep their values and the key
            // keeps its written case.
            l.value = value;
            return;
        }
    // After the section's last key, before blank lines that end it.
    auto at = s->lines.end();
    // Steps back over trailing blank kept lines: with "a=1", "", "" the key goes after "a=1". A
    // comment line stops the walk, so the key goes after it.
    while (at != s->lines.begin() && !std::prev(at)->is_key && std::prev(at)->value.trimmed().isEmpty())
        --at;
    s->lines.insert(at, line_s{key, value, true});
}

std::optional<IniFile> load_ini_file(const QString& path, QString* error)
{
    if (error)
        error->clear();
    const QFileInfo info(path);
    // A missing file is not an error, and error stays cleared. A dangling symbolic link goes on to
    // the read, which reports it.
    if (!info.exists() && !info.isSymLink())
        return std::nullopt;
    QByteArray bytes;
    if (!read_bounded_file(path, kLangFileMaxBytes, bytes, error))
        return std::nullopt;
    return IniFile::parse(bytes);
}

bool save_ini_file(const QString& path, const IniFile& ini, QString* error)
{
    return platform::write_file_atomically(path, ini.to_bytes(), error);
}
