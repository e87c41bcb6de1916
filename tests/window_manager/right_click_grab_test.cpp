// A right click on what a panel holds, through the X server's own pointer (XTEST) under a
// window manager, in the started program: the menu it opens takes the release, and after
// Escape the pointer moves with no button held and nothing follows it: a knob on the Monitor
// window and in a group window with "Select element"; and a group window's edges still resize
// after a right click on its move grip.
#include "window_manager_display.h"
#include "x_display.h"

#include "app/app_fixture.h"
#include "support/pump.h"

#include "controls/control_registry.h"
#include "controls/param_control.h"
#include "designer/box_form.h"
#include "designer/group_windows.h"
#include "designer/mode_form.h"
#include "designer/panel/group_levels.h"
#include "dsp/design_editor.h"
#include "dsp/ui/dspd_form.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <string>

namespace {
constexpr int kServerLimitMs = 5000;

// Records where on the screen the program last saw the pointer move, over any of its widgets,
// and whether it saw a button pressed.
class PointerSeen : public QObject {
public:
    PointerSeen() { qApp->installEventFilter(this); }
    QPoint last{-1, -1};
    bool pressed = false;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MouseMove)
            last = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
        else if (e->type() == QEvent::MouseButtonPress)
            pressed = true;
        return false;
    }
};

class RightClickGrab : public StartedProgram {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x.connected()) << window_manager_display().toStdString();
        StartedProgram::SetUp();
        finish_splash();
        TDSPDForm* form = current_dsp_window();
        ASSERT_NE(form, nullptr);
        ASSERT_NE(form->editor().drop_module(66, "Eq_4_Band", 200, 20), nullptr);
        MainForm->ShowImageControlWindow1->trigger();
        ASSERT_TRUE(pump_until([this] { return x.viewable(uint32_t(monitor()->winId())); }, kServerLimitMs));
    }

    TImageForm* monitor() const { return MainForm->monitor_window(); }

    // A knob pasted at (40, 60) of a panel, as the window's "Paste" places it.
    QWidget* paste_knob(PanelWidgets& widgets, PanelEditor& editor, const std::function<void()>& paste)
    {
        int row = -1;
        for (int r = 0; r < ctx.row_count() && row < 0; ++r)
            if (control_class_name(shell.controls.main_control(r)) == "TBMPKnob")
                row = r;
        if (row < 0)
            return nullptr;
        ctx.control_clipboard.push_back({row, "TBMPKnob"});
        editor.mouse_down(panel_button::right, {40, 60});
        paste();
        for (QWidget* w : widgets.placed_controls())
            if (control_class_name(w) == "TBMPKnob")
                return w;
        return nullptr;
    }

    // The right button clicked where the X server shows `at` of `w`; returns the menu that
    // opened (null when none did within the limit), the release taken.
    QMenu* right_click_on_server(QWidget* w, QPoint at)
    {
        x.move_pointer(x.to_root(uint32_t(w->window()->winId()), w->mapTo(w->window(), at)));
        x.press(3);
        QMenu* menu = nullptr;
        // The button is let go once the server shows the menu, as a hand lets it go: before,
        // the window manager may take the release (the program then sees none).
        pump_until([&] {
            menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return menu && x.viewable(uint32_t(menu->winId()));
        }, kServerLimitMs);
        x.release(3);
        deliver_posted();
        return menu;
    }
    // Escape on the open menu; true once it is closed.
    static bool escape(QMenu* menu)
    {
        QTest::keyClick(menu, Qt::Key_Escape);
        return pump_until([] { return QApplication::activePopupWidget() == nullptr; }, kServerLimitMs);
    }
    // The pointer moves, no button held, to `at` of `over`: true once the program has seen it
    // there.
    bool move_over(QWidget* over, QPoint at)
    {
        PointerSeen seen;
        const QPoint root = x.to_root(uint32_t(over->window()->winId()), over->mapTo(over->window(), at));
        x.move_pointer(root);
        return pump_until([&] { return seen.last == root; }, kServerLimitMs);
    }

    XServerView x{window_manager_display()};
};

} // namespace

// A right press on a knob started its drag, and its menu took the release: after Escape the
// knob followed the pointer with no button held. On the Monitor window and in a group window.
TEST_F(RightClickGrab, a_knob_stays_where_it_is_after_a_right_click_and_escape)
{
    ModeForm->Edit_Radio->click();
    TImageForm* m = monitor();
    QWidget* monitor_knob = paste_knob(m->widgets(), m->editor(), [m] { m->Paste1Click(); });
    ASSERT_NE(monitor_knob, nullptr);
    m->editor().mouse_down(panel_button::right, {300, 300}); // the group button goes there
    ASSERT_EQ(m->groups().create_row(nullptr, 1, "Grab", 0x0000FF), row_result::made);
    const panel_control_id button = m->groups().levels().all_buttons().back();
    m->groups().open_from_tree(button);
    TBoxForm* w = m->groups().window(button);
    ASSERT_NE(w, nullptr);
    w->set_window_geometry({900, 600, 300, 300}); // clear of the Monitor window's knob
    ASSERT_TRUE(pump_until([&] { return x.viewable(uint32_t(w->winId())); }, kServerLimitMs));
    QWidget* group_knob = paste_knob(w->widgets(), w->editor(), [w] { w->PasteClick(); });
    ASSERT_NE(group_knob, nullptr);
    if (!ModeForm->Shap_But->isChecked())
        ModeForm->Shap_But->click();

    struct case_s {
        const char* name;
        QWidget* knob;
        QWidget* background; // where the pointer goes afterwards
    };
    const case_s cases[] = {{"the Monitor window", monitor_knob, m->canvas()}, {"a group window", group_knob, w}};
    for (const case_s& c : cases) {
        SCOPED_TRACE(c.name);
        c.knob->window()->raise();
        c.knob->window()->activateWindow();
        deliver_posted();
        const QPoint placed = c.knob->pos();
        QMenu* menu = right_click_on_server(c.knob, c.knob->rect().center());
        ASSERT_NE(menu, nullptr) << "the knob's menu opens";
        ASSERT_TRUE(escape(menu));
        const QPoint centre = c.knob->geometry().center();
        ASSERT_TRUE(move_over(c.background, centre + QPoint(50, 40)));
        ASSERT_TRUE(move_over(c.background, centre + QPoint(70, 60)));
        EXPECT_TRUE(c.knob->pos() == placed) << "the knob stays at " << placed.x() << "," << placed.y()
                                             << "; it is at " << c.knob->x() << "," << c.knob->y();
    }
}

// A right press on a group window's move grip held the grip, and the menu took the release:
// the window's edges no longer resized until a release on the grip. Under xfwm4 the program
// sees no release of that button at all (the window manager keeps it while the menu shows),
// and the pointer's moves go on reaching the grip: the press on the edge finds its side itself.
TEST_F(RightClickGrab, a_group_windows_edges_resize_after_a_right_click_on_its_grip)
{
    TImageForm* m = monitor();
    ASSERT_EQ(m->groups().create_row(nullptr, 1, "Grip", 0x0000FF), row_result::made);
    const panel_control_id button = m->groups().levels().all_buttons().back();
    m->groups().open_from_tree(button);
    TBoxForm* w = m->groups().window(button);
    ASSERT_NE(w, nullptr);
    w->set_window_geometry({900, 600, 300, 300});
    ASSERT_TRUE(pump_until([&] { return x.viewable(uint32_t(w->winId())); }, kServerLimitMs));
    w->raise();
    deliver_posted();
    QMenu* menu = right_click_on_server(w->Image1, w->Image1->rect().center());
    ASSERT_NE(menu, nullptr) << "the window's menu opens";
    ASSERT_TRUE(escape(menu));
    ASSERT_TRUE(move_over(w, {60, 100}));

    // The right edge dragged 30 pixels in with the left button.
    const int width = w->width();
    ASSERT_TRUE(move_over(w, {width - 3, 100}));
    {
        PointerSeen seen;
        x.press(1);
        ASSERT_TRUE(pump_until([&] { return seen.pressed; }, kServerLimitMs)) << "the press reached the window";
    }
    ASSERT_TRUE(move_over(w, {width - 18, 100}));
    ASSERT_TRUE(move_over(w, {width - 33, 100}));
    x.release(1);
    EXPECT_TRUE(pump_until([&] { return w->width() == width - 30; }, kServerLimitMs))
        << "width " << w->width() << ", was " << width;
}
