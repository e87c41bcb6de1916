// The include check on small sources, run as the build runs it (in place of the compiler): a
// widget reached through a window's member or function whose class the file sees only declared
// ahead, a value of such a class, a Qt class or a standard name without any header, each named
// with its line; the same sources with their headers, a header that only keeps pointers, and
// names in comments and strings pass.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A window as the program's headers declare one: its widgets declared ahead, kept as pointers.
const char* const kWindowHeader = R"(#pragma once
class QLabel;
class QToolButton;
struct Window {
    QToolButton* RzToolbarButton4 = nullptr;
    QLabel* label() const;
};
)";

struct include_case_s {
    const char* what;
    const char* source;
    bool header;       // the source is a header, checked through a unit of its own
    const char* fault; // what the error names; nullptr: the source passes
    int line;
};

const include_case_s kIncludeCases[] = {
    {"a button reached through the window's member", "#include \"window.h\"\n\nbool on(Window* w)\n{\n"
     "    return w->RzToolbarButton4->isEnabled();\n}\n", false,
     "RzToolbarButton4 points to a QToolButton, which is only declared ahead here (#include <QToolButton>)", 5},
    {"the same with the button's header", "#include \"window.h\"\n#include <QToolButton>\n\nbool on(Window* w)\n"
     "{\n    return w->RzToolbarButton4->isEnabled();\n}\n", false, nullptr, 0},
    {"a label the window's function returns", "#include \"window.h\"\n#include <QString>\n\nQString text(const Window& w)\n"
     "{\n    return w.label()->text();\n}\n", false,
     "label points to a QLabel, which is only declared ahead here (#include <QLabel>)", 6},
    {"a value of a class declared ahead", "#include \"window.h\"\n\nvoid make()\n{\n    QLabel shown;\n}\n", false,
     "QLabel is used, but only declared ahead here (#include <QLabel>)", 5},
    {"a Qt class declared nowhere", "void measure()\n{\n    QElapsedTimer t;\n    t.start();\n}\n", false,
     "QElapsedTimer is used, but declared nowhere here (#include <QElapsedTimer>)", 3},
    {"a standard name without its header", "int call(const std::function<int()>& f)\n{\n    return f();\n}\n",
     false, "std::function is used, but <functional> is not included here", 1},
    {"the same with their headers", "#include <QElapsedTimer>\n#include <functional>\n\nint call(const "
     "std::function<int()>& f)\n{\n    QElapsedTimer t;\n    t.start();\n    return f();\n}\n", false, nullptr, 0},
    {"a header that keeps the window's pointers", kWindowHeader, true, nullptr, 0},
    {"a header whose inline code reaches a widget", "#pragma once\nclass QToolButton;\n\ninline bool on(QToolButton* b)\n"
     "{\n    return b->isEnabled();\n}\n", true,
     "b points to a QToolButton, which is only declared ahead here (#include <QToolButton>)", 6},
    {"names in comments and strings", "// QLabel shown; std::function<void()> f;\nconst char* kName = \"QLabel "
     "QElapsedTimer\";\n", false, nullptr, 0},
};

struct check_result_s {
    int status = -1;
    QString errors;
};

// Runs the check as the build's launcher on `file` (a source, or a unit that names a header).
check_result_s run_check(const QTemporaryDir& dir, const QString& file)
{
    const QString qt = QFileInfo(QStringLiteral(TESSALY_QT_WIDGETS_DIR)).path();
    QStringList args{QStringLiteral(TESSALY_CXX_COMPILER), QStringLiteral("-std=gnu++20"), QStringLiteral("-fPIC")};
    for (const char* sub : {"", "/QtCore", "/QtGui", "/QtWidgets"})
        args << QStringLiteral("-isystem") << qt + QLatin1String(sub);
    args << QStringLiteral("-I") + dir.path() << QStringLiteral("-MD") << QStringLiteral("-MT")
         << dir.filePath(QStringLiteral("case.o")) << QStringLiteral("-MF") << dir.filePath(QStringLiteral("case.o.d"))
         << QStringLiteral("-o") << dir.filePath(QStringLiteral("case.o")) << QStringLiteral("-c") << file;
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start(QStringLiteral(TESSALY_BIN_DIR "/include_check"), args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return {-1, QStringLiteral("the check did not finish")};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

void write_text(const QString& path, const QString& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(text.toUtf8());
}

} // namespace

TEST(IncludeCheck, NamesWhatASourceUsesWithoutItsHeader)
{
    for (const include_case_s& c : kIncludeCases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        write_text(dir.filePath(QStringLiteral("window.h")), QString::fromLatin1(kWindowHeader));
        const QString checked = dir.filePath(c.header ? QStringLiteral("checked.h") : QStringLiteral("checked.cpp"));
        write_text(checked, QString::fromLatin1(c.source));
        QString file = checked;
        if (c.header) {
            file = dir.filePath(QStringLiteral("unit.cpp"));
            write_text(file, QStringLiteral("// include_check: %1\n#include \"%1\"\n").arg(checked));
        }
        const check_result_s r = run_check(dir, file);
        if (!c.fault) {
            EXPECT_EQ(r.status, 0) << r.errors.toStdString();
            EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("case.o")))) << "no object for the build";
            EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("case.o.d")))) << "no dependencies for the build";
            continue;
        }
        EXPECT_EQ(r.status, 1) << r.errors.toStdString();
        const QString expected = QStringLiteral("%1:%2: error: %3").arg(checked).arg(c.line).arg(QLatin1String(c.fault));
        EXPECT_TRUE(r.errors.split(QLatin1Char('\n')).contains(expected))
            << "expected: " << expected.toStdString() << "\ngot: " << r.errors.toStdString();
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("case.o")))) << "an object for a file that failed";
    }
}
