#pragma once
// A DSP design on the program's own shell, without windows of its own: the shell's design data,
// module library and link (on the manual clock, off line), a status window to report to, and a
// design that the fixture opens once the library is loaded.
#include "app/msg_form.h"
#include "app/shell.h"
#include "dsp/dsp_design_host.h"
#include "dsp/dsp_design.h"
#include "support/attached_test_link.h"
#include "support/msgbox_recorder.h"
#include "support/test_design_services.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

class DesignShellFixture : public ::testing::Test {
public:
    // The status window and the design, opened after the library is loaded.
    void open_design()
    {
        services.set_module_windows(nullptr);
        editor_kind = document_kind::single_design;
        set_on_line(false);
        MSGForm = new TMSGForm;
        MSGForm->set_design_context(&ctx);
        design = std::make_unique<DspDesign>(env());
    }
    void close_design()
    {
        design.reset();
        delete MSGForm;
        MSGForm = nullptr;
        set_on_line(false);
    }

    // What a design of the tests works on.
    design_env_s env() { return design_env_s{ctx, library, services}; }

    dsp_wire_s* wire(dsp_node_s* from, int out, dsp_node_s* to, int in)
    {
        return design->connect(from, out, to, in);
    }

    MsgBoxRecorder boxes;
    ProgramShell shell;
    AttachedTestLink test_link{shell};
    // The processor acknowledged (true) or the link is off line (false).
    void set_on_line(bool on) { test_link.set_on_line(on); }
    TestDesignServices services{shell.context, shell.link, nullptr, &shell.windows};
    // The status window, as the shell holds it.
    TMSGForm*& MSGForm = shell.windows.MSGForm;
    DesignContext& ctx = shell.context;
    ModuleLibrary& library = shell.library;
    std::vector<parameterlist>& parameter_table = ctx.parameter_table;
    document_kind& editor_kind = ctx.editor_kind;
    std::unique_ptr<DspDesign> design;
};
