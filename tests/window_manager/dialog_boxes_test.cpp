// The program's file, colour and print dialogs through the started program, on an X server with
// a window manager, with the Monitor window and its tool palette (which stays on top) open: each
// dialog, opened as the user opens it, stands above every window of the program (the window that
// opened it and the palette included), lies wholly on the 1366 x 768 screen, and its Cancel
// takes a click where the X server shows it. A file dialog is the program's own on every
// desktop, also where the desktop offers a chooser of its own (run with XDG_CURRENT_DESKTOP set
// to a GTK-based desktop, TESSALY_TEST_DESKTOP), with its accept and Cancel buttons and its type
// filter on the screen.
#include "box_clicker.h"
#include "window_manager_display.h"
#include "x_display.h"

#include "app/app_fixture.h"
#include "support/pump.h"

#include "comm/ui/fm_amx_form.h"
#include "controls/cont_button.h"
#include "designer/group_form.h"
#include "designer/group_windows.h"
#include "designer/image_form.h"
#include "designer/mode_form.h"
#include "designer/name_form.h"
#include "designer/panel/panel_editing.h"
#include "designer/property_form.h"
#include "platform/msgbox.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <string>

namespace {
constexpr int kDialogLimitMs = 30000;
} // namespace

class DialogBoxes : public StartedProgram {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x.connected()) << window_manager_display().toStdString();
        StartedProgram::SetUp();
        if (HasFatalFailure())
            return;
        finish_splash();
        MainForm->ShowImageControlWindow1->trigger();
        ASSERT_TRUE(shown_by_server(x, monitor()));
        ASSERT_TRUE(shown_by_server(x, ModeForm)) << "the tool palette shows beside the Monitor window";
        // From here on the dialogs are real.
        platform::set_message_box_responder({});
    }
    void TearDown() override
    {
        boxes.install();
        StartedProgram::TearDown();
    }

    TImageForm* monitor() const { return MainForm->monitor_window(); }
    // Whether `w` (a widget of `dialog`) lies wholly on the screen where the server shows it.
    bool on_screen(QWidget* dialog, QWidget* w) const
    {
        const QPoint top_left = x.to_root(uint32_t(dialog->winId()), w->mapTo(dialog, QPoint(0, 0)));
        return kScreen.contains(QRect(top_left, w->size()));
    }
    // Waits until the server shows the window.
    void shown(QWidget* w) { ASSERT_TRUE(shown_by_server(x, w)) << w->objectName().toStdString(); }

    // The one dialog that opening shows, answered by a click on its Cancel; `open` opens it as
    // the user does (returning once it has been answered).
    void expect_dialog_answered_above_everything(const QString& kind, const std::function<void()>& open)
    {
        BoxClicker clicker(x, nullptr);
        open();
        ASSERT_TRUE(clicker.answered(1, kDialogLimitMs)) << clicker.describe();
        deliver_posted();
        ASSERT_EQ(clicker.boxes.size(), 1u) << clicker.describe();
        EXPECT_EQ(clicker.boxes[0].text, kind) << clicker.describe();
        EXPECT_EQ(clicker.misplaced(), "") << "not above every window of the program, or not answered by a click";
        EXPECT_TRUE(kScreen.contains(clicker.boxes[0].frame))
            << "on the screen " << clicker.boxes[0].frame.x() << "," << clicker.boxes[0].frame.y() << " "
            << clicker.boxes[0].frame.width() << " x " << clicker.boxes[0].frame.height();
    }

    static inline const QRect kScreen{0, 0, 1366, 768};
    XServerView x{window_manager_display()};
};

// Every file dialog of the documents, the preset manager and the panel pictures.
TEST_F(DialogBoxes, EachFileDialogIsTheProgramsOwnAndFitsTheScreen)
{
    struct file_dialog_case_s {
        const char* name;
        std::function<QAction*()> command;
    };
    const file_dialog_case_s cases[] = {
        {"File > Open", [this] { return MainForm->LoadBRIXSystem1; }},
        {"File > Save As", [this] { return MainForm->SaveAsBRIXSystem1; }},
        {"Preset manager > Open", [this] { return MainForm->MI_pm_load; }},
        {"Preset manager > Save as", [this] { return MainForm->MI_pm_saveas; }},
        {"the Monitor window's LoadPicture", [this] { return monitor()->LoadPicture2; }},
    };
    for (const file_dialog_case_s& c : cases) {
        SCOPED_TRACE(c.name);
        // The buttons and the type filter where the server shows the dialog.
        QStringList off_screen;
        bool measured = false;
        BoxClicker clicker(x, [&](QWidget* box) -> QAbstractButton* {
            auto* d = qobject_cast<QFileDialog*>(box);
            if (!d)
                return nullptr;
            auto* buttons = d->findChild<QDialogButtonBox*>();
            auto* types = d->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            if (!buttons || !types)
                return nullptr;
            off_screen.clear();
            for (QAbstractButton* b : buttons->buttons())
                if (!on_screen(d, b))
                    off_screen << b->text();
            if (!on_screen(d, types))
                off_screen << QStringLiteral("the type filter");
            measured = true;
            return BoxClicker::button(box, QStringLiteral("Cancel"));
        });
        c.command()->trigger();
        ASSERT_TRUE(clicker.answered(1, kDialogLimitMs)) << clicker.describe();
        deliver_posted();
        ASSERT_EQ(clicker.boxes.size(), 1u) << clicker.describe();
        EXPECT_EQ(clicker.boxes[0].text, QStringLiteral("file dialog"));
        EXPECT_EQ(clicker.misplaced(), "") << "not the program's own dialog above every window, or not answered by a click";
        EXPECT_TRUE(measured) << "the program's own dialog, with its buttons and type filter";
        EXPECT_TRUE(off_screen.isEmpty()) << "off the screen: " << off_screen.join(QStringLiteral(", ")).toStdString();
        EXPECT_TRUE(kScreen.contains(clicker.boxes[0].frame))
            << "on the screen " << clicker.boxes[0].frame.x() << "," << clicker.boxes[0].frame.y() << " "
            << clicker.boxes[0].frame.width() << " x " << clicker.boxes[0].frame.height();
    }
    EXPECT_TRUE(MainForm->isVisible());
}

// The colour dialogs of the group dialog (which stays on top), the label properties and the
// group name dialog, and the print dialog of "3rd Party Control".
TEST_F(DialogBoxes, ColourAndPrintDialogsStandAboveEveryWindow)
{
    TImageForm* m = monitor();
    // The group dialog, from the Monitor window's "Add Group".
    TGroupForm* group = shell.windows.GroupForm;
    m->editor().mouse_down(panel_button::right, {20, 20});
    m->Add_AreaBox->trigger();
    ASSERT_NO_FATAL_FAILURE(shown(group));
    {
        SCOPED_TRACE("group dialog");
        expect_dialog_answered_above_everything(QStringLiteral("colour dialog"),
                                                [&] { click_on_server(x, group->RzBitBtn1); });
    }
    // A group button made by it, and its name dialog for the colour ("Replace_color").
    group->ComboBox1->setCurrentIndex(1);
    QTest::mouseClick(group->Button1, Qt::LeftButton);
    ASSERT_FALSE(m->groups().levels().all_buttons().empty());
    TCont_Button* button = m->groups().button(m->groups().levels().all_buttons()[0]);
    ASSERT_NE(button, nullptr);
    button->Replace_color->trigger();
    TName_Form* name = shell.windows.Name_Form;
    ASSERT_NO_FATAL_FAILURE(shown(name));
    {
        SCOPED_TRACE("group name dialog");
        expect_dialog_answered_above_everything(QStringLiteral("colour dialog"),
                                                [&] { click_on_server(x, name->RzBitBtn1); });
    }
    if (name->isVisible())
        name->close();
    // The label properties of a label on the panel.
    PanelEditor& editor = m->editor();
    const int32_t id = editor.model().add_label({30, 140, 90, 158});
    editor.label_text_changed(id, "Gain");
    editor.label_enter(id);
    editor.mouse_down(panel_button::right, {32, 142});
    editor.mouse_up(panel_button::right, {32, 142});
    m->property1->trigger();
    TPropertyForm* properties = shell.windows.PropertyForm;
    ASSERT_NO_FATAL_FAILURE(shown(properties));
    {
        SCOPED_TRACE("label properties");
        expect_dialog_answered_above_everything(QStringLiteral("colour dialog"),
                                                [&] { click_on_server(x, properties->RzColorPicker1); });
    }
    properties->close();
    // "3rd Party Control" and its "Printer setup".
    MainForm->MI_3rd_control->trigger();
    TFm_amx* third = shell.windows.Fm_amx;
    ASSERT_NO_FATAL_FAILURE(shown(third));
    {
        SCOPED_TRACE("3rd Party Control");
        expect_dialog_answered_above_everything(QStringLiteral("print dialog"),
                                                [&] { click_on_server(x, third->Bt_print_setup); });
    }
    EXPECT_TRUE(third->isVisible());
    EXPECT_TRUE(ModeForm->isVisible());
}
