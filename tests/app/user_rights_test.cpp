// Accounts in the running program: the start-up log-in (silent with the built-in accounts, the
// log-in dialog with four), the rights pass over the real main window (menu items, tool
// buttons and windows by their names, the operator layout), "Logout", "User Management", and
// the password check of "Data synchronize" against the processor simulator.
#include "program_with_processor.h"
#include "support/file_bytes.h"
#include "support/gallery.h"
#include "support/pump.h"
#include "support/real_boxes.h"
#include "support/unreadable_file.h"

#include "admin/ath_state.h"
#include "admin/password_hash.h"
#include "admin/ui/aut_login_form.h"
#include "admin/ui/aut_main_form.h"
#include "admin/ui/aut_pw_chk_form.h"
#include "admin/ui/aut_edit_form.h"
#include "admin/ui/font_form.h"
#include "admin/ui/lang_dialogs.h"
#include "admin/ui/language_main_form.h"
#include "comm/ui/firmware_update_window.h"
#include "designer/group_form.h"
#include "designer/group_tree_form.h"
#include "designer/name_form.h"
#include "designer/property_form.h"
#include "app/msg_form.h"
#include "app/msgbx_form.h"
#include "app/program_documents.h"
#include "app/startup.h"
#include "app/user_rights.h"
#include "app/window_layout.h"
#include "comm/link_session.h"
#include "comm/ui/mcu_std_form.h"
#include "comm/ui/rs232_update_form.h"
#include "comm/ui/update_form.h"
#include "core/build_config.h"
#include "comm/ui/connect_form.h"
#include "comm/ui/fm_amx_form.h"
#include "core/ui/fm_preset_form.h"
#include "core/ui/tree_form.h"
#include "core/ui/window_frames.h"
#include "designer/mode_form.h"
#include "platform/serial_port.h"
#include "dsp/compile_driver.h"
#include "dsp/ui/dspd_form.h"
#include "dsp/ui/md_form.h"
#include "platform/paths.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>

#include <memory>
#include <tuple>

#include <sys/stat.h>

namespace {
QString account_file() { return platform::program_file(QStringLiteral("AUD.DAT")); }

void write_bytes(const QByteArray& bytes)
{
    QFile f(account_file());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Every main-menu item the rights decide, by name.
const char* const kRightsItems[] = {"NewBRIXSystem1", "SaveBRIXSystem1", "SaveAsBRIXSystem1", "LoadBRIXSystem1",
                                    "Exit1", "ShowImageControlWindow1", "UserManage1", "Compile2", "Configure1",
                                    "BRIXConnectonoff1", "LanguageEdit1", "MI_3rd_control", "DSPUPDate1",
                                    "UpdateMCU1"};
const char* const kRightsButtons[] = {"RzToolbarButton1", "RzTB_save", "RzTB_load", "RzTB_compile",
                                      "RzToolbarButton6", "RzToolbarButton2", "RzToolbarButton5"};

// Where the operator layout puts the Monitor window: 1000 x 730 at the top-left corner, as
// far as the screen holds it.
QRect operator_monitor_frame(const QWidget* monitor)
{
    const QMargins frame = window_frame_margins(monitor);
    const QRect area = available_screen_area(monitor);
    return fitted_window_frame(QRect(QPoint(0, 0), QSize(1000, 730).grownBy(frame)), area, area.top(),
                               monitor->minimumSize().grownBy(frame));
}

TAut_LoginForm* login_dialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<TAut_LoginForm*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// The four accounts of a site: the installation's three and an operator, "op" / "op1".
std::vector<account_s> four_accounts()
{
    return {{"administrator", "", 0x37FF, "Administrator", ""},
            {"Engineer", hash_password(QStringLiteral("57rovkal29")), 0x2FFF, "", ""},
            {"ZEPHA", hash_password(QStringLiteral("731950qmv")), 0xFFFF, "", ""},
            {"op", hash_password(QStringLiteral("op1")), 138, "Operator", ""},
            {"des", hash_password(QStringLiteral("des1")), 2047, "Designer", ""}};
}
} // namespace

// The rights pass over the started program (logged in silently as "administrator").
class RightsProgram : public StartedProgram {
protected:
    void SetUp() override
    {
        QFile::remove(account_file());
        StartedProgram::SetUp();
    }
    void TearDown() override
    {
        StartedProgram::TearDown();
        QFile::remove(account_file());
    }
    QAction* item(const char* name) const { return MainForm->MainFormMenu->findChild<QAction*>(name); }
    QAction* menu_item(const char* name) const
    {
        for (QAction* top : MainForm->MainFormMenu->actions())
            if (QMenu* m = top->menu())
                for (QAction* a : m->actions())
                    if (a->objectName() == QLatin1String(name))
                        return a;
        return nullptr;
    }
    // Whether an item is enabled; the hidden "DSP Update" is disabled by the toolkit whatever
    // it is set to, and counts as `hidden_answer`.
    bool enabled_if_shown(const char* name, bool hidden_answer = true) const
    {
        QAction* a = menu_item(name);
        return a->isVisible() ? a->isEnabled() : hidden_answer;
    }
    QToolButton* button(const char* name) const { return MainForm->findChild<QToolButton*>(name); }
    void apply(int32_t rights)
    {
        logged_user.rights = rights;
        apply_user_rights(shell, 0);
    }
};

TEST_F(RightsProgram, BuiltInAccountsLogTheAdministratorInSilently)
{
    finish_splash();
    EXPECT_EQ(logged_user.user_name, "administrator");
    EXPECT_EQ(logged_user.rights, 0x37FF);
    EXPECT_EQ(logged_user.role, "Administrator");
    EXPECT_EQ(logged_user.login_mode, 0);
    EXPECT_EQ(login_dialog(), nullptr);
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
    for (const char* name : kRightsItems) {
        ASSERT_NE(menu_item(name), nullptr) << name;
        EXPECT_TRUE(enabled_if_shown(name)) << name;
    }
    for (const char* name : kRightsButtons) {
        ASSERT_NE(button(name), nullptr) << name;
        // Save follows the modified flag as well; the others are enabled.
        if (QLatin1String(name) != QLatin1String("RzTB_save")) {
            EXPECT_TRUE(button(name)->isEnabled()) << name;
        }
    }
    EXPECT_TRUE(MainForm->isVisible());
    EXPECT_TRUE(MSGForm->isVisible());
    EXPECT_TRUE(Fm_preset->isVisible());

    MainForm->UserManage1->trigger();
    TAut_MainForm* users = shell.windows.Aut_MainForm;
    ASSERT_TRUE(users->isVisible());
    ASSERT_EQ(users->User_RzListBox->count(), 1);
    EXPECT_EQ(users->User_RzListBox->item(0)->text(), "administrator   [Administrator]");
}

TEST_F(RightsProgram, EachWordEnablesItsItemsAndClosesTheWindowsOfTheOthers)
{
    finish_splash();
    const struct {
        const char* name;
        int32_t rights;
        std::vector<const char*> enabled;
    } cases[] = {
        {"nobody", 0, {}},
        {"supervisor", 1455,
         {"NewBRIXSystem1", "SaveBRIXSystem1", "SaveAsBRIXSystem1", "LoadBRIXSystem1", "Exit1",
          "ShowImageControlWindow1", "UserManage1", "BRIXConnectonoff1", "LanguageEdit1"}},
        {"designer", 2047, std::vector<const char*>(std::begin(kRightsItems), std::end(kRightsItems))},
    };
    for (const auto& c : cases) {
        // The firmware update window of this build's hardware and the DSP update window.
        QWidget* firmware = build::mcu_update_variant() == 2 ? static_cast<QWidget*>(shell.windows.Update_form)
                                                             : static_cast<QWidget*>(shell.windows.MCU_std_fm);
        ASSERT_NE(firmware, nullptr);
        for (QWidget* w : {static_cast<QWidget*>(shell.windows.Fm_amx), static_cast<QWidget*>(shell.windows.Aut_MainForm),
                           static_cast<QWidget*>(Connect_Form), firmware,
                           static_cast<QWidget*>(shell.windows.RS232_Update_Form)})
            w->show();
        apply(c.rights);
        for (const char* name : kRightsItems) {
            const bool want = std::find_if(c.enabled.begin(), c.enabled.end(),
                                           [&](const char* e) { return qstrcmp(e, name) == 0; })
                           != c.enabled.end();
            EXPECT_EQ(enabled_if_shown(name, want), want) << c.name << " " << name;
        }
        const bool modify = (c.rights & right_modify_design) != 0;
        EXPECT_EQ(shell.windows.Fm_amx->isVisible(), modify) << c.name << ": 3rd Party Control";
        EXPECT_EQ(firmware->isVisible(), modify) << c.name << ": firmware update";
        EXPECT_EQ(shell.windows.RS232_Update_Form->isVisible(), modify) << c.name << ": DSP update";
        EXPECT_EQ(button("RzTB_compile")->isEnabled(), modify) << c.name;
        EXPECT_EQ(shell.windows.Aut_MainForm->isVisible(), (c.rights & right_manage_users) != 0) << c.name;
        EXPECT_EQ(Connect_Form->isVisible(), (c.rights & right_connect) != 0) << c.name;
        EXPECT_EQ(MainForm->RzCB_sample_rate->isEnabled(), modify) << c.name;
        EXPECT_EQ(current_dsp_window()->isVisible(), modify) << c.name;
        EXPECT_EQ(TreeForm->isVisible(), modify) << c.name;
        // Items the rights do not decide are left alone.
        EXPECT_TRUE(MainForm->Logour->isEnabled()) << c.name;
        EXPECT_TRUE(MainForm->VerCheck1->isEnabled()) << c.name;
    }
}

TEST_F(RightsProgram, ForbiddenItemsStayDisabledWhenOtherCodeEnablesThem)
{
    finish_splash();
    apply(1455); // may not modify designs
    ASSERT_FALSE(MainForm->Compile2->isEnabled());
    MainForm->compiled_shown(1);
    EXPECT_FALSE(MainForm->Compile2->isEnabled());
    EXPECT_FALSE(button("RzTB_compile")->isEnabled());
    MainForm->link_lock_changed(true);
    MainForm->link_lock_changed(false);
    EXPECT_FALSE(MainForm->Compile2->isEnabled());
    EXPECT_FALSE(button("RzToolbarButton6")->isEnabled());
    MainForm->RzCB_sample_rate->setEnabled(true);
    EXPECT_FALSE(MainForm->RzCB_sample_rate->isEnabled());

    apply(kOperatorRights); // may not save
    MainForm->modified_shown(1);
    EXPECT_FALSE(MainForm->SaveBRIXSystem1->isEnabled());
    EXPECT_FALSE(button("RzTB_save")->isEnabled());

    apply(2047);
    EXPECT_TRUE(MainForm->Compile2->isEnabled());
    MainForm->compiled_shown(0);
    EXPECT_TRUE(button("RzTB_compile")->isEnabled());
}

TEST_F(RightsProgram, OperatorSeesTheMonitorWindowAloneAndOthersGetTheMainWindowBack)
{
    finish_splash();
    apply(kOperatorRights);
    TImageForm* monitor = MainForm->monitor_window();
    ASSERT_NE(monitor, nullptr);
    EXPECT_TRUE(monitor->isVisible());
    EXPECT_TRUE(monitor->CoolBar1->isVisible());
    EXPECT_FALSE(monitor->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(monitor->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(MainForm->isVisible());
    EXPECT_FALSE(Fm_preset->isVisible());
    EXPECT_FALSE(MSGForm->isVisible());
    EXPECT_EQ(window_frame(monitor), operator_monitor_frame(monitor));
    save_gallery(monitor, QStringLiteral("operator_layout"));

    apply(2047);
    EXPECT_TRUE(MainForm->isVisible());
    EXPECT_TRUE(Fm_preset->isVisible());
    EXPECT_TRUE(MSGForm->isVisible());
    EXPECT_FALSE(monitor->CoolBar1->isVisible());
}

TEST_F(RightsProgram, LogoutAsksForALogInWithNothingLiveBehindTheDialog)
{
    finish_splash();
    MainForm->Logour->trigger();
    TAut_LoginForm* dialog = login_dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "User Login");
    EXPECT_EQ(logged_user.rights, 0);
    for (const char* name : kRightsItems)
        EXPECT_FALSE(menu_item(name)->isEnabled()) << name;
    dialog->PW_RzMEdit->setText(QString());
    dialog->RzBitBtn1->click();
    EXPECT_EQ(logged_user.user_name, "administrator");
    EXPECT_EQ(logged_user.rights, 0x37FF);
    EXPECT_TRUE(MainForm->Compile2->isEnabled());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(login_dialog(), nullptr);
}

// A program whose account file holds four accounts: the start-up asks for a log-in.
class LoginProgram : public RightsProgram {
protected:
    void SetUp() override
    {
        QFile::remove(account_file());
        write_bytes(account_file_bytes());
        StartedProgram::SetUp();
        finish_splash();
    }
    virtual QByteArray account_file_bytes() const { return write_account_bytes(1, four_accounts()); }
    void log_in(const char* name, const char* password)
    {
        TAut_LoginForm* dialog = login_dialog();
        ASSERT_NE(dialog, nullptr);
        dialog->Name_RzEdit->setEditText(QString::fromLatin1(name));
        dialog->PW_RzMEdit->setText(QString::fromLatin1(password));
        dialog->RzBitBtn1->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(LoginProgram, StartUpShowsTheLogInWithEveryRightOff)
{
    TAut_LoginForm* dialog = login_dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "User Login");
    EXPECT_EQ(QApplication::activeModalWidget(), dialog);
    EXPECT_EQ(logged_user.login_mode, 1);
    EXPECT_EQ(logged_user.rights, 0);
    for (const char* name : kRightsItems)
        EXPECT_FALSE(menu_item(name)->isEnabled()) << name;
    for (const char* name : kRightsButtons)
        EXPECT_FALSE(button(name)->isEnabled()) << name;

    log_in("op", "wrong");
    ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
    EXPECT_EQ(boxes.calls[0].caption, "Error");
    EXPECT_EQ(boxes.calls[0].text, "Incorrect password.");
    EXPECT_EQ(login_dialog(), dialog);
    EXPECT_EQ(logged_user.rights, 0);
}

TEST_F(LoginProgram, TheOperatorGetsTheMonitorWindowAlone)
{
    log_in("op", "op1");
    EXPECT_EQ(login_dialog(), nullptr);
    EXPECT_EQ(logged_user.rights, 138);
    TImageForm* monitor = MainForm->monitor_window();
    EXPECT_TRUE(monitor->isVisible());
    EXPECT_EQ(window_frame(monitor), operator_monitor_frame(monitor));
    EXPECT_FALSE(MainForm->isVisible());
    EXPECT_FALSE(MSGForm->isVisible());
    EXPECT_FALSE(Fm_preset->isVisible());
    EXPECT_FALSE(shell.windows.ModeForm->isVisible()) << "the operator may not edit the Monitor window";
    EXPECT_TRUE(shell.panel_actions.control_radio_checked());
    EXPECT_EQ(monitor_window_shown, 1);
}

TEST_F(LoginProgram, TheDesignerSeesEveryMenu)
{
    log_in("des", "des1");
    EXPECT_EQ(logged_user.rights, 2047);
    for (const char* name : kRightsItems)
        EXPECT_TRUE(enabled_if_shown(name)) << name;
    EXPECT_TRUE(MainForm->isVisible());
    EXPECT_TRUE(current_dsp_window()->isVisible());
}

TEST_F(LoginProgram, ExitInTheDialogEndsTheProgram)
{
    QSignalSpy closed(MainForm, &TMainForm::main_window_closed);
    TAut_LoginForm* dialog = login_dialog();
    ASSERT_NE(dialog, nullptr);
    dialog->RzBitBtn2->click();
    EXPECT_EQ(closed.count(), 1);
}

// The file as an older installation wrote it: the passwords in clear text ("op" / "op1").
class OlderFileProgram : public LoginProgram {
protected:
    QByteArray account_file_bytes() const override
    {
        return QByteArray::fromHex("01 04000000"
                                   "0D000000 61646D696E6973747261746F72 00000000 00000000"
                                   "0D000000 41646D696E6973747261746F72 FF370000"
                                   "08000000 456E67696E656572 0A000000 3537726F766B616C3239 00000000 00000000 FF2F0000"
                                   "05000000 5A45504841 09000000 373331393530716D76 00000000 00000000 FFFF0000"
                                   "02000000 6F70 03000000 6F7031 00000000 08000000 4F70657261746F72 8A000000");
    }
};

TEST_F(OlderFileProgram, ClearTextPasswordsLogInAndAreSavedAsHashes)
{
    ASSERT_NE(login_dialog(), nullptr);
    log_in("op", "op1");
    EXPECT_EQ(logged_user.rights, 138);
    EXPECT_EQ(logged_user.user_name, "op");
    shell.destroy_startup_windows(); // the user-management window writes the file at the end
    const account_read_result_s saved = read_account_bytes(file_bytes(account_file()));
    ASSERT_TRUE(saved.ok);
    EXPECT_EQ(saved.file.login_mode, 1);
    ASSERT_EQ(saved.file.accounts.size(), 4u);
    EXPECT_TRUE(saved.file.accounts[0].password.isEmpty());
    for (size_t i = 1; i < 4; ++i)
        EXPECT_TRUE(is_hashed_password(saved.file.accounts[i].password)) << i;
    EXPECT_TRUE(password_matches(saved.file.accounts[3].password, QStringLiteral("op1")));
    EXPECT_FALSE(file_bytes(account_file()).contains("57rovkal29"));
    EXPECT_EQ(saved.file.accounts[3].role, "Operator");
}

// The password check of "Data synchronize" and the log-in while on line.
class LoginOnLine : public ProgramWithProcessor {
protected:
    void SetUp() override
    {
        QFile::remove(account_file());
        QFile f(account_file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(write_account_bytes(1, four_accounts()));
        f.close();
        ProgramWithProcessor::SetUp();
        TAut_LoginForm* dialog = login_dialog();
        ASSERT_NE(dialog, nullptr);
        dialog->Name_RzEdit->setEditText("des");
        dialog->PW_RzMEdit->setText("des1");
        dialog->RzBitBtn1->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(logged_user.rights, 2047);
        ASSERT_EQ(logged_user.login_mode, 1);
        compile_and_hold();
    }
    void TearDown() override
    {
        ProgramWithProcessor::TearDown();
        QFile::remove(account_file());
    }
    void compile_and_hold()
    {
        DspDesign& d = current_dsp_window()->design();
        dsp_node_s* in = d.add_module(49, QByteArray(), false, 0, 20, 20);
        ASSERT_NE(in, nullptr);
        d.create_component_form(in, QByteArray());
        dsp_node_s* out = d.add_module(52, QByteArray(), false, 0, 300, 20);
        ASSERT_NE(out, nullptr);
        d.create_component_form(out, QByteArray());
        ASSERT_NE(d.connect(in, 0, out, 0), nullptr);
        d.design_changed(0);
        QString error;
        ASSERT_EQ(compile_design(d, 1, nullptr, &error), 0) << error.toStdString();
        QByteArray dsp, mcu;
        shell.link_design.build_dsp_table(&dsp);
        shell.link_design.build_mcu_table(&mcu);
        sim().presets[size_t(ctx.current_preset_slot())] = ProcSim::Preset{dsp, mcu, {}, true};
        sim().apply_preset_system_words();
    }
    TAut_PW_CHKForm* password_check() const { return Connect_Form->findChild<TAut_PW_CHKForm*>(); }
};

TEST_F(LoginOnLine, DataSynchronizeAsksThePasswordAndAWrongOneStaysOffLine)
{
    Connect_Form->on_RzBitBtn->click();
    TAut_PW_CHKForm* check = password_check();
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->isVisible());
    EXPECT_FALSE(link().Series_Comm->is_open()) << "nothing connects before the password";
    check->RzMaskEdit1->setText("des2");
    check->RzBitBtn1->click();
    ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
    EXPECT_EQ(boxes.calls[0].caption, "Error");
    EXPECT_EQ(boxes.calls[0].text, "Incorrect password");
    deliver_posted();
    EXPECT_FALSE(link().Series_Comm->is_open());
    EXPECT_FALSE(link().device_on_line());
    EXPECT_EQ(Connect_Form->windowTitle(), "Communication off");

    check->RzMaskEdit1->setText("des1");
    check->RzBitBtn1->click();
    ASSERT_TRUE(run_until([this] { return link().device_on_line() && !link().sync().in_progress(); }));
    EXPECT_EQ(Connect_Form->windowTitle(), "Data synchronize");

    // On line nobody logs in: "Logout" shows the warning and the user stays.
    boxes.calls.clear();
    MainForm->Logour->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(login_dialog(), nullptr);
    ASSERT_NE(shell.status_dialogs.status_dialog(), nullptr);
    EXPECT_EQ(shell.status_dialogs.status_dialog()->windowTitle(), "Warning");
    EXPECT_EQ(shell.status_dialogs.status_dialog()->RzLabel1->text(),
              "You must first disconnect from the device. Please try again.");
    EXPECT_EQ(logged_user.user_name, "des");
    EXPECT_EQ(logged_user.rights, 2047);
    // On line Compile and Store wait even for a designer.
    apply_user_rights(shell, 0);
    EXPECT_FALSE(MainForm->Compile2->isEnabled());
    EXPECT_FALSE(MainForm->Configure1->isEnabled());
}

// "Password  check" takes the keyboard from the connection window: it opens active with the
// focus in its password field, Escape presses "Cancel", Enter presses "OK", and after a wrong
// password (a real box, which takes the activation while it shows) the typing goes on in the
// emptied field.
TEST_F(LoginOnLine, ThePasswordCheckTakesTheKeyboardFromTheConnectionWindow)
{
    MainForm->BRIXConnectonoff1->trigger();
    ASSERT_TRUE(Connect_Form->isVisible());
    // The user works in the connection window and presses "Data synchronize".
    const auto open_check = [this] {
        QApplication::setActiveWindow(Connect_Form);
        Connect_Form->on_RzBitBtn->setFocus();
        Connect_Form->on_RzBitBtn->click();
        deliver_posted();
        return password_check();
    };
    QPointer<TAut_PW_CHKForm> check = open_check();
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(QApplication::activeWindow(), check.data());
    EXPECT_EQ(QApplication::focusWidget(), check->RzMaskEdit1);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    deliver_posted();
    EXPECT_TRUE(check.isNull()) << "Escape: Cancel";
    if (check)
        check->RzBitBtn2->click();
    deliver_posted();

    check = open_check();
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), check->RzMaskEdit1);
    {
        RealBoxes real(boxes);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("des2"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        deliver_posted();
    }
    ASSERT_EQ(boxes.calls.size(), 1u) << "Enter: OK";
    EXPECT_EQ(boxes.calls[0].caption, "Error");
    EXPECT_EQ(boxes.calls[0].text, "Incorrect password");
    EXPECT_FALSE(link().device_on_line());
    ASSERT_FALSE(check.isNull());
    EXPECT_TRUE(check->RzMaskEdit1->text().isEmpty());
    EXPECT_EQ(QApplication::activeWindow(), check.data()) << "the check is the active window again";
    EXPECT_EQ(QApplication::focusWidget(), check->RzMaskEdit1) << "the password is typed again into its field";

    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("des1"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(run_until([this] { return link().device_on_line() && !link().sync().in_progress(); }));
    deliver_posted();
    EXPECT_TRUE(check.isNull());
    EXPECT_EQ(boxes.calls.size(), 1u) << boxes.describe();
}

// Accounts of every built-in role beside the administrator: the start-up asks for a log-in.
class RoleProgram : public LoginProgram {
protected:
    QByteArray account_file_bytes() const override
    {
        return write_account_bytes(1, {{"administrator", "", 0x37FF, "Administrator", ""},
                                       {"op", hash_password(QStringLiteral("op1")), kOperatorRights, "Operator", ""},
                                       {"tech", hash_password(QStringLiteral("tech1")), kTechnicianRights, "Technician", ""},
                                       {"sup", hash_password(QStringLiteral("sup1")), kSupervisorRights, "Supervisor", ""},
                                       {"des", hash_password(QStringLiteral("des1")), kDesignerRights, "Designer", ""}});
    }
    struct dialog_s {
        const char* name;
        QPointer<QWidget> window;
        int32_t needs; // any of these bits
    };
    // Opens every window and dialog a rights bit guards, each as its window opens it.
    std::vector<dialog_s> open_everything()
    {
        std::vector<dialog_s> out;
        TAut_MainForm* users = shell.windows.Aut_MainForm;
        MainForm->UserManage1->trigger();
        users->New_RzBitBtn->click();
        out.push_back({"User Management", users, right_manage_users});
        out.push_back({"account editor", users->findChildren<TAut_EditForm*>().value(0), right_manage_users});
        TLanguage_Main* editor = shell.windows.Language_Main;
        MainForm->LanguageEdit1->trigger();
        out.push_back({"Language Edit", editor, right_change_language});
        editor->BtnFont_SetClick();
        out.push_back({"Language Font Set", editor->font_dialog(), right_change_language});
        for (auto [name, open, cls] : {std::tuple{"Add Language", &TLanguage_Main::BtnAdd_LngClick, "TAdd_Form"},
                                       std::tuple{"Language Rename", &TLanguage_Main::BtnEditClick, "TEidt_Form"},
                                       std::tuple{"Delete Language", &TLanguage_Main::BtnDel_LangClick, "TDele_Form"},
                                       std::tuple{"Change Language", &TLanguage_Main::BtnCh_LangClick, "TACT_Form"}}) {
            (editor->*open)();
            QWidget* made = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->inherits(cls) && w->isVisible())
                    made = w;
            out.push_back({name, made, right_change_language});
        }
        MainForm->BRIXConnectonoff1->trigger();
        out.push_back({"Connect", Connect_Form, right_connect});
        emit Connect_Form->password_check_requested();
        out.push_back({"Password check", Connect_Form->findChild<TAut_PW_CHKForm*>(), right_connect});
        MainForm->ShowImageControlWindow1->trigger();
        out.push_back({"Tool", shell.windows.ModeForm, right_edit_monitor});
        for (QWidget* w : {static_cast<QWidget*>(shell.windows.GroupForm), static_cast<QWidget*>(shell.windows.Name_Form),
                           static_cast<QWidget*>(shell.windows.PropertyForm)}) {
            w->show();
            out.push_back({"Monitor editing", w, right_edit_monitor});
        }
        MainForm->GroupTreeView1->trigger();
        out.push_back({"GroupTree", shell.windows.GroupTree, right_edit_monitor | right_adjust_monitor});
        MainForm->Cleanmcudata1->trigger();
        out.push_back({"firmware", build::mcu_update_variant() == 2 ? static_cast<QWidget*>(shell.windows.Update_form)
                                                                     : static_cast<QWidget*>(shell.windows.MCU_std_fm),
                       right_modify_design});
        for (const dialog_s& d : out) {
            EXPECT_TRUE(d.window && d.window->isVisible()) << d.name << " did not open";
        }
        return out;
    }
};

TEST_F(RoleProgram, AtAChangeOfUserEveryWindowTheNewUserMayNotUseCloses)
{
    const struct {
        const char* name;
        const char* password;
        int32_t rights;
    } roles[] = {
        {"op", "op1", kOperatorRights},
        {"tech", "tech1", kTechnicianRights},
        {"sup", "sup1", kSupervisorRights},
        {"des", "des1", kDesignerRights},
        {"administrator", "", 0x37FF},
    };
    log_in("administrator", "");
    ASSERT_EQ(logged_user.rights, 0x37FF);
    for (const auto& role : roles) {
        SCOPED_TRACE(role.name);
        // Logout and the log-in of another user.
        std::vector<dialog_s> dialogs = open_everything();
        MainForm->Logour->trigger();
        log_in(role.name, role.password);
        ASSERT_EQ(logged_user.rights, role.rights);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        for (const dialog_s& d : dialogs)
            if (!(role.rights & d.needs)) {
                EXPECT_FALSE(d.window && d.window->isVisible()) << d.name << " is left open";
            }

        // The rights of the role applied while everything is open: what it may use stays.
        MainForm->Logour->trigger();
        log_in("administrator", "");
        dialogs = open_everything();
        logged_user.rights = role.rights;
        apply_user_rights(shell, 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        for (const dialog_s& d : dialogs) {
            const bool allowed = (role.rights & d.needs) != 0;
            if (!allowed)
                EXPECT_FALSE(d.window && d.window->isVisible()) << d.name << " is left open";
            else if (qstrcmp(d.name, "Tool") != 0) { // the operator layout and the mode decide the tool window
                EXPECT_TRUE(d.window && d.window->isVisible()) << d.name << " closed for a user who may use it";
            }
        }
        for (const dialog_s& d : dialogs)
            if (d.window)
                d.window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MainForm->Logour->trigger();
        log_in("administrator", "");
        ASSERT_EQ(logged_user.rights, 0x37FF);
    }
}

// The firmware windows ask the accounts themselves: for a user who may not modify designs the
// window does not stay open however it is shown, and starts no update.
TEST_F(RightsProgram, FirmwareWindowsAskTheAccountsThemselves)
{
    finish_splash();
    FirmwareUpdateWindow* firmware = build::mcu_update_variant() == 2
                                         ? static_cast<FirmwareUpdateWindow*>(shell.windows.Update_form)
                                         : static_cast<FirmwareUpdateWindow*>(shell.windows.MCU_std_fm);
    ASSERT_NE(firmware, nullptr);
    apply(kOperatorRights);
    EXPECT_FALSE(MainForm->UpdateMCU1->isEnabled());
    EXPECT_FALSE(MainForm->Cleanmcudata1->isEnabled()) << "Clear MCU Data opens the same window";
    firmware->show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(firmware->isVisible());
    firmware->dsp_update_btnClick();
    firmware->mcu_update_btnClick();
    EXPECT_FALSE(firmware->dsp_update().running());
    EXPECT_FALSE(firmware->mcu_update().running());
    EXPECT_TRUE(firmware->dsp_load_btn->isEnabled()) << "no update started, the controls stay enabled";

    apply(kDesignerRights);
    MainForm->Cleanmcudata1->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(firmware->isVisible());
    firmware->close();
}

// An account name the account file cannot hold is refused as typed, naming its characters; a
// name typed at the log-in with such characters matches no account; the linked preset manager
// file keeps the bytes of its path.
TEST_F(RightsProgram, AccountNamesAreKeptExactlyOrRefusedAndLinkedPathsKeepTheirBytes)
{
    finish_splash();
    TAut_MainForm* users = shell.windows.Aut_MainForm;
    MainForm->UserManage1->trigger();
    const QByteArray file_before = file_bytes(account_file());
    users->New_RzBitBtn->click();
    TAut_EditForm* editor = users->findChildren<TAut_EditForm*>().value(0);
    ASSERT_NE(editor, nullptr);
    editor->Name_RzEdit->setText(QStringLiteral("Пётр"));
    editor->PW1_RMEdit->setText("p");
    editor->PW2_RMEdit->setText("p");
    editor->OK_RzBitBtn->click();
    ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
    EXPECT_EQ(boxes.calls[0].caption, "User Name Check");
    EXPECT_TRUE(boxes.calls[0].text.contains(QStringLiteral("\"П\", \"ё\", \"т\", \"р\""))) << boxes.describe();
    EXPECT_EQ(shell.session.accounts.count(), 3);
    EXPECT_EQ(file_bytes(account_file()), file_before);
    EXPECT_TRUE(editor->isVisible()) << "the editor stays with the name as typed";

    // Names of 8-bit characters are kept exactly; the linked files keep the bytes of their paths.
    QTemporaryDir dir;
    const struct {
        QString name;
        QString path;
    } accounts[] = {
        {QStringLiteral("Jürgen"), dir.filePath(QStringLiteral("Präsentation.opm"))},
        {QStringLiteral("Zoë"), dir.filePath(QStringLiteral("шоу.opm"))},
        {QStringLiteral("Müller–Ost"), QString()},
    };
    for (const auto& a : accounts) {
        editor = users->findChildren<TAut_EditForm*>().value(0);
        if (!editor || !editor->isVisible()) {
            users->New_RzBitBtn->click();
            editor = users->findChildren<TAut_EditForm*>().value(0);
        }
        boxes.calls.clear();
        editor->Name_RzEdit->setText(a.name);
        editor->PW1_RMEdit->setText("p");
        editor->PW2_RMEdit->setText("p");
        editor->FPRzEdit->setText(a.path);
        editor->OK_RzBitBtn->click();
        EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const account_read_result_s saved = read_account_bytes(file_bytes(account_file()));
    ASSERT_TRUE(saved.ok);
    ASSERT_EQ(saved.file.accounts.size(), 6u);
    EXPECT_EQ(saved.file.accounts[3].name, QByteArray("J\xFCrgen"));
    EXPECT_EQ(saved.file.accounts[3].linked_file, QFile::encodeName(accounts[0].path));
    EXPECT_EQ(saved.file.accounts[4].name, QByteArray("Zo\xEB"));
    EXPECT_EQ(saved.file.accounts[4].linked_file, QFile::encodeName(accounts[1].path));
    EXPECT_EQ(saved.file.accounts[5].name, QByteArray("M\xFCller\x96Ost")) << "Windows-ANSI";
    EXPECT_EQ(users->User_RzListBox->item(2)->text(), QStringLiteral("Zoë   [Operator]"));
    EXPECT_EQ(users->User_RzListBox->findItems(QStringLiteral("Müller–Ost   [Operator]"), Qt::MatchExactly).size(), 1);
    // Edited again, the path shows as it was chosen.
    users->User_RzListBox->setCurrentRow(2);
    users->Edit_RzBitBtn->click();
    editor = users->findChildren<TAut_EditForm*>().value(0);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->FPRzEdit->text(), accounts[1].path);
    EXPECT_EQ(editor->Name_RzEdit->text(), QStringLiteral("Zoë"));
    editor->close();
}

namespace {
// The permission bits of a file (-1 when it cannot be read).
int file_permission_bits(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}
} // namespace

// The account file holds the accounts' rights and password hashes: only its owner may read or
// write it. The first start writes it so, an account added in "User Management" keeps it so,
// and a file an older installation left readable by every user is tightened at that write;
// the program's other files keep the permissions they have.
TEST_F(RightsProgram, TheAccountFileIsReadableAndWritableByItsOwnerOnly)
{
    finish_splash();
    ASSERT_TRUE(QFile::exists(account_file())) << "the first start writes the built-in accounts";
    EXPECT_EQ(file_permission_bits(account_file()), 0600) << "written by the first start";

    ASSERT_EQ(::chmod(QFile::encodeName(account_file()).constData(), 0644), 0);
    TAut_MainForm* users = shell.windows.Aut_MainForm;
    MainForm->UserManage1->trigger();
    users->New_RzBitBtn->click();
    TAut_EditForm* editor = users->findChildren<TAut_EditForm*>().value(0);
    ASSERT_NE(editor, nullptr);
    editor->Name_RzEdit->setText(QStringLiteral("kim"));
    editor->PW1_RMEdit->setText(QStringLiteral("kim1"));
    editor->PW2_RMEdit->setText(QStringLiteral("kim1"));
    editor->OK_RzBitBtn->click();
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
    const account_read_result_s saved = read_account_bytes(file_bytes(account_file()));
    ASSERT_TRUE(saved.ok);
    ASSERT_EQ(saved.file.accounts.size(), 4u);
    EXPECT_EQ(saved.file.accounts[3].name, "kim");
    EXPECT_EQ(file_permission_bits(account_file()), 0600) << "an older file readable by everyone is tightened";

    // The language table, written by the language editor, keeps its permissions.
    const QString lang_set = platform::program_file(QStringLiteral("LangSet.Dat"));
    ASSERT_TRUE(shell.windows.Language_Main->save_lang_set());
    ASSERT_EQ(::chmod(QFile::encodeName(lang_set).constData(), 0644), 0);
    ASSERT_TRUE(shell.windows.Language_Main->save_lang_set());
    EXPECT_EQ(file_permission_bits(lang_set), 0644);
    QFile::remove(lang_set);
}

// An older installation's AUD.DAT holds Windows-ANSI names and clear-text passwords: the name
// shows and logs in as typed, with the password its bytes stand for.
class AnsiAccountProgram : public LoginProgram {
protected:
    QByteArray account_file_bytes() const override
    {
        std::vector<account_s> list = four_accounts();
        list.push_back({"M\xFCller\x96Ost", "Gr\xFC\xDF" "e \x80\x89", kDesignerRights, "Designer", ""});
        return write_account_bytes(1, list);
    }
};

TEST_F(AnsiAccountProgram, AWindowsAnsiNameAndPasswordLogInAsTyped)
{
    TAut_LoginForm* dialog = login_dialog();
    ASSERT_NE(dialog, nullptr);
    dialog->Name_RzEdit->setEditText(QStringLiteral("Müller–Ost"));
    dialog->PW_RzMEdit->setText(QStringLiteral("Grüße €‰"));
    dialog->RzBitBtn1->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
    EXPECT_EQ(logged_user.rights, kDesignerRights);
}

// An older file's account "????" (the name a lost character left) is not the account of a name
// typed with characters no account name can hold.
class LostNameProgram : public LoginProgram {
protected:
    QByteArray account_file_bytes() const override
    {
        std::vector<account_s> list = four_accounts();
        list.push_back({"????", hash_password(QStringLiteral("petr")), kDesignerRights, "Designer", ""});
        return write_account_bytes(1, list);
    }
};

TEST_F(LostNameProgram, ANameWithCharactersNoAccountHoldsLogsNobodyIn)
{
    log_in("administrator", "");
    MainForm->Logour->trigger();
    TAut_LoginForm* dialog = login_dialog();
    ASSERT_NE(dialog, nullptr);
    boxes.calls.clear();
    dialog->Name_RzEdit->setEditText(QStringLiteral("Юрий"));
    dialog->PW_RzMEdit->setText(QStringLiteral("petr"));
    dialog->RzBitBtn1->click();
    ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
    EXPECT_EQ(boxes.calls[0].text, "Incorrect password.");
    EXPECT_EQ(logged_user.rights, 0);
    log_in("????", "petr");
    EXPECT_EQ(logged_user.rights, kDesignerRights);
}

// An older file's clear-text passwords are on disk as hashes as soon as the file is read and
// accepted, before anybody logs in.
TEST_F(OlderFileProgram, ClearTextPasswordsAreHashedOnDiskBeforeTheLogIn)
{
    ASSERT_NE(login_dialog(), nullptr);
    const QByteArray on_disk = file_bytes(account_file());
    // No clear-text password field is left: its length, then its text (the text alone may turn
    // up by chance inside a hash's random salt).
    EXPECT_FALSE(on_disk.contains(QByteArray("\x03\0\0\0op1", 7)));
    EXPECT_FALSE(on_disk.contains(QByteArray("\x0A\0\0\0" "57rovkal29", 14)));
    EXPECT_FALSE(on_disk.contains(QByteArray("\x09\0\0\0" "731950qmv", 13)));
    const account_read_result_s saved = read_account_bytes(on_disk);
    ASSERT_TRUE(saved.ok);
    for (size_t i = 1; i < 4; ++i)
        EXPECT_TRUE(is_hashed_password(saved.file.accounts[i].password)) << i;
    log_in("op", "op1");
    EXPECT_EQ(logged_user.rights, 138);
}

// The operator's Monitor window is the program's only window: its frame asks the window
// manager for no minimise, maximise or close button, a close from the frame is refused and a
// minimise undone; a second start brings it back however it went. The program's own closing of
// the panel (a preset switch) still works, and for another word the frame is an ordinary one.
TEST_F(RightsProgram, TheOperatorsMonitorWindowCannotBeClosedOrHiddenByItsFrame)
{
    finish_splash();
    apply(kOperatorRights);
    TImageForm* monitor = MainForm->monitor_window();
    ASSERT_TRUE(monitor->isVisible());
    const Qt::WindowFlags flags = monitor->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    for (Qt::WindowType button : {Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint,
                                  Qt::WindowCloseButtonHint, Qt::FramelessWindowHint})
        EXPECT_FALSE(flags.testFlag(button)) << std::hex << button;

    // A close as the frame sends it, through the window system's window and through the widget.
    monitor->windowHandle()->close();
    deliver_posted();
    EXPECT_TRUE(monitor->isVisible()) << "closed through its window";
    EXPECT_FALSE(monitor->close());
    deliver_posted();
    EXPECT_TRUE(monitor->isVisible()) << "closed by a close event";
    monitor->showMinimized();
    deliver_posted();
    EXPECT_FALSE(monitor->isMinimized());
    EXPECT_TRUE(monitor->isVisible());

    // Hidden or minimised however it happened, a second start brings it forward.
    monitor->hide();
    raise_running_copy(shell);
    EXPECT_TRUE(monitor->isVisible());
    EXPECT_FALSE(MainForm->isVisible()) << "the operator sees the Monitor window alone";

    // A preset switch closes the panel and opens it again.
    ASSERT_TRUE(shell.documents->choose_preset(1));
    deliver_posted();
    EXPECT_EQ(ctx.current_preset_slot(), 1);
    EXPECT_TRUE(monitor->isVisible());

    // Another user's Monitor window has an ordinary frame again, and closes.
    apply(kDesignerRights);
    EXPECT_FALSE(monitor->windowFlags().testFlag(Qt::CustomizeWindowHint));
    monitor->show();
    EXPECT_TRUE(monitor->close());
    EXPECT_FALSE(monitor->isVisible());
    // Its second start raises the main window.
    MainForm->hide();
    raise_running_copy(shell);
    EXPECT_TRUE(MainForm->isVisible());
}

// A BRIX system open while a user without the right to modify designs logs in: the Machine
// Deployment window, its unit windows and the palette go as a single design's window does, and
// no tile, drop, Window-menu entry or palette item brings them back; the designer has them
// again.
TEST_F(RoleProgram, WithoutTheModifyRightABrixSystemsWindowsAndThePaletteStayAway)
{
    log_in("administrator", "");
    MainForm->BRIX_New->trigger();
    auto* md = qobject_cast<TMDForm*>(shell.design_windows.slot(kDeploymentSlot));
    ASSERT_NE(md, nullptr);
    ASSERT_NE(md->add_dsp_box(kBrixUnitEntry, 40, 30), nullptr);
    ASSERT_NE(md->add_dsp_box(kBrixUnitEntry, 200, 50), nullptr);
    md->DSPDblClick(md->tile(0));
    ASSERT_TRUE(md->unit_window(0)->isVisible());
    ASSERT_TRUE(md->isVisible());
    ASSERT_TRUE(TreeForm->isVisible());
    auto shown = [&] {
        QStringList out;
        if (md->isVisible())
            out << "Machine Deployment";
        for (int n = 0; n < md->tile_count(); ++n)
            if (md->unit_window(n)->isVisible())
                out << QStringLiteral("unit %1").arg(n);
        if (TreeForm->isVisible())
            out << "Components";
        return out.join(", ").toStdString();
    };
    const struct {
        const char* name;
        const char* password;
        int32_t rights;
    } roles[] = {{"op", "op1", kOperatorRights}, {"tech", "tech1", kTechnicianRights}, {"sup", "sup1", kSupervisorRights}};
    for (const auto& role : roles) {
        SCOPED_TRACE(role.name);
        MainForm->Logour->trigger();
        log_in(role.name, role.password);
        ASSERT_EQ(logged_user.rights, role.rights);
        deliver_posted();
        EXPECT_EQ(shown(), "") << "after the log-in";

        // The ways back: a tile, a drop of the system tree's unit, the Window menu, the palette's
        // item.
        md->DSPDblClick(md->tile(1));
        TreeForm->M_RTView->setCurrentItem(TreeForm->M_RTView->topLevelItem(0));
        const int tiles = md->tile_count();
        md->FormDragDrop(400, 60);
        EXPECT_EQ(md->tile_count(), tiles) << "a drop placed a tile";
        for (QAction* entry : MainForm->MI_Window->actions())
            MainForm->MI_Win_Click(entry);
        MainForm->ItemWindow1->trigger();
        deliver_posted();
        EXPECT_EQ(shown(), "") << "brought back";
        EXPECT_FALSE(MainForm->ItemWindow1->isEnabled());
        EXPECT_TRUE(md->unit_window(0)->design().modules().empty());
    }
    MainForm->Logour->trigger();
    log_in("des", "des1");
    deliver_posted();
    EXPECT_TRUE(md->isVisible());
    EXPECT_TRUE(TreeForm->isVisible());
    EXPECT_TRUE(MainForm->ItemWindow1->isEnabled());
    md->DSPDblClick(md->tile(1));
    EXPECT_TRUE(md->unit_window(1)->isVisible());
}

// The installation's one account is an operator's ("administrator" without a password, with the
// operator's word): logged in silently before the splash ends, it keeps the Monitor window
// alone when the splash goes.
class SilentOperatorProgram : public RightsProgram {
protected:
    void SetUp() override
    {
        QFile::remove(account_file());
        write_bytes(write_account_bytes(0, {{"administrator", "", kOperatorRights, "Operator", ""}}));
        StartedProgram::SetUp();
    }
};

TEST_F(SilentOperatorProgram, TheSplashLeavesTheOperatorTheMonitorWindowAlone)
{
    ASSERT_EQ(logged_user.rights, kOperatorRights) << "logged in before the splash ends";
    finish_splash();
    EXPECT_TRUE(MainForm->monitor_window()->isVisible());
    EXPECT_FALSE(MainForm->isVisible());
    EXPECT_FALSE(MSGForm->isVisible());
    EXPECT_FALSE(Fm_preset->isVisible());
}

namespace {
// An account file of `count` accounts: "administrator" with the password "adm1" and operators
// "u1", "u2", ... without passwords.
QByteArray accounts_file_of(int count)
{
    std::vector<account_s> list{{"administrator", hash_password(QStringLiteral("adm1")), 0x37FF, "Administrator", ""}};
    for (int i = 1; i < count; ++i)
        list.push_back({"u" + QByteArray::number(i), "", kOperatorRights, "Operator", ""});
    return write_account_bytes(1, list);
}
} // namespace

// A site whose account file holds one account less than the file may hold.
class FullAccountFileProgram : public LoginProgram {
protected:
    QByteArray account_file_bytes() const override { return accounts_file_of(kMaxAccounts - 1); }
    // "New..." in "User Management", a name, "OK".
    TAut_EditForm* add_account(const QString& name)
    {
        TAut_MainForm* users = shell.windows.Aut_MainForm;
        users->New_RzBitBtn->click();
        TAut_EditForm* editor = nullptr;
        for (TAut_EditForm* e : users->findChildren<TAut_EditForm*>())
            if (e->isVisible())
                editor = e;
        if (!editor)
            return nullptr;
        editor->Name_RzEdit->setText(name);
        editor->OK_RzBitBtn->click();
        return editor;
    }
};

// The editor makes accounts up to what the file holds, each saved and read back; the next one
// is refused, naming the limit, and the file stays as the next start reads it.
TEST_F(FullAccountFileProgram, TheEditorRefusesAnAccountBeyondWhatTheFileHolds)
{
    log_in("administrator", "adm1");
    ASSERT_EQ(logged_user.rights, 0x37FF);
    MainForm->UserManage1->trigger();
    ASSERT_TRUE(shell.windows.Aut_MainForm->isVisible());

    ASSERT_NE(add_account(QStringLiteral("last")), nullptr);
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QByteArray at_the_bound = file_bytes(account_file());
    account_read_result_s saved = read_account_bytes(at_the_bound);
    ASSERT_TRUE(saved.ok) << saved.error.toStdString();
    ASSERT_EQ(saved.file.accounts.size(), size_t(kMaxAccounts));
    EXPECT_EQ(saved.file.accounts.back().name, "last");

    TAut_EditForm* editor = add_account(QStringLiteral("one more"));
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(boxes.calls.size(), 1u) << "the account beyond the file's bound is taken";
    EXPECT_EQ(boxes.calls[0].caption, "User Name Check");
    EXPECT_TRUE(boxes.calls[0].text.contains(QString::number(kMaxAccounts))) << boxes.describe();
    EXPECT_TRUE(editor->isVisible()) << "the editor stays with what was typed";
    EXPECT_EQ(shell.session.accounts.count(), kMaxAccounts);
    EXPECT_EQ(file_bytes(account_file()), at_the_bound);
    editor->close();

    // The end of the run writes the file the next start reads.
    shell.destroy_startup_windows();
    saved = read_account_bytes(file_bytes(account_file()));
    ASSERT_TRUE(saved.ok) << saved.error.toStdString();
    EXPECT_EQ(saved.file.accounts.size(), size_t(kMaxAccounts));
}

// An account file the program may not use: it is named with its reason and left as it is, and
// nobody is logged in: no right is live, no account (not even a built-in one) logs in. The box
// says that the program reads the file again only when it is started again.
const char* const kTooManyAccountsBox =
    "The account file \"%1\" is damaged: the number of accounts (101) is impossible (at byte 1). Nobody is "
    "logged in: mend the file and start the program again (the accounts are read only at start). The file is "
    "not changed.";
const char* const kUnreadableAccountsBox =
    "Cannot read file \"%1\". %2 Nobody is logged in: mend the file and start the program again (the accounts "
    "are read only at start). The file is not changed.";

struct refused_account_file_s {
    const char* name;
    bool unreadable;    // else the bytes of a file of 101 accounts
    const char* reason; // in the message, besides the file's path (an unreadable file's own)
    // The whole box text, the file's path for %1 (an unreadable file's: %2 its reader's reason).
    const char* box_text;
};

// gtest prints the case by its name, not by its bytes (the record has padding).
void PrintTo(const refused_account_file_s& f, std::ostream* os)
{
    *os << f.name;
}

class RefusedAccountFileProgram : public RightsProgram,
                                  public ::testing::WithParamInterface<refused_account_file_s> {
protected:
    void SetUp() override
    {
        QFile::remove(account_file());
        if (GetParam().unreadable) {
            unreadable_ = std::make_unique<UnreadableFile>(account_file());
            ASSERT_TRUE(unreadable_->made());
        } else {
            written_ = accounts_file_of(kMaxAccounts + 1);
            write_bytes(written_);
        }
        StartedProgram::SetUp();
        finish_splash();
    }
    void TearDown() override
    {
        StartedProgram::TearDown();
        unreadable_.reset();
        QFile::remove(account_file());
    }
    bool file_unchanged() const
    {
        return unreadable_ ? unreadable_->unchanged() : file_bytes(account_file()) == written_;
    }

    std::unique_ptr<UnreadableFile> unreadable_;
    QByteArray written_;
};

TEST_P(RefusedAccountFileProgram, NobodyIsLoggedInAndTheFileIsLeftAsItIs)
{
    ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
    EXPECT_EQ(boxes.calls[0].caption, "Error");
    EXPECT_TRUE(boxes.calls[0].text.contains(account_file())) << boxes.describe();
    const QString reason = unreadable_ ? unreadable_->reason() : QString::fromLatin1(GetParam().reason);
    EXPECT_TRUE(boxes.calls[0].text.contains(reason, Qt::CaseInsensitive)) << boxes.describe();
    // Each sentence ends with its full stop, and the box says what mends it.
    QString text = QString::fromLatin1(GetParam().box_text).arg(account_file());
    if (unreadable_)
        text = text.arg(::geteuid() == 0 ? QStringLiteral("It is not a regular file.")
                                         : QStringLiteral("Permission denied."));
    EXPECT_EQ(boxes.calls[0].text.toStdString(), text.toStdString());
    EXPECT_EQ(logged_user.user_name, "") << "logged in without a password";
    EXPECT_EQ(logged_user.rights, 0);
    for (const char* name : kRightsItems)
        EXPECT_FALSE(menu_item(name)->isEnabled()) << name;
    for (const char* name : kRightsButtons)
        EXPECT_FALSE(button(name)->isEnabled()) << name;
    EXPECT_EQ(shell.session.accounts.count(), 0);

    // No account logs in, the built-in ones neither.
    const struct {
        const char* name;
        const char* password;
    } tries[] = {{"administrator", ""}, {"administrator", "adm1"}, {"Engineer", "57rovkal29"}, {"ZEPHA", "731950qmv"}};
    MainForm->Logour->trigger();
    TAut_LoginForm* dialog = login_dialog();
    ASSERT_NE(dialog, nullptr);
    for (const auto& t : tries) {
        boxes.calls.clear();
        dialog->Name_RzEdit->setEditText(QString::fromLatin1(t.name));
        dialog->PW_RzMEdit->setText(QString::fromLatin1(t.password));
        shell.session.throttle.succeeded(); // each try is taken at once
        dialog->RzBitBtn1->click();
        EXPECT_EQ(logged_user.rights, 0) << t.name;
        ASSERT_EQ(boxes.calls.size(), 1u) << t.name << boxes.describe();
        EXPECT_EQ(boxes.calls[0].text, "Incorrect password.");
    }
    EXPECT_EQ(login_dialog(), dialog);

    // The end of the run leaves the file as it found it.
    shell.destroy_startup_windows();
    EXPECT_TRUE(file_unchanged());
}

INSTANTIATE_TEST_SUITE_P(Files, RefusedAccountFileProgram,
                         ::testing::Values(refused_account_file_s{"TooManyAccounts", false, "number of accounts (101)",
                                                                  kTooManyAccountsBox},
                                           refused_account_file_s{"Unreadable", true, "", kUnreadableAccountsBox}),
                         [](const ::testing::TestParamInfo<refused_account_file_s>& info) {
                             return std::string(info.param.name);
                         });

// The operator's preset box re-makes the design windows: a single design's window, a BRIX
// system's Machine Deployment window and its unit windows, and the palette stay away, and
// nothing brings them back; the designer has them again after the same switch.
class PresetSwitchRightsProgram : public RoleProgram {
protected:
    // The design windows and the palette that show.
    std::string shown() const
    {
        QStringList out;
        if (QWidget* design = shell.design_windows.slot(kSingleDesignSlot); design && design->isVisible())
            out << "DSP Design Window";
        if (TMDForm* md = md_window(shell)) {
            if (md->isVisible())
                out << "Machine Deployment";
            for (int n = 0; n < md->tile_count(); ++n)
                if (md->unit_window(n) && md->unit_window(n)->isVisible())
                    out << QStringLiteral("unit %1").arg(n);
        }
        if (TreeForm->isVisible())
            out << "Components";
        return out.join(", ").toStdString();
    }
    // A slot chosen in the Monitor window's preset box, as the operator chooses it.
    void choose_on_monitor(int slot)
    {
        TImageForm* monitor = MainForm->monitor_window();
        monitor->RzCobx_preset->setCurrentIndex(slot);
        emit monitor->RzCobx_preset->activated(slot);
        deliver_posted();
    }
    // Every Window-menu entry clicked.
    void click_window_menu()
    {
        for (QAction* entry : MainForm->MI_Window->actions())
            MainForm->MI_Win_Click(entry);
        deliver_posted();
    }
    void operator_logs_in()
    {
        MainForm->Logour->trigger();
        log_in("op", "op1");
        ASSERT_EQ(logged_user.rights, kOperatorRights);
        deliver_posted();
        ASSERT_TRUE(MainForm->monitor_window()->isVisible());
    }
};

TEST_F(PresetSwitchRightsProgram, TheOperatorsPresetSwitchMakesNoDesignWindowShow)
{
    log_in("administrator", "");
    ASSERT_NO_FATAL_FAILURE(operator_logs_in());
    ASSERT_EQ(shown(), "");
    for (int slot : {1, 2, 0}) {
        SCOPED_TRACE(slot);
        choose_on_monitor(slot);
        ASSERT_EQ(ctx.current_preset_slot(), slot);
        ASSERT_NE(current_dsp_window(), nullptr);
        EXPECT_EQ(shown(), "") << "after the switch";
        click_window_menu();
        EXPECT_EQ(shown(), "") << "brought back";
        EXPECT_TRUE(MainForm->monitor_window()->isVisible());
        EXPECT_FALSE(MainForm->isVisible());
    }
    MainForm->Logour->trigger();
    log_in("des", "des1");
    choose_on_monitor(1);
    EXPECT_EQ(shown(), "DSP Design Window, Components");
}

TEST_F(PresetSwitchRightsProgram, TheOperatorsPresetSwitchBackToABrixSystemMakesNoWindowShow)
{
    log_in("administrator", "");
    MainForm->BRIX_New->trigger();
    TMDForm* md = md_window(shell);
    ASSERT_NE(md, nullptr);
    ASSERT_NE(md->add_dsp_box(kBrixUnitEntry, 40, 30), nullptr);
    ASSERT_NE(md->add_dsp_box(kBrixUnitEntry, 200, 50), nullptr);
    md->DSPDblClick(md->tile(0));
    ASSERT_TRUE(md->unit_window(0)->isVisible());
    ASSERT_NO_FATAL_FAILURE(operator_logs_in());
    ASSERT_EQ(shown(), "");

    // Preset 2 holds a single design; preset 1 comes back as the BRIX system it was.
    for (int slot : {1, 0}) {
        SCOPED_TRACE(slot);
        choose_on_monitor(slot);
        ASSERT_EQ(ctx.current_preset_slot(), slot);
        EXPECT_EQ(editor_kind, slot == 0 ? document_kind::brix_system : document_kind::single_design);
        EXPECT_EQ(shown(), "") << "after the switch";
        click_window_menu();
        MainForm->ItemWindow1->trigger();
        deliver_posted();
        EXPECT_EQ(shown(), "") << "brought back";
    }
    md = md_window(shell);
    ASSERT_NE(md, nullptr);
    EXPECT_EQ(md->tile_count(), 2);

    MainForm->Logour->trigger();
    log_in("des", "des1");
    deliver_posted();
    EXPECT_EQ(shown(), "Machine Deployment, Components");
}
