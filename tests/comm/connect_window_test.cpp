// The connect window's messages: "Data synchronize" without a design or with an uncompiled one,
// the detect animation, the power buttons, and the status line of a synchronised link.
#include "link_fixture.h"
#include "admin/ath_state.h"
#include "recording_design.h"
#include "support/file_bytes.h"

#include <QLabel>
#include <QPushButton>


// Installs a RecordingDesign as the link's design port, so each test sets what the connect window
// reads about the design.
class ConnectWindow : public LinkFixture {
protected:
    void make_windows() override { link->open_design().set_design_port(design); }
    RecordingDesign design;
};

TEST_F(ConnectWindow, DataSynchronizeNeedsACompiledDesign)
{
    struct case_s {
        const char* what;
        bool open;
        bool compiled;
        const char* text;
    };
    const case_s cases[] = {
        {"no design", false, false, "No working edit window"},
        {"not compiled", true, false, "Design has not been compiled"},
    };
    // Each case yields exactly one Stop box captioned Error, and the link is left untouched: port
    // closed, no synchronisation, probing not suspended, title unchanged.
    for (const case_s& c : cases) {
        SCOPED_TRACE(c.what);
        // The box record is cleared per case so the count of one covers only that click.
        boxes.calls.clear();
        // Kind 1 goes with an open design window and 2 with none.
        design.kind = c.open ? 1 : 2;
        design.window_open = c.open;
        design.compiled = c.compiled;
        connect_window->on_RzBitBtn->click();
        ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
        EXPECT_EQ(boxes.calls[0].caption, "Error");
        EXPECT_EQ(boxes.calls[0].text, c.text);
        EXPECT_EQ(boxes.calls[0].icon, platform::MsgIcon::Stop);
        EXPECT_FALSE(link->Series_Comm->is_open()) << "nothing else happens";
        EXPECT_FALSE(link->sync().in_progress());
        EXPECT_FALSE(link->scanner().probe_suspended());
        EXPECT_EQ(connect_window->windowTitle(), "Communication off");
    }
}

TEST_F(ConnectWindow, DataSynchronizeWithACompiledDesignGoesOnLineAndChangesThePreset)
{
    design.kind = 1;
    design.window_open = true;
    design.compiled = true;
    design.preset_slot = 2;
    // A compiled design makes the click go on line and set the preset from preset_slot.
    connect_window->on_RzBitBtn->click();
    EXPECT_EQ(connect_window->windowTitle(), "Data synchronize");
    EXPECT_TRUE(link->sync().in_progress());
    // Ticking the transmit timer moves queued frames to the simulator until two have arrived: on
    // line mode d0 01, then the preset change c4 22 02.
    ASSERT_TRUE(pump_until([this] {
        tick(link->Tx_Witch);
        return received() >= 2;
    }));
    EXPECT_EQ(payloads()[0], hex("d0 01"));
    EXPECT_EQ(payloads()[1], hex("c4 22 02"));
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
}

TEST_F(ConnectWindow, DataSynchronizeOnAPortThatCannotOpenStaysOff)
{
    design.kind = 1;
    design.window_open = true;
    design.compiled = true;
    // A port name that does not exist makes the open fail.
    link->scanner().set_port_name(QStringLiteral("/dev/tessaly-no-such-port"));
    QStringList log;
    QObject::connect(link.get(), &LinkSession::status_line, link.get(), [&](const QString& t, int) { log << t; });
    connect_window->on_RzBitBtn->click();
    // The failure is reported once on the status line; the title stays off and the button stays
    // enabled for another try.
    EXPECT_EQ(log, QStringList{"Com port can't open: /dev/tessaly-no-such-port"});
    EXPECT_EQ(connect_window->windowTitle(), "Communication off");
    EXPECT_TRUE(connect_window->on_RzBitBtn->isEnabled());
    EXPECT_TRUE(boxes.calls.empty());
}

TEST_F(ConnectWindow, DetectAnimatesOneTwoThreeDotsThenStartsAgain)
{
    // Detection starts the 500 ms timer with the bare text showing.
    connect_window->start_port_detect();
    EXPECT_TRUE(connect_window->Timer1->enabled());
    EXPECT_EQ(connect_window->Timer1->interval(), 500);
    const QString bare = QStringLiteral("Detecting port, please wait");
    EXPECT_EQ(connect_window->status_line(), bare);
    // Each tick adds a dot up to three, the fourth tick returns to the bare text, and the cycle
    // starts again.
    const QStringList want = {bare + ".", bare + "..", bare + "...", bare, bare + "."};
    QStringList got;
    for (int i = 0; i < want.size(); ++i) {
        connect_window->Timer1->tick();
        got << connect_window->status_line();
    }
    EXPECT_EQ(got, want);
}

TEST_F(ConnectWindow, PowerButtonsWriteTheirRawFramesOffLineAndTheControlFrameOnLine)
{
    // Off line, each power button writes its raw frame straight to the port, the same bytes
    // frame::build gives for c4 00 01 and c4 00 00.
    connect_window->PWN_RzButtonClick();
    ASSERT_TRUE(wait_received(1));
    EXPECT_EQ(sim().received.back(), hex("aa c5 00 c4 00 01 8a"));
    connect_window->PWO_RzButtonClick();
    ASSERT_TRUE(wait_received(2));
    EXPECT_EQ(sim().received.back(), hex("aa c5 00 c4 00 00 89"));
    EXPECT_FALSE(sim().powered);

    // Once on line, the on button queues nothing and the off button queues c4 00 00 through the
    // engine, so it arrives as a payload only after the transmit timer is ticked.
    ASSERT_TRUE(connect_window->go_on_line(link->scanner().port_name()));
    ASSERT_TRUE(wait_on_line());
    const size_t before = received();
    connect_window->PWN_RzButtonClick(); // nothing while on line
    connect_window->PWO_RzButtonClick();
    ASSERT_TRUE(pump_until([&] {
        tick(link->Tx_Witch);
        return received() > before;
    }));
    EXPECT_EQ(payloads().back(), hex("c4 00 00"));
}

TEST_F(ConnectWindow, SynchronisedLinkShowsItsPort)
{
    // The communication_on signal puts the port name into the status line.
    emit link->communication_on(QStringLiteral("/dev/ttyS7"));
    EXPECT_EQ(connect_window->status_line(), "Machine on /dev/ttyS7");
}

// With log-in mode on, "Data synchronize" never connects by itself: the password check does.
TEST_F(ConnectWindow, DataSynchronizeWithLogInModeAsksForThePassword)
{
    design.kind = 1;
    design.window_open = true;
    design.compiled = true;
    Ath_State user;
    user.login_mode = 1;
    // The logged user's login mode 1 turns the click into one password_check_requested signal.
    connect_window->set_logged_user(&user);
    int asked = 0;
    QObject::connect(connect_window.get(), &TConnect_Form::password_check_requested, connect_window.get(),
                     [&] { ++asked; });
    connect_window->on_RzBitBtn->click();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(link->Series_Comm->is_open());
    EXPECT_FALSE(link->sync().in_progress());
    EXPECT_TRUE(boxes.calls.empty());
}
