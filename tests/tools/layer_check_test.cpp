// The layer check on small trees: an include that goes up (also one found beside the file or
// through ".."), a model that uses widgets, paints, measures text or shows a message box, a
// listed crossing, and a listed crossing that no longer occurs. A message-box function named in
// a model fails even when the model declares it by hand instead of including its header.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The layer table gives each layer its folders, the layers it may include and whether it is a
// model; %1 takes the rows of the crossings table. The math row names files inside the windows
// folder core/ui/, and the cases below expect core/ui/knob_math files to follow the model rules,
// so those files are judged as math.
const char* kReadme = R"(# Tree

## Layers

| layer | folders | may include | model |
|---|---|---|---|
| platform | `platform/` | - | no |
| core | `core/` | platform | yes |
| dsp | `dsp/` | platform, core | yes |
| math | `core/ui/knob_math.*` | platform | yes |
| windows | `core/ui/` | platform, core, math | no |
| shell | `app/` | all | no |

| file | includes |
|---|---|
%1
## Next
)";

// status stays -1 when the checker did not exit normally; output holds standard output and
// standard error together.
struct run_result {
    int status = -1;
    QString output;
};

class LayerCheckTree {
public:
    // The tree it writes passes: the window includes the model and the shell includes the window,
    // so each include goes down a layer. message_box is declared across two lines in the platform
    // header.
    explicit LayerCheckTree(const QString& crossings = {})
    {
        write(QStringLiteral("README.md"), QString::fromLatin1(kReadme).arg(crossings));
        write(QStringLiteral("platform/msgbox.h"),
              QStringLiteral("#pragma once\nnamespace platform {\n"
                             "int message_box(const char* caption,\n                const char* text);\n"
                             "void set_message_box_responder(int responder);\n}\n"));
        write(QStringLiteral("core/model.h"), QStringLiteral("#pragma once\n"));
        write(QStringLiteral("core/ui/window.h"), QStringLiteral("#pragma once\n#include \"core/model.h\"\n"));
        write(QStringLiteral("app/shell.h"), QStringLiteral("#pragma once\n#include \"core/ui/window.h\"\n"));
    }

    // Parent folders are made first, so a case can write into any path. A failed ASSERT here
    // returns only from write, while the test goes on.
    void write(const QString& path, const QString& text)
    {
        const QString full = dir_.filePath(path);
        QDir().mkpath(QFileInfo(full).path());
        QFile f(full);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }

    // The checker gets the tree's root and the Qt widgets folder. Merged channels let a test
    // search one text for a message, whichever stream it went to.
    run_result check()
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(TESSALY_BIN_DIR "/layer_check"),
                {dir_.path(), QStringLiteral(TESSALY_QT_WIDGETS_DIR)});
        p.waitForFinished(30000);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
    }

private:
    // The folder is removed when the tree is destroyed, so each tree starts from the files the
    // constructor writes.
    QTemporaryDir dir_;
};

TEST(LayerCheck, CleanTreePasses)
{
    LayerCheckTree tree;
    const run_result r = tree.check();
    EXPECT_EQ(r.status, 0) << r.output.toStdString();
}

TEST(LayerCheck, EachKindOfViolationFailsWithFileLineAndReason)
{
    struct case_s {
        const char* file;
        const char* text;
        const char* expected;
    };
    // Each expected message is "file:line: include (reason)". When a quoted include was found
    // beside the file, the written path is followed by "= " and the path from the root that the
    // layer rule was judged on.
    const case_s cases[] = {
        {"core/up.h", "#pragma once\n#include \"app/shell.h\"\n", "core/up.h:2: app/shell.h (core may not include shell)"},
        {"core/ui/up.cpp", "#include \"app/shell.h\"\n", "core/ui/up.cpp:1: app/shell.h (windows may not include shell)"},
        {"core/box.cpp", "#include \"platform/msgbox.h\"\n", "core/box.cpp:1: platform/msgbox.h (a model shows no message box)"},
        {"core/w.cpp", "#include <QLabel>\n", "core/w.cpp:1: <QLabel> (a model uses no widgets)"},
        {"core/w2.cpp", "#include <QtWidgets/QWidget>\n", "core/w2.cpp:1: <QtWidgets/QWidget> (a model uses no widgets)"},
        {"core/p.h", "// a QWidget in a comment is fine\nclass QWidget;\n", "core/p.h:2: QWidget (a model holds no widget)"},
        // Quoted includes are found beside the file first, as the compiler finds them.
        {"core/rel.h", "#pragma once\n#include \"../app/shell.h\"\n",
         "core/rel.h:2: ../app/shell.h = app/shell.h (core may not include shell)"},
        {"core/beside.cpp", "#include \"ui/window.h\"\n",
         "core/beside.cpp:1: ui/window.h = core/ui/window.h (core may not include windows)"},
        {"dsp/rel.cpp", "#include \"../core/ui/window.h\"\n",
         "dsp/rel.cpp:1: ../core/ui/window.h = core/ui/window.h (dsp may not include windows)"},
        // Painting and text measures stay with the windows.
        {"core/paint.cpp", "#include <QPainter>\n", "core/paint.cpp:1: <QPainter> (a model paints and measures no text)"},
        {"core/font.h", "#include <QtGui/QFontMetrics>\n",
         "core/font.h:1: <QtGui/QFontMetrics> (a model paints and measures no text)"},
        {"dsp/image.h", "#include <QImage>\n", "dsp/image.h:1: <QImage> (a model paints and measures no text)"},
        {"core/ui/knob_math.h", "#include <QFont>\n",
         "core/ui/knob_math.h:1: <QFont> (a model paints and measures no text)"},
        // A widget or painting class declared ahead in a model.
        {"dsp/view.h", "#pragma once\nclass QLabel;\n", "dsp/view.h:2: QLabel (a model holds no widget)"},
        {"dsp/pic.h", "class QPixmap;\n", "dsp/pic.h:1: QPixmap (a model paints and measures no text)"},
        {"core/ui/knob_math.cpp", "#include \"core/ui/window.h\"\n",
         "core/ui/knob_math.cpp:1: core/ui/window.h (math may not include windows)"},
        // A message-box function declared by hand and called, or any other one of its header.
        {"core/hand.cpp",
         "namespace platform { int message_box(const char*, const char*); }\n"
         "void fail() { platform::message_box(\"Error\", \"lost\"); }\n",
         "core/hand.cpp:1: message_box (a model shows no message box)"},
        {"dsp/call.cpp", "// reports back\nint f() { return ::platform::message_box(\"a\", \"b\"); }\n",
         "dsp/call.cpp:2: message_box (a model shows no message box)"},
        {"core/ui/knob_math.h", "#pragma once\nvoid set_message_box_responder(int);\n",
         "core/ui/knob_math.h:2: set_message_box_responder (a model shows no message box)"},
    };
    // Each case gets a fresh tree holding only its one bad file, so any exit code 1 comes from
    // that file. The output is only searched for the expected message, so other messages do not
    // fail the case.
    for (const case_s& c : cases) {
        LayerCheckTree tree;
        tree.write(QString::fromLatin1(c.file), QString::fromLatin1(c.text));
        const run_result r = tree.check();
        EXPECT_EQ(r.status, 1) << c.file;
        EXPECT_TRUE(r.output.contains(QString::fromLatin1(c.expected))) << r.output.toStdString();
    }
}

TEST(LayerCheck, IncludesBesideTheFileAndNamedFilesOfALayerPass)
{
    LayerCheckTree tree;
    // Both includes name core/model.h, once beside the file and once through "..", which keeps it
    // inside core.
    tree.write(QStringLiteral("core/a.cpp"), QStringLiteral("#include \"model.h\"\n#include \"../core/model.h\"\n"));
    // A Qt header that neither paints nor holds a widget is allowed in the math layer, which is a
    // model.
    tree.write(QStringLiteral("core/ui/knob_math.h"), QStringLiteral("#pragma once\n#include <QString>\n"));
    // The windows layer is no model, so painting and a declared widget are allowed there, and it
    // may include math found beside it.
    tree.write(QStringLiteral("core/ui/dial.cpp"),
               QStringLiteral("#include \"knob_math.h\"\n#include <QPainter>\nclass QLabel;\n"));
    // A class declared ahead is only refused in a model when it is a widget or painting class;
    // QString is neither.
    tree.write(QStringLiteral("dsp/b.h"), QStringLiteral("#pragma once\nclass QString;\n#include \"core/model.h\"\n"));
    // The name in a comment or a text, or as part of a longer name, is no call.
    tree.write(QStringLiteral("dsp/c.cpp"),
               QStringLiteral("// the window shows it with message_box\nconst char* t = \"message_box(\";\n"
                              "int my_message_box_count = 0;\n"));
    const run_result r = tree.check();
    EXPECT_EQ(r.status, 0) << r.output.toStdString();
}

TEST(LayerCheck, WindowsAndShellMayUseWidgets)
{
    LayerCheckTree tree;
    // The rules against widgets and message boxes that the model cases break apply only to models,
    // so a window may include the message-box header and call message_box.
    tree.write(QStringLiteral("core/ui/form.cpp"),
               QStringLiteral("#include <QLabel>\n#include \"platform/msgbox.h\"\nQWidget* w;\n"
                              "void f() { platform::message_box(\"a\", \"b\"); }\n"));
    // The shell may include every layer.
    tree.write(QStringLiteral("app/main.cpp"), QStringLiteral("#include \"core/ui/window.h\"\n#include \"core/model.h\"\n"));
    const run_result r = tree.check();
    EXPECT_EQ(r.status, 0) << r.output.toStdString();
}

TEST(LayerCheck, ListedCrossingPassesAndAStaleOneFails)
{
    {
        // A crossing row gives the file and the include it may make, each in backticks; with the
        // include present, the checker accepts it.
        LayerCheckTree tree(QStringLiteral("| `core/up.h` | `app/shell.h` |"));
        tree.write(QStringLiteral("core/up.h"), QStringLiteral("#include \"app/shell.h\"\n"));
        const run_result r = tree.check();
        EXPECT_EQ(r.status, 0) << r.output.toStdString();
    }
    {
        // The same row with no such include in the tree is reported as stale and the check fails.
        LayerCheckTree tree(QStringLiteral("| `core/up.h` | `app/shell.h` |"));
        const run_result r = tree.check();
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.output.contains(QStringLiteral("core/up.h: listed crossing app/shell.h no longer occurs")))
            << r.output.toStdString();
    }
}

// Without a layer table the checker cannot judge the tree. It is run here without the Qt folder
// argument.
TEST(LayerCheck, MissingTableIsAnError)
{
    QTemporaryDir dir;
    QFile f(QDir(dir.path()).filePath(QStringLiteral("README.md")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("# no layers here\n");
    f.close();
    QProcess p;
    p.start(QStringLiteral(TESSALY_BIN_DIR "/layer_check"), {dir.path()});
    p.waitForFinished(30000);
    // Exit code 2 marks a README the checker cannot use, apart from the code 1 that the violation
    // cases expect.
    EXPECT_EQ(p.exitCode(), 2);
}

} // namespace
