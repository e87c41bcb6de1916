#pragma once
// Common set-up of the design tests: a fresh program (design data, module library, services
// without module windows), the program folder pointing at the fixture tables of
// tests/dsp/fixtures (catalogue, element and function-definition tables), the catalogue loaded
// and the module library registered, the status window, and the document flags as for a new
// single-processor design.
#include "app/msg_form.h"
#include "app/shell.h"
#include "core/orv.h"
#include "dsp/design_services.h"
#include "dsp/dsp_design.h"
#include "dsp/fn_library.h"
#include "support/msgbox_recorder.h"
#include "support/test_design_services.h"

#include <QLabel>
#include "support/attached_test_link.h"

#include <gtest/gtest.h>

#include <memory>

namespace design_test {

// Type ids of the fixture catalogue.
enum type_id : int32_t {
    kInput = 49,
    kOutput = 52,
    kExternalInput = 50,
    kInvert = 80,
    kDelay500x8 = 29,
    kGateBasic = 40,
    kGateSidechain = 41,
    kGateAdvanced = 42,
    kDucker = 201,
    kPinsTest = 45,
};

inline QByteArray fixture_home()
{
    return QByteArray(TESSALY_SOURCE_DIR) + "/tests/dsp/fixtures";
}

class DesignTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        old_home_ = qgetenv("TESSALY_HOME");
        qputenv("TESSALY_HOME", fixture_home());
        services.set_module_windows(nullptr);
        shell.library.load_catalogue();
        shell.library.init_dsp_function_lib();
        editor_kind = document_kind::single_design;
        set_on_line(false);
        MSGForm = new TMSGForm;
        MSGForm->set_design_context(&ctx);
        design = std::make_unique<DspDesign>(env());
    }

    void TearDown() override
    {
        design.reset();
        delete MSGForm;
        MSGForm = nullptr;
        set_on_line(false);
        qputenv("TESSALY_HOME", old_home_);
    }

    fn_descriptor_s* find_module_by_id(int32_t type_id) { return library.find_module_by_id(type_id); }

    // What a design of the tests works on.
    design_env_s env() { return design_env_s{ctx, library, services}; }

    dsp_node_s* place(int32_t type, int32_t x = 0, int32_t y = 0)
    {
        return design->add_module(type, QByteArray(), false, 0, x, y);
    }

    dsp_wire_s* wire(dsp_node_s* from, int out, dsp_node_s* to, int in)
    {
        return design->connect(from, out, to, in);
    }

    QString status_text() const { return MSGForm->SzSP_resource->text(); }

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

private:
    QByteArray old_home_;
};

} // namespace design_test
