// The include check: a source (or header) of the project includes what it uses, so that it
// compiles alone, without the precompiled header and outside a unity group. Run by the build in
// place of the compiler (the compiler launcher of the check_includes target):
//
//   include_check <compiler> <compile arguments ... -o <object> -c <source>>
//
// The compiler's preprocessor alone (a fraction of a compile) gives what the file sees when it
// is compiled alone: every class defined or only declared ahead, every macro, every file
// included. The file then may not
// - use a Qt class that is only declared ahead there in a way that needs its definition
//   (construct it, hold a value of it, cast to it, name its members), nor name a Qt name
//   declared nowhere;
// - reach such a class with -> through a pointer the project's headers declare as a member or
//   a function (`QToolButton* RzToolbarButton4;` of the main window, reached as
//   `MainForm->RzToolbarButton4->isEnabled()`), or one it declares itself;
// - use a name of the standard library (std::function ...) whose header is not included.
// A source is checked with the header of its own name (which it includes first). Each fault is
// reported as the compiler reports an error. A unit made for a header ("// include_check:
// <header>" on its first line) checks that header. On success the object (empty) and the
// dependency file are written, so the build checks a file again only when it or what it
// includes changes.
// Exit status: 0 clean, 1 faults, else the preprocessor's or 2.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Headers of the standard library and names they declare (used as std::name); names that the
// library's internal headers declare for many public ones (std::move, std::min, std::pair ...)
// are left out.
struct std_header_s {
    const char* header;
    const char* names;
};
const std_header_s kStdHeaders[] = {
    {"algorithm", "sort stable_sort find_if_not count_if clamp any_of all_of none_of remove_if copy_if "
                  "max_element min_element minmax_element transform for_each replace_if binary_search rotate "
                  "partition nth_element is_sorted set_difference set_intersection set_union"},
    {"array", "array"},
    {"atomic", "atomic"},
    {"bitset", "bitset"},
    {"chrono", "chrono"},
    {"cmath", "sqrt sin cos tan asin acos atan atan2 pow floor ceil round lround llround trunc fabs fmod log "
              "log2 log10 exp hypot isnan isinf isfinite copysign"},
    {"cstdlib", "strtol strtoul getenv exit abort"},
    {"cstring", "memcpy memset memmove memcmp strlen strcmp strncmp strchr strstr"},
    {"cstdio", "printf fprintf snprintf sprintf puts fputs fopen fclose fwrite fread"},
    {"deque", "deque"},
    {"filesystem", "filesystem"},
    {"functional", "function bind hash reference_wrapper invoke"},
    {"iomanip", "setw setfill setprecision"},
    {"limits", "numeric_limits"},
    {"list", "list"},
    {"map", "map multimap"},
    {"memory", "unique_ptr shared_ptr weak_ptr make_unique make_shared"},
    {"mutex", "mutex lock_guard unique_lock"},
    {"numeric", "accumulate iota inner_product partial_sum gcd lcm"},
    {"optional", "optional nullopt make_optional"},
    {"random", "mt19937 mt19937_64 uniform_int_distribution uniform_real_distribution random_device"},
    {"regex", "regex regex_match regex_search"},
    {"set", "set multiset"},
    {"sstream", "ostringstream istringstream stringstream"},
    {"stdexcept", "runtime_error logic_error out_of_range invalid_argument"},
    {"string", "string to_string stoi stol stoul stod"},
    {"string_view", "string_view"},
    {"thread", "thread"},
    {"tuple", "tuple make_tuple tie"},
    {"unordered_map", "unordered_map"},
    {"unordered_set", "unordered_set"},
    {"variant", "variant visit holds_alternative"},
    {"vector", "vector"},
};

// The text with comments, string and character literals and preprocessor lines blanked (line
// breaks kept, so every position keeps its line).
QString code_of(const QString& text)
{
    QString out = text;
    enum { Code, Line, Block, Str, Chr } state = Code;
    bool line_start = true;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        const QChar next = i + 1 < out.size() ? out[i + 1] : QChar();
        switch (state) {
        case Code:
            if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
                state = Line;
                out[i] = QLatin1Char(' ');
            } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
                state = Block;
                out[i] = QLatin1Char(' ');
            } else if (c == QLatin1Char('"')) {
                state = Str;
            } else if (c == QLatin1Char('\'') && !(i > 0 && out[i - 1].isLetterOrNumber())) {
                state = Chr;
            } else if (c == QLatin1Char('#') && line_start) {
                state = Line; // a preprocessor line: the names it includes are no uses
                out[i] = QLatin1Char(' ');
            }
            break;
        case Line:
            if (c == QLatin1Char('\n') && !(i > 0 && text[i - 1] == QLatin1Char('\\')))
                state = Code;
            else if (c != QLatin1Char('\n'))
                out[i] = QLatin1Char(' ');
            break;
        case Block:
            if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                out[i] = out[i + 1] = QLatin1Char(' ');
                ++i;
                state = Code;
            } else if (c != QLatin1Char('\n')) {
                out[i] = QLatin1Char(' ');
            }
            break;
        case Str:
        case Chr:
            if (c == QLatin1Char('\\')) {
                out[i] = QLatin1Char(' ');
                if (i + 1 < out.size() && out[i + 1] != QLatin1Char('\n'))
                    out[++i] = QLatin1Char(' ');
            } else if (c == QLatin1Char(state == Str ? '"' : '\'')) {
                state = Code;
            } else if (c != QLatin1Char('\n')) {
                out[i] = QLatin1Char(' ');
            }
            break;
        }
        if (c == QLatin1Char('\n'))
            line_start = true;
        else if (!c.isSpace())
            line_start = false;
    }
    return out;
}

int line_at(const QString& text, qsizetype pos)
{
    return int(QStringView(text).left(pos).count(QLatin1Char('\n'))) + 1;
}

QString read_text(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The files of a dependency file ("target: a b \" lines), as absolute clean paths.
QStringList dependency_files(const QByteArray& bytes)
{
    QString text = QString::fromLocal8Bit(bytes);
    text.replace(QLatin1String("\\\n"), QLatin1String(" "));
    const qsizetype colon = text.indexOf(QLatin1String(": "));
    QStringList out;
    QString current;
    const QString rest = colon < 0 ? QString() : text.mid(colon + 2);
    for (qsizetype i = 0; i <= rest.size(); ++i) {
        const QChar c = i < rest.size() ? rest[i] : QLatin1Char(' ');
        if (c == QLatin1Char('\\') && i + 1 < rest.size() && rest[i + 1] == QLatin1Char(' ')) {
            current += QLatin1Char(' ');
            ++i;
        } else if (c.isSpace()) {
            if (!current.isEmpty())
                out << QDir::cleanPath(QDir::current().absoluteFilePath(current));
            current.clear();
        } else {
            current += c;
        }
    }
    return out;
}

void write_dependencies(const QString& path, const QString& target, const QStringList& files)
{
    QByteArray out = target.toLocal8Bit() + ":";
    for (QString f : files)
        out += " \\\n " + f.replace(QLatin1Char(' '), QLatin1String("\\ ")).toLocal8Bit();
    out += "\n";
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(out);
}

// What the file sees of the Qt names: classes defined, classes only declared ahead, and names
// declared otherwise (macros, aliases, enumerations, namespaces, functions).
struct seen_names_s {
    QSet<QString> defined;
    QSet<QString> ahead;
    QSet<QString> other;
};

seen_names_s names_seen(const QString& preprocessed)
{
    seen_names_s s;
    static const QRegularExpression klass(QStringLiteral(
        "\\b(?:class|struct)\\s+(?:__attribute__\\s*\\(\\(.*?\\)\\)\\s*|\\[\\[[^\\]]*\\]\\]\\s*|alignas\\s*\\([^)]*\\)\\s*)*(Q[A-Z]\\w*)"
        "\\s*(final\\s*)?([;:{])"));
    for (auto m = klass.globalMatch(preprocessed); m.hasNext();) {
        const auto hit = m.next();
        (hit.captured(3) == QLatin1String(";") ? s.ahead : s.defined).insert(hit.captured(1));
    }
    static const QRegularExpression other(QStringLiteral(
        "(?:#define\\s+(Q[A-Z]\\w*)|\\busing\\s+(Q[A-Z]\\w*)\\s*=|\\bnamespace\\s+(Q[A-Z]\\w*)|"
        "\\benum\\s+(?:class\\s+|struct\\s+)?(Q[A-Z]\\w*)|\\btypedef\\b[^;{}]*?\\b(Q[A-Z]\\w*)\\s*;)"));
    for (auto m = other.globalMatch(preprocessed); m.hasNext();) {
        const auto hit = m.next();
        for (int i = 1; i <= 5; ++i)
            if (!hit.captured(i).isEmpty())
                s.other.insert(hit.captured(i));
    }
    return s;
}

struct fault_list_s {
    QString file;
    std::vector<QString> lines;
    QSet<QString> said;
    void add(const QString& key, int line, const QString& what)
    {
        if (said.contains(key))
            return;
        said.insert(key);
        lines.push_back(QStringLiteral("%1:%2: error: %3").arg(file).arg(line).arg(what));
    }
};

// The faults of one file of the translation unit (a source, or the header of its own name),
// against what the unit sees.
std::vector<QString> faults_of(const QString& checked, const QStringList& included, const seen_names_s& seen)
{
    const QString code = code_of(read_text(checked));
    fault_list_s faults{checked, {}, {}};

    // Qt classes the file uses in a way that needs their definition: constructed, a member or
    // a value of theirs, cast to, or reached through a pointer (a local one, or a member or
    // function the project's headers declare, `QToolButton* RzToolbarButton4;`); and Qt names
    // declared nowhere.
    QHash<QString, QSet<QString>> pointer_types; // a pointer's name -> the classes it points to
    QSet<QString> other_names;                   // names declared with another type as well
    static const QRegularExpression pointer_decl(QStringLiteral(
        "\\b(?:QPointer<\\s*(Q[A-Z]\\w*)\\s*>|(Q[A-Z]\\w*)\\s*[*&])\\s*(?:const\\s+)?([A-Za-z_]\\w*)"
        "((?:\\s*,\\s*\\*\\s*[A-Za-z_]\\w*)*)\\s*(?=[;=,)\\[{:]|\\(\\s*\\)\\s*(?:const\\s*)?(?:override\\s*)?[;{])"));
    // A member or function of a header: a declaration that begins a statement (parameters,
    // which begin after "(" or ",", are not the file's own).
    static const QRegularExpression statement_start(QStringLiteral("(?:^|[;{}]|:(?!:))\\s*(?:(?:static|mutable|inline|virtual|const|explicit)\\s+)*$"));
    static const QRegularExpression any_member(QStringLiteral(
        "(?:^|[;{}]|:(?!:))\\s*(?:(?:static|mutable|inline|const)\\s+)*([A-Za-z_][\\w:]*(?:<[^;{}()]*>)?)\\s*[*&]*\\s*"
        "([A-Za-z_]\\w*)\\s*(?:=[^;{}]*|\\{[^;{}]*\\})?;"),
        QRegularExpression::MultilineOption);
    // A pointer or reference of any type, wherever it is declared (a parameter, a loop's
    // variable, an if's).
    static const QRegularExpression any_pointer(QStringLiteral(
        "\\b([A-Za-z_][\\w:]*(?:<[^;{}()]*>)?)\\s*[*&]+\\s*(?:const\\s+)?([A-Za-z_]\\w*)\\s*(?=[,;=:)\\[{])"));
    static const QSet<QString> kNoType = {QStringLiteral("return"), QStringLiteral("delete"), QStringLiteral("case"),
                                         QStringLiteral("throw"), QStringLiteral("new"), QStringLiteral("else")};
    static const QRegularExpression more_names(QStringLiteral("\\*\\s*([A-Za-z_]\\w*)"));
    const auto note_pointers = [&](const QString& text, bool members_only) {
        for (auto m = pointer_decl.globalMatch(text); m.hasNext();) {
            const auto hit = m.next();
            if (members_only
                && !statement_start.match(text.mid(std::max<qsizetype>(0, hit.capturedStart() - 80),
                                                   std::min<qsizetype>(80, hit.capturedStart())))
                        .hasMatch())
                continue;
            const QString type = hit.captured(1).isEmpty() ? hit.captured(2) : hit.captured(1);
            pointer_types[hit.captured(3)].insert(type);
            for (auto n = more_names.globalMatch(hit.captured(4)); n.hasNext();)
                pointer_types[n.next().captured(1)].insert(type);
        }
        for (const QRegularExpression* declared : {&any_member, &any_pointer}) {
            for (auto m = declared->globalMatch(text); m.hasNext();) {
                const auto hit = m.next();
                if (!hit.captured(1).startsWith(QLatin1Char('Q')) && !kNoType.contains(hit.captured(1)))
                    other_names.insert(hit.captured(2));
            }
        }
    };
    for (const QString& path : included)
        if (path.endsWith(QLatin1String(".h")) && !path.startsWith(QLatin1String("/usr/")) && path != checked)
            note_pointers(code_of(read_text(path)), true);
    note_pointers(code, false);

    static const QRegularExpression qt_name(QStringLiteral("(?<![\\w.]|::|->)\\bQ[A-Z]\\w*\\b"));
    static const QRegularExpression cast_before(
        QStringLiteral("(?:findChild|findChildren|qobject_cast|dynamic_cast|static_cast|sizeof|alignof)\\s*[<(]\\s*$"));
    static const QRegularExpression value_after(QStringLiteral("^\\s*(?:::|\\(|\\{|[A-Za-z_]\\w*\\s*[;=({,)])"));
    for (auto m = qt_name.globalMatch(code); m.hasNext();) {
        const auto hit = m.next();
        const QString name = hit.captured(0);
        if (seen.defined.contains(name) || seen.other.contains(name))
            continue;
        if (!seen.ahead.contains(name)) {
            faults.add(name, line_at(code, hit.capturedStart()),
                       QStringLiteral("%1 is used, but declared nowhere here (#include <%1>)").arg(name));
            continue;
        }
        const QString before = code.mid(std::max<qsizetype>(0, hit.capturedStart() - 40),
                                        std::min<qsizetype>(40, hit.capturedStart()));
        const QString after = code.mid(hit.capturedEnd(), 80);
        const bool needs = before.trimmed().endsWith(QLatin1String("new")) || cast_before.match(before).hasMatch()
                           || value_after.match(after).hasMatch();
        if (needs)
            faults.add(name, line_at(code, hit.capturedStart()),
                       QStringLiteral("%1 is used, but only declared ahead here (#include <%1>)").arg(name));
    }
    static const QRegularExpression reach(
        QStringLiteral("(->|\\.)?\\s*\\b([A-Za-z_]\\w*)\\s*(?:\\(\\s*\\)\\s*)?(?=->)"));
    for (auto m = reach.globalMatch(code); m.hasNext();) {
        const auto hit = m.next();
        const QString name = hit.captured(2);
        const auto types = pointer_types.constFind(name);
        if (types == pointer_types.constEnd() || other_names.contains(name))
            continue;
        bool all_ahead = true;
        for (const QString& t : *types)
            all_ahead = all_ahead && !seen.defined.contains(t) && seen.ahead.contains(t);
        if (!all_ahead)
            continue;
        const QString type = *types->constBegin();
        faults.add(QStringLiteral("->") + type, line_at(code, hit.capturedStart(2)),
                   QStringLiteral("%1 points to a %2, which is only declared ahead here (#include <%2>)").arg(name, type));
    }

    // Names of the standard library.
    QHash<QString, QString> std_header;
    for (const std_header_s& h : kStdHeaders)
        for (const QString& n : QString::fromLatin1(h.names).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            std_header.insert(n, QString::fromLatin1(h.header));
    QSet<QString> std_included;
    for (const QString& path : included)
        std_included.insert(QFileInfo(path).fileName());
    static const QRegularExpression std_name(QStringLiteral("\\bstd\\s*::\\s*([a-z_][a-z0-9_]*)"));
    for (auto m = std_name.globalMatch(code); m.hasNext();) {
        const auto hit = m.next();
        const QString header = std_header.value(hit.captured(1));
        if (header.isEmpty() || std_included.contains(header))
            continue;
        faults.add(QStringLiteral("std::") + hit.captured(1), line_at(code, hit.capturedStart()),
                   QStringLiteral("std::%1 is used, but <%2> is not included here").arg(hit.captured(1), header));
    }

    return faults.lines;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: include_check <compiler> <arguments ... -o <object> -c <source>>\n");
        return 2;
    }
    const QString compiler = QString::fromLocal8Bit(argv[1]);
    QStringList args;
    for (int i = 2; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);

    // The object, the source, the dependency file and its target; the preprocessor's
    // arguments: the compile's, preprocessing only, macros kept.
    QString object, source, dep_file, dep_target;
    QStringList pre;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const QString value = i + 1 < args.size() ? args[i + 1] : QString();
        if (a == QLatin1String("-o"))
            object = value;
        else if (a == QLatin1String("-c"))
            source = value;
        else if (a == QLatin1String("-MF"))
            dep_file = value;
        else if (a == QLatin1String("-MT"))
            dep_target = value;
        else if (a != QLatin1String("-MD") && a != QLatin1String("-MMD"))
            pre << a;
        if (a == QLatin1String("-o") || a == QLatin1String("-c") || a == QLatin1String("-MF") || a == QLatin1String("-MT"))
            ++i;
    }
    if (object.isEmpty() || source.isEmpty()) {
        std::fprintf(stderr, "include_check: no -o <object> or -c <source> among the arguments\n");
        return 2;
    }
    if (dep_file.isEmpty())
        dep_file = object + QLatin1String(".d");
    if (dep_target.isEmpty())
        dep_target = object;
    const QString listed = object + QLatin1String(".included");
    // The meta-object code a test includes ("x.moc") is made by another target's moc: an empty
    // stand-in, found only where nothing else is, lets the preprocessor pass it.
    const QString stand_ins = object + QLatin1String(".moc.d");
    {
        static const QRegularExpression moc_include(QStringLiteral("^\\s*#\\s*include\\s+\"([\\w.]+\\.moc)\""),
                                                    QRegularExpression::MultilineOption);
        for (auto m = moc_include.globalMatch(read_text(source)); m.hasNext();) {
            QDir().mkpath(stand_ins);
            QFile(stand_ins + QLatin1Char('/') + m.next().captured(1)).open(QIODevice::WriteOnly);
        }
        if (QFileInfo(stand_ins).isDir())
            pre << QStringLiteral("-idirafter") << stand_ins;
    }
    pre << QStringLiteral("-E") << QStringLiteral("-dD") << QStringLiteral("-MD") << QStringLiteral("-MT") << dep_target
        << QStringLiteral("-MF") << listed << source;
    QProcess cpp;
    cpp.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    cpp.start(compiler, pre);
    if (!cpp.waitForFinished(-1) || cpp.exitStatus() != QProcess::NormalExit) {
        std::fprintf(stderr, "include_check: %s did not run\n", qPrintable(compiler));
        return 2;
    }
    QDir(stand_ins).removeRecursively();
    if (cpp.exitCode() != 0)
        return cpp.exitCode();
    QFile listed_file(listed);
    if (!listed_file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "include_check: the preprocessor left nothing for %s\n", qPrintable(source));
        return 2;
    }
    QStringList included = dependency_files(listed_file.readAll());
    included.removeIf([&](const QString& f) { return f.startsWith(stand_ins + QLatin1Char('/')); });
    const seen_names_s seen = names_seen(QString::fromUtf8(cpp.readAllStandardOutput()));
    listed_file.close();
    listed_file.remove();

    // The file checked: the source, or the header its unit names.
    QString checked = source;
    {
        static const QLatin1String kUnitMark("// include_check: ");
        const QString first = read_text(source).section(QLatin1Char('\n'), 0, 0).trimmed();
        if (first.startsWith(kUnitMark))
            checked = first.mid(kUnitMark.size());
    }
    std::vector<QString> faults = faults_of(checked, included, seen);
    // A source checks the header of its own name with it (it includes it first, alone).
    const QFileInfo own(checked);
    const QString own_header = own.absolutePath() + QLatin1Char('/') + own.completeBaseName() + QLatin1String(".h");
    if (own.suffix() == QLatin1String("cpp") && included.contains(QDir::cleanPath(own_header))) {
        const std::vector<QString> more = faults_of(QDir::cleanPath(own_header), included, seen);
        faults.insert(faults.end(), more.begin(), more.end());
    }

    if (!faults.empty()) {
        for (const QString& fault : faults)
            std::fprintf(stderr, "%s\n", qPrintable(fault));
        return 1;
    }
    write_dependencies(dep_file, dep_target, included);
    QFile out(object);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "include_check: cannot write %s\n", qPrintable(object));
        return 2;
    }
    return 0;
}
