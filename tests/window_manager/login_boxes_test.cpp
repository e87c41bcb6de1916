// The questions asked while the log-in dialog shows, through the started program on an X
// server with a window manager, with real boxes: a Designer whose account links a preset
// manager file of three designs modifies every slot (the main window's sample-rate box set to
// 96k, one slot holding a new design), logs out, and then presses "Exit" or logs in again. Each
// save question, the preset manager's question and the "Save As" dialog stand above every
// window of the program (the log-in dialog and its backdrop, which stay on top, included) and
// are answered by a click on their buttons where the X server shows them.
#include "box_clicker.h"
#include "window_manager_display.h"
#include "x_display.h"

#include "app/app_fixture.h"
#include "support/pump.h"

#include "admin/account_file.h"
#include "admin/password_hash.h"
#include "admin/rights.h"
#include "admin/ui/aut_login_form.h"
#include "core/doc/document_commands.h"
#include "core/doc/pm_file.h"
#include "platform/msgbox.h"
#include "platform/paths.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <string>

namespace {
constexpr int kQuestionsLimitMs = 60000;
const QString kModified = QStringLiteral("File has been modified. Save changes?");
} // namespace

// "administrator" with a password (so that the start asks for a log-in) and a Designer ("des")
// whose linked preset manager file names the designs design1.orv, design2.orv and design3.orv.
// The Designer logs in (the file fills the three slots), slot 2 gets a new design (File > New),
// every slot is set to 96k, and the Designer logs out in slot 3: the log-in dialog shows.
class LoginBoxes : public StartedProgram {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x.connected()) << window_manager_display().toStdString();
        ASSERT_TRUE(files.isValid());
        linked = files.filePath(QStringLiteral("site.opm"));
        QFile::remove(account_path());
        QFile f(account_path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(write_account_bytes(
            1, {{"administrator", hash_password(QStringLiteral("adm1")), 0x37FF, "Administrator", ""},
                {"Engineer", "", 0x2FFF, "", ""},
                {"ZEPHA", "", 0xFFFF, "", ""},
                {"des", hash_password(QStringLiteral("des1")), kDesignerRights, "Designer", QFile::encodeName(linked)}}));
        f.close();
        StartedProgram::SetUp();
        finish_splash();
        // The designs of the linked file: the start's new design, three times.
        pm_paths paths;
        for (int slot = 0; slot < 3; ++slot) {
            paths[size_t(slot)] = files.filePath(QStringLiteral("design%1.orv").arg(slot + 1));
            QFile design(paths[size_t(slot)]);
            ASSERT_TRUE(design.open(QIODevice::WriteOnly));
            design.write(MainForm->documents().document_bytes());
        }
        QFile pm(linked);
        ASSERT_TRUE(pm.open(QIODevice::WriteOnly));
        pm.write(write_pm_file(paths));
        pm.close();
        ASSERT_NO_FATAL_FAILURE(log_in_by_keys("des", "des1"));
        ASSERT_EQ(login_dialog_shown(), nullptr) << boxes.describe();
        ASSERT_EQ(ctx.preset_slot_file(0), paths[0]) << boxes.describe();
        ctx.set_pm_file_modified(0);

        // Slot 2 a new design; every slot at 96k, chosen in the main window's sample-rate box.
        for (QAction* slot : {MainForm->MI_preset1, MainForm->MI_preset2, MainForm->MI_preset3}) {
            slot->trigger();
            deliver_posted();
            if (slot == MainForm->MI_preset2)
                MainForm->Act_file_new->trigger();
            MainForm->RzCB_sample_rate->setFocus();
            QTest::keyClick(MainForm->RzCB_sample_rate, Qt::Key_Down);
            ASSERT_EQ(MainForm->RzCB_sample_rate->currentText(), QStringLiteral("96k"));
            ASSERT_EQ(ctx.design_modified(), 1);
        }
        ASSERT_EQ(ctx.current_preset_slot(), 2);
        ASSERT_EQ(ctx.preset_slot_file(1), QString());
        ASSERT_TRUE(boxes.calls.empty()) << boxes.describe();

        MainForm->Logour->trigger();
        dialog = login_dialog_shown();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(shown_by_server(x, dialog));
        ASSERT_TRUE(shown_by_server(x, dialog->backdrop()));
        // From here on the boxes are real.
        platform::set_message_box_responder({});
    }
    void TearDown() override
    {
        boxes.install();
        StartedProgram::TearDown();
        QFile::remove(account_path());
    }

    static QString account_path() { return platform::program_file(QStringLiteral("AUD.DAT")); }

    // The name and the password typed into the log-in dialog, then "Login" pressed.
    void log_in_by_keys(const char* name, const char* password)
    {
        TAut_LoginForm* d = login_dialog_shown();
        ASSERT_NE(d, nullptr);
        type_name_and_password(d, name, password);
        QTest::mouseClick(d->RzBitBtn1, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        deliver_posted();
    }
    static void type_name_and_password(TAut_LoginForm* d, const char* name, const char* password)
    {
        d->Name_RzEdit->lineEdit()->selectAll();
        QTest::keyClicks(d->Name_RzEdit->lineEdit(), QString::fromLatin1(name));
        QTest::keyClicks(d->PW_RzMEdit, QString::fromLatin1(password));
    }


    XServerView x{window_manager_display()};
    QTemporaryDir files;
    QString linked;
    QPointer<TAut_LoginForm> dialog;
};

// "Exit" in the log-in dialog: the save questions of slot 3, slot 1 and slot 2, each after a
// slot switch but the first, answered No, No and Yes; Yes for the new design of slot 2 asks for
// its name in "Save As", whose Cancel keeps the program running with the dialog.
TEST_F(LoginBoxes, ExitAsksEverySaveQuestionAndSaveAsAboveTheLoginDialog)
{
    BoxClicker clicker(x, [](QWidget* box) -> QAbstractButton* {
        if (auto* m = qobject_cast<QMessageBox*>(box))
            return BoxClicker::button(box, m->text().startsWith(QLatin1String("Preset 2")) ? QStringLiteral("Yes")
                                                                                              : QStringLiteral("No"));
        return BoxClicker::button(box, QStringLiteral("Cancel"));
    });
    click_on_server(x, dialog->RzBitBtn2);
    ASSERT_TRUE(clicker.answered(4, kQuestionsLimitMs)) << clicker.describe();
    deliver_posted();
    ASSERT_EQ(clicker.boxes.size(), 4u) << clicker.describe();
    EXPECT_TRUE(clicker.boxes[0].text.startsWith(QLatin1String("Preset 3 ("))) << clicker.describe();
    EXPECT_TRUE(clicker.boxes[1].text.startsWith(QLatin1String("Preset 1 ("))) << clicker.describe();
    EXPECT_TRUE(clicker.boxes[2].text.startsWith(QLatin1String("Preset 2 (New)"))) << clicker.describe();
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(clicker.boxes[i].text.endsWith(kModified)) << clicker.describe();
    EXPECT_EQ(clicker.boxes[3].text, QStringLiteral("file dialog"));
    EXPECT_EQ(clicker.misplaced(), "") << "boxes not above every window of the program, or not answered by a click";
    EXPECT_EQ(login_dialog_shown(), dialog.data()) << "Cancel in Save As keeps the program and its log-in dialog";
    EXPECT_EQ(ctx.current_preset_slot(), 2);
}

// Logging in again while the slots are modified: the linked file's preset manager question
// and the save question of each slot (naming it), asked while the dialog still shows, all
// answered No.
TEST_F(LoginBoxes, LoggingInWithALinkedFileAsksEachQuestionAboveTheLoginDialog)
{
    ctx.set_pm_file_modified(1);
    BoxClicker clicker(x, [](QWidget* box) { return BoxClicker::button(box, QStringLiteral("No")); });
    type_name_and_password(dialog, "des", "des1");
    click_on_server(x, dialog->RzBitBtn1);
    ASSERT_TRUE(clicker.answered(4, kQuestionsLimitMs)) << clicker.describe();
    deliver_posted();
    ASSERT_EQ(clicker.boxes.size(), 4u) << clicker.describe();
    EXPECT_EQ(clicker.boxes[0].text, QStringLiteral("Preset manager file modified, save?"));
    // Each save question names the preset it is about.
    const QStringList subjects{"Preset 1 (" + files.filePath(QStringLiteral("design1.orv")) + ")",
                               QStringLiteral("Preset 2 (New)"),
                               "Preset 3 (" + files.filePath(QStringLiteral("design3.orv")) + ")"};
    for (size_t i = 1; i < 4; ++i)
        EXPECT_EQ(clicker.boxes[i].text.toStdString(), (subjects[qsizetype(i - 1)] + QLatin1Char('\n') + kModified).toStdString())
            << clicker.describe();
    EXPECT_EQ(clicker.misplaced(), "") << "boxes not above every window of the program, or not answered by a click";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(login_dialog_shown(), nullptr);
    EXPECT_EQ(ctx.preset_slot_file(1), files.filePath(QStringLiteral("design2.orv"))) << "the linked file's design";
}
