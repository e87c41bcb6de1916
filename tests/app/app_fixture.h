#pragma once
// Runs the program's start-up in this process (real windows, offscreen) and frees every
// window afterwards. Message boxes are recorded and answered by `boxes`.
#include "app/logo_form.h"
#include "app/startup.h"
#include "platform/vcl_timer.h"
#include "support/msgbox_recorder.h"

#include <QCoreApplication>
#include <QEvent>
#include <gtest/gtest.h>

class StartedProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(run_startup(&error)) << error.toStdString();
    }
    void TearDown() override
    {
        destroy_startup_windows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The splash's single tick, as the message loop delivers it.
    static void finish_splash()
    {
        if (LogoForm)
            LogoForm->Timer1->tick();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    MsgBoxRecorder boxes;
};
