#pragma once
// Common set-up of the design tests: the program folder points at the fixture tables of
// tests/dsp/fixtures (catalogue, element and function-definition tables), the catalogue is
// loaded and the module library registered, the status window exists, and the document
// flags start as for a new single-processor design.
#include "core/globe.h"
#include "app/msg_form.h"
#include "core/orv.h"
#include "dsp/design_services.h"
#include "dsp/dsp_design.h"
#include "dsp/fn_library.h"
#include "support/msgbox_recorder.h"

#include <QLabel>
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
        reset_design_services();
        load_module_catalogue(nullptr);
        init_dsp_function_lib();
        sample_rate_code = 0;
        editor_kind = 1;
        device_on_line = 0;
        design_compiled = 0;
        design_modified = 0;
        parameter_table.clear();
        MSGForm = new TMSGForm;
        design = std::make_unique<DspDesign>();
    }

    void TearDown() override
    {
        design.reset();
        delete MSGForm;
        MSGForm = nullptr;
        parameter_table.clear();
        free_dsp_function_lib();
        delete module_catalogue;
        module_catalogue = nullptr;
        reset_design_services();
        qputenv("TESSALY_HOME", old_home_);
    }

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
    std::unique_ptr<DspDesign> design;

private:
    QByteArray old_home_;
};

} // namespace design_test
