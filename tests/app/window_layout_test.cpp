// Every window the program shows stays where a user reaches it: its frame inside the screen's
// available geometry, room for a title bar above its client area, and none over the main
// window's menu and tool bars; after start-up, after a preset switch and when the commands of
// the menus and tool bars open their windows.
#include "app_fixture.h"
#include "support/gallery.h"

#include "app/msg_form.h"
#include "app/window_layout.h"
#include "platform/msgbox.h"
#include "core/doc/document_commands.h"
#include "comm/ui/config_form.h"
#include "core/ui/fm_preset_form.h"
#include "core/ui/tree_form.h"
#include "core/ui/window_frames.h"
#include "admin/ui/aut_main_form.h"
#include "admin/ui/language_main_form.h"
#include "comm/ui/connect_form.h"
#include "comm/ui/getver_form.h"
#include "comm/ui/mcu_std_form.h"
#include "comm/ui/rs232_adj_form.h"
#include "core/ui/fm_option_form.h"
#include "designer/view_form.h"
#include "dsp/ui/fm_compile_form.h"
#include "comm/ui/update_form.h"
#include "designer/component_form.h"
#include "controls/orv_combo_box.h"
#include "designer/group_form.h"
#include "designer/image_form.h"
#include "designer/decipher_form.h"
#include "designer/freeze_form.h"
#include "designer/mode_form.h"
#include "designer/password_form.h"
#include "core/ui/window_scroller.h"
#include "dsp/dsp_design.h"
#include "dsp/fn_library.h"
#include "dsp/ui/dspd_form.h"
#include "support/module_type_ids.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QMessageBox>
#include <QTimer>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <functional>

// The tests of this file run on the offscreen platform's 800 x 600 screen and, as
// ScreenLayout_1366x768 and ScreenLayout_1600x1000, on those screens (their pictures go to
// gallery/<size>/).
using ScreenLayout = StartedProgram;

namespace {
// The least height a title bar needs above a client area.
constexpr int kTitleBarRoom = 20;
constexpr int32_t kMixer8x8 = 33;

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

// The last pixel column an item's text reaches when the list's delegate paints it in a row far
// wider than the text (-1 when it paints nothing).
int list_item_text_end(QAbstractItemView* list, const QModelIndex& index)
{
    QStyleOptionViewItem opt;
    opt.initFrom(list->viewport());
    opt.font = list->font();
    opt.fontMetrics = QFontMetrics(opt.font);
    opt.state = QStyle::State_Enabled;
    opt.widget = list;
    const QSize hint = list->itemDelegate()->sizeHint(opt, index);
    constexpr int kWide = 600;
    opt.rect = QRect(0, 0, kWide, std::max(hint.height(), 1));
    QImage row(opt.rect.size(), QImage::Format_RGB32);
    row.fill(list->palette().color(QPalette::Base));
    {
        QPainter p(&row);
        list->itemDelegate()->paint(&p, opt, index);
    }
    int end = -1;
    for (int y = 0; y < row.height(); ++y) {
        const QRgb background = row.pixel(kWide - 1, y);
        for (int x = kWide - 2; x > end; --x)
            if (row.pixel(x, y) != background) {
                end = x;
                break;
            }
    }
    return end;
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

TEST_F(ScreenLayout, WindowsFitTheScreenClearOfTheMainBarsAfterStartAndAPresetSwitch)
{
    finish_splash();
    expect_reachable(MainForm, "after start-up");

    MainForm->MI_preset2->trigger();
    expect_reachable(MainForm, "after a switch by the menu");
    Fm_preset->RzCB_preset->setCurrentIndex(2);
    emit Fm_preset->RzCB_preset->activated(2);
    ASSERT_EQ(ctx.current_preset_slot(), 2);
    expect_reachable(MainForm, "after a switch by the preset window");
    save_screen_gallery(QStringLiteral("screen_after_start"), MainForm);
}

TEST_F(ScreenLayout, WindowsOpenedByTheCommandsFitTheScreenClearOfTheMainBars)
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
TEST_F(ScreenLayout, TheDesignWindowEndsAboveTheStatusWindowAfterEveryNewDesign)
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
        ctx.set_design_modified(0);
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
TEST_F(ScreenLayout, DialogsOpenBesideTheirWindowAndThePaletteGoesWithTheMonitor)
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
    ctx.set_design_modified(0);
    ASSERT_TRUE(MainForm->documents().file_new());
    EXPECT_TRUE(monitor_window()->isVisible()) << "New keeps the Monitor window as it was";
    EXPECT_TRUE(ModeForm->isVisible());
    monitor_window()->close();
    EXPECT_FALSE(ModeForm->isVisible()) << "the palette went with the Monitor window";
}

// With the Monitor window open its always-on-top tool palette stands beside it: every dialog
// and box that opens then stands clear of the palette, so that no click meant for the dialog
// lands on the palette (at 1366 x 768 it covered "User Management"'s New, Edit and Delete).
TEST_F(ScreenLayout, DialogsAndBoxesOpenClearOfTheToolPalette)
{
    finish_splash();
    MainForm->ShowImageControlWindow1->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(monitor_window()->isVisible());
    ASSERT_TRUE(ModeForm->isVisible());
    const QRect palette = window_frame(ModeForm);
    auto* users = static_cast<TAut_MainForm*>(shell.windows.Aut_MainForm);
    const auto shown = [] {
        std::vector<QWidget*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->isWindow())
                out.push_back(w);
        return out;
    };
    // Each case opens its windows as the user does; they close again before the next one.
    struct open_case {
        const char* what;
        std::function<void()> open;
    };
    const open_case cases[] = {
        {"User Management", [&] { MainForm->UserManage1->trigger(); }},
        {"Account Properties by New...",
         [&] {
             MainForm->UserManage1->trigger();
             users->New_RzBitBtn->click();
         }},
        {"Account Properties by Edit...",
         [&] {
             MainForm->UserManage1->trigger();
             users->User_RzListBox->setCurrentRow(0);
             users->User_RzListBoxMouseUp();
             users->Edit_RzBitBtn->click();
         }},
        {"Compile", [&] { MainForm->Compile2->trigger(); }},
        {"Store preset", [&] { MainForm->Configure1->trigger(); }},
        {"Options", [&] { MainForm->Open1->trigger(); }},
        {"Lock / Unlock", [&] { MainForm->Freeze1->trigger(); }},
        {"Set Password",
         [&] {
             MainForm->Freeze1->trigger();
             shell.windows.freeze_form->Button1->click();
         }},
        {"Logic / Analog", [&] { MainForm->ViewTable1->trigger(); }},
        {"GroupTreeView", [&] { MainForm->GroupTreeView1->trigger(); }},
        {"Connect to machine", [&] { MainForm->BRIXConnectonoff1->trigger(); }},
        {"Language Edit", [&] { MainForm->LanguageEdit1->trigger(); }},
        {"3rd Party Control", [&] { MainForm->MI_3rd_control->trigger(); }},
        {"VR Calibration", [&] { MainForm->VRadjust1->trigger(); }},
        {"About", [&] { MainForm->About1->trigger(); }},
    };
    int checked = 0;
    for (const open_case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<QWidget*> before = shown();
        c.open();
        QApplication::processEvents();
        ASSERT_TRUE(ModeForm->isVisible()) << "the palette still shows";
        ASSERT_EQ(window_frame(ModeForm), palette) << "the palette kept its place";
        std::vector<QWidget*> opened;
        for (QWidget* w : shown())
            if (std::find(before.begin(), before.end(), w) == before.end())
                opened.push_back(w);
        EXPECT_FALSE(opened.empty()) << "a window opened";
        for (QWidget* w : opened) {
            const QRect f = window_frame(w);
            // A window larger than every room beside the palette stays where it opens.
            const QRect area = w->screen()->availableGeometry();
            const int top = window_frame(MainForm).bottom() + 1;
            const bool fits_beside =
                (f.height() <= area.bottom() + 1 - top &&
                 (f.width() <= palette.left() - area.left() || f.width() <= area.right() - palette.right())) ||
                f.height() <= area.bottom() - palette.bottom() || f.height() <= palette.top() - top;
            if (!fits_beside)
                continue;
            EXPECT_FALSE(f.intersects(palette)) << describe(w) << " at " << f.x() << "," << f.y() << " " << f.width()
                                                << "x" << f.height() << ", the palette at " << palette.x() << ","
                                                << palette.y() << " " << palette.width() << "x" << palette.height();
            ++checked;
        }
        if (c.what == std::string("Account Properties by New..."))
            save_screen_gallery(QStringLiteral("screen_palette_and_users"), MainForm, users);
        for (QWidget* w : opened)
            w->close();
        QApplication::processEvents();
    }
    EXPECT_GE(checked, static_cast<int>(std::size(cases)) / 2);

    // A box: the design window's refusal while the user works in
    // the palette.
    platform::set_message_box_responder({});
    QRect seen;
    std::function<void()> poll;
    int polls = 0;
    poll = [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            seen = window_frame(box);
            QAbstractButton* answer = box->button(QMessageBox::No);
            (answer ? answer : box->button(QMessageBox::Ok))->click();
        } else if (++polls < 10000) {
            QTimer::singleShot(0, poll);
        }
    };
    struct box_case {
        const char* what;
        QWidget* active;
        std::function<void()> show;
    };
    TDSPDForm* design_window = current_dsp_window();
    const box_case boxes_shown[] = {
        {"Design is locked", ModeForm,
         [this, design_window] {
             ctx.locked = 1;
             design_window->editor().drop_module(kInvertType, "Invert", 40, 40);
             ctx.locked = 0;
         }},
    };
    for (const box_case& b : boxes_shown) {
        SCOPED_TRACE(b.what);
        QApplication::setActiveWindow(b.active);
        seen = QRect();
        polls = 0;
        QTimer::singleShot(0, poll);
        b.show();
        polls = 10000; // no poll outlives the case
        ASSERT_FALSE(seen.isNull()) << "the box showed";
        EXPECT_FALSE(seen.intersects(palette)) << "at " << seen.x() << "," << seen.y() << " " << seen.width() << "x"
                                               << seen.height();
    }
    platform::set_message_box_responder([this](const platform::MsgBoxCall& call) {
        boxes.calls.push_back(call);
        return platform::default_answer(call.buttons);
    });
}

// Every top-level window carries its caption as its accessible name and is at least as wide as
// its title needs (the title in bold beside an icon and three title buttons).
TEST_F(ScreenLayout, EveryWindowIsNamedByItsCaptionAndAsWideAsItsTitle)
{
    finish_splash();
    for (QAction* a : {MainForm->ViewTable1, MainForm->Freeze1, MainForm->Configure1, MainForm->MI_3rd_control,
                       MainForm->VRadjust1})
        a->trigger();
    // The small tool window of the password check ("Password  check" read "Pass... eck").
    emit shell.windows.Connect_Form->password_check_requested();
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
        if (type != Qt::Window && type != Qt::Dialog && type != Qt::Tool)
            continue;
        SCOPED_TRACE(describe(w));
        EXPECT_EQ(w->accessibleName(), w->windowTitle());
        if (!w->isVisible() || w->windowTitle().isEmpty() || w->windowFlags().testFlag(Qt::FramelessWindowHint))
            continue;
        EXPECT_GE(w->frameGeometry().width(), fm.horizontalAdvance(w->windowTitle()) + 3 * 30) << "the whole title shows";
        EXPECT_GE(window_frame(w).width(), title_bar_width(w->windowTitle())) << "as wide as its title bar needs";
        ++checked;
        if (w == invert_window || w == store || w->objectName() == QLatin1String("Aut_PW_CHKForm"))
            ++checked_late;
    }
    EXPECT_GE(checked, 5);
    EXPECT_EQ(checked_late, 3) << "the Invert window, the store window and the password check were measured";
}

// A window given a long title while hidden is as wide as that title once it shows, whether its
// size is fixed, fixed by its layout or free; one on show widens at once.
TEST_F(ScreenLayout, ATitleGivenWhileHiddenOrShownWidensTheWindowOnShow)
{
    finish_splash();
    const QString long_title = QStringLiteral("A caption far longer than any window of the program is wide at start");
    struct title_case {
        const char* what;
        QWidget* window;
    };
    const title_case cases[] = {
        {"fixed size (Decipher)", shell.windows.DecipherForm},
        {"size fixed by its layout (Store to processor)", shell.windows.ConfigForm},
        {"free size (Options)", shell.windows.Fm_option},
        {"on show (Components)", shell.windows.TreeForm},
    };
    for (const title_case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.window, nullptr);
        const bool was_shown = c.window->isVisible();
        ASSERT_LT(window_frame(c.window).width(), title_bar_width(long_title)) << "narrower than the title at first";
        c.window->setWindowTitle(long_title);
        EXPECT_EQ(c.window->accessibleName(), long_title);
        if (was_shown) {
            EXPECT_GE(window_frame(c.window).width(), title_bar_width(long_title)) << "widened at once";
        }
        c.window->show();
        QApplication::processEvents();
        EXPECT_GE(window_frame(c.window).width(), title_bar_width(long_title));
        EXPECT_LE(window_frame(c.window).width(), c.window->screen()->availableGeometry().width());
    }
}

// Every module's control window opens inside the available screen, below the main window's
// bars; one that needs more room than the screen has keeps a smaller size and scrolls: its
// bars reach every control.
TEST_F(ScreenLayout, ModuleWindowsFitTheScreenAndTheLargerOnesScroll)
{
    finish_splash();
    DspDesign& design = current_dsp_window()->design();
    int scrolled = 0;
    for (int index : registration_order()) {
        const fn_descriptor_s& type = fn_catalogue()[static_cast<size_t>(index)];
        SCOPED_TRACE(type.name.toStdString());
        dsp_node_s* m = design.add_module(type.type_id, QByteArray(), false, 0, 600, 500);
        if (!m)
            continue; // a type this document kind does not offer
        design.create_component_form(m, m->title);
        TComponentForm* w = shell.module_windows.window_of(m);
        ASSERT_NE(w, nullptr);
        // The controls' extent, as built.
        QRect controls;
        for (QWidget* c : w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (!c->isWindow() && !qobject_cast<QScrollBar*>(c))
                controls = controls.united(c->geometry());
        shell.module_windows.show(m);
        QApplication::processEvents();
        expect_reachable(MainForm, "module window");
        const WindowScroller* scroller = WindowScroller::of(w);
        ASSERT_NE(scroller, nullptr);
        EXPECT_GE(scroller->content().width(), controls.right() + 1);
        EXPECT_GE(scroller->content().height(), controls.bottom() + 1);
        const QScrollBar* v = scroller->vertical();
        const QScrollBar* h = scroller->horizontal();
        if (!v || !h) {
            EXPECT_GE(w->width(), scroller->content().width());
            EXPECT_GE(w->height(), scroller->content().height());
            w->close();
            design.delete_module(m);
            continue;
        }
        const int view_h = w->height() - (h->isVisible() ? h->height() : 0);
        const int view_w = w->width() - (v->isVisible() ? v->width() : 0);
        EXPECT_EQ(v->isVisible() ? v->maximum() + view_h : view_h, std::max(view_h, scroller->content().height()))
            << "the vertical bar reaches the last control";
        EXPECT_EQ(h->isVisible() ? h->maximum() + view_w : view_w, std::max(view_w, scroller->content().width()))
            << "the horizontal bar reaches the last control";
        scrolled += v->isVisible() || h->isVisible();
        if (v->isVisible()) {
            // The wheel over the window scrolls it.
            const int before = v->value();
            QWheelEvent wheel(QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(w, &wheel);
            EXPECT_GT(v->value(), before) << "the wheel scrolls down";
        }
        if (type.type_id == kMixer8x8) {
            save_gallery(w, QStringLiteral("module_window_mixer_8x8"));
            save_screen_gallery(QStringLiteral("screen_mixer_8x8"), MainForm, w);
        }
        w->close();
        design.delete_module(m);
    }
    // At 800 x 600 (the offscreen screen) and at 1366 x 768 the 8 x 8 mixer's window scrolls.
    if (QGuiApplication::primaryScreen()->availableGeometry().height() < 900) {
        EXPECT_GT(scrolled, 0);
    }
}

// Every value combo box of the module windows shows each of its items whole, closed (in the
// box's text field, as the style lays it out) and in its open list; the 16 x 16 mixer's window,
// whose crosspoints are such boxes, still fits a 1366 x 768 screen with its frame.
TEST_F(ScreenLayout, ValueComboBoxesShowEveryItemWholeAndTheLargestMixerFits1366x768)
{
    finish_splash();
    DspDesign& design = current_dsp_window()->design();
    constexpr int32_t kMixer16x16 = 34;
    int combos = 0;
    QStringList cut;
    for (int index : registration_order()) {
        const fn_descriptor_s& type = fn_catalogue()[static_cast<size_t>(index)];
        dsp_node_s* m = design.add_module(type.type_id, QByteArray(), false, 0, 600, 500);
        if (!m)
            continue;
        design.create_component_form(m, m->title);
        TComponentForm* w = shell.module_windows.window_of(m);
        ASSERT_NE(w, nullptr);
        shell.module_windows.show(m);
        QApplication::processEvents();
        for (TORVComboBox* c : w->findChildren<TORVComboBox*>()) {
            ++combos;
            QStyleOptionComboBox opt;
            opt.initFrom(c);
            opt.editable = c->isEditable();
            opt.frame = c->hasFrame();
            opt.subControls = QStyle::SC_All;
            // The label is drawn one pixel inside the text field on either side.
            const int room =
                c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c).width() - 2;
            const QFontMetrics fm(c->font());
            for (int i = 0; i < c->count(); ++i)
                if (fm.horizontalAdvance(c->itemText(i)) > room)
                    cut << QStringLiteral("%1 \"%2\": \"%3\" needs %4 of %5 px")
                               .arg(QString::fromLatin1(type.name), c->control_name, c->itemText(i))
                               .arg(fm.horizontalAdvance(c->itemText(i)))
                               .arg(room);
            // The open list: each item's text, as the list draws it, ends inside the list.
            c->showPopup();
            QAbstractItemView* list = c->view();
            const int list_width = list->viewport()->width();
            for (int i = 0; i < c->count(); ++i) {
                const int end = list_item_text_end(list, c->model()->index(i, 0));
                if (end <= 0)
                    cut << QStringLiteral("%1 \"%2\": \"%3\" paints nothing in its list")
                               .arg(QString::fromLatin1(type.name), c->control_name, c->itemText(i));
                else if (end >= list_width - 1)
                    cut << QStringLiteral("%1 \"%2\": \"%3\" ends at %4 in its list of %5 px")
                               .arg(QString::fromLatin1(type.name), c->control_name, c->itemText(i))
                               .arg(end)
                               .arg(list_width);
            }
            c->hidePopup();
        }
        if (type.type_id == kMixer16x16) {
            SCOPED_TRACE("Mixer 16x16");
            const WindowScroller* scroller = WindowScroller::of(w);
            ASSERT_NE(scroller, nullptr);
            const QSize frame = scroller->content().grownBy(QMargins(kAssumedBorder, kAssumedTitleBar,
                                                                           kAssumedBorder, kAssumedBorder));
            EXPECT_LE(frame.width(), 1366) << "the window with its frame fits 1366 px";
            EXPECT_LE(frame.height(), 768) << "the window with its frame fits 768 px";
            const QRect area = w->screen()->availableGeometry();
            if (area.width() >= 1366 && area.height() >= 768 - window_frame(MainForm).height()) {
                EXPECT_TRUE(!scroller->horizontal() || !scroller->horizontal()->isVisible())
                    << "no horizontal scroll bar at " << area.width() << " px";
            }
            // Every item on show somewhere for the pictures.
            int k = 0;
            for (TORVComboBox* c : w->findChildren<TORVComboBox*>())
                if (!c->items().empty())
                    c->select_by_value(c->items()[static_cast<size_t>(k++) % c->items().size()].value);
            save_gallery(w, QStringLiteral("module_window_mixer_16x16"));
            save_screen_gallery(QStringLiteral("screen_mixer_16x16"), MainForm, w);
        }
        w->close();
        design.delete_module(m);
    }
    EXPECT_GT(combos, 256) << "the 16 x 16 mixer alone has 256";
    // One box of each kind cut is enough to tell (the mixer has 256 alike).
    QStringList shown_cut;
    for (const QString& line : cut)
        if (!line.startsWith(QStringLiteral("BigMixer_3")) || line.startsWith(QStringLiteral("BigMixer_3 \"Gain 1-1\"")))
            shown_cut << line;
    EXPECT_TRUE(cut.isEmpty()) << cut.size() << " cut:\n" << shown_cut.join(QLatin1Char('\n')).toStdString();
}

// A message box opens centred on the window it belongs to (the one it is given, else the
// active window): the main window being a bar across the top of the screen, centred in the room
// below it, never over its menu and tool bars; and it is as wide as the title bar of its
// caption needs (an empty caption shows the application's name).
TEST_F(ScreenLayout, MessageBoxesOpenCentredOnTheirWindowAndAsWideAsTheirTitle)
{
    finish_splash();
    TDSPDForm* design_window = current_dsp_window();
    ASSERT_TRUE(design_window && design_window->isVisible());
    const QRect area = MainForm->screen()->availableGeometry();
    const QRect main = window_frame(MainForm);
    const QRect below_main(main.left(), main.bottom() + 1, main.width(), area.bottom() - main.bottom());
    // Real boxes from here on, each answered as soon as it shows; what a box would show later
    // is recorded again.
    platform::set_message_box_responder({});
    struct box_seen_s {
        QRect frame;
        QString title;
    };
    const auto real_box = [](const std::function<void()>& show_box) {
        box_seen_s seen;
        int polls = 0;
        std::function<void()> poll = [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                seen = {window_frame(box), box->windowTitle()};
                box->defaultButton() ? box->defaultButton()->click() : box->accept();
            } else if (++polls < 10000) {
                QTimer::singleShot(0, poll);
            }
        };
        QTimer::singleShot(0, poll);
        show_box();
        return seen;
    };
    struct box_case_s {
        const char* what;
        QWidget* active;            // the window the user works in
        std::function<void()> show; // what opens the box
        QRect around;               // where it stands centred
    };
    const box_case_s cases[] = {
        {"a box of the main window", MainForm,
         [] {
             platform::message_box(QStringLiteral("Store all presets"), QStringLiteral("Store all presets to processor ?"),
                                   platform::MsgIcon::Question, platform::MsgButtons::YesNo);
         },
         below_main},
        {"\"Design is locked\" of the design window", design_window,
         [this, design_window] {
             ctx.locked = 1;
             design_window->editor().drop_module(kInvertType, "Invert", 40, 40);
             ctx.locked = 0;
         },
         window_frame(design_window)},
    };
    for (const box_case_s& c : cases) {
        SCOPED_TRACE(c.what);
        QApplication::setActiveWindow(c.active);
        ASSERT_EQ(QApplication::activeWindow(), c.active);
        const box_seen_s seen = real_box(c.show);
        ASSERT_FALSE(seen.frame.isNull()) << "the box showed";
        const QRect f = seen.frame;
        EXPECT_TRUE(area.contains(f)) << "inside the screen";
        EXPECT_GT(f.top(), main.bottom()) << "clear of the main window's menu and tool bars: frame top " << f.top()
                                          << ", main window's bottom " << main.bottom();
        // Centred, or moved in no further than the screen and the main window's bars ask.
        const int want_x = std::clamp(c.around.center().x(), area.left() + f.width() / 2, area.right() - f.width() / 2);
        const int want_y =
            std::clamp(c.around.center().y(), main.bottom() + 1 + f.height() / 2, area.bottom() - f.height() / 2);
        EXPECT_NEAR(f.center().x(), want_x, 2);
        EXPECT_NEAR(f.center().y(), want_y, 2);
        const QString shown_title = seen.title.isEmpty() ? QGuiApplication::applicationDisplayName() : seen.title;
        EXPECT_GE(f.width(), title_bar_width(shown_title)) << "its title \"" << shown_title.toStdString() << "\" whole";
    }
    platform::set_message_box_responder([this](const platform::MsgBoxCall& call) {
        boxes.calls.push_back(call);
        return platform::default_answer(call.buttons);
    });
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
}

// Where each window opens: where its description says (the screen's centre; the firmware
// window at half the screen's width and a third of its height; the account editor centred on
// the main window), else centred on the window it comes from; the main window being a bar
// across the top of the screen, a window centred on it stands centred in the room below it.
TEST_F(ScreenLayout, WindowsOpenWhereTheyBelongElseCentredOnTheirWindow)
{
    finish_splash();
    const QRect area = MainForm->screen()->availableGeometry();
    const QRect main = window_frame(MainForm);
    const QRect below_main(main.left(), main.bottom() + 1, main.width(), area.bottom() - main.bottom());
    QWidget* users = shell.windows.Aut_MainForm;
    auto editor = [users]() -> QWidget* {
        for (QWidget* w : users->findChildren<QWidget*>(QStringLiteral("Aut_EditForm")))
            if (w->isVisible())
                return w;
        return nullptr;
    };
    struct place_case {
        const char* what;
        std::function<QWidget*()> open;
        std::function<QRect()> around; // the frame the window is centred on
    };
    const place_case cases[] = {
        {"User Management", [&]() -> QWidget* { MainForm->UserManage1->trigger(); return users; }, [&] { return area; }},
        {"Account Properties",
         [&]() -> QWidget* {
             static_cast<TAut_MainForm*>(users)->New_RzBitBtn->click();
             return editor();
         },
         [&] { return below_main; }},
        {"VR Calibration", [&]() -> QWidget* { MainForm->VRadjust1->trigger(); return shell.windows.RS232_adj_Fm; }, [&] { return area; }},
        {"Version Check", [&]() -> QWidget* { MainForm->VerCheck1->trigger(); return shell.windows.GetVer_Form; }, [&] { return area; }},
        {"Compile", [&]() -> QWidget* { MainForm->Compile2->trigger(); return shell.windows.Fm_compile; }, [&] { return below_main; }},
        {"Store preset", [&]() -> QWidget* { MainForm->Configure1->trigger(); return shell.windows.ConfigForm; }, [&] { return below_main; }},
        {"Options", [&]() -> QWidget* { MainForm->Open1->trigger(); return shell.windows.Fm_option; }, [&] { return below_main; }},
        {"Lock / Unlock", [&]() -> QWidget* { MainForm->Freeze1->trigger(); return shell.windows.freeze_form; }, [&] { return below_main; }},
        {"Logic / Analog", [&]() -> QWidget* { MainForm->ViewTable1->trigger(); return shell.windows.ViewForm; }, [&] { return below_main; }},
        {"Connect to machine", [&]() -> QWidget* { MainForm->BRIXConnectonoff1->trigger(); return shell.windows.Connect_Form; },
         [&] { return below_main; }},
        {"Language Edit", [&]() -> QWidget* { MainForm->LanguageEdit1->trigger(); return shell.windows.Language_Main; },
         [&] { return below_main; }},
        {"Add Group on the Monitor window",
         [&]() -> QWidget* {
             MainForm->ShowImageControlWindow1->trigger();
             emit static_cast<TImageForm*>(monitor_window())->group_dialog_requested();
             return shell.windows.GroupForm;
         },
         [&] { return window_frame(monitor_window()); }},
    };
    for (const place_case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget* w = c.open();
        ASSERT_NE(w, nullptr);
        QApplication::processEvents();
        ASSERT_TRUE(w->isVisible());
        const QRect f = window_frame(w);
        save_screen_gallery(QStringLiteral("screen_place_") + QString::fromLatin1(c.what).replace(QRegularExpression("[^A-Za-z]+"), "_"),
                            MainForm, w);
        const QPoint want = c.around().center();
        EXPECT_NEAR(f.center().x(), want.x(), 2) << "frame " << f.x() << "," << f.y() << " " << f.width() << "x" << f.height();
        EXPECT_NEAR(f.center().y(), want.y(), 2) << "frame " << f.x() << "," << f.y() << " " << f.width() << "x" << f.height();
        w->close();
    }
    // The firmware update window: at half the screen's width and a third of its height.
    MainForm->UpdateMCU1->trigger();
    QApplication::processEvents();
    QWidget* firmware = nullptr;
    for (QWidget* w : {static_cast<QWidget*>(shell.windows.MCU_std_fm), static_cast<QWidget*>(shell.windows.Update_form)})
        if (w && w->isVisible())
            firmware = w;
    ASSERT_NE(firmware, nullptr);
    // Moved in as far as the screen needs where it has less room than that.
    const QRect placed(QPoint(area.width() / 2, area.height() / 3), window_frame(firmware).size());
    const QRect fitted = fitted_window_frame(placed, area, window_frame(MainForm).bottom() + 1, QSize());
    // Where the tool palette would cover it there, it moves beside the palette if it fits there.
    const QRect shown = window_frame(firmware);
    if (ModeForm->isVisible() && fitted.intersects(window_frame(ModeForm)))
        EXPECT_TRUE(!shown.intersects(window_frame(ModeForm)) || shown.topLeft() == fitted.topLeft());
    else
        EXPECT_EQ(shown.topLeft(), fitted.topLeft());
}
