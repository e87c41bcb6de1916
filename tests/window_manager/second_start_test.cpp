// A second start of the program while the running copy shows its log-in dialog (which stays on
// top, over its backdrop), both copies started as the entry starts them, on an X server with a
// window manager: the second copy's "This application is runing ." box stands above every
// window of the running copy and a click on its OK, where the X server shows it, answers it
// (the second copy then ends).
#include "box_clicker.h"
#include "window_manager_display.h"
#include "x_display.h"

#include "support/pump.h"
#include "support/test_process.h"

#include "admin/account_file.h"
#include "admin/password_hash.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

namespace {
constexpr int kStartLimitMs = 20000;
constexpr int kEndLimitMs = 5000;

// The window of the process named `title` that the X server shows, 0 when none.
uint32_t shown_window_of(const XServerView& x, qint64 pid, const QString& title)
{
    for (uint32_t w : x.managed_windows())
        if (x.pid_of(w) == pid && x.title_of(w) == title && x.viewable(w))
            return w;
    return 0;
}

// The shown windows of the process that the server stacks above `box`, by title ("(no title)"
// for the log-in dialog's backdrop).
std::string covering_windows(const XServerView& x, qint64 pid, uint32_t box)
{
    std::string out;
    const int own = x.stack_index(box);
    for (uint32_t w : x.managed_windows())
        if (x.pid_of(w) == pid && x.viewable(w) && x.stack_index(w) > own) {
            const QString title = x.title_of(w);
            out += (title.isEmpty() ? std::string("(no title)") : title.toStdString()) + "; ";
        }
    return out;
}

// Where the OK button of the second start's box lies in it: the same box laid out in this
// process (the same fonts and style), not shown; its size, to check that it is laid out alike.
struct box_layout_s {
    QSize size;
    QPoint ok_centre;
};
box_layout_s second_start_box_layout()
{
    QMessageBox twin(QMessageBox::Critical, QStringLiteral("Error"), QStringLiteral("This application is runing ."),
                     QMessageBox::Ok);
    twin.setAttribute(Qt::WA_DontShowOnScreen);
    twin.show();
    QCoreApplication::processEvents();
    QAbstractButton* ok = twin.button(QMessageBox::Ok);
    const box_layout_s layout{twin.size(), ok->mapTo(&twin, ok->rect().center())};
    twin.hide();
    return layout;
}
} // namespace

TEST(SecondStart, ItsBoxStandsAboveTheRunningCopysLoginDialogAndTakesAClick)
{
    XServerView x(window_manager_display());
    ASSERT_TRUE(x.connected());
    const QString program = QStringLiteral(TESSALY_BIN_DIR "/tessaly");
    ASSERT_TRUE(QFile::exists(program)) << "build the tessaly target first";
    // A program folder of its own, whose accounts ask for a log-in at the start.
    QTemporaryDir home;
    QTemporaryDir runtime;
    link_installation(QStringLiteral(TESSALY_BIN_DIR), home.path());
    {
        QFile f(QDir(home.path()).filePath(QStringLiteral("AUD.DAT")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(write_account_bytes(1, {{"administrator", hash_password(QStringLiteral("adm1")), 0x37FF, "Administrator", ""},
                                        {"Engineer", "", 0x2FFF, "", ""},
                                        {"ZEPHA", "", 0xFFFF, "", ""},
                                        {"des", "", 2047, "Designer", ""}}));
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", window_manager_display());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("TESSALY_HOME", home.path());
    env.remove("TESSALY_AUTO_ANSWER");
    env.remove("TESSALY_DEBUG_LOG");
    env.remove("TESSALY_PORTS");

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(program, {});
    ASSERT_TRUE(first.waitForStarted());
    const qint64 first_pid = first.processId();
    ASSERT_TRUE(pump_until([&] { return shown_window_of(x, first_pid, QStringLiteral("User Login")) != 0; },
                           kStartLimitMs))
        << "the running copy's log-in dialog did not show";

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(program, {});
    ASSERT_TRUE(second.waitForStarted());
    const qint64 second_pid = second.processId();
    uint32_t box = 0;
    ASSERT_TRUE(pump_until([&] { return (box = shown_window_of(x, second_pid, QStringLiteral("Error"))) != 0; },
                           kStartLimitMs))
        << "the second start showed no box";

    // The window manager has stacked the box once it shows it: give it the time it may take to
    // raise it (bounded), then read the order.
    std::string covering;
    pump_until([&] { return (covering = covering_windows(x, first_pid, box)).empty(); }, 3000);
    EXPECT_EQ(covering, "") << "windows of the running copy above the second start's box";

    const box_layout_s layout = second_start_box_layout();
    const QRect shown = x.rect_on_root(box);
    ASSERT_EQ(shown.size(), layout.size) << "the box is laid out as in this process";
    x.click(shown.topLeft() + layout.ok_centre);
    const bool ended = pump_until([&] { return second.state() == QProcess::NotRunning; }, kEndLimitMs);
    EXPECT_TRUE(ended) << "a click on the box's OK did not answer it";
    if (!ended) {
        second.kill();
        second.waitForFinished();
    } else {
        EXPECT_EQ(second.exitCode(), 0);
    }
    first.kill();
    first.waitForFinished();
}
