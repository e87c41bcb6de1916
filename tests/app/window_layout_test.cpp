// Every window the program shows stays where a user reaches it: its frame inside the screen's
// available geometry, room for a title bar above its client area, and none over the main
// window's menu and tool bars; after start-up, after a preset switch and when the commands of
// the menus and tool bars open their windows.
#include "app_fixture.h"

#include "app/msg_form.h"
#include "app/window_layout.h"
#include "core/doc/document_commands.h"
#include "comm/ui/config_form.h"
#include "core/ui/fm_preset_form.h"
#include "core/ui/window_frames.h"
#include "designer/component_form.h"
#include "designer/decipher_form.h"
#include "designer/freeze_form.h"
#include "designer/mode_form.h"
#include "designer/password_form.h"
#include "dsp/dsp_design.h"
#include "dsp/ui/dspd_form.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {
// The least height a title bar needs above a client area.
constexpr int kTitleBarRoom = 20;
constexpr int32_t kInvertType = 80;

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
        if (w != main) {
            EXPECT_GE(client.top() - (main->geometry().bottom() + 1), kTitleBarRoom)
                << "title bar below the main window's menu and tool bars";
        }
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

// The design window fills the room between the main, palette and status windows by its own
// frame: whatever frame the status window has, the design window ends above it, and every New,
// Open and preset switch gives it the same place and size.
TEST_F(StartedProgram, TheDesignWindowEndsAboveTheStatusWindowAfterEveryNewDesign)
{
    finish_splash();
    // A status window without a title bar: its frame is not the one the design window gets.
    MSGForm->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    MSGForm->show();
    ASSERT_TRUE(MSGForm->windowFlags().testFlag(Qt::FramelessWindowHint));
    const QString path = QDir(exe_dir).filePath(QStringLiteral("layout.orv"));
    MainForm->documents().hooks().file_dialog = [&](const file_dialog_request_s&) { return path; };
    struct step_s {
        const char* what;
        std::function<void()> run;
    };
    const step_s steps[] = {
        {"New", [this] { ASSERT_TRUE(MainForm->documents().file_new()); }},
        {"Save As, then Open", [this] {
             ASSERT_TRUE(MainForm->documents().file_save_as());
             ASSERT_TRUE(MainForm->documents().file_open());
         }},
        {"a switch to preset 2", [this] { MainForm->MI_preset2->trigger(); }},
        {"a switch back to preset 1", [this] { MainForm->MI_preset1->trigger(); }},
        {"New again", [this] { ASSERT_TRUE(MainForm->documents().file_new()); }},
    };
    QRect first;
    for (const step_s& step : steps) {
        SCOPED_TRACE(step.what);
        design_modified = 0;
        step.run();
        QApplication::processEvents();
        TDSPDForm* form = current_dsp_window();
        ASSERT_NE(form, nullptr);
        EXPECT_LT(window_frame(form).bottom(), window_frame(MSGForm).top()) << "clear of the status window";
        EXPECT_GE(form->geometry().top() - (window_frame(MainForm).bottom() + 1), kTitleBarRoom);
        if (first.isNull())
            first = form->geometry();
        EXPECT_EQ(form->geometry(), first) << "the same place and size as after the first New";
    }
}

// A dialog opens beside the window it belongs to, and the tool palette goes with the Monitor
// window.
TEST_F(StartedProgram, DialogsOpenBesideTheirWindowAndThePaletteGoesWithTheMonitor)
{
    finish_splash();
    Tfreeze_form* freeze = shell.windows.freeze_form;
    ASSERT_NE(freeze, nullptr);
    MainForm->Freeze1->trigger();
    ASSERT_TRUE(freeze->isVisible());
    freeze->Button1->click(); // "Password setup"
    QWidget* password = shell.windows.password_form;
    ASSERT_TRUE(password->isVisible());
    EXPECT_FALSE(window_frame(password).intersects(window_frame(freeze))) << "\"Set Password\" beside \"Lock Design\"";
    // Lock with that password, then Unlock: the prompt opens beside the lock window too.
    static_cast<Tpassword_form*>(password)->RzMaskEdit1->setText(QStringLiteral("pw"));
    static_cast<Tpassword_form*>(password)->RzMaskEdit2->setText(QStringLiteral("pw"));
    static_cast<Tpassword_form*>(password)->Button1->click();
    freeze->RzBitBtn1->click(); // Lock
    freeze->RzBitBtn1->click(); // Unlock asks for the password
    QWidget* prompt = shell.windows.DecipherForm;
    ASSERT_TRUE(prompt->isVisible());
    EXPECT_FALSE(window_frame(prompt).intersects(window_frame(freeze)));
    prompt->close();
    freeze->close();

    MainForm->ShowImageControlWindow1->trigger();
    ASSERT_TRUE(monitor_window()->isVisible());
    ASSERT_TRUE(ModeForm->isVisible());
    design_modified = 0;
    ASSERT_TRUE(MainForm->documents().file_new());
    EXPECT_FALSE(monitor_window()->isVisible());
    EXPECT_FALSE(ModeForm->isVisible()) << "the palette went with the Monitor window";
}

// Every top-level window carries its caption as its accessible name and is at least as wide as
// its title needs (the title in bold beside an icon and three title buttons).
TEST_F(StartedProgram, EveryWindowIsNamedByItsCaptionAndAsWideAsItsTitle)
{
    finish_splash();
    for (QAction* a : {MainForm->ViewTable1, MainForm->Freeze1, MainForm->Configure1, MainForm->MI_3rd_control})
        a->trigger();
    // A module window of a small designed size ("Invert", 52 x 44), and the store window's caption
    // as it becomes when a store begins.
    DspDesign& design = current_dsp_window()->design();
    dsp_node_s* invert = design.add_module(kInvertType, QByteArray(), false, 0, 40, 40);
    ASSERT_NE(invert, nullptr);
    design.create_component_form(invert, invert->title);
    TComponentForm* invert_window = shell.module_windows.window_of(invert);
    ASSERT_NE(invert_window, nullptr);
    invert_window->show();
    QWidget* store = shell.windows.ConfigForm;
    ASSERT_TRUE(store->isVisible());
    store->setWindowTitle(QStringLiteral("Store preset 1 to processor"));
    QApplication::processEvents();
    EXPECT_TRUE(invert_window->isVisible());
    EXPECT_EQ(invert_window->accessibleName(), invert_window->windowTitle());
    EXPECT_EQ(store->accessibleName(), QStringLiteral("Store preset 1 to processor"));
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    int checked = 0;
    int checked_late = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if (type != Qt::Window && type != Qt::Dialog)
            continue;
        SCOPED_TRACE(describe(w));
        EXPECT_EQ(w->accessibleName(), w->windowTitle());
        if (!w->isVisible() || w->windowTitle().isEmpty() || w->windowFlags().testFlag(Qt::FramelessWindowHint))
            continue;
        EXPECT_GE(w->frameGeometry().width(), fm.horizontalAdvance(w->windowTitle()) + 3 * 30) << "the whole title shows";
        ++checked;
        if (w == invert_window || w == store)
            ++checked_late;
    }
    EXPECT_GE(checked, 5);
    EXPECT_EQ(checked_late, 2) << "the Invert window and the store window were measured";
}
