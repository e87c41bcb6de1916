#pragma once
// Runs the program's start-up in this process (real windows, offscreen) and frees every
// window afterwards. Message boxes are recorded and answered by `boxes`.
#include "admin/ui/aut_login_form.h"
#include "admin/ui/aut_main_form.h"
#include "app/design_windows.h"
#include "app/logo_form.h"
#include "app/main_form.h"
#include "designer/image_form.h"
#include "app/shell.h"
#include "app/startup.h"
#include "dsp/dsp_design.h"
#include "platform/clock_timer.h"
#include "support/msgbox_recorder.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>
#include <vector>

// The log-in dialog that shows; null when none does.
inline TAut_LoginForm* login_dialog_shown()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<TAut_LoginForm*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

class StartedProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(shell.run_startup(&error)) << error.toStdString();
        run_startup_login();
    }
    void TearDown() override
    {
        shell.destroy_startup_windows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The splash's single tick, as the message loop delivers it.
    void finish_splash()
    {
        if (LogoForm)
            LogoForm->Timer1->tick();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The user-management window's timer as it first fires once the main and status windows
    // show: the start-up log-in (silent with the built-in accounts).
    void run_startup_login()
    {
        if (shell.windows.Aut_MainForm)
            shell.windows.Aut_MainForm->Timer1->tick();
    }

    // The design window of slot 4 and its closing, as the shell holds them.
    TDSPDForm* current_dsp_window() { return shell.design_windows.current(); }
    void close_dsp_window() { ::close_dsp_window(shell); }
    // Modules placed in the design at (x, 20), each with its module window, and wired output 0
    // to input 0 one after the other; then the design's checks run. Empty when one of them
    // cannot be placed or wired.
    static std::vector<dsp_node_s*> place_chain(DspDesign& design,
                                                std::initializer_list<std::pair<int32_t, int32_t>> type_and_x)
    {
        std::vector<dsp_node_s*> mods;
        for (const auto& [type, x] : type_and_x) {
            dsp_node_s* m = design.add_module(type, QByteArray(), false, 0, x, 20);
            if (!m)
                return {};
            mods.push_back(m);
        }
        for (dsp_node_s* m : mods)
            design.create_component_form(m, m->title);
        for (size_t i = 1; i < mods.size(); ++i)
            if (!design.connect(mods[i - 1], 0, mods[i], 0))
                return {};
        design.design_changed(0);
        return mods;
    }
    // The Monitor window of the main window.
    QWidget* monitor_window() const { return shell.windows.MainForm ? shell.windows.MainForm->monitor_window() : nullptr; }

    MsgBoxRecorder boxes;
    ProgramShell shell;
    // The design data's fields, by their own names.
    DesignContext& ctx = shell.context;
    document_kind& editor_kind = ctx.editor_kind;
    uint8_t& app_closing = ctx.app_closing;
    uint8_t& monitor_window_shown = ctx.monitor_window_shown;
    QString& exe_dir = ctx.exe_dir;
    QStringList& picture_list = ctx.picture_list;
    Ath_State& logged_user = shell.session.logged_user;
    // The start-up windows the tests reach, by their own names.
    TMainForm*& MainForm = shell.windows.MainForm;
    TMSGForm*& MSGForm = shell.windows.MSGForm;
    TConnect_Form*& Connect_Form = shell.windows.Connect_Form;
    TDebugForm*& DebugForm = shell.windows.DebugForm;
    TTreeForm*& TreeForm = shell.windows.TreeForm;
    TViewForm*& ViewForm = shell.windows.ViewForm;
    TAttribute*& Attribute = shell.windows.Attribute;
    TDebugForm1*& DebugForm1 = shell.windows.DebugForm1;
    TModeForm*& ModeForm = shell.windows.ModeForm;
    TAboutForm*& AboutForm = shell.windows.AboutForm;
    TFm_preset*& Fm_preset = shell.windows.Fm_preset;
    TLogoForm*& LogoForm = shell.windows.LogoForm;
};
