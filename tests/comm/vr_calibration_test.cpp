// VR calibration through the real serial link against the processor simulator on a
// pseudo-terminal: the exact request of each button, a request while off line (the queue opens
// and closes the link) and while on line, a silent processor, "Save" through the main
// window's client, and a press while the port is open but not on line for operation.
#include "app/msg_form.h"
#include "comm/vr_calibration.h"
#include "comm/ui/rs232_adj_form.h"
#include "support/as_user.h"
#include "link_fixture.h"
#include "support/file_bytes.h"
#include "support/gallery.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>


class VrWindow : public LinkFixture {
protected:
    void make_windows() override
    {
        status = std::make_unique<TMSGForm>();
        windows.status = status.get();
        // The main window's client, as the main window registers it: its callbacks log in the
        // status window and end the calibration window's "Save".
        main_client.request_code = 0xC4;
        main_client.word = 0x2000;
        main_client.completion = [this] {
            status->add_log_line(QStringLiteral("auto save success"));
            form->save_request_ended();
        };
        main_client.failure = [this] {
            status->add_log_line(QStringLiteral("auto save fail"));
            form->save_request_ended();
        };
        const int main_slot = link->access().requests().comm_interface_register(&main_client);
        form = std::make_unique<TRS232_adj_Fm>(*link, main_slot);
        form->show(); // as the main window's "VR Calibration" opens it
    }
    void TearDown() override
    {
        LinkFixture::TearDown();
        form.reset();
        status.reset();
    }
    VrCalibration& model() { return form->calibration(); }
    bool buttons_enabled() const
    {
        const bool on = form->RzBitBtn1->isEnabled();
        EXPECT_EQ(form->RzBitBtn2->isEnabled(), on);
        EXPECT_EQ(form->RzBitBtn3->isEnabled(), on);
        return on;
    }
    QString vr_log() const { return form->RzMemo1->toPlainText(); }
    QString status_log() const { return status->MSG_RzRichEdit->toPlainText(); }
    // Until the request has ended and the link the queue opened has closed again.
    bool run_to_end()
    {
        return pump_until([this] {
            link->clock().tick(link->Tx_Witch);
            return buttons_enabled() && !link->Series_Comm->is_open();
        });
    }

    comm_client_s main_client;
    std::unique_ptr<TMSGForm> status;
    std::unique_ptr<TRS232_adj_Fm> form;
};

TEST_F(VrWindow, StartsIdleWithInputOne)
{
    EXPECT_EQ(form->windowTitle(), "VR Calibration");
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(form->RzLabel6->text(), "VR Number (VR1 ~ VR8)");
    EXPECT_EQ(form->RzSpinEdit1->value(), 1);
    EXPECT_EQ(form->RzSpinEdit1->minimum(), 1);
    EXPECT_EQ(form->RzSpinEdit1->maximum(), 8);
    EXPECT_EQ(form->RzBitBtn1->text(), "Minimum");
    EXPECT_EQ(form->RzBitBtn2->text(), "Maximum");
    EXPECT_EQ(form->RzBitBtn3->text(), "Save");
    EXPECT_TRUE(buttons_enabled());
    EXPECT_FALSE(model().Timer1->enabled());
    EXPECT_EQ(model().Timer1->interval(), kVrTimerMs);
    EXPECT_GE(model().own_slot(), 0);
}

// Off line each press opens the link through the queue, sends exactly its request and
// closes the link again.
TEST_F(VrWindow, EachButtonSendsItsRequestOffLine)
{
    struct press_case {
        int vr;
        QPushButton* TRS232_adj_Fm::*button;
        const char* frame;
    };
    const press_case cases[] = {
        {1, &TRS232_adj_Fm::RzBitBtn1, "a0 01 01"},
        {8, &TRS232_adj_Fm::RzBitBtn2, "a0 08 00"},
        {5, &TRS232_adj_Fm::RzBitBtn1, "a0 05 01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        sim().received.clear();
        ASSERT_TRUE(as_user::type_into_spin_box(form->RzSpinEdit1, QString::number(c.vr)));
        (form.get()->*c.button)->click();
        EXPECT_FALSE(buttons_enabled());
        EXPECT_TRUE(model().Timer1->enabled());
        EXPECT_EQ(model().client_slot, model().own_slot());
        EXPECT_TRUE(sim().received.empty()) << "the request waits for the timer";
        ASSERT_TRUE(tick(model().Timer1));
        EXPECT_FALSE(model().Timer1->enabled());
        ASSERT_TRUE(run_to_end());
        EXPECT_EQ(sent(), (std::vector<QByteArray>{hex("d0 01"), hex(c.frame), hex("d0 02")}));
        EXPECT_EQ(sim().calibrations.back(), std::make_pair(c.vr, int(uint8_t(hex(c.frame)[2]))));
    }
    EXPECT_EQ(vr_log().count("VR adjust successful"), 3);
    EXPECT_FALSE(vr_log().contains("fail"));
    EXPECT_EQ(link->state(), LinkState::Probing);
}

TEST_F(VrWindow, PressWhileOnLineUsesTheOpenLinkAndLeavesItOpen)
{
    ASSERT_TRUE(connect_window->go_on_line(link->scanner().port_name()));
    ASSERT_TRUE(wait_on_line());
    ASSERT_TRUE(as_user::type_into_spin_box(form->RzSpinEdit1, QStringLiteral("3")));
    form->RzBitBtn1->click();
    ASSERT_TRUE(tick(model().Timer1));
    EXPECT_FALSE(model().Timer1->enabled()) << "sent at the first tick";
    ASSERT_TRUE(pump_until([this] {
        link->clock().tick(link->Tx_Witch);
        return vr_log().contains("VR adjust successful");
    }));
    EXPECT_TRUE(buttons_enabled());
    EXPECT_EQ(count_sent(hex("a0 03 01")), 1);
    EXPECT_EQ(count_sent(hex("d0 02")), 0);
    EXPECT_TRUE(link->device_on_line());
}

// "Save" goes through the main window's client: its result is in the "System Status" log,
// not in the window's log, and it enables the buttons again.
TEST_F(VrWindow, SaveOffLineLogsInTheStatusWindow)
{
    form->RzBitBtn3->click();
    EXPECT_FALSE(buttons_enabled());
    ASSERT_TRUE(tick(model().Timer1));
    ASSERT_TRUE(run_to_end());
    EXPECT_EQ(sent(), (std::vector<QByteArray>{hex("d0 01"), hex("c4 20 00"), hex("d0 02")}));
    EXPECT_EQ(sim().commits, 1);
    EXPECT_TRUE(status_log().contains("auto save success"));
    EXPECT_TRUE(vr_log().isEmpty());
    EXPECT_TRUE(sim().calibrations.empty());
}

TEST_F(VrWindow, SilentProcessorFailsTheRequestAndEnablesTheButtons)
{
    sim().faults.silent = true;
    form->RzBitBtn2->click();
    ASSERT_TRUE(tick(model().Timer1));
    ASSERT_TRUE(wait_received(1));
    for (int i = 0; i < 10 && link->Series_Comm->is_open(); ++i)
        tick(link->Writ_Timer);
    for (int i = 0; i <= kOnLineWaitTicks && link->access().cmdwait->enabled(); ++i)
        tick(link->access().cmdwait);
    ASSERT_TRUE(wait_link_quiet(*link));
    EXPECT_TRUE(boxes.saw("Can't connect to device")) << boxes.describe();
    EXPECT_EQ(vr_log(), "VR adjust fail");
    EXPECT_TRUE(buttons_enabled());
    EXPECT_FALSE(model().busy());

    // The next press works once the processor answers.
    sim().faults.silent = false;
    form->RzBitBtn2->click();
    ASSERT_TRUE(tick(model().Timer1));
    ASSERT_TRUE(run_to_end());
    EXPECT_TRUE(vr_log().endsWith("VR adjust successful"));
}

// A press while the port is open but the link is not on line for operation waits with the
// buttons disabled until the port has closed; then the queue opens a link of its own. While
// D0 02 waits for its acknowledgement the processor still counts as on line: a request sent
// then would go out behind D0 02 and be lost when the port closes.
TEST_F(VrWindow, PressWaitsWhileThePortIsOpenAndNotOnLineForOperation)
{
    struct open_case {
        const char* what;
        std::function<void()> open;
        LinkState state;
    };
    const open_case cases[] = {
        {"connecting",
         [this] {
             sim().faults.silent = true;
             ASSERT_TRUE(connect_window->go_on_line(link->scanner().port_name()));
         },
         LinkState::Connecting},
        {"closing",
         [this] {
             ASSERT_TRUE(connect_window->go_on_line(link->scanner().port_name()));
             ASSERT_TRUE(wait_on_line());
             sim().faults.no_ack = -1;
             connect_window->go_off_line();
         },
         LinkState::Closing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim().received.clear();
        c.open();
        ASSERT_EQ(link->state(), c.state);
        ASSERT_TRUE(as_user::type_into_spin_box(form->RzSpinEdit1, QStringLiteral("2")));
        form->RzBitBtn2->click();
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(tick(model().Timer1)) << "still waiting " << i;
            deliver_posted(); // the processor does not answer: nothing else can arrive
        }
        EXPECT_FALSE(buttons_enabled());
        EXPECT_EQ(count_sent(hex("a0 02 00")), 0);
        EXPECT_EQ(link->access().requests().pending(), 0);

        // The port closes by the failure rules (ten time-outs of the acknowledgement).
        for (int i = 0; i < 10 && link->Series_Comm->is_open(); ++i)
            tick(link->Writ_Timer);
        ASSERT_FALSE(link->Series_Comm->is_open());
        sim_pty->poll(); // the repeats written before the port closed are on the line
        sim().faults = ProcSimFaults{};
        sim().received.clear();
        ASSERT_TRUE(tick(model().Timer1));
        EXPECT_FALSE(model().Timer1->enabled());
        ASSERT_TRUE(run_to_end());
        EXPECT_EQ(sent(), (std::vector<QByteArray>{hex("d0 01"), hex("a0 02 00"), hex("d0 02")}));
        EXPECT_TRUE(vr_log().endsWith("VR adjust successful"));
    }
    EXPECT_FALSE(vr_log().contains("fail"));
    save_gallery(form.get(), QStringLiteral("vr_calibration"));
}

TEST(VrCalibrationModel, InputNumbersOutsideOneToEightAreRefused)
{
    LinkSession link;
    link.clock().set_manual(true);
    VrCalibration vr(link);
    for (int bad : {0, 9, -1, 256}) {
        EXPECT_FALSE(vr.press_adjust(bad, true)) << bad;
        EXPECT_FALSE(vr.Timer1->enabled()) << bad;
        EXPECT_FALSE(vr.busy()) << bad;
    }
    EXPECT_FALSE(vr.press_save()) << "no main window client";
    EXPECT_TRUE(vr.press_adjust(8, false));
    EXPECT_EQ(vr.payload, (std::array<uint8_t, 2>{8, 0}));
    EXPECT_FALSE(vr.press_adjust(1, true)) << "one press at a time";
    EXPECT_EQ(vr.payload, (std::array<uint8_t, 2>{8, 0}));
}
