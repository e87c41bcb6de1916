#include "admin/lang_ini.h"

#include "admin/lang_names.h"

#include <QSaveFile>

#include <algorithm>

namespace {

bool same_name(const QByteArray& a, const QByteArray& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QByteArray escape_value(const QByteArray& v)
{
    QByteArray out = v;
    out.replace("\r\n", "\\n");
    out.replace('\n', "\\n");
    out.replace('\r', "\\n");
    return out;
}

QByteArray unescape_value(const QByteArray& v)
{
    QByteArray out = v;
    out.replace("\\n", "\n");
    return out;
}

} // namespace

IniFile IniFile::parse(const QByteArray& text)
{
    IniFile ini;
    ini.sections_.push_back(section_s{QByteArray(), false, {}});
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        QByteArray line = text.mid(start, end - start);
        start = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith('[') && trimmed.endsWith(']') && trimmed.size() >= 2) {
            ini.sections_.push_back(section_s{trimmed.mid(1, trimmed.size() - 2).trimmed(), true, {}});
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (eq > 0 && !trimmed.startsWith(';') && !line.left(eq).trimmed().isEmpty())
            ini.sections_.back().lines.push_back(line_s{line.left(eq).trimmed(), unescape_value(line.mid(eq + 1)), true});
        else
            ini.sections_.back().lines.push_back(line_s{QByteArray(), line, false});
    }
    if (ini.sections_.front().lines.empty())
        ini.sections_.erase(ini.sections_.begin());
    return ini;
}

QByteArray IniFile::to_bytes() const
{
    QByteArray out;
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
    const int n = v->trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

void IniFile::set(const QByteArray& section, const QByteArray& key, const QByteArray& value)
{
    section_s* s = find(section);
    if (!s) {
        sections_.push_back(section_s{section, true, {}});
        s = &sections_.back();
    }
    for (line_s& l : s->lines)
        if (l.is_key && same_name(l.key, key)) {
            l.value = value;
            return;
        }
    // After the section's last key, before blank lines that end it.
    auto at = s->lines.end();
    while (at != s->lines.begin() && !std::prev(at)->is_key && std::prev(at)->value.trimmed().isEmpty())
        --at;
    s->lines.insert(at, line_s{key, value, true});
}

std::optional<IniFile> load_ini_file(const QString& path)
{
    QByteArray bytes;
    if (!read_bounded_file(path, kLangFileMaxBytes, bytes, nullptr))
        return std::nullopt;
    return IniFile::parse(bytes);
}

bool save_ini_file(const QString& path, const IniFile& ini, QString* error)
{
    QSaveFile file(path);
    const QByteArray bytes = ini.to_bytes();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("Cannot write file \"%1\". %2").arg(path, file.errorString());
        return false;
    }
    return true;
}
