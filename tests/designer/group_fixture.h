#pragma once
// A Monitor window with its group windows wired to the group dialog, the name dialog, the
// group tree and the label properties window as the program wires them, driven by real mouse
// events offscreen; a DSP design window gives the panels a display list.
#include "monitor_fixture.h"

#include "app/design_windows.h"
#include "app/monitor_shell.h"
#include "app/msg_form.h"
#include "controls/cont_button.h"
#include "core/ui/tree_form.h"
#include "designer/box_form.h"
#include "designer/group_form.h"
#include "designer/group_tree_form.h"
#include "designer/group_windows.h"
#include "designer/name_form.h"
#include "designer/property_form.h"
#include "dsp/display_list.h"
#include "dsp/ui/dspd_form.h"
#include "support/as_user.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

namespace montest {

// A mouse event with both its points given (the window may move under the pointer).
inline void send_at(QWidget* w, QEvent::Type type, QPoint local, QPoint global, Qt::MouseButton button,
                    Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(local), QPointF(local), QPointF(global), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

class GroupTest : public MonitorTest {
protected:
    void SetUp() override
    {
        MonitorTest::SetUp();
        form = open_design_window();
        ASSERT_NE(form, nullptr);
        shell.windows.GroupForm = new TGroupForm;
        shell.windows.Name_Form = new TName_Form;
        shell.windows.GroupTree = new TGroupTree;
        shell.windows.PropertyForm = new TPropertyForm;
        wire_group_windows(shell, *monitor);
        groups().screen_geometry = [] { return QRect(0, 0, 1024, 700); };
        // Group windows show with the Monitor window, as its buttons do.
        monitor->show();
    }
    void TearDown() override
    {
        monitor.reset();
        delete shell.windows.GroupForm;
        shell.windows.GroupForm = nullptr;
        delete shell.windows.Name_Form;
        shell.windows.Name_Form = nullptr;
        delete shell.windows.GroupTree;
        shell.windows.GroupTree = nullptr;
        delete shell.windows.PropertyForm;
        shell.windows.PropertyForm = nullptr;
        close_design_window();
        MonitorTest::TearDown();
    }

    GroupWindows& groups() { return monitor->groups(); }
    TGroupForm* dialog() const { return shell.windows.GroupForm; }
    TName_Form* names() const { return shell.windows.Name_Form; }
    TGroupTree* tree() const { return shell.windows.GroupTree; }
    DisplayList& list() { return form->design().tables.display_list; }

    // "Add Group" at a point of the Monitor window (target null) or of a group window, then
    // the dialog's "OK" with `count` buttons named `name`. Returns the buttons made.
    std::vector<TCont_Button*> add_row(TBoxForm* target, QPoint at, int count, const QString& name = {})
    {
        const std::vector<panel_control_id> before = groups().levels().all_buttons();
        if (target) {
            send_mouse(target, QEvent::MouseButtonPress, at.x(), at.y(), Qt::RightButton, Qt::RightButton);
            send_mouse(target, QEvent::MouseButtonRelease, at.x(), at.y(), Qt::RightButton, Qt::NoButton);
            target->AddinnerArea1->trigger();
        } else {
            right_click(at);
            monitor->Add_AreaBox->trigger();
        }
        EXPECT_TRUE(dialog()->isVisible());
        EXPECT_TRUE(as_user::pick_by_click(dialog()->ComboBox1, count - 1));
        EXPECT_TRUE(as_user::type_over(dialog()->Edit1, name));
        QTest::mouseClick(dialog()->Button1, Qt::LeftButton);
        EXPECT_FALSE(dialog()->isVisible());
        std::vector<TCont_Button*> made;
        for (panel_control_id id : groups().levels().all_buttons())
            if (std::find(before.begin(), before.end(), id) == before.end())
                made.push_back(groups().button(id));
        return made;
    }
    TBoxForm* window_of(TCont_Button* b) { return qobject_cast<TBoxForm*>(b->group_window.data()); }
    const group_record_s& record_of(TCont_Button* b) { return *groups().levels().find(groups().id_of(b)); }

    // A left (or other) press and release on a group button, off its grip.
    void press(TCont_Button* b, Qt::MouseButton button = Qt::LeftButton)
    {
        send_mouse(b, QEvent::MouseButtonPress, 5, 15, button, button);
        send_mouse(b, QEvent::MouseButtonRelease, 5, 15, button, Qt::NoButton);
    }
    // Opens a group by pressing its button; the window shows.
    TBoxForm* open(TCont_Button* b)
    {
        if (!b->Down())
            press(b);
        EXPECT_TRUE(window_of(b)->isVisible());
        return window_of(b);
    }
    // Mouse on a group window's background.
    void press_on(TBoxForm* w, QPoint p, Qt::MouseButton b = Qt::LeftButton)
    {
        send_mouse(w, QEvent::MouseButtonPress, p.x(), p.y(), b, b);
    }
    void move_on(TBoxForm* w, QPoint p, Qt::MouseButtons held = Qt::NoButton)
    {
        send_mouse(w, QEvent::MouseMove, p.x(), p.y(), Qt::NoButton, held);
    }
    void release_on(TBoxForm* w, QPoint p, Qt::MouseButton b = Qt::LeftButton)
    {
        send_mouse(w, QEvent::MouseButtonRelease, p.x(), p.y(), b, Qt::NoButton);
    }
    // Pastes the clipboard at a point of a group window through its popup's "Paste".
    std::vector<QWidget*> paste_into(TBoxForm* w, QPoint p)
    {
        const size_t before = w->widgets().placed_controls().size();
        press_on(w, p, Qt::RightButton);
        release_on(w, p, Qt::RightButton);
        w->PopupMenu1Popup();
        EXPECT_TRUE(w->Paste->isEnabled());
        w->Paste->trigger();
        const std::vector<QWidget*> all = w->widgets().placed_controls();
        return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
    }
    // The tree node texts under a node, in order.
    static QStringList node_texts(const QTreeWidgetItem* node)
    {
        QStringList out;
        for (int i = 0; i < node->childCount(); ++i)
            out << node->child(i)->text(0);
        return out;
    }

    TDSPDForm* form = nullptr;
};

} // namespace montest
