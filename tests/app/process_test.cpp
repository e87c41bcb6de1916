// The real program as a process: a second start is refused and brings the first copy
// forward; a start without its splash picture fails with a message naming the file and a
// failure exit code.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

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
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeout_ms) {
        if (read_log(path).contains(line))
            return true;
        QThread::msleep(20);
    }
    return false;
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
    first.start();
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(wait_for_log(log1, "start-up complete")) << read_log(log1).toStdString();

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
