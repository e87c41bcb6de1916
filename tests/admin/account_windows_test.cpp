// The account windows as real widgets (offscreen): User Management with its account
// editors, the log-in dialog and the password check, over the program folder's "AUD.DAT".
#include "admin/ath_state.h"
#include "admin/password_hash.h"
#include "admin/ui/aut_edit_form.h"
#include "admin/ui/aut_login_form.h"
#include "admin/ui/aut_main_form.h"
#include "admin/ui/aut_pw_chk_form.h"
#include "platform/paths.h"
#include "platform/clock_timer.h"
#include "support/file_bytes.h"
#include "support/gallery.h"
#include "support/msgbox_recorder.h"
#include "support/pump.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// The account file is looked up in the program folder through platform::program_file. The fixture
// deletes it before and after every test, so each test starts with no file unless it writes one
// itself.
QString account_file() { return platform::program_file(QStringLiteral("AUD.DAT")); }

// Overwrites the file with exactly what write_account_bytes produces, so the window reads accounts
// the test chose. If the open fails, the ASSERT returns only from this helper and the calling test
// carries on.
void write_accounts(uint8_t login_mode, const std::vector<account_s>& accounts)
{
    QFile f(account_file());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(write_account_bytes(login_mode, accounts));
}

// Editors the user-management window has open (per "New..." / "Edit...").
QList<TAut_EditForm*> open_editors(TAut_MainForm* users)
{
    // findChildren also returns editors that are closed but still wait for their deferred delete.
    // Keeping only the visible ones leaves just the editors that are really open.
    QList<TAut_EditForm*> out;
    for (auto* e : users->findChildren<TAut_EditForm*>())
        if (e->isVisible())
            out << e;
    return out;
}
} // namespace

// Each test gets a new session and a new message-box recorder. The window is built only when
// make_users is called, so a test can write the account file first.
class AccountWindows : public ::testing::Test {
protected:
    void SetUp() override { QFile::remove(account_file()); }
    // The window is deleted first, then posted deferred deletes run. The file is removed last, so
    // anything written during either step is removed as well.
    void TearDown() override
    {
        delete users;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QFile::remove(account_file());
    }
    // The window works on the fixture's session, so tests check its effects through
    // session.accounts and session.logged_user. Keeping it in a QPointer makes the delete in
    // TearDown harmless if the window is already gone.
    TAut_MainForm* make_users()
    {
        users = new TAut_MainForm(session);
        return users;
    }
    // The texts exactly as the list shows them, in the form "name   [role]", with three spaces
    // before the role.
    QStringList entries() const
    {
        QStringList out;
        for (int i = 0; i < users->User_RzListBox->count(); ++i)
            out << users->User_RzListBox->item(i)->text();
        return out;
    }
    // Changing the current row is what turns the Edit and Delete buttons on or off, as the tests
    // check.
    void select(int row) { users->User_RzListBox->setCurrentRow(row); }
    // The editor opened last is taken to be the new one. If the click opened nothing, the result
    // is nullptr.
    TAut_EditForm* click_new()
    {
        users->New_RzBitBtn->click();
        const auto editors = open_editors(users);
        return editors.isEmpty() ? nullptr : editors.back();
    }

    // Message boxes are recorded here instead of being shown. Queued answers are used to reply to
    // boxes that ask a question.
    MsgBoxRecorder boxes;
    UserSession session;
    QPointer<TAut_MainForm> users;
};

TEST_F(AccountWindows, WithoutAFileOnlyTheAdministratorIsListed)
{
    make_users();
    EXPECT_EQ(users->windowTitle(), "User Management");
    // Only one entry is listed, although the session holds three accounts (the new-account test
    // counts them). Some accounts are therefore kept off the list.
    EXPECT_EQ(entries(), QStringList{"administrator   [Administrator]"});
    // The file is written by the window's timer once the passwords' hashes are done.
    EXPECT_TRUE(users->Timer1->enabled());
    // pump_until keeps the event loop running until the timer has written the file.
    EXPECT_TRUE(pump_until([] { return QFile::exists(account_file()); }));
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
    EXPECT_EQ(session.logged_user.login_mode, 0);
    // The timer keeps running after the file is written, at 100 ms, because it also raises the
    // start-up log-in request in the next test.
    EXPECT_TRUE(users->Timer1->enabled());
    EXPECT_EQ(users->Timer1->interval(), 100);
    // With no row selected, neither Edit nor Delete can be used.
    EXPECT_FALSE(users->Edit_RzBitBtn->isEnabled());
    EXPECT_FALSE(users->Del_RzBitBtn->isEnabled());

    // The administrator's entry can be edited but not deleted.
    select(0);
    EXPECT_TRUE(users->Edit_RzBitBtn->isEnabled());
    EXPECT_FALSE(users->Del_RzBitBtn->isEnabled());
    users->show();
    save_gallery(users, QStringLiteral("aut_main_form"));
}

TEST_F(AccountWindows, TheTimerAsksForTheStartUpLogInOnceTheProgramShows)
{
    make_users();
    QSignalSpy due(users.data(), &TAut_MainForm::startup_login_due);
    // The timer is ticked by hand. Without a set_login_ready callback, or while the callback
    // returns false, no request is raised. Once it returns true, exactly one request is raised and
    // the timer stops.
    users->Timer1->tick();
    EXPECT_EQ(due.count(), 0) << "nothing before the shell says the windows show";
    bool showing = false;
    users->set_login_ready([&] { return showing; });
    users->Timer1->tick();
    EXPECT_EQ(due.count(), 0);
    showing = true;
    users->Timer1->tick();
    EXPECT_EQ(due.count(), 1);
    EXPECT_FALSE(users->Timer1->enabled());
}

TEST_F(AccountWindows, NewAccountEditorChecksAndAddsTheAccount)
{
    make_users();
    TAut_EditForm* editor = click_new();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "Account Properties - Operator");
    // The default Operator word is 138, which is 0x8A, shown in eight hex digits as 0000008A. In
    // binary 138 is 10001010, so only bits 1, 3 and 7 are set, and the loop below expects exactly
    // those boxes to be checked.
    EXPECT_EQ(editor->working_rights(), 138);
    EXPECT_EQ(editor->Edit1->text(), "0000008A");
    EXPECT_FALSE(editor->UP_Set->isEnabled());
    EXPECT_FALSE(editor->RzBitBtn3->isVisibleTo(editor));
    EXPECT_FALSE(editor->RzBitBtn4->isVisibleTo(editor));
    for (int i = 0; i < TAut_EditForm::kPrivilegeItems; ++i)
        EXPECT_EQ(editor->UP_Set_items[size_t(i)]->isChecked(), i == 1 || i == 3 || i == 7) << i;
    save_gallery(editor, QStringLiteral("aut_edit_form"));

    // Each refusal must raise exactly one box and leave the editor open. "Engineer" is refused
    // although it is not in the list, so the name check also covers accounts the list hides.
    const struct {
        const char* name;
        const char* password1;
        const char* password2;
        const char* caption;
        const char* text;
    } refusals[] = {
        {"", "", "", "User Name Check", "You must enter a user name."},
        {"administrator", "", "", "User Name Check", "A user with this name already. Be a little more creative."},
        {"Engineer", "", "", "User Name Check", "A user with this name already. Be a little more creative."},
        {"bob", "one", "two", "Error", "The passwords entered do not match.\nPlease click 'OK' and try again."},
    };
    for (const auto& r : refusals) {
        boxes.calls.clear();
        editor->Name_RzEdit->setText(r.name);
        editor->PW1_RMEdit->setText(r.password1);
        editor->PW2_RMEdit->setText(r.password2);
        editor->OK_RzBitBtn->click();
        ASSERT_EQ(boxes.calls.size(), 1u) << r.name;
        EXPECT_EQ(boxes.calls[0].caption, r.caption);
        EXPECT_EQ(boxes.calls[0].text, r.text);
        EXPECT_TRUE(editor->isVisible()) << "the editor stays";
    }
    // The refusals added nothing: the session still holds the same three accounts.
    EXPECT_EQ(session.accounts.count(), 3);

    boxes.calls.clear();
    // The QPointer turns null once the editor deletes itself, which the test reads after the
    // deferred deletes run.
    QPointer<TAut_EditForm> watch(editor);
    editor->Name_RzEdit->setText("bob");
    editor->PW1_RMEdit->setText("pw");
    editor->PW2_RMEdit->setText("pw");
    editor->OK_RzBitBtn->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
    EXPECT_TRUE(watch.isNull()) << "the editor closes and frees itself";
    EXPECT_EQ(entries(), (QStringList{"administrator   [Administrator]", "bob   [Operator]"}));
    // A fourth account asks for a log-in from now on; the file has it already.
    EXPECT_EQ(session.logged_user.login_mode, 1);
    // The file is read back directly, to show the new account is saved at once. password_matches
    // checks the stored hash against the typed password.
    const account_read_result_s file = read_account_bytes(file_bytes(account_file()));
    ASSERT_TRUE(file.ok);
    EXPECT_EQ(file.file.login_mode, 1);
    ASSERT_EQ(file.file.accounts.size(), 4u);
    EXPECT_EQ(file.file.accounts[3].name, "bob");
    EXPECT_EQ(file.file.accounts[3].rights, 138);
    EXPECT_EQ(file.file.accounts[3].role, "Operator");
    EXPECT_TRUE(password_matches(file.file.accounts[3].password, QStringLiteral("pw")));
    EXPECT_FALSE(file_bytes(account_file()).contains(QByteArray::fromHex("020000007077"))) << "no clear password";
}

TEST_F(AccountWindows, RoleButtonsSetTheWordAndCaption)
{
    make_users();
    TAut_EditForm* editor = click_new();
    ASSERT_NE(editor, nullptr);
    // RzBitBtn5 sets the Designer word, 2047, which is 0x7FF and is shown as 000007FF. RzBitBtn2
    // sets Operator, 138, again.
    editor->RzBitBtn5->click();
    EXPECT_EQ(editor->windowTitle(), "Account Properties - Designer");
    EXPECT_EQ(editor->working_rights(), 2047);
    EXPECT_EQ(editor->Edit1->text(), "000007FF");
    editor->RzBitBtn2->click();
    EXPECT_EQ(editor->windowTitle(), "Account Properties - Operator");
    EXPECT_EQ(editor->working_rights(), 138);

    // The browse dialog is replaced by a function. Returning an empty string acts as a cancel.
    editor->browse_dialog = [] { return QStringLiteral("/shows/main.opm"); };
    editor->RzBitBtn1->click();
    EXPECT_EQ(editor->FPRzEdit->text(), "/shows/main.opm");
    editor->browse_dialog = [] { return QString(); };
    editor->RzBitBtn1->click();
    EXPECT_EQ(editor->FPRzEdit->text(), "/shows/main.opm") << "a cancelled dialog changes nothing";

    // Designer is picked before OK, so the new entry is listed with that role and keeps the
    // browsed linked file.
    editor->Name_RzEdit->setText("des");
    editor->RzBitBtn5->click();
    editor->OK_RzBitBtn->click();
    EXPECT_EQ(entries().last(), "des   [Designer]");
    EXPECT_EQ(session.accounts.accounts().back().linked_file, "/shows/main.opm");
}

TEST_F(AccountWindows, EditingTheAdministratorKeepsItsRightsAsTheWindowShowsThem)
{
    make_users();
    select(0);
    users->Edit_RzBitBtn->click();
    const auto editors = open_editors(users);
    ASSERT_EQ(editors.size(), 1);
    TAut_EditForm* editor = editors.front();
    EXPECT_EQ(editor->windowTitle(), "Account Properties");
    EXPECT_EQ(editor->Name_RzEdit->text(), "administrator");
    EXPECT_FALSE(editor->Name_RzEdit->isEnabled());
    EXPECT_TRUE(editor->PW1_RMEdit->text().isEmpty()) << "a stored password is never shown";
    EXPECT_TRUE(editor->PW2_RMEdit->text().isEmpty());
    EXPECT_FALSE(editor->UP_Set->isEnabled());
    EXPECT_FALSE(editor->RzBitBtn2->isEnabled());
    EXPECT_FALSE(editor->RzBitBtn5->isEnabled());
    // The editor works with 0x7FF, the same word as Designer, even for the administrator.
    EXPECT_EQ(editor->working_rights(), 0x7FF);

    editor->PW1_RMEdit->setText("admin!");
    editor->PW2_RMEdit->setText("admin!");
    editor->OK_RzBitBtn->click();
    // After OK the account stores the 0x7FF the editor showed and its role becomes "Designer".
    // From then on it is listed and handled as an ordinary account.
    EXPECT_EQ(session.accounts.accounts()[0].rights, 0x7FF);
    EXPECT_EQ(session.accounts.accounts()[0].role, "Designer");
    EXPECT_EQ(entries(), QStringList{"administrator   [Designer]"});
    EXPECT_EQ(session.logged_user.login_mode, 1) << "the administrator has a password now";
    // Delete stays off right after the edit, until the row is selected again.
    EXPECT_FALSE(users->Del_RzBitBtn->isEnabled());
    // Its entry is no longer the administrator's: it may be deleted now.
    select(0);
    EXPECT_TRUE(users->Del_RzBitBtn->isEnabled());

    // Editing again with empty password fields keeps the password.
    users->Edit_RzBitBtn->click();
    TAut_EditForm* again = open_editors(users).back();
    EXPECT_FALSE(again->RzBitBtn5->isEnabled()) << "the administrator's rights stay as they are";
    again->OK_RzBitBtn->click();
    EXPECT_GE(session.accounts.find_login("administrator", QStringLiteral("admin!")), 0);
}

TEST_F(AccountWindows, DeleteRemovesOnlyTheChosenAccount)
{
    // Two accounts share the name "twin", and Engineer is left off the list. So list row 2 is the
    // Designer twin, which is account index 3.
    std::vector<account_s> accounts = {{"administrator", "", 0x37FF, "Administrator", ""},
                                       {"Engineer", "", 0x2FFF, "", ""},
                                       {"twin", "", 138, "Operator", ""},
                                       {"twin", "", 2047, "Designer", ""}};
    write_accounts(0, accounts);
    make_users();
    EXPECT_EQ(entries(),
              (QStringList{"administrator   [Administrator]", "twin   [Operator]", "twin   [Designer]"}));
    select(2);
    EXPECT_TRUE(users->Del_RzBitBtn->isEnabled());
    // The first delete is answered No and must change nothing. The second click has no answer
    // queued, and the deletion goes ahead.
    boxes.answers.push_back(platform::MsgAnswer::No);
    users->Del_RzBitBtn->click();
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].caption, "Account Properties");
    EXPECT_EQ(boxes.calls[0].text, "As you sure you want to delete user twin?");
    EXPECT_EQ(boxes.calls[0].icon, platform::MsgIcon::Warning);
    EXPECT_EQ(boxes.calls[0].buttons, platform::MsgButtons::YesNo);
    EXPECT_EQ(session.accounts.count(), 4);

    users->Del_RzBitBtn->click();
    EXPECT_EQ(entries(), (QStringList{"administrator   [Administrator]", "twin   [Operator]"}));
    ASSERT_EQ(session.accounts.count(), 3);
    // Only the chosen twin is gone. The Operator twin, with rights 138, stays at index 2, both in
    // the session and in the file.
    EXPECT_EQ(session.accounts.accounts()[2].rights, 138);
    const account_read_result_s file = read_account_bytes(file_bytes(account_file()));
    ASSERT_TRUE(file.ok);
    ASSERT_EQ(file.file.accounts.size(), 3u);
    EXPECT_EQ(file.file.accounts[2].role, "Operator");
}

TEST_F(AccountWindows, ADamagedFileIsNamedAndLeftAsItIs)
{
    // These bytes are refused by the reader. The window must name the file in an error box and
    // must not replace the file with a default one.
    const QByteArray crafted = QByteArray::fromHex("0000CA9A3B");
    {
        QFile f(account_file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(crafted);
    }
    make_users();
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].caption, "Error");
    EXPECT_EQ(boxes.calls[0].icon, platform::MsgIcon::Stop);
    EXPECT_TRUE(boxes.calls[0].text.contains(account_file())) << boxes.describe();
    EXPECT_TRUE(entries().isEmpty()) << "no account stands in for the refused ones";
    // With the file refused there is no account, so the start-up log-in reports nobody.
    EXPECT_EQ(session.accounts.startup_login(nullptr), startup_login_kind::nobody);
    // The window is deleted before the bytes are compared, so a write made at destruction would
    // also be caught.
    delete users;
    EXPECT_EQ(file_bytes(account_file()), crafted) << "the file is not overwritten, also not at the end";
}

class LoginDialog : public AccountWindows {
protected:
    // Log-in mode 1 with two hashed accounts. The op account carries a linked file, which a
    // successful log-in must copy into the session.
    void SetUp() override
    {
        AccountWindows::SetUp();
        write_accounts(1, {{"administrator", hash_password(QStringLiteral("root")), 0x37FF, "Administrator", ""},
                           {"op", hash_password(QStringLiteral("op1")), 138, "Operator", "/shows/op.opm"}});
        make_users();
        dialog = new TAut_LoginForm(session, nullptr);
    }
    void TearDown() override
    {
        // data() is null if the dialog already deleted itself, and deleting null does nothing.
        delete dialog.data();
        AccountWindows::TearDown();
    }
    void try_login(const QString& name, const QString& password)
    {
        // The name is typed as edit text in the combo box, so names that are not in its list can
        // be tried.
        dialog->Name_RzEdit->setEditText(name);
        dialog->PW_RzMEdit->setText(password);
        dialog->RzBitBtn1->click();
    }
    QPointer<TAut_LoginForm> dialog;
};

TEST_F(LoginDialog, ShowsModalOverAPlainBackdrop)
{
    EXPECT_EQ(dialog->windowTitle(), "User Login");
    EXPECT_EQ(dialog->Name_RzEdit->currentText(), "administrator");
    // The name list holds one entry, although the file has two accounts.
    EXPECT_EQ(dialog->Name_RzEdit->count(), 1);
    EXPECT_EQ(dialog->PW_RzMEdit->echoMode(), QLineEdit::Password);
    // The designed size, wider where the labels keep room for a translation 40 % longer.
    EXPECT_EQ(dialog->height(), 113);
    EXPECT_GE(dialog->width(), 276);
    EXPECT_FALSE(dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    ASSERT_TRUE(dialog->show_login());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(QApplication::activeModalWidget(), dialog.data());
    QWidget* backdrop = dialog->backdrop();
    ASSERT_NE(backdrop, nullptr);
    EXPECT_TRUE(backdrop->isVisible());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The backdrop covers the primary screen minus 30 pixels at the bottom. On a 1024x768 screen
    // it would be 1024x738 at the screen's origin.
    EXPECT_EQ(backdrop->geometry(), QRect(screen.left(), screen.top(), screen.width(), screen.height() - 30));
    // Plain: one colour, no picture of what was on the screen.
    EXPECT_TRUE(backdrop->findChildren<QLabel*>().isEmpty());
    const QImage look = backdrop->grab().toImage();
    // Two opposite corner pixels are compared to show that the backdrop is one flat colour.
    EXPECT_EQ(look.pixelColor(5, 5), look.pixelColor(look.width() - 5, look.height() - 5));
    save_gallery(dialog, QStringLiteral("aut_login_form"));

    // Neither Escape nor the window system's close gets past it.
    QTest::keyClick(dialog, Qt::Key_Escape);
    dialog->close();
    // After the deferred deletes run, the dialog still exists and is still shown.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(LoginDialog, WrongPairsAreRefusedAndTheRightOneLogsIn)
{
    ASSERT_TRUE(dialog->show_login());
    QSignalSpy logged_in(dialog.data(), &TAut_LoginForm::logged_in);
    const struct {
        const char* name;
        const char* password;
    } wrong[] = {{"op", "root"}, {"administrator", "op1"}, {"Op", "op1"}};
    for (const auto& w : wrong) {
        boxes.calls.clear();
        try_login(w.name, w.password);
        ASSERT_EQ(boxes.calls.size(), 1u) << w.name;
        EXPECT_EQ(boxes.calls[0].caption, "Error");
        EXPECT_EQ(boxes.calls[0].text, "Incorrect password.");
        EXPECT_EQ(boxes.calls[0].icon, platform::MsgIcon::Stop);
        EXPECT_EQ(dialog->PW_RzMEdit->text(), w.password) << "the dialog keeps its texts";
    }
    EXPECT_EQ(logged_in.count(), 0);
    EXPECT_EQ(session.logged_user.rights, 0);
    // After the third wrong pair "Login" waits; its timer gives it back.
    EXPECT_FALSE(dialog->RzBitBtn1->isEnabled());
    EXPECT_TRUE(dialog->Retry_Timer->enabled());
    EXPECT_GT(dialog->Retry_Timer->interval(), 0);
    EXPECT_LE(dialog->Retry_Timer->interval(), 1000);
    boxes.calls.clear();
    // The slot is called directly, because a click on a disabled button would never reach it.
    // While the wait runs, no attempt is made and no box appears.
    dialog->RzBitBtn1Click();
    EXPECT_TRUE(boxes.calls.empty()) << "no try while waiting";
    dialog->Retry_Timer->tick();
    EXPECT_TRUE(dialog->RzBitBtn1->isEnabled());

    try_login("op", "op1");
    EXPECT_EQ(logged_in.count(), 1);
    EXPECT_EQ(session.logged_user.user_name, "op");
    EXPECT_EQ(session.logged_user.rights, 138);
    EXPECT_EQ(session.logged_user.linked_file, "/shows/op.opm");
    EXPECT_EQ(session.logged_user.login_mode, 1) << "the log-in mode stays";
    // A successful log-in clears the failure count kept in the session.
    EXPECT_EQ(session.throttle.failures(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull()) << "the dialog frees itself with its backdrop";
}

TEST_F(LoginDialog, ANewDialogWaitsOutTheThrottle)
{
    // The three failures are counted in session.throttle, not in the dialog. A new dialog built on
    // the same session therefore starts with Login disabled.
    for (int i = 0; i < 3; ++i)
        try_login("op", "nope");
    delete dialog.data();
    dialog = new TAut_LoginForm(session, nullptr);
    EXPECT_FALSE(dialog->RzBitBtn1->isEnabled()) << "closing the dialog does not reset the wait";
    dialog->Retry_Timer->tick();
    EXPECT_TRUE(dialog->RzBitBtn1->isEnabled());
}

TEST_F(LoginDialog, OnLineNobodyLogsIn)
{
    // The device_on_line hook stands for the device's state. While it reports on-line, show_login
    // refuses, emits on_line_refused and deletes the dialog without showing it.
    dialog->device_on_line = [] { return true; };
    QSignalSpy refused(dialog.data(), &TAut_LoginForm::on_line_refused);
    EXPECT_FALSE(dialog->show_login());
    EXPECT_EQ(refused.count(), 1);
    EXPECT_FALSE(dialog->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(LoginDialog, ExitAsksTheProgramToEnd)
{
    ASSERT_TRUE(dialog->show_login());
    QSignalSpy exit(dialog.data(), &TAut_LoginForm::exit_requested);
    // RzBitBtn2 only emits exit_requested; this test checks nothing more than that signal.
    dialog->RzBitBtn2->click();
    EXPECT_EQ(exit.count(), 1);
}

TEST_F(LoginDialog, PasswordCheckComparesWithTheStoredAccount)
{
    // The check form compares against the stored account of the user logged in here.
    try_login("op", "op1");
    ASSERT_EQ(session.logged_user.user_name, "op");
    auto* check = new TAut_PW_CHKForm(session, nullptr);
    QPointer<TAut_PW_CHKForm> watch(check);
    EXPECT_EQ(check->windowTitle(), "Password  check");
    EXPECT_EQ(check->RzLabel1->text(), "Please enter password");
    // The designed size, wider where the label keeps room for a translation 40 % longer.
    EXPECT_EQ(check->height(), 82);
    EXPECT_GE(check->width(), 174);
    check->show();
    save_gallery(check, QStringLiteral("aut_pw_chk_form"));
    QSignalSpy accepted(check, &TAut_PW_CHKForm::password_accepted);

    boxes.calls.clear();
    check->RzMaskEdit1->setText("wrong");
    check->RzBitBtn1->click();
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].caption, "Error");
    EXPECT_EQ(boxes.calls[0].text, "Incorrect password");
    // A wrong password raises a box and empties the field.
    EXPECT_TRUE(check->RzMaskEdit1->text().isEmpty());
    EXPECT_EQ(accepted.count(), 0);

    // The account's password changed since the log-in: the new one is asked.
    session.accounts.apply_edit({false, "op", "op2", "op2", 138, ""});
    check->RzMaskEdit1->setText("op1");
    check->RzBitBtn1->click();
    EXPECT_EQ(accepted.count(), 0);
    check->RzMaskEdit1->setText("op2");
    check->RzBitBtn1->click();
    EXPECT_EQ(accepted.count(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Once the password is accepted, the form deletes itself.
    EXPECT_TRUE(watch.isNull());
}
