/*
 * Tests the platform layer: message boxes, the debug log, little-endian binary helpers, program
 * paths, clock timers and the single-instance guard. The recorders from the support folder stand
 * in for their outputs while they are in scope. A MsgBoxRecorder answers boxes from its queued
 * answers and records each call, and a DebugLogRecorder collects the logged lines. Tests that need
 * real boxes, timers or the instance guard run the Qt event loop through pump_until or QTimer
 * single shots, so their waits end only when the loop has done the expected work.
 */
#include "platform/binio.h"
#include "platform/debug_log.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/single_instance.h"
#include "platform/clock_timer.h"
#include "support/debug_log_recorder.h"
#include "support/msgbox_recorder.h"
#include "support/pump.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

TEST(MessageBox, ResponderRecordsAndAnswersAndLogs)
{
    // Made before the box so it catches the line message_box logs, in the form "msgbox [caption]
    // text".
    DebugLogRecorder log;
    MsgBoxRecorder rec;
    // The queued answer is returned in place of a shown box, which is why No comes back from a
    // YesNo box.
    rec.answers.push_back(platform::MsgAnswer::No);
    auto a = platform::message_box("Warning", "Save?", platform::MsgIcon::Warning, platform::MsgButtons::YesNo);
    EXPECT_EQ(a, platform::MsgAnswer::No);
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0].caption, "Warning");
    EXPECT_EQ(log.lines.value(0), "msgbox [Warning] Save?");
}

namespace {
// Shows a real box (no responder) and notes where it opened; the box is answered with its
// default button as soon as it shows.
QRect box_frame_of(const std::function<void()>& show_box)
{
    QRect frame;
    int polls = 0;
    // show_box blocks inside the box's modal loop, so the poll runs from that loop and re-queues
    // itself with zero-delay shots until a QMessageBox is the active modal widget; after 10000
    // tries it stops and the frame stays null.
    std::function<void()> poll = [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            frame = box->frameGeometry();
            // Ending the box this way lets show_box return; with no default button, accept closes
            // it.
            box->defaultButton() ? box->defaultButton()->click() : box->accept();
        } else if (++polls < 10000) {
            QTimer::singleShot(0, poll);
        }
    };
    // Queued before show_box, so the first poll runs once the modal loop has started.
    QTimer::singleShot(0, poll);
    show_box();
    return frame;
}
} // namespace

// A box opens centred on the window it belongs to: the one it is given, else the active
// window (the one the user works in), else the screen; never outside the screen.
TEST(MessageBox, OpensCentredOnItsWindow)
{
    // Real boxes show only when no responder is installed; a leftover one would answer, and every
    // frame would come back null.
    ASSERT_FALSE(platform::has_message_box_responder());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.setWindowTitle(QStringLiteral("Firmware update"));
    // The window's top-left corner is put at the screen's centre, so a box centred on it may run
    // past the right or bottom edge.
    window.setGeometry(area.left() + area.width() / 2, area.top() + area.height() / 2, 300, 200);
    window.show();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    struct box_case {
        const char* what;
        QWidget* parent;
        QRect around;
    };
    const box_case cases[] = {
        {"its window given", &window, window.frameGeometry()},
        {"the active window", nullptr, window.frameGeometry()},
    };
    for (const box_case& c : cases) {
        SCOPED_TRACE(c.what);
        QApplication::setActiveWindow(&window);
        ASSERT_EQ(QApplication::activeWindow(), &window);
        const QRect f = box_frame_of([&] {
            platform::message_box(QStringLiteral("Information"), QStringLiteral("Firmware Update Successful"),
                                  platform::MsgIcon::Information, platform::MsgButtons::OK, c.parent);
        });
        ASSERT_FALSE(f.isNull()) << "the box showed";
        EXPECT_TRUE(area.contains(f)) << "inside the screen";
        // Centred, or moved in no further than the screen's edge asks.
        const QPoint want = c.around.center();
        // The largest centre that keeps the box inside the screen; e.g. right edge 1919 and box
        // width 400 give 1719, and a wanted x of 1110 is kept as it is.
        const int max_x = area.right() - f.width() / 2, max_y = area.bottom() - f.height() / 2;
        EXPECT_NEAR(f.center().x(), std::min(want.x(), max_x), 2);
        EXPECT_NEAR(f.center().y(), std::min(want.y(), max_y), 2);
    }
    window.hide();
    QApplication::setActiveWindow(nullptr);
    // With the window hidden and no active window, only the screen is left to centre on.
    const QRect f = box_frame_of([] { platform::message_box(QStringLiteral("Error"), QStringLiteral("No window")); });
    EXPECT_NEAR(f.center().x(), area.center().x(), 2) << "the screen's centre";
    EXPECT_NEAR(f.center().y(), area.center().y(), 2);
}

TEST(DebugLog, ARecorderPutsBackTheSinkItReplacedWhenItsScopeIsLeftEarly)
{
    // The outer recorder is replaced by the inner one while the lambda runs and must get the later
    // line once the inner one is gone.
    DebugLogRecorder memo; // stands for a debug window's memo
    QStringList inner_lines;
    // A test body that leaves early, as a failed ASSERT does.
    const auto body = [&] {
        DebugLogRecorder inner;
        platform::debug_log(QStringLiteral("inside"));
        inner_lines = inner.lines;
        // Leaves the scope before its end, as a failed ASSERT does.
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
    // Read again after each change of the variable; the line logged after unsetting must not reach
    // the file.
    platform::read_debug_log_environment();
    EXPECT_TRUE(platform::debug_log_read(platform::DebugChannel::DebugView1)) << "the file reads every channel";
    platform::debug_log("first line");
    platform::debug_log("second", platform::DebugChannel::DebugView1);
    qunsetenv("TESSALY_DEBUG_LOG");
    platform::read_debug_log_environment();
    platform::debug_log("not in the file");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Each line is written with a newline, from the default channel and from DebugView1 alike.
    EXPECT_EQ(f.readAll(), QByteArray("first line\nsecond\n"));
}

TEST(BinaryHelpers, LittleEndianRoundTripAndShortRead)
{
    QByteArray b;
    platform::put_u16le(b, 0x1234);
    platform::put_u32le(b, 0x12345678);
    platform::put_f32le(b, 1.5f);
    // 0x1234 gives 34 12 and 0x12345678 gives 78 56 34 12, the low byte first; the four float
    // bytes after them are left unchecked.
    EXPECT_EQ(b.left(6), QByteArray::fromHex("341278563412"));
    platform::ByteReader r(b);
    EXPECT_EQ(r.u16(), 0x1234);
    EXPECT_EQ(r.u32(), 0x12345678u);
    EXPECT_FLOAT_EQ(r.f32(), 1.5f);
    EXPECT_TRUE(r.ok());
    // All ten bytes are used up, so this read gives 0 and ok() turns false.
    EXPECT_EQ(r.u16(), 0);
    EXPECT_FALSE(r.ok());
}

TEST(Paths, ProgramFileAndFileNamePart)
{
    // Kept so the caller's value can be set back after the test.
    const QByteArray old_home = qgetenv("TESSALY_HOME");
    qputenv("TESSALY_HOME", "/opt/x");
    EXPECT_EQ(platform::program_dir(), "/opt/x/");
    // The backslash becomes a slash, and the name is joined after program_dir's own trailing
    // slash.
    EXPECT_EQ(platform::program_file("bmps\\startup.bmp"), "/opt/x/bmps/startup.bmp");
    qputenv("TESSALY_HOME", old_home);
    // Both kinds of separator count; a name without any is returned whole.
    EXPECT_EQ(platform::file_name_part("C:\\a\\b/c.orv"), "c.orv");
    EXPECT_EQ(platform::file_name_part("plain"), "plain");
}

TEST(ClockTimer, EnablingARunningTimerKeepsItsCount)
{
    platform::ClockTimer t(nullptr, 50);
    int fired = 0;
    t.set_handler([&] { ++fired; });
    t.set_enabled(true);
    // Part of the period gone, enabling again must not start it over.
    ASSERT_TRUE(pump_until([&] { return fired > 0 || t.remaining_ms() < 40; }));
    const int left = t.remaining_ms();
    t.set_enabled(true);
    if (fired == 0) {
        // Checked only before any firing, since a firing starts a new period anyway.
        EXPECT_LE(t.remaining_ms(), left) << "the 50 ms period started over";
    }
    ASSERT_TRUE(pump_until([&] { return fired > 0; }));
    EXPECT_EQ(fired, 1);
    // tick runs the handler at once, without waiting for the period.
    t.tick();
    EXPECT_EQ(fired, 2);
}

// Timers on a manual clock run only through the clock's tick; a stopped one does not run.
TEST(ClockTimer, ManualClockRunsHandlersOnlyThroughTick)
{
    platform::TimerClock clock;
    clock.set_manual(true);
    platform::ClockTimer held(nullptr, 1, true, &clock);
    platform::ClockTimer free_running(nullptr, 1, true);
    int held_runs = 0, free_runs = 0;
    held.set_handler([&] { ++held_runs; });
    free_running.set_handler([&] { ++free_runs; });
    // Three runs of the real-clock timer show that real expiries passed while the manual-clock
    // timer stayed still.
    ASSERT_TRUE(pump_until([&] { return free_runs >= 3; }));
    EXPECT_EQ(held_runs, 0);
    EXPECT_TRUE(clock.tick(&held));
    EXPECT_EQ(held_runs, 1);
    held.set_enabled(false);
    // A disabled timer is not run, and tick gives false for it and for a null timer.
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
    // The first copy takes the name; a second guard with the same name is refused while the first
    // holds it.
    ASSERT_TRUE(first.acquire());
    bool raised = false;
    first.set_raise_handler([&] { raised = true; });
    platform::SingleInstance second("Corvanix System");
    EXPECT_FALSE(second.acquire());
    // The first copy answers from its event loop; ask from the same thread with a short wait.
    second.ask_running_copy_to_raise(200);
    // The raise runs only when the event loop carries the request to the first copy, so the loop
    // is pumped.
    EXPECT_TRUE(pump_until([&] { return raised; }));
}
