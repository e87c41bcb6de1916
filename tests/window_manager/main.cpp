// Entry of the tests that need a window manager: the process starts an X server of its own
// with a window manager on it (openbox, or the one TESSALY_WINDOW_MANAGER names; x_display.h)
// and runs the application on it through the xcb platform, in folders of its own
// (support/test_process.h), its modal windows waiting for an answer a bounded time
// (support/modal_deadline.h), as on a desktop without a platform theme, or on the desktop that
// TESSALY_TEST_DESKTOP names (its XDG_CURRENT_DESKTOP: "GNOME", "XFCE"), whose platform theme
// Qt then loads where it is installed. Listing the tests needs no display.
#include "window_manager_display.h"
#include "x_display.h"

#include "support/modal_deadline.h"
#include "support/test_process.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdio>

namespace {
QString g_display;
} // namespace

QString window_manager_display() { return g_display; }

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    TestProcessFolders folders;
    ManagedXDisplay x;
    QString error;
    if (!x.start(&error)) {
        std::fprintf(stderr, "no X display with a window manager: %s\n", qPrintable(error));
        return 1;
    }
    g_display = x.name();
    qputenv("DISPLAY", x.name().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("QT_QPA_PLATFORMTHEME");
    const QByteArray desktop = qgetenv("TESSALY_TEST_DESKTOP");
    if (desktop.isEmpty())
        qunsetenv("XDG_CURRENT_DESKTOP");
    else
        qputenv("XDG_CURRENT_DESKTOP", desktop);
    qunsetenv("WAYLAND_DISPLAY");
    QApplication app(argc, argv);
    const ModalLoopWatch modal_loops;
    return RUN_ALL_TESTS();
}
