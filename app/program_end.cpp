#include "app/program_end.h"

#include "app/main_form.h"
#include "app/shell.h"
#include "comm/link_session.h"
#include "comm/mcu_update.h"
#include "comm/port_use.h"
#include "comm/ui/firmware_update_window.h"
#include "comm/ui/mcu_std_form.h"
#include "comm/ui/rs232_update_form.h"
#include "comm/ui/update_form.h"
#include "platform/debug_log.h"
#include "platform/msgbox.h"

#include <QApplication>
#include <QPointer>

#include <functional>
#include <vector>

namespace {
// Both firmware update windows (the hardware variant decides which one the menu opens).
std::vector<FirmwareUpdateWindow*> firmware_windows(const ProgramShell& shell)
{
    std::vector<FirmwareUpdateWindow*> out;
    if (shell.windows.MCU_std_fm)
        out.push_back(shell.windows.MCU_std_fm);
    if (shell.windows.Update_form)
        out.push_back(shell.windows.Update_form);
    return out;
}

// Asks whether to stop the update and exit (`running`). An update that ends by itself while
// the question shows takes the question back; the exit then asks whether to go on now
// (`ended`), so that what the user was about to press keeps its meaning: No (or a click on the
// place of the No that went) keeps the program. `ends` connects the updates' end to the
// withdrawal, for as long as its context lives.
bool stop_and_exit(const QString& running, const QString& ended,
                   const std::function<void(QObject* context, std::function<void()> withdraw)>& ends)
{
    platform::MsgBoxWithdrawal question;
    {
        QObject context;
        ends(&context, [&question] { question.withdraw(); });
        const platform::MsgAnswer a = platform::message_box(QStringLiteral("Confirm"), running, platform::MsgIcon::Question,
                                                            platform::MsgButtons::YesNo, nullptr, &question);
        if (a != platform::MsgAnswer::Withdrawn)
            return a == platform::MsgAnswer::Yes;
    }
    platform::debug_log(QStringLiteral("the update ended while its exit question showed"));
    return platform::message_box(QStringLiteral("Confirm"), ended, platform::MsgIcon::Question,
                                 platform::MsgButtons::YesNo)
        == platform::MsgAnswer::Yes;
}

void end_program(ProgramShell& shell)
{
    // The update the user chose to stop lets its port go before its window closes (which would
    // ask again).
    const PortUse& use = shell.link.port_use();
    for (FirmwareUpdateWindow* w : firmware_windows(shell))
        if (use.runs(PortOperation::McuUpdate, &w->mcu_update()))
            w->reset_update();
    // Each window that shows closes as it closes for the user (the language editor keeps its
    // table); one that refuses stays until the windows are freed.
    QList<QPointer<QWidget>> showing;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w != shell.windows.MainForm)
            showing.append(w);
    for (const QPointer<QWidget>& w : showing)
        if (w && w->isVisible())
            w->close();
    platform::debug_log(QStringLiteral("program ends"));
    QCoreApplication::exit(0);
}
} // namespace

bool updates_allow_exit(ProgramShell& shell)
{
    // The port's model says which update runs.
    const PortUse& use = shell.link.port_use();
    const auto mcu_ends = [&shell](QObject* context, const std::function<void()>& withdraw) {
        for (FirmwareUpdateWindow* w : firmware_windows(shell))
            QObject::connect(&w->mcu_update(), &McuUpdate::stopped, context, withdraw);
    };
    if (use.runs(PortOperation::McuUpdate)
        && !stop_and_exit(QStringLiteral("The firmware update is running. Stop it and exit?"),
                          QStringLiteral("The firmware update has ended. Exit now?"), mcu_ends))
        return false;
    const auto dsp_ends = [&shell](QObject* context, const std::function<void()>& withdraw) {
        for (FirmwareUpdateWindow* w : firmware_windows(shell))
            QObject::connect(&w->dsp_update(), &DspCodeUpdate::ended, context, withdraw);
        if (TRS232_Update_Form* dsp = shell.windows.RS232_Update_Form)
            QObject::connect(&dsp->update(), &DspCodeUpdate::ended, context, withdraw);
    };
    if (use.runs(PortOperation::DspUpdate)
        && !stop_and_exit(QStringLiteral("The DSP code update is running. Stop it and exit?"),
                          QStringLiteral("The DSP code update has ended. Exit now?"), dsp_ends))
        return false;
    return true;
}

void end_program_with_main_window(ProgramShell& shell)
{
    if (TMainForm* main = shell.windows.MainForm) {
        ProgramShell* s = &shell;
        QObject::connect(main, &TMainForm::main_window_closed, QCoreApplication::instance(), [s] { end_program(*s); });
    }
}
