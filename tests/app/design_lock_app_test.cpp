// The design lock in the running program: "Lock / Unlock" shows the Lock Design window; the
// lock makes the module windows' controls inert, hides their popup items and the Monitor
// window's, disables and hides the tool palette and shows "Lock" in the status window; the
// unlock restores them; a password set before locking is asked for by the Decipher prompt.
#include "app_fixture.h"

#include "app/msg_form.h"
#include "app/window_layout.h"
#include "controls/bmp_knob.h"
#include "controls/control_registry.h"
#include "core/ui/tree_form.h"
#include "core/ui/window_frames.h"
#include "designer/decipher_form.h"
#include "designer/freeze_form.h"
#include "designer/mode_form.h"
#include "designer/password_form.h"
#include "dsp/dsp_design.h"
#include "dsp/ui/dspd_form.h"
#include "platform/msgbox.h"
#include "support/module_type_ids.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

class DesignLockProgram : public StartedProgram {
protected:
    // Input and Invert with their control windows.
    void make_modules()
    {
        DspDesign& d = current_dsp_window()->design();
        dsp_node_s* in = d.add_module(kInputType, QByteArray(), false, 0, 24, 36);
        dsp_node_s* inv = d.add_module(kInvertType, QByteArray(), false, 0, 180, 90);
        ASSERT_TRUE(in && inv);
        for (dsp_node_s* m : {in, inv})
            d.create_component_form(m, QByteArray());
        for (size_t r = 0; r < ctx.parameter_table.size(); ++r) {
            if (knob_row < 0 && qobject_cast<TBMPKnob*>(shell.controls.main_control(int(r))))
                knob_row = int32_t(r);
        }
        ASSERT_GE(knob_row, 0);
        shell.controls.set_widgets_enabled(1);
    }
    TBMPKnob* knob() const { return qobject_cast<TBMPKnob*>(shell.controls.main_control(knob_row)); }
    static bool any_visible(const QList<QAction*>& actions)
    {
        for (QAction* a : actions)
            if (a->isVisible() && !a->isSeparator())
                return true;
        return false;
    }
    bool monitor_menu_shown() const
    {
        auto* m = static_cast<TImageForm*>(monitor_window());
        return m && any_visible(m->PopupMenu1->actions());
    }
    void click_lock_button() { QTest::mouseClick(shell.windows.freeze_form->RzBitBtn1, Qt::LeftButton); }

    int32_t knob_row = -1;
};

TEST_F(DesignLockProgram, lock_freezes_the_panels_and_unlock_restores_them)
{
    finish_splash();
    make_modules();
    Tfreeze_form* freeze = shell.windows.freeze_form;
    ASSERT_NE(freeze, nullptr);
    MainForm->Freeze1->trigger();
    EXPECT_TRUE(freeze->isVisible());
    EXPECT_EQ(freeze->RzBitBtn1->text(), "Lock");
    ASSERT_NE(monitor_window(), nullptr);
    ModeForm->show();
    ModeForm->Edit_Radio->click();
    ASSERT_TRUE(knob()->AllowUserDrag());
    ASSERT_TRUE(monitor_menu_shown());

    click_lock_button();
    EXPECT_EQ(ctx.locked, 1);
    EXPECT_EQ(freeze->RzBitBtn1->text(), "Unlock");
    EXPECT_EQ(MSGForm->FreezePane1->text(), "Lock");
    EXPECT_FALSE(ModeForm->isEnabled());
    EXPECT_FALSE(ModeForm->isVisible());
    EXPECT_TRUE(ModeForm->Control_Radio->isChecked()) << "the panels are in control mode";
    EXPECT_FALSE(shell.panels.palette().edit_mode());
    EXPECT_FALSE(knob()->AllowUserDrag());
    EXPECT_FALSE(monitor_menu_shown());

    // "Password setup" does nothing under the lock.
    QTest::mouseClick(freeze->Button1, Qt::LeftButton);
    EXPECT_FALSE(shell.windows.password_form->isVisible());

    click_lock_button();
    EXPECT_EQ(ctx.locked, 0);
    EXPECT_EQ(freeze->RzBitBtn1->text(), "Lock");
    EXPECT_TRUE(MSGForm->FreezePane1->text().isEmpty());
    EXPECT_TRUE(ModeForm->isEnabled());
    EXPECT_TRUE(knob()->AllowUserDrag());
    EXPECT_TRUE(monitor_menu_shown());
}

TEST_F(DesignLockProgram, a_password_set_before_locking_is_asked_for_by_the_prompt)
{
    finish_splash();
    Tfreeze_form* freeze = shell.windows.freeze_form;
    Tpassword_form* password = shell.windows.password_form;
    TDecipherForm* prompt = shell.windows.DecipherForm;
    MainForm->Freeze1->trigger();
    QTest::mouseClick(freeze->Button1, Qt::LeftButton);
    ASSERT_TRUE(password->isVisible());
    QTest::keyClicks(password->RzMaskEdit1, QStringLiteral("Key9"));
    QTest::keyClicks(password->RzMaskEdit2, QStringLiteral("Key9"));
    QTest::mouseClick(password->Button1, Qt::LeftButton);
    EXPECT_FALSE(password->isVisible());
    EXPECT_EQ(ctx.locked, 0);
    EXPECT_FALSE(ctx.lock_password.join(QString()).contains("Key9")) << "never kept as typed";

    click_lock_button();
    click_lock_button();
    EXPECT_TRUE(prompt->isVisible());
    EXPECT_EQ(ctx.locked, 1);
    EXPECT_EQ(MSGForm->FreezePane1->text(), "Lock");

    QTest::keyClicks(prompt->unfreeze_edit, QStringLiteral("key9"));
    QTest::mouseClick(prompt->Button1, Qt::LeftButton);
    EXPECT_TRUE(boxes.saw("The password Error")) << boxes.describe();
    EXPECT_EQ(ctx.locked, 1);

    prompt->unfreeze_edit->clear();
    QTest::keyClicks(prompt->unfreeze_edit, QStringLiteral("Key9"));
    QTest::mouseClick(prompt->Button1, Qt::LeftButton);
    EXPECT_FALSE(prompt->isVisible());
    EXPECT_EQ(ctx.locked, 0);
    EXPECT_EQ(freeze->RzBitBtn1->text(), "Lock");
    EXPECT_TRUE(MSGForm->FreezePane1->text().isEmpty());
    EXPECT_TRUE(ModeForm->isEnabled());
}

// Under the lock a drop on the design window is refused with "Design is locked": the box belongs
// to the design window whichever window the user clicked last, opens centred on it, and is as
// wide as its title needs also after it laid itself out again (as the window system has it do
// when it maps the box).
TEST_F(DesignLockProgram, the_locked_box_stands_on_the_design_window_as_wide_as_its_title)
{
    finish_splash();
    TDSPDForm* design_window = current_dsp_window();
    ASSERT_TRUE(design_window && design_window->isVisible());
    MainForm->Freeze1->trigger();
    click_lock_button();
    ASSERT_EQ(ctx.locked, 1);

    platform::set_message_box_responder({});
    struct seen_s {
        QRect frame;
        QRect frame_after_layout;
        QString title;
    } seen;
    int polls = 0;
    std::function<void()> poll = [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            seen.frame = window_frame(box);
            seen.title = box->windowTitle();
            QEvent relayout(QEvent::LayoutRequest);
            QApplication::sendEvent(box, &relayout);
            seen.frame_after_layout = window_frame(box);
            box->button(QMessageBox::Ok)->click();
        } else if (++polls < 10000) {
            QTimer::singleShot(0, poll);
        }
    };
    // The user works in the component tree, then drops a module on the design window.
    QApplication::setActiveWindow(TreeForm);
    QTimer::singleShot(0, poll);
    EXPECT_EQ(design_window->editor().drop_module(kInvertType, "Invert", 40, 40), nullptr);
    platform::set_message_box_responder([this](const platform::MsgBoxCall& call) {
        boxes.calls.push_back(call);
        return platform::default_answer(call.buttons);
    });
    ASSERT_FALSE(seen.frame.isNull()) << "the box showed";
    EXPECT_TRUE(seen.title.isEmpty());
    const QString shown_title = QGuiApplication::applicationDisplayName();
    EXPECT_GE(seen.frame.width(), title_bar_width(shown_title)) << "its title whole";
    EXPECT_GE(seen.frame_after_layout.width(), title_bar_width(shown_title)) << "its title whole after a new layout";
    // Centred on the design window, as far as the screen and the main window's bars let it.
    const QRect area = design_window->screen()->availableGeometry();
    const QRect d = window_frame(design_window);
    const QRect f = seen.frame;
    const int top = window_frame(MainForm).bottom() + 1;
    EXPECT_NEAR(f.center().x(), std::clamp(d.center().x(), area.left() + f.width() / 2, area.right() - f.width() / 2), 2)
        << "box at " << f.x() << "," << f.y() << " " << f.width() << "x" << f.height();
    EXPECT_NEAR(f.center().y(), std::clamp(d.center().y(), top + f.height() / 2, area.bottom() - f.height() / 2), 2)
        << "box at " << f.x() << "," << f.y() << " " << f.width() << "x" << f.height();
    click_lock_button();
    EXPECT_EQ(ctx.locked, 0);
}
