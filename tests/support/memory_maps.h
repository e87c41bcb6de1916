/*
 * Parses a process's smaps text into one MemoryMapping per mapping. A line whose first word is two
 * hex addresses joined by a dash, with at least five words, starts a mapping. The VmFlags and
 * AnonHugePages lines after it fill in that mapping, and such lines before any mapping are
 * skipped.
 */
#pragma once
// A process's memory mappings as /proc/<pid>/smaps lists them.
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

struct MemoryMapping {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
    QString name;          // "[heap]", a file's path, or empty
    QStringList flags;     // its VmFlags: "hg" asks for transparent huge pages
    long huge_kib = 0;     // AnonHugePages
};

// `pid` 0 reads this process's own.
inline std::vector<MemoryMapping> memory_mappings(qint64 pid = 0)
{
    QFile f(pid ? QStringLiteral("/proc/%1/smaps").arg(pid) : QStringLiteral("/proc/self/smaps"));
    std::vector<MemoryMapping> out;
    // An unreadable file, such as a missing pid, gives an empty list.
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QStringList lines = QString::fromLatin1(f.readAll()).split('\n');
    for (const QString& line : lines) {
        const QStringList words = line.split(' ', Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        const int dash = words[0].indexOf('-');
        bool a = false, b = false;
        // For example, "7f00-7f10 r-xp ..." gives begin 0x7f00 and end 0x7f10. With no dash, or a
        // part that is not hex, the line is not a header.
        const std::uintptr_t begin = dash > 0 ? words[0].left(dash).toULongLong(&a, 16) : 0;
        const std::uintptr_t end = dash > 0 ? words[0].mid(dash + 1).toULongLong(&b, 16) : 0;
        if (a && b && words.size() >= 5) {
            // The name is words six onward, rejoined with single spaces, so a path with spaces
            // keeps them. Runs of spaces shrink to one.
            out.push_back({begin, end, words.size() >= 6 ? words.mid(5).join(' ') : QString(), {}, 0});
        } else if (!out.empty() && words[0] == "VmFlags:") {
            out.back().flags = words.mid(1);
        } else if (!out.empty() && words[0] == "AnonHugePages:" && words.size() > 1) {
            // Only the number is kept; the "kB" word after it is dropped.
            out.back().huge_kib = words[1].toLong();
        }
    }
    return out;
}
