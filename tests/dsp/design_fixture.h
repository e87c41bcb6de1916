#pragma once
// Common set-up of the design tests: a fresh program (design data, module library, services
// without module windows), the program folder pointing at the fixture tables of
// tests/dsp/fixtures (catalogue, element and function-definition tables), the catalogue loaded
// and the module library registered, the status window, and the document flags as for a new
// single-processor design.
#include "app/msg_form.h"
#include "app/shell.h"
#include "core/orv.h"
#include "dsp/dsp_design_host.h"
#include "dsp/dsp_design.h"
#include "dsp/fn_library.h"
#include "support/module_type_ids.h"
#include "support/msgbox_recorder.h"
#include "support/design_shell_fixture.h"
#include "support/test_design_services.h"

#include <QLabel>
#include "support/attached_test_link.h"

#include <gtest/gtest.h>

#include <memory>

namespace design_test {

// Type ids of the fixture catalogue.
using module_types::kInput;
using module_types::kOutput;
using module_types::kInvert;
enum type_id : int32_t {
    kExternalInput = 50,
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

class DesignTest : public DesignShellFixture {
protected:
    void SetUp() override
    {
        old_home_ = qgetenv("TESSALY_HOME");
        qputenv("TESSALY_HOME", fixture_home());
        shell.library.load_catalogue();
        shell.library.init_dsp_function_lib();
        open_design();
    }

    void TearDown() override
    {
        close_design();
        qputenv("TESSALY_HOME", old_home_);
    }

    fn_descriptor_s* find_module_by_id(int32_t type_id) { return library.find_module_by_id(type_id); }

    dsp_node_s* place(int32_t type, int32_t x = 0, int32_t y = 0)
    {
        return design->add_module(type, QByteArray(), false, 0, x, y);
    }

    QString status_text() const { return MSGForm->SzSP_resource->text(); }

private:
    QByteArray old_home_;
};

} // namespace design_test
