// Entry of the tests that need a window manager: the process starts an X server of its own
// with openbox on it (x_display.h) and runs the application on it through the xcb platform, in
// folders of its own (support/test_process.h), its modal windows waiting for an answer a
// bounded time (support/modal_deadline.h). Listing the tests needs no display.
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
    // Qt's own dialogs, as on a desktop without a platform theme.
    qunsetenv("QT_QPA_PLATFORMTHEME");
    qunsetenv("XDG_CURRENT_DESKTOP");
    qunsetenv("WAYLAND_DISPLAY");
    QApplication app(argc, argv);
    const ModalLoopWatch modal_loops;
    return RUN_ALL_TESTS();
}
