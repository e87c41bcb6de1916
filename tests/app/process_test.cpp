// The real program as a process: a second start is refused and brings the first copy's
// window forward (the Monitor window of an operator); a start without its splash picture fails with a message naming the file and a
// failure exit code; its heap is asked for huge pages; on a real window system its captions
// are its own.
#include "admin/account_file.h"
#include "admin/rights.h"
#include "core/build_config.h"
#include "core/doc/document_commands.h"
#include "platform/heap_reserve.h"
#include "platform/runtime_dir.h"
#include "support/memory_maps.h"
#include "support/pump.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>

#include <unistd.h>

namespace {
constexpr int kStartTimeoutMs = 20000;

QString program() { return QStringLiteral(TESSALY_BIN_DIR "/tessaly"); }

// A program folder with the build's installation files, less `missing`.
bool make_home(const QString& home, const QString& missing = {})
{
    const QDir src(QStringLiteral(TESSALY_BIN_DIR));
    for (const QString& sub : {QStringLiteral("bmps"), QStringLiteral("Data")}) {
        QDir(home).mkpath(sub);
        for (const QString& f : QDir(src.filePath(sub)).entryList(QDir::Files))
            if (sub + "/" + f != missing && !QFile::copy(src.filePath(sub + "/" + f), home + "/" + sub + "/" + f))
                return false;
    }
    return missing == "05.bmp" || QFile::copy(src.filePath("05.bmp"), home + "/05.bmp");
}

QString read_log(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Waits, without a fixed sleep, until the log holds `line` or the time runs out.
bool wait_for_log(const QString& path, const QString& line, int timeout_ms = kStartTimeoutMs)
{
    return pump_until([&] { return read_log(path).contains(line); }, timeout_ms);
}

struct ProgramRun {
    QTemporaryDir runtime;
    QTemporaryDir home;

    void setup(QProcess& p, const QString& log)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("TESSALY_HOME", home.path());
        env.insert("TESSALY_DEBUG_LOG", log);
        env.insert("TESSALY_AUTO_ANSWER", "1");
        p.setProcessEnvironment(env);
        p.setProgram(program());
        p.setProcessChannelMode(QProcess::MergedChannels);
    }
};

// Starts a process set up for the program and waits until its start-up is complete.
::testing::AssertionResult started(QProcess& p, const QString& log)
{
    p.start();
    if (!p.waitForStarted())
        return ::testing::AssertionFailure() << "the program did not start";
    if (!wait_for_log(log, "start-up complete"))
        return ::testing::AssertionFailure() << read_log(log).toStdString();
    return ::testing::AssertionSuccess();
}
} // namespace

TEST(ProgramProcess, SecondStartIsRefusedAndRaisesTheFirstCopy)
{
    ASSERT_TRUE(QFile::exists(program())) << "build the tessaly target first";
    ProgramRun run;
    ASSERT_TRUE(make_home(run.home.path()));
    const QString log1 = run.home.filePath("first.log");
    const QString log2 = run.home.filePath("second.log");

    QProcess first;
    run.setup(first, log1);
    ASSERT_TRUE(started(first, log1));

    QProcess second;
    run.setup(second, log2);
    second.start();
    ASSERT_TRUE(second.waitForFinished(kStartTimeoutMs));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    const QString second_log = read_log(log2);
    EXPECT_TRUE(second_log.contains("msgbox [Error] This application is runing .")) << second_log.toStdString();
    EXPECT_FALSE(second_log.contains("start-up complete")) << "the second copy creates no window";

    EXPECT_TRUE(wait_for_log(log1, "main window raised by a second start")) << read_log(log1).toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished();
}

// The running copy's one account is an operator's ("administrator" without a password, with the
// operator's word, logged in silently at start): the window it shows is the Monitor window, and
// a second start brings that one forward.
TEST(ProgramProcess, SecondStartBringsTheOperatorsMonitorWindowForward)
{
    ASSERT_TRUE(QFile::exists(program())) << "build the tessaly target first";
    ProgramRun run;
    ASSERT_TRUE(make_home(run.home.path()));
    {
        QFile accounts(run.home.filePath("AUD.DAT"));
        ASSERT_TRUE(accounts.open(QIODevice::WriteOnly));
        accounts.write(write_account_bytes(0, {{"administrator", "", kOperatorRights, "Operator", ""}}));
    }
    const QString log1 = run.home.filePath("first.log");
    QProcess first;
    run.setup(first, log1);
    ASSERT_TRUE(started(first, log1));
    ASSERT_TRUE(wait_for_log(log1, "start-up log-in: silent")) << read_log(log1).left(600).toStdString();

    QProcess second;
    run.setup(second, run.home.filePath("second.log"));
    second.start();
    ASSERT_TRUE(second.waitForFinished(kStartTimeoutMs));
    EXPECT_TRUE(read_log(run.home.filePath("second.log")).contains("This application is runing ."));

    EXPECT_TRUE(wait_for_log(log1, "Monitor window raised by a second start")) << read_log(log1).right(600).toStdString();
    EXPECT_FALSE(read_log(log1).contains("main window raised")) << "the operator's main window is hidden";
    EXPECT_EQ(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished();
}

TEST(ProgramProcess, MissingSplashPictureStopsTheStartWithAFailureCode)
{
    ASSERT_TRUE(QFile::exists(program())) << "build the tessaly target first";
    ProgramRun run;
    ASSERT_TRUE(make_home(run.home.path(), "bmps/startup.bmp"));
    const QString log = run.home.filePath("run.log");
    QProcess p;
    run.setup(p, log);
    p.start();
    ASSERT_TRUE(p.waitForFinished(kStartTimeoutMs));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(p.exitCode(), 0) << "a failed start is not reported as success";
    const QString text = read_log(log);
    EXPECT_TRUE(text.contains("msgbox [Error] Cannot open file \"" + run.home.path() + "/bmps/startup.bmp\"."))
        << text.toStdString();
    EXPECT_FALSE(text.contains("start-up complete"));
}

// The started program's heap grew at its entry on transparent huge pages, where the kernel
// gives them on request.
TEST(ProgramProcess, HeapOfTheStartedProgramIsAskedForHugePages)
{
    ASSERT_TRUE(QFile::exists(program())) << "build the tessaly target first";
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps no such heap";
#endif
    if (std::strcmp(platform::transparent_huge_page_mode(), "madvise") != 0)
        GTEST_SKIP() << "the kernel's huge pages are \"" << platform::transparent_huge_page_mode()
                     << "\", not given on request";
    ProgramRun run;
    ASSERT_TRUE(make_home(run.home.path()));
    const QString log = run.home.filePath("run.log");
    QProcess p;
    run.setup(p, log);
    ASSERT_TRUE(started(p, log));
    std::size_t asked = 0;
    for (const MemoryMapping& m : memory_mappings(p.processId()))
        if (m.name == "[heap]" && m.flags.contains("hg"))
            asked += m.end - m.begin;
    EXPECT_GE(asked, platform::kStartupHeapReserve - (std::size_t(6) << 20));
    p.kill();
    p.waitForFinished();
}

namespace {
// An X server of our own (Xvfb on a display it picks itself), for what only a real window
// system shows: the captions its integration gives the windows.
struct XServer {
    QProcess server;
    QString display;

    bool start()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return false;
        server.setProgram(xvfb);
        server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                             QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                             QStringLiteral("tcp")});
        server.start();
        if (!server.waitForStarted())
            return false;
        QElapsedTimer t;
        t.start();
        QByteArray out;
        while (!out.contains('\n') && t.elapsed() < kStartTimeoutMs) {
            server.waitForReadyRead(200);
            out += server.readAllStandardOutput();
        }
        display = QStringLiteral(":") + QString::fromLatin1(out.trimmed());
        return out.contains('\n');
    }
    ~XServer()
    {
        server.kill();
        server.waitForFinished();
    }

    // The names of every window on the display, as the window system holds them.
    QString window_tree() const
    {
        QProcess info;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        info.setProcessEnvironment(env);
        info.start(QStandardPaths::findExecutable(QStringLiteral("xwininfo")), {"-root", "-tree"});
        info.waitForFinished();
        return QString::fromUtf8(info.readAllStandardOutput());
    }
    // Waits until a window named exactly `name` exists.
    bool wait_for_window(const QString& name) const
    {
        // Each look asks the window system through a process of its own, which paces the loop.
        return pump_until([&] { return window_tree().contains('"' + name + "\":"); }, kStartTimeoutMs);
    }
};
} // namespace

// On a real window system the captions are the program's own, with nothing appended: the main
// window, the status window and an error box.
TEST(ProgramProcess, WindowCaptionsOnTheWindowSystemAreExactlyThePrograms)
{
    ASSERT_TRUE(QFile::exists(program())) << "build the tessaly target first";
    if (QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty())
        GTEST_SKIP() << "xwininfo is not installed";
    XServer x;
    if (!x.start())
        GTEST_SKIP() << "no Xvfb to show the windows on";
    ProgramRun run;
    ASSERT_TRUE(make_home(run.home.path()));
    const QString log1 = run.home.filePath("first.log");
    auto on_x = [&x](QProcess& p) {
        QProcessEnvironment env = p.processEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", x.display);
        p.setProcessEnvironment(env);
    };

    QProcess first;
    run.setup(first, log1);
    on_x(first);
    ASSERT_TRUE(started(first, log1));
    const QString main_caption = design_caption(caption_moment::after_new, build::edition());
    for (const QString& caption : {main_caption, QStringLiteral("System Status"), QStringLiteral("Preset")})
        EXPECT_TRUE(x.wait_for_window(caption)) << caption.toStdString() << "\n" << x.window_tree().toStdString();

    // A second copy shows its error box (answered by nobody here) and waits.
    QProcess second;
    run.setup(second, run.home.filePath("second.log"));
    on_x(second);
    QProcessEnvironment env = second.processEnvironment();
    env.remove("TESSALY_AUTO_ANSWER");
    second.setProcessEnvironment(env);
    second.start();
    ASSERT_TRUE(second.waitForStarted());
    EXPECT_TRUE(x.wait_for_window(QStringLiteral("Error"))) << x.window_tree().toStdString();
    EXPECT_FALSE(x.window_tree().contains(QStringLiteral(" \u2014 "))) << x.window_tree().toStdString();

    second.kill();
    second.waitForFinished();
    first.kill();
    first.waitForFinished();
}

// A session without a runtime folder (a bare X server, a service): the program takes a private
// folder of its own, says nothing about it on its output, and the single-instance lock still
// holds in it.
TEST(ProgramProcess, WithoutARuntimeFolderTheProgramTakesAPrivateOneQuietly)
{
    ASSERT_TRUE(QFile::exists(program())) << "build the tessaly target first";
    ProgramRun run;
    ASSERT_TRUE(make_home(run.home.path()));
    QTemporaryDir tmp;
    auto without_runtime = [&tmp](QProcess& p) {
        QProcessEnvironment env = p.processEnvironment();
        env.remove("XDG_RUNTIME_DIR");
        env.insert("TMPDIR", tmp.path());
        p.setProcessEnvironment(env);
    };
    const QString log1 = run.home.filePath("first.log");
    QProcess first;
    run.setup(first, log1);
    without_runtime(first);
    ASSERT_TRUE(started(first, log1));

    const QString folder = tmp.filePath(QStringLiteral("tessaly-runtime-%1").arg(::getuid()));
    const QFileInfo info(folder);
    ASSERT_TRUE(info.isDir()) << folder.toStdString();
    EXPECT_EQ(info.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                    QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
              QFileDevice::Permissions());

    QProcess second;
    run.setup(second, run.home.filePath("second.log"));
    without_runtime(second);
    second.start();
    ASSERT_TRUE(second.waitForFinished(kStartTimeoutMs));
    EXPECT_TRUE(read_log(run.home.filePath("second.log")).contains("This application is runing ."));

    first.kill();
    first.waitForFinished();
    const QString output = QString::fromUtf8(first.readAll() + second.readAll());
    EXPECT_FALSE(output.contains(QStringLiteral("XDG_RUNTIME_DIR"))) << output.toStdString();
}

// A runtime folder that others may enter is not taken: the lock would be theirs to break.
TEST(ProgramProcess, ARuntimeFolderOthersMayEnterIsNotTaken)
{
    QTemporaryDir tmp;
    const QString folder = tmp.filePath(QStringLiteral("tessaly-runtime-%1").arg(::getuid()));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                  QFileDevice::WriteOther | QFileDevice::ExeOther));
    const QByteArray saved_runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray saved_tmp = qgetenv("TMPDIR");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", tmp.path().toLocal8Bit());
    EXPECT_FALSE(platform::ensure_runtime_dir());
    EXPECT_TRUE(qgetenv("XDG_RUNTIME_DIR").isEmpty());
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(platform::ensure_runtime_dir());
    EXPECT_EQ(qgetenv("XDG_RUNTIME_DIR"), folder.toLocal8Bit());
    qputenv("TMPDIR", saved_tmp);
    if (saved_runtime.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", saved_runtime);
}
