// The layer check: reads the layer table of the README and fails on an include that goes
// up a layer, and on a model file that uses widgets, paints, measures text or shows message
// boxes.
//
//   layer_check <source folder> [<QtWidgets include folder>]
//
// The table (README, section "Layers") gives each layer its folders and the layers it may
// include; a file belongs to the layer of its longest matching folder. A folder cell may also
// name files: "controls/knob_math.*" stands for every file whose path starts "controls/knob_math.".
// A quoted include is found as the compiler finds it: beside the including file first, then
// from the source folder. Model layers may not include a QtWidgets header, a QtGui painting or
// font header, or the message-box header, name QWidget, declare a widget or painting class, or
// name a function of the message-box header (declared by hand, say).
// The section's list of crossings still to remove (file, what it includes) lets known
// crossings pass; a listed crossing that no longer occurs fails too, so the list only shrinks.
// Exit status: 0 clean, 1 violations, 2 the table could not be read.
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <map>
#include <vector>

namespace {

struct layer_s {
    QString name;
    QStringList folders;   // "core/", "core/ui/"
    QSet<QString> may_include;
    bool model = false;
};

struct crossing_s {
    QString file;
    QString target;
    bool seen = false;
};

struct table_s {
    std::vector<layer_s> layers;
    std::vector<crossing_s> crossings;
};

QStringList cells(const QString& line)
{
    QStringList c = line.trimmed().split(QLatin1Char('|'));
    if (c.size() >= 2) {
        c.removeFirst();
        c.removeLast();
    }
    for (QString& s : c)
        s = s.trimmed();
    return c;
}

QString strip_ticks(QString s)
{
    s.remove(QLatin1Char('`'));
    return s.trimmed();
}

QStringList list_cell(const QString& cell)
{
    QStringList out;
    for (const QString& part : cell.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QString s = strip_ticks(part);
        if (s.endsWith(QLatin1Char('*'))) // a file name pattern: its prefix
            s.chop(1);
        if (!s.isEmpty() && s != QLatin1String("-") && s != QStringLiteral("—"))
            out << s;
    }
    return out;
}

// QtGui headers and classes of painting and text measuring, which no model uses: a model is
// given text measures by the window that shows it.
const QSet<QString>& painting_names()
{
    static const QSet<QString> names = {
        QStringLiteral("QtGui"),          QStringLiteral("QPainter"),       QStringLiteral("QPainterPath"),
        QStringLiteral("QPaintDevice"),   QStringLiteral("QPaintEngine"),   QStringLiteral("QPen"),
        QStringLiteral("QBrush"),         QStringLiteral("QColor"),         QStringLiteral("QRgb"),
        QStringLiteral("QGradient"),      QStringLiteral("QLinearGradient"), QStringLiteral("QRadialGradient"),
        QStringLiteral("QPolygon"),       QStringLiteral("QPolygonF"),      QStringLiteral("QRegion"),
        QStringLiteral("QTransform"),     QStringLiteral("QImage"),         QStringLiteral("QImageReader"),
        QStringLiteral("QImageWriter"),   QStringLiteral("QPixmap"),        QStringLiteral("QBitmap"),
        QStringLiteral("QPicture"),       QStringLiteral("QIcon"),          QStringLiteral("QFont"),
        QStringLiteral("QFontMetrics"),   QStringLiteral("QFontMetricsF"),  QStringLiteral("QFontInfo"),
        QStringLiteral("QFontDatabase"),  QStringLiteral("QRawFont"),       QStringLiteral("QGlyphRun"),
        QStringLiteral("QTextLayout"),    QStringLiteral("QTextDocument"),  QStringLiteral("QTextOption"),
        QStringLiteral("QStaticText"),    QStringLiteral("QGuiApplication"),
    };
    return names;
}

// Where a quoted include of `file` (relative to the source folder) is found: beside the file
// first, then from the source folder, as the compiler looks. Empty when it is in neither
// (a system header, or a file outside the tree).
QString resolve_include(const QDir& root, const QString& file, const QString& target)
{
    const QString folder = QFileInfo(file).path();
    for (const QString& candidate : {QDir::cleanPath(folder + QLatin1Char('/') + target), QDir::cleanPath(target)}) {
        if (candidate.startsWith(QLatin1String("../")) || candidate == QLatin1String("..") || QDir::isAbsolutePath(candidate))
            continue;
        if (QFileInfo(root.filePath(candidate)).isFile())
            return candidate;
    }
    return {};
}

// Reads the "## Layers" section of the README: the layer table (| layer | folders | may include
// | model |) and the crossings table (| file | includes | ...).
bool read_table(const QString& readme, table_s& t, QString* error)
{
    QFile f(readme);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(readme);
        return false;
    }
    QTextStream in(&f);
    bool in_section = false;
    enum { none, layers, crossings } table = none;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.startsWith(QLatin1String("## "))) {
            in_section = line.trimmed() == QLatin1String("## Layers");
            table = none;
            continue;
        }
        if (!in_section)
            continue;
        if (!line.trimmed().startsWith(QLatin1Char('|'))) {
            table = none;
            continue;
        }
        const QStringList c = cells(line);
        if (c.isEmpty() || c.first().startsWith(QLatin1String("---")))
            continue;
        if (c.first() == QLatin1String("layer")) {
            table = layers;
            continue;
        }
        if (c.first() == QLatin1String("file")) {
            table = crossings;
            continue;
        }
        if (table == layers) {
            if (c.size() < 4) {
                *error = QStringLiteral("layer row with fewer than four cells: %1").arg(line);
                return false;
            }
            layer_s l;
            l.name = strip_ticks(c[0]);
            l.folders = list_cell(c[1]);
            for (const QString& m : list_cell(c[2]))
                l.may_include.insert(m);
            l.model = strip_ticks(c[3]) == QLatin1String("yes");
            t.layers.push_back(l);
        } else if (table == crossings) {
            if (c.size() < 2) {
                *error = QStringLiteral("crossing row with fewer than two cells: %1").arg(line);
                return false;
            }
            t.crossings.push_back({strip_ticks(c[0]), strip_ticks(c[1]), false});
        }
    }
    if (t.layers.empty()) {
        *error = QStringLiteral("no layer table in the section \"## Layers\" of %1").arg(readme);
        return false;
    }
    return true;
}

// The layer of a file (path relative to the source folder): longest matching folder.
const layer_s* layer_of(const table_s& t, const QString& path)
{
    const layer_s* best = nullptr;
    int best_len = -1;
    for (const layer_s& l : t.layers)
        for (const QString& folder : l.folders)
            if (path.startsWith(folder) && folder.size() > best_len) {
                best = &l;
                best_len = static_cast<int>(folder.size());
            }
    return best;
}

bool may_include(const layer_s& from, const layer_s& to)
{
    return from.name == to.name || from.may_include.contains(to.name) ||
           from.may_include.contains(QStringLiteral("all"));
}

// The functions the message-box header declares (a line at its top level: a type, the name,
// an opening parenthesis); "message_box" always.
QSet<QString> message_box_functions(const QDir& root, const QString& header)
{
    QSet<QString> names = {QStringLiteral("message_box")};
    static const QRegularExpression declaration(QStringLiteral(
        "^(?!using\\b|typedef\\b|return\\b|enum\\b|struct\\b|class\\b|namespace\\b)[A-Za-z_][\\w:<>,*& ]*[\\s*&]([A-Za-z_]\\w*)\\s*\\("));
    QFile f(root.filePath(header));
    if (!f.open(QIODevice::ReadOnly))
        return names;
    QTextStream in(&f);
    while (!in.atEnd())
        if (const auto m = declaration.match(in.readLine()); m.hasMatch())
            names.insert(m.captured(1));
    return names;
}

// A line's code: without its // comment and with string and character literals emptied.
QString code_of(const QString& line)
{
    QString code;
    QChar quote;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (!quote.isNull()) {
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == quote) {
                quote = QChar();
                code += c;
            }
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < line.size() && line[i + 1] == QLatin1Char('/'))
            break;
        if (c == QLatin1Char('"') || c == QLatin1Char('\''))
            quote = c;
        code += c;
    }
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: layer_check <source folder> [<QtWidgets include folder>]\n");
        return 2;
    }
    const QDir root(args[1]);
    table_s table;
    QString error;
    if (!read_table(root.filePath(QStringLiteral("README.md")), table, &error)) {
        std::fprintf(stderr, "layer_check: %s\n", qPrintable(error));
        return 2;
    }
    QSet<QString> widget_headers;
    if (args.size() >= 3) {
        const QDir widgets(args[2]);
        for (const QString& name : widgets.entryList(QDir::Files))
            widget_headers.insert(name);
        widget_headers.insert(QStringLiteral("QtWidgets"));
    }

    // Every source file of every listed folder.
    QSet<QString> files;
    for (const layer_s& l : table.layers)
        for (const QString& folder : l.folders) {
            QDirIterator it(root.filePath(folder), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext())
                files.insert(root.relativeFilePath(it.next()));
        }
    QStringList sorted(files.begin(), files.end());
    sorted.sort();

    static const QRegularExpression quoted(QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)\""));
    static const QRegularExpression declared(QStringLiteral("^\\s*class\\s+(Q[A-Za-z0-9_]+)\\s*;"));
    static const QRegularExpression angled(QStringLiteral("^\\s*#\\s*include\\s*<([^>]+)>"));
    static const QRegularExpression widget_word(QStringLiteral("\\bQWidget\\b"));
    static const QString msgbox = QStringLiteral("platform/msgbox.h");
    const QSet<QString> box_functions = message_box_functions(root, msgbox);
    QStringList box_names(box_functions.begin(), box_functions.end());
    box_names.sort();
    static const QRegularExpression box_call(
        QStringLiteral("\\b(%1)\\b").arg(box_names.join(QLatin1Char('|'))));

    QStringList violations;
    // `found`: where a quoted include was found, when that differs from what it names.
    auto report = [&](const QString& file, int line, const QString& target, const QString& why,
                      const QString& found = {}) {
        for (crossing_s& c : table.crossings)
            if (c.file == file && (c.target == target || (!found.isEmpty() && c.target == found))) {
                c.seen = true;
                return;
            }
        const QString shown = found.isEmpty() || found == target ? target : target + QStringLiteral(" = ") + found;
        violations << QStringLiteral("%1:%2: %3 (%4)").arg(file).arg(line).arg(shown, why);
    };

    for (const QString& path : sorted) {
        const layer_s* from = layer_of(table, path);
        QFile f(root.filePath(path));
        if (!from || !f.open(QIODevice::ReadOnly))
            continue;
        QTextStream in(&f);
        int n = 0;
        bool named_widget = false;
        bool named_box = false;
        while (!in.atEnd()) {
            const QString line = in.readLine();
            ++n;
            if (const auto m = quoted.match(line); m.hasMatch()) {
                const QString target = m.captured(1);
                const QString found = resolve_include(root, path, target);
                if (found.isEmpty())
                    continue; // outside the tree
                if (from->model && found == msgbox) {
                    report(path, n, target, QStringLiteral("a model shows no message box"), found);
                    continue;
                }
                const layer_s* to = layer_of(table, found);
                if (to && !may_include(*from, *to))
                    report(path, n, target, QStringLiteral("%1 may not include %2").arg(from->name, to->name), found);
                continue;
            }
            if (!from->model)
                continue;
            if (const auto m = angled.match(line); m.hasMatch()) {
                QString header = m.captured(1);
                if (header.startsWith(QLatin1String("QtWidgets/")))
                    header = QStringLiteral("QtWidgets");
                if (header.startsWith(QLatin1String("QtGui/")))
                    header = header.mid(6);
                if (widget_headers.contains(header))
                    report(path, n, QStringLiteral("<%1>").arg(m.captured(1)),
                           QStringLiteral("a model uses no widgets"));
                else if (painting_names().contains(header))
                    report(path, n, QStringLiteral("<%1>").arg(m.captured(1)),
                           QStringLiteral("a model paints and measures no text"));
                continue;
            }
            const QString code = code_of(line);
            if (!named_box) {
                if (const auto m = box_call.match(code); m.hasMatch()) {
                    named_box = true;
                    report(path, n, m.captured(1), QStringLiteral("a model shows no message box"));
                    continue;
                }
            }
            if (const auto m = declared.match(code); m.hasMatch()) {
                const QString name = m.captured(1);
                if (name != QLatin1String("QWidget") && widget_headers.contains(name)) {
                    report(path, n, name, QStringLiteral("a model holds no widget"));
                    continue;
                }
                if (painting_names().contains(name)) {
                    report(path, n, name, QStringLiteral("a model paints and measures no text"));
                    continue;
                }
            }
            if (!named_widget && widget_word.match(code).hasMatch()) {
                named_widget = true;
                report(path, n, QStringLiteral("QWidget"), QStringLiteral("a model holds no widget"));
            }
        }
    }
    for (const crossing_s& c : table.crossings)
        if (!c.seen)
            violations << QStringLiteral("%1: listed crossing %2 no longer occurs: take it off the list")
                              .arg(c.file, c.target);

    for (const QString& v : violations)
        std::printf("%s\n", qPrintable(v));
    if (!violations.isEmpty()) {
        std::printf("layer_check: %d violation(s)\n", static_cast<int>(violations.size()));
        return 1;
    }
    std::printf("layer_check: %d files, every include goes down\n", static_cast<int>(sorted.size()));
    return 0;
}
