// The program's ways out with its message loop running as the entry runs it: the log-in
// dialog's "Exit" (at the start, after "Logout", and after "Logout" with an account file the
// program refused) and the operator's Monitor "Exit" answered Yes and No. Each run is a process
// of its own (a death test): the program has ended when its message loop returned by itself;
// a loop that still turns many times after the press has kept the program running, whatever
// it shows.
#include "admin/account_file.h"
#include "admin/ath_state.h"
#include "admin/password_hash.h"
#include "admin/rights.h"
#include "admin/ui/aut_login_form.h"
#include "admin/ui/aut_main_form.h"
#include "app/logo_form.h"
#include "app/main_form.h"
#include "app/program_end.h"
#include "app/shell.h"
#include "designer/image_form.h"
#include "platform/clock_timer.h"
#include "support/msgbox_recorder.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {
// The message loop ended by the run itself: the program did not end.
constexpr int kProgramKeptRunning = 77;
// Turns of the message loop after the press: a program told to end has long left its loop.
constexpr int kTurnsAfterThePress = 20;
// A run that never returns (a real modal box waiting) is ended from inside.
constexpr unsigned kHungRunSeconds = 120;

enum class end_run_accounts {
    login_required, // "administrator" with a password and more than 3 accounts
    refused,        // a file of more accounts than a file may hold
    operator_alone, // "administrator" without a password, with the operator's word
};

QByteArray end_run_account_bytes(end_run_accounts accounts)
{
    switch (accounts) {
    case end_run_accounts::login_required:
        return write_account_bytes(1, {{"administrator", hash_password(QStringLiteral("adm1")), 0x37FF, "Administrator", ""},
                                       {"Engineer", "", 0x2FFF, "", ""},
                                       {"ZEPHA", "", 0xFFFF, "", ""},
                                       {"des", hash_password(QStringLiteral("des1")), kDesignerRights, "Designer", ""}});
    case end_run_accounts::refused: {
        std::vector<account_s> list{{"administrator", "", 0x37FF, "Administrator", ""}};
        for (int i = 1; i <= kMaxAccounts; ++i)
            list.push_back({"u" + QByteArray::number(i), "", kOperatorRights, "Operator", ""});
        return write_account_bytes(1, list);
    }
    case end_run_accounts::operator_alone:
        return write_account_bytes(0, {{"administrator", "", kOperatorRights, "Operator", ""}});
    }
    return {};
}

TAut_LoginForm* shown_login_dialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<TAut_LoginForm*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

QString shown_windows()
{
    QStringList names;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            names << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
    names.sort();
    return names.join(QStringLiteral(", "));
}

// Name and password typed into the log-in dialog, then "Login" pressed; false when no dialog
// showed or it stayed.
bool log_in_by_keys(const char* name, const char* password)
{
    TAut_LoginForm* dialog = shown_login_dialog();
    if (!dialog)
        return false;
    dialog->Name_RzEdit->lineEdit()->selectAll();
    QTest::keyClicks(dialog->Name_RzEdit->lineEdit(), QString::fromLatin1(name));
    QTest::keyClicks(dialog->PW_RzMEdit, QString::fromLatin1(password));
    QTest::mouseClick(dialog->RzBitBtn1, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return !shown_login_dialog();
}

// The presses: false when their button does not show.
bool press_login_exit(ProgramShell&)
{
    TAut_LoginForm* dialog = shown_login_dialog();
    if (!dialog)
        return false;
    QTest::mouseClick(dialog->RzBitBtn2, Qt::LeftButton);
    return true;
}

bool press_monitor_exit(ProgramShell& shell)
{
    TImageForm* monitor = shell.windows.MainForm->monitor_window();
    if (!monitor || !monitor->isVisible())
        return false;
    QTest::mouseClick(monitor->RzToolbarButton5, Qt::LeftButton);
    return true;
}

// What happens before the message loop runs: false when it did not go as planned.
bool nothing_before(ProgramShell&) { return true; }

bool designer_logs_in_and_out(ProgramShell& shell)
{
    if (!log_in_by_keys("des", "des1") || shell.session.logged_user.rights != kDesignerRights)
        return false;
    shell.windows.MainForm->Logour->trigger();
    return shown_login_dialog() != nullptr;
}

// Nobody is logged in (the account file was refused); "Logout" shows the dialog all the same.
bool log_out(ProgramShell& shell)
{
    if (!shell.session.accounts.file_refused() || shell.session.logged_user.rights != 0)
        return false;
    shell.windows.MainForm->Logour->trigger();
    return shown_login_dialog() != nullptr;
}

// One way out: the accounts the program starts with, what happens before the message loop
// runs, the press in its first turn, the answers to the boxes, and how the run ends.
struct program_end_case_s {
    const char* name;
    end_run_accounts accounts;
    bool (*before)(ProgramShell&);
    bool (*press)(ProgramShell&);
    std::vector<platform::MsgAnswer> answers;
    const char* asked; // a box the press asks ("" none)
    bool ends;         // else the program keeps running with `still_shown` showing
    const char* still_shown;
};

void PrintTo(const program_end_case_s& c, std::ostream* os)
{
    *os << c.name;
}

// Links the build's installation files into `home` (a program folder of this run's own).
void link_installation_into(const QString& home)
{
    const QDir installed(QStringLiteral(TESSALY_BIN_DIR));
    const QDir data(QStringLiteral(TESSALY_SOURCE_DIR "/data"));
    for (const QString& name : data.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
        QFile::link(installed.filePath(name), QDir(home).filePath(name));
}

// Runs the program in this process as the entry does, presses, and ends the process: 0 when
// the run went as the case says, 1 otherwise, with a report on stderr.
[[noreturn]] void run_program_end_case(const program_end_case_s& c)
{
    alarm(kHungRunSeconds);
    QTemporaryDir home;
    link_installation_into(home.path());
    qputenv("TESSALY_HOME", home.path().toLocal8Bit());
    {
        QFile f(QDir(home.path()).filePath(QStringLiteral("AUD.DAT")));
        if (!f.open(QIODevice::WriteOnly) || f.write(end_run_account_bytes(c.accounts)) < 0)
            std::_Exit(2);
    }
    MsgBoxRecorder boxes;
    std::string report;
    bool ok = true;
    {
        ProgramShell shell;
        QString error;
        if (!shell.run_startup(&error)) {
            std::fprintf(stderr, "start-up failed: %s\n", qPrintable(error));
            std::_Exit(2);
        }
        end_program_with_main_window(shell);
        // The splash's tick and the start-up log-in, as the loop's first turns run them.
        if (TLogoForm* logo = shell.windows.LogoForm)
            logo->Timer1->tick();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shell.windows.Aut_MainForm->Timer1->tick();
        if (!c.before(shell)) {
            ok = false;
            report += "FAILED: what comes before the press did not go as planned\n" + boxes.describe();
        }
        boxes.calls.clear();
        boxes.answers.assign(c.answers.begin(), c.answers.end());

        bool pressed = false;
        int turns = 0;
        std::function<void()> turn = [&turns, &turn] {
            if (++turns >= kTurnsAfterThePress)
                QCoreApplication::exit(kProgramKeptRunning);
            else
                QTimer::singleShot(0, turn);
        };
        QTimer::singleShot(0, [&] {
            pressed = c.press(shell);
            QTimer::singleShot(0, turn);
        });
        const int rc = QApplication::exec();
        const bool ended = rc != kProgramKeptRunning;
        const QString shown = shown_windows();
        report += std::string("boxes asked:\n") + boxes.describe();
        report += ended ? "the program ended\n" : "the program kept running, showing: " + shown.toStdString() + "\n";
        if (!pressed) {
            ok = false;
            report += "FAILED: the button to press did not show\n";
        }
        if (ended != c.ends) {
            ok = false;
            report += c.ends ? "FAILED: the program should have ended\n" : "FAILED: the program should have kept running\n";
        }
        if (!ended && !c.ends && !shown.split(QStringLiteral(", ")).contains(QLatin1String(c.still_shown))) {
            ok = false;
            report += std::string("FAILED: ") + c.still_shown + " should still show\n";
        }
        if (*c.asked && !boxes.saw(QLatin1String(c.asked))) {
            ok = false;
            report += std::string("FAILED: \"") + c.asked + "\" was not asked\n";
        }
        shell.destroy_startup_windows();
    }
    std::fputs(report.c_str(), stderr);
    std::fflush(stderr);
    std::_Exit(ok ? 0 : 1);
}

class ProgramEnd : public ::testing::TestWithParam<program_end_case_s> {};
} // namespace

TEST_P(ProgramEnd, TheWayOutEndsTheProgramOrKeepsItAsAnswered)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(run_program_end_case(GetParam()), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(
    WaysOut, ProgramEnd,
    ::testing::Values(
        program_end_case_s{"StartUpLoginExit", end_run_accounts::login_required, nothing_before, press_login_exit,
                           {}, "", true, ""},
        program_end_case_s{"LoginExitAfterLogout", end_run_accounts::login_required, designer_logs_in_and_out,
                           press_login_exit, {}, "", true, ""},
        program_end_case_s{"LoginExitWithARefusedAccountFile", end_run_accounts::refused, log_out, press_login_exit,
                           {}, "", true, ""},
        program_end_case_s{"OperatorsMonitorExitYes", end_run_accounts::operator_alone, nothing_before,
                           press_monitor_exit, {platform::MsgAnswer::Yes}, "Exit now?", true, ""},
        program_end_case_s{"OperatorsMonitorExitNo", end_run_accounts::operator_alone, nothing_before,
                           press_monitor_exit, {platform::MsgAnswer::No}, "Exit now?", false, "ImageForm"}),
    [](const ::testing::TestParamInfo<program_end_case_s>& info) { return std::string(info.param.name); });
