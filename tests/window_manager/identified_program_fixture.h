#pragma once
// The started program under the window manager with a compiled design in its slot and the
// processor identified on its port; the boxes are answered by the test's responder until a test
// makes them real, and real again for whatever the next test leaves.
#include "window_manager_display.h"
#include "x_display.h"

#include "app/firmware_update_fixture.h"

class IdentifiedProgramOnServer : public FirmwareUpdateFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x.connected()) << window_manager_display().toStdString();
        FirmwareUpdateFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(compile_a_design());
        identify();
        boxes.calls.clear();
    }
    void TearDown() override
    {
        boxes.install();
        FirmwareUpdateFixture::TearDown();
    }

    XServerView x{window_manager_display()};
};
