#include "platform/binio.h"
#include "platform/debug_log.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/single_instance.h"
#include "platform/vcl_timer.h"
#include "support/debug_log_recorder.h"
#include "support/msgbox_recorder.h"
#include "support/pump.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(MessageBox, ResponderRecordsAndAnswersAndLogs)
{
    DebugLogRecorder log;
    MsgBoxRecorder rec;
    rec.answers.push_back(platform::MsgAnswer::No);
    auto a = platform::message_box("Warning", "Save?", platform::MsgIcon::Warning, platform::MsgButtons::YesNo);
    EXPECT_EQ(a, platform::MsgAnswer::No);
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0].caption, "Warning");
    EXPECT_EQ(log.lines.value(0), "msgbox [Warning] Save?");
}

TEST(DebugLog, ARecorderPutsBackTheSinkItReplacedWhenItsScopeIsLeftEarly)
{
    DebugLogRecorder memo; // stands for a debug window's memo
    QStringList inner_lines;
    // A test body that leaves early, as a failed ASSERT does.
    const auto body = [&] {
        DebugLogRecorder inner;
        platform::debug_log(QStringLiteral("inside"));
        inner_lines = inner.lines;
        if (!inner_lines.isEmpty())
            return;
        platform::debug_log(QStringLiteral("never reached"));
    };
    body();
    platform::debug_log(QStringLiteral("after"));
    EXPECT_EQ(inner_lines, QStringList{QStringLiteral("inside")});
    EXPECT_EQ(memo.lines, QStringList{QStringLiteral("after")});
}

TEST(DebugLog, AppendsToFileNamedByEnvironment)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("dbg.txt");
    qputenv("TESSALY_DEBUG_LOG", path.toLocal8Bit());
    platform::read_debug_log_environment();
    EXPECT_TRUE(platform::debug_log_read(platform::DebugChannel::DebugView1)) << "the file reads every channel";
    platform::debug_log("first line");
    platform::debug_log("second", platform::DebugChannel::DebugView1);
    qunsetenv("TESSALY_DEBUG_LOG");
    platform::read_debug_log_environment();
    platform::debug_log("not in the file");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("first line\nsecond\n"));
}

TEST(BinaryHelpers, LittleEndianRoundTripAndShortRead)
{
    QByteArray b;
    platform::put_u16le(b, 0x1234);
    platform::put_u32le(b, 0x12345678);
    platform::put_f32le(b, 1.5f);
    EXPECT_EQ(b.left(6), QByteArray::fromHex("341278563412"));
    platform::ByteReader r(b);
    EXPECT_EQ(r.u16(), 0x1234);
    EXPECT_EQ(r.u32(), 0x12345678u);
    EXPECT_FLOAT_EQ(r.f32(), 1.5f);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.u16(), 0);
    EXPECT_FALSE(r.ok());
}

TEST(Paths, ProgramFileAndFileNamePart)
{
    const QByteArray old_home = qgetenv("TESSALY_HOME");
    qputenv("TESSALY_HOME", "/opt/x");
    EXPECT_EQ(platform::program_dir(), "/opt/x/");
    EXPECT_EQ(platform::program_file("bmps\\startup.bmp"), "/opt/x/bmps/startup.bmp");
    qputenv("TESSALY_HOME", old_home);
    EXPECT_EQ(platform::file_name_part("C:\\a\\b/c.orv"), "c.orv");
    EXPECT_EQ(platform::file_name_part("plain"), "plain");
}

TEST(VclTimer, EnablingARunningTimerKeepsItsCount)
{
    platform::VclTimer t(nullptr, 50);
    int fired = 0;
    t.set_handler([&] { ++fired; });
    t.set_enabled(true);
    // Part of the period gone, enabling again must not start it over.
    ASSERT_TRUE(pump_until([&] { return fired > 0 || t.remaining_ms() < 40; }));
    const int left = t.remaining_ms();
    t.set_enabled(true);
    if (fired == 0)
        EXPECT_LE(t.remaining_ms(), left) << "the 50 ms period started over";
    ASSERT_TRUE(pump_until([&] { return fired > 0; }));
    EXPECT_EQ(fired, 1);
    t.tick();
    EXPECT_EQ(fired, 2);
}

// Timers on a manual clock run only through the clock's tick; a stopped one does not run.
TEST(VclTimer, ManualClockRunsHandlersOnlyThroughTick)
{
    platform::TimerClock clock;
    clock.set_manual(true);
    platform::VclTimer held(nullptr, 1, true, &clock);
    platform::VclTimer free_running(nullptr, 1, true);
    int held_runs = 0, free_runs = 0;
    held.set_handler([&] { ++held_runs; });
    free_running.set_handler([&] { ++free_runs; });
    ASSERT_TRUE(pump_until([&] { return free_runs >= 3; }));
    EXPECT_EQ(held_runs, 0);
    EXPECT_TRUE(clock.tick(&held));
    EXPECT_EQ(held_runs, 1);
    held.set_enabled(false);
    EXPECT_FALSE(clock.tick(&held));
    EXPECT_FALSE(clock.tick(nullptr));
    EXPECT_EQ(held_runs, 1);
    // Back on the real clock the expiries run the handler again.
    clock.set_manual(false);
    held.set_enabled(true);
    EXPECT_TRUE(pump_until([&] { return held_runs >= 2; }));
}

TEST(SingleInstance, SecondCopyIsRefusedAndRaisesTheFirst)
{
    platform::SingleInstance first("Corvanix System");
    ASSERT_TRUE(first.acquire());
    bool raised = false;
    first.set_raise_handler([&] { raised = true; });
    platform::SingleInstance second("Corvanix System");
    EXPECT_FALSE(second.acquire());
    // The first copy answers from its event loop; ask from the same thread with a short wait.
    second.ask_running_copy_to_raise(200);
    EXPECT_TRUE(pump_until([&] { return raised; }));
}
