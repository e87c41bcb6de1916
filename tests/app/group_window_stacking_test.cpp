// Group windows in front of the Monitor window they belong to, in the started program: tool
// windows kept above it, raised again when it is clicked and shown after it when it opens again;
// a press on a group button shows a window that is not shown rather than closing it; a double
// click in the group tree while the Monitor window is closed opens it with the group.
#include "app_fixture.h"

#include "controls/cont_button.h"
#include "designer/box_form.h"
#include "designer/group_tree_form.h"
#include "designer/group_windows.h"
#include "designer/mode_form.h"
#include "designer/panel/group_levels.h"
#include "support/pump.h"

#include <QApplication>
#include <QMouseEvent>
#include <QRadioButton>
#include <QStringList>
#include <QTreeWidget>
#include <QWindow>

#include <map>

namespace {

// What the windows of a test went through, in order: "<name> shown" when the window system
// made a window visible, "<name> raised" when the program raised it.
class StackingRecorder : public QObject {
public:
    void watch(QWidget* w, const QString& name)
    {
        names_[w] = name;
        w->installEventFilter(this);
        w->winId();
        QObject::connect(w->windowHandle(), &QWindow::visibleChanged, this, [this, name](bool on) {
            if (on)
                events << name + QStringLiteral(" shown");
        });
    }
    // The last time the event happened (-1: never).
    int last(const QString& event) const { return int(events.lastIndexOf(event)); }

    QStringList events;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::ZOrderChange)
            if (const auto it = names_.find(watched); it != names_.end())
                events << it->second + QStringLiteral(" raised");
        return QObject::eventFilter(watched, e);
    }

private:
    std::map<QObject*, QString> names_;
};

class GroupWindowStacking : public StartedProgram {
protected:
    void SetUp() override
    {
        StartedProgram::SetUp();
        finish_splash();
        show_monitor();
    }
    TImageForm* monitor() const { return MainForm->monitor_window(); }
    GroupWindows& groups() const { return monitor()->groups(); }
    void show_monitor() { MainForm->ShowImageControlWindow1->trigger(); }
    // A row of one button on the Monitor window (or in a group window), in control mode.
    TCont_Button* add_group(TBoxForm* in, const char* name)
    {
        EXPECT_EQ(groups().create_row(in, 1, name, 0x0000FF), row_result::made);
        ModeForm->Control_Radio->click();
        return groups().button(groups().levels().all_buttons().back());
    }
    static void press(QWidget* w)
    {
        QMouseEvent down(QEvent::MouseButtonPress, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                       Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &up);
    }
    static TBoxForm* window_of(TCont_Button* b) { return qobject_cast<TBoxForm*>(b->group_window.data()); }
    static bool shown(const QWidget* w) { return w->isVisible() && !w->isMinimized(); }
};

} // namespace

// The window system keeps a tool window above the window it is transient for; a click on the
// Monitor window raises its open groups again (a nested one above the one that holds it), and
// when the Monitor window opens again its open groups show after it and in front of it.
TEST_F(GroupWindowStacking, open_groups_stay_in_front_of_the_monitor_after_a_click_on_it_and_its_reopening)
{
    TImageForm* m = monitor();
    TCont_Button* b = add_group(nullptr, "Front");
    press(b);
    TBoxForm* w = window_of(b);
    ASSERT_TRUE(w && shown(w));
    TCont_Button* inner_button = add_group(w, "Inner");
    press(inner_button);
    TBoxForm* inner = window_of(inner_button);
    ASSERT_TRUE(inner && shown(inner));
    for (TBoxForm* g : {w, inner}) {
        EXPECT_EQ(g->windowType(), Qt::Tool) << "a tool window, kept above its Monitor window";
        ASSERT_NE(g->windowHandle(), nullptr);
        EXPECT_EQ(g->windowHandle()->transientParent(), m->windowHandle());
    }

    StackingRecorder rec;
    rec.watch(m, QStringLiteral("monitor"));
    rec.watch(w, QStringLiteral("group"));
    rec.watch(inner, QStringLiteral("inner"));
    // A click on the Monitor window activates it: its groups come back in front, the nested
    // one last.
    QApplication::setActiveWindow(m);
    ASSERT_TRUE(m->isActiveWindow());
    EXPECT_GE(rec.last(QStringLiteral("group raised")), 0) << rec.events.join(QStringLiteral(", ")).toStdString();
    EXPECT_GT(rec.last(QStringLiteral("inner raised")), rec.last(QStringLiteral("group raised")));
    // So does a click on the group window that holds the nested one.
    rec.events.clear();
    QApplication::setActiveWindow(w);
    EXPECT_GE(rec.last(QStringLiteral("inner raised")), 0) << rec.events.join(QStringLiteral(", ")).toStdString();
    // The press that follows finds its window in front: it closes it.
    press(b);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(b->Down());
    press(b);
    ASSERT_TRUE(shown(w));
    press(inner_button);
    ASSERT_TRUE(shown(inner));

    // Closed and opened again, the Monitor window shows first, then its open groups in front.
    m->close();
    EXPECT_FALSE(w->isVisible());
    rec.events.clear();
    show_monitor();
    ASSERT_TRUE(m->isVisible());
    ASSERT_TRUE(shown(w));
    ASSERT_TRUE(shown(inner));
    const QString seen = rec.events.join(QStringLiteral(", "));
    EXPECT_GT(rec.last(QStringLiteral("group shown")), rec.last(QStringLiteral("monitor shown"))) << seen.toStdString();
    EXPECT_GT(rec.last(QStringLiteral("group raised")), rec.last(QStringLiteral("monitor shown"))) << seen.toStdString();
    EXPECT_GT(rec.last(QStringLiteral("inner raised")), rec.last(QStringLiteral("group raised"))) << seen.toStdString();
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
}

// A group window that does not show while its button is down (hidden or minimised by the
// window system) is shown, raised and made the active window by the next press on its button;
// the button stays down and the group open. A window opened by a press comes to the front.
TEST_F(GroupWindowStacking, a_press_shows_a_group_window_that_does_not_show_rather_than_closing_it)
{
    TCont_Button* b = add_group(nullptr, "Hidden");
    press(b);
    TBoxForm* w = window_of(b);
    ASSERT_TRUE(w && shown(w));
    EXPECT_TRUE(pump_until([w] { return w->isActiveWindow(); }, 2000)) << "opened by a press, it is the window in front";
    struct way_s {
        const char* what;
        void (*hide)(QWidget*);
    };
    const way_s ways[] = {
        {"hidden", [](QWidget* x) { x->hide(); }},
        {"minimised", [](QWidget* x) { x->showMinimized(); }},
    };
    for (const way_s& way : ways) {
        SCOPED_TRACE(way.what);
        QApplication::setActiveWindow(monitor());
        way.hide(w);
        ASSERT_FALSE(shown(w));
        ASSERT_TRUE(b->Down());
        press(b);
        EXPECT_TRUE(shown(w)) << "one press shows it";
        EXPECT_TRUE(b->Down());
        EXPECT_TRUE(groups().levels().find(groups().id_of(b))->down);
        EXPECT_TRUE(pump_until([w] { return w->isActiveWindow(); }, 2000));
        // The next press closes it.
        press(b);
        EXPECT_FALSE(w->isVisible());
        EXPECT_FALSE(b->Down());
        press(b);
        ASSERT_TRUE(shown(w));
    }
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
}

// A double click on a group's node while the Monitor window is closed opens the Monitor window
// with the group's window in front of it.
TEST_F(GroupWindowStacking, the_group_tree_opens_the_closed_monitor_with_the_group)
{
    TImageForm* m = monitor();
    TCont_Button* b = add_group(nullptr, "Tree");
    TBoxForm* w = groups().make_window(groups().id_of(b));
    ASSERT_NE(w, nullptr);
    m->close();
    ASSERT_FALSE(m->isVisible());
    TGroupTree* tree = shell.windows.GroupTree;
    ASSERT_NE(tree, nullptr);
    tree->RzTreeView1->setCurrentItem(tree->node_of(b));
    tree->RzTreeView1DblClick();
    EXPECT_TRUE(m->isVisible()) << "the Monitor window opens";
    EXPECT_TRUE(MainForm->window_menu_windows().contains(m));
    EXPECT_TRUE(shown(w));
    EXPECT_TRUE(b->Down());
    EXPECT_TRUE(MainForm->window_menu_windows().contains(w));
    EXPECT_TRUE(pump_until([w] { return w->isActiveWindow(); }, 2000));
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
}
