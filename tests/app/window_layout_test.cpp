// Every window the program shows stays where a user reaches it: its frame inside the screen's
// available geometry, room for a title bar above its client area, and none over the main
// window's menu and tool bars; after start-up, after a preset switch and when the commands of
// the menus and tool bars open their windows.
#include "app_fixture.h"

#include "app/window_layout.h"
#include "core/ui/fm_preset_form.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {
// The least height a title bar needs above a client area.
constexpr int kTitleBarRoom = 20;

// The program's windows on show that carry a frame (no popups, tool tips or splash).
std::vector<QWidget*> shown_windows()
{
    std::vector<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if (w->isVisible() && (type == Qt::Window || type == Qt::Dialog)
            && !w->windowFlags().testFlag(Qt::FramelessWindowHint))
            out.push_back(w);
    }
    return out;
}

std::string describe(const QWidget* w)
{
    return (w->objectName() + QStringLiteral(" \"") + w->windowTitle() + QStringLiteral("\"")).toStdString();
}

void expect_reachable(const QWidget* main, const char* moment)
{
    SCOPED_TRACE(moment);
    const std::vector<QWidget*> windows = shown_windows();
    ASSERT_FALSE(windows.empty());
    for (const QWidget* w : windows) {
        SCOPED_TRACE(describe(w));
        const QRect area = w->screen()->availableGeometry();
        const QRect client = w->geometry();
        const QRect f = w->frameGeometry();
        EXPECT_TRUE(area.contains(f)) << "frame inside the available geometry: frame " << f.x() << "," << f.y() << " "
                                      << f.width() << "x" << f.height() << " in " << area.width() << "x"
                                      << area.height();
        EXPECT_GE(client.top() - area.top(), kTitleBarRoom) << "room for a title bar on the screen";
        if (w != main)
            EXPECT_GE(client.top() - (main->geometry().bottom() + 1), kTitleBarRoom)
                << "title bar below the main window's menu and tool bars";
    }
}
} // namespace

TEST_F(StartedProgram, WindowsFitTheScreenClearOfTheMainBarsAfterStartAndAPresetSwitch)
{
    finish_splash();
    expect_reachable(MainForm, "after start-up");

    MainForm->MI_preset2->trigger();
    expect_reachable(MainForm, "after a switch by the menu");
    Fm_preset->RzCB_preset->setCurrentIndex(2);
    emit Fm_preset->RzCB_preset->activated(2);
    ASSERT_EQ(current_preset_slot, 2);
    expect_reachable(MainForm, "after a switch by the preset window");
}

TEST_F(StartedProgram, WindowsOpenedByTheCommandsFitTheScreenClearOfTheMainBars)
{
    finish_splash();
    struct command_case {
        const char* what;
        std::function<void()> run;
    };
    const command_case commands[] = {
        {"Communication", [this] { QTest::mouseClick(MainForm->RzToolbarButton5, Qt::LeftButton); }},
        {"Connect to machine", [this] { MainForm->BRIXConnectonoff1->trigger(); }},
        {"Compile", [this] { MainForm->Compile2->trigger(); }},
        {"Store preset", [this] { MainForm->Configure1->trigger(); }},
        {"Monitor Window", [this] { MainForm->ShowImageControlWindow1->trigger(); }},
        {"Logic / Analog", [this] { MainForm->ViewTable1->trigger(); }},
        {"GroupTreeView", [this] { MainForm->GroupTreeView1->trigger(); }},
        {"User Management", [this] { MainForm->UserManage1->trigger(); }},
        {"Options", [this] { MainForm->Open1->trigger(); }},
        {"3rd Party Control", [this] { MainForm->MI_3rd_control->trigger(); }},
        {"Lock / Unlock", [this] { MainForm->Freeze1->trigger(); }},
        {"Update ", [this] { MainForm->UpdateMCU1->trigger(); }},
        {"VR Calibration", [this] { MainForm->VRadjust1->trigger(); }},
        {"Version Check", [this] { MainForm->VerCheck1->trigger(); }},
    };
    for (const auto& c : commands) {
        c.run();
        expect_reachable(MainForm, c.what);
    }
}

// The fit of one frame: moved inside the area below the top limit, shrunk when larger than the
// room but never below its minimum; a frame that fits stays where it is.
TEST(WindowFit, FramesMoveInAndShrinkToTheirMinimum)
{
    const QRect area(0, 0, 800, 600);
    struct fit_case {
        const char* what;
        QRect frame;
        int top_limit;
        QSize min;
        QRect fitted;
    };
    const fit_case cases[] = {
        {"fits", QRect(100, 200, 300, 200), 80, QSize(10, 10), QRect(100, 200, 300, 200)},
        {"over the bars", QRect(100, 10, 300, 200), 80, QSize(10, 10), QRect(100, 80, 300, 200)},
        {"past the right", QRect(700, 200, 300, 200), 80, QSize(10, 10), QRect(500, 200, 300, 200)},
        {"past the left", QRect(-40, 200, 300, 200), 80, QSize(10, 10), QRect(0, 200, 300, 200)},
        {"past the bottom", QRect(100, 500, 300, 200), 80, QSize(10, 10), QRect(100, 400, 300, 200)},
        {"taller than the room", QRect(100, 100, 300, 700), 80, QSize(10, 10), QRect(100, 80, 300, 520)},
        {"wider than the screen", QRect(50, 100, 900, 200), 80, QSize(10, 10), QRect(0, 100, 800, 200)},
        {"minimum taller than the room", QRect(100, 100, 300, 700), 80, QSize(10, 560), QRect(100, 80, 300, 560)},
        {"limit above the area", QRect(100, -20, 300, 200), -100, QSize(10, 10), QRect(100, 0, 300, 200)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect got = fitted_window_frame(c.frame, area, c.top_limit, c.min);
        EXPECT_EQ(got, c.fitted) << got.x() << "," << got.y() << " " << got.width() << "x" << got.height();
    }
}
