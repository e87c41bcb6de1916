// Address accesses, their supervision, link acquisition, the request queue and the lock
// of the user interface.
#include "comm/commands.h"
#include "comm/link_sync.h"
#include "comm/ui/link_lock.h"
#include "link_fixture.h"
#include "recording_design.h"
#include "support/file_bytes.h"

#include <QAction>
#include <QComboBox>
#include <QMainWindow>
#include <QPushButton>
#include <QToolButton>


class Access : public LinkFixture {
protected:
    void SetUp() override
    {
        LinkFixture::SetUp();
        design.kind = 1;
        link->open_design().set_design_port(design);
        // The options window's side of an access.
        QObject::connect(&link->access(), &AddressAccess::address_write_done, link.get(),
                         [this](quint16 a) { written.push_back(a); });
        QObject::connect(&link->access(), &AddressAccess::address_access_failed, link.get(), [this] { ++failures; });
        QObject::connect(link.get(), &LinkSession::mcu_values_received, link.get(),
                         [this](int, const QList<quint16>& a, const QList<quint16>& v) {
                             for (int i = 0; i < a.size(); ++i)
                                 values.emplace_back(a[i], v[i]);
                         });
    }
    void on_line()
    {
        ASSERT_TRUE(connect_window->go_on_line(link->scanner().port_name()));
        ASSERT_TRUE(wait_on_line());
    }
    // Lets the transmit timer carry the queue until the condition holds.
    bool carry(const std::function<bool()>& done)
    {
        return pump_until([&] {
            tick(link->Tx_Witch);
            return done();
        });
    }
    RecordingDesign design;
    std::vector<uint16_t> written;
    std::vector<std::pair<uint16_t, uint16_t>> values;
    int failures = 0;
};

TEST_F(Access, WriteOfThreeWordsEndsWithItsAcknowledgement)
{
    on_line();
    const uint16_t a[] = {0x1012, 0x1014, 0x1016};
    const uint16_t v[] = {1, 2, 3};
    ASSERT_EQ(link->access().rs232_address_access(a, v, 3, 1), 0);
    ASSERT_TRUE(carry([&] { return !written.empty(); }));
    EXPECT_EQ(written, std::vector<uint16_t>{0x1012});
    const auto p = payloads();
    ASSERT_GE(p.size(), 4u);
    EXPECT_EQ(p[1], hex("f2 04 1016 0003 1014 0002"));
    EXPECT_EQ(p[2], hex("f2 04 1012 0001"));
    EXPECT_EQ(p[3], hex("c4 20 00"));
    EXPECT_EQ(sim().mcu_word(0x1014), 2);
    EXPECT_EQ(link->access().marks.access_busy, 0);
    EXPECT_FALSE(link->access().cmdwait->enabled());
}

TEST_F(Access, ReadCompletesWithTheFirstReplyAndLaterRepliesStillArrive)
{
    on_line();
    sim().set_mcu_word(0x1012, 0x0102);
    sim().set_mcu_word(0x1014, 0x0304);
    const uint16_t a[] = {0x1012, 0x1014};
    const uint16_t v[] = {0, 0};
    ASSERT_EQ(link->access().rs232_address_access(a, v, 2, 0), 0);
    ASSERT_TRUE(carry([&] { return values.size() >= 2; }));
    EXPECT_EQ(link->access().marks.access_busy, 0);
    EXPECT_EQ(values, (std::vector<std::pair<uint16_t, uint16_t>>{{0x1012, 0x0102}, {0x1014, 0x0304}}));
    // Later replies of the same addresses are still forwarded.
    link->access().rs232_queue_mcu_access(a, v, 1, 0);
    ASSERT_TRUE(carry([&] { return values.size() >= 3; }));
}

// The pause before an access's frames go out is a single-shot timer: the call returns at
// once, the event loop runs on, and the access holds the sender meanwhile.
TEST_F(Access, AccessStartsAfterItsPauseTimer)
{
    on_line();
    link->access().set_access_start_delay_ms(kAccessStartDelayMs);
    const uint16_t a[] = {0x1012};
    const uint16_t v[] = {9};
    ASSERT_EQ(link->access().rs232_address_access(a, v, 1, 1), 0);
    EXPECT_TRUE(link->engine().tx_queue().empty()) << "nothing queued before the pause ends";
    EXPECT_FALSE(link->access().cmdwait->enabled());
    EXPECT_TRUE(link->access().Access_Timer->enabled());
    EXPECT_EQ(link->access().Access_Timer->interval(), kAccessStartDelayMs);
    EXPECT_EQ(link->access().rs232_address_access(a, v, 1, 1), 4) << "the access holds the sender";
    ASSERT_TRUE(tick(link->access().Access_Timer));
    EXPECT_FALSE(link->access().Access_Timer->enabled()) << "single shot";
    EXPECT_TRUE(link->access().cmdwait->enabled());
    ASSERT_TRUE(carry([&] { return !written.empty(); }));
    EXPECT_EQ(written, std::vector<uint16_t>{0x1012});
    EXPECT_EQ(sim().mcu_word(0x1012), 9);
}

// Only the write's own C4 20 00 waits for its acknowledgement: another C4 queued while the
// write waits for its pause (a preset change, a power-off) neither completes the write nor
// takes its wait (the write would then never see its acknowledgement and fail).
TEST_F(Access, AnotherControlFrameDuringTheWritesPauseDoesNotCompleteIt)
{
    // The preset change goes on to the version read: the processor this build works with.
    sim().set_hardware(build_has_advanced_hardware());
    on_line();
    link->access().set_access_start_delay_ms(kAccessStartDelayMs);
    const uint16_t a[] = {0x1012};
    const uint16_t v[] = {7};
    ASSERT_EQ(link->access().rs232_address_access(a, v, 1, 1), 0);
    link->sync().rs232_request_preset_change();
    ASSERT_TRUE(carry([&] {
        return count_sent(hex("c4 22 00")) == 1 && link->engine().tx_queue().empty() && !link->engine().awaiting_ack;
    }));
    EXPECT_TRUE(written.empty()) << "the preset change's acknowledgement is not the write's";
    EXPECT_EQ(link->access().marks.access_busy, 1);
    ASSERT_TRUE(tick(link->access().Access_Timer));
    ASSERT_TRUE(carry([&] { return !written.empty(); }));
    EXPECT_EQ(written, std::vector<uint16_t>{0x1012});
    EXPECT_EQ(sim().mcu_word(0x1012), 7);
}

TEST_F(Access, RefusalsByResultCode)
{
    const uint16_t a[] = {0x1012};
    const uint16_t v[] = {0};
    const uint8_t two[] = {0x20, 0x00};
    EXPECT_EQ(link->access().rs232_address_access(a, v, 1, 2), 2);
    EXPECT_EQ(link->access().rs232_address_access(a, v, 0, 0), 3);
    EXPECT_EQ(link->access().rs232_send_request(0xB0, two, 2), 2);
    EXPECT_EQ(link->access().rs232_send_request(0xC4, two, 0), 3);
    EXPECT_EQ(link->access().rs232_send_request(0xC4, two, 3), 2);
    EXPECT_EQ(link->access().marks.access_busy, 0) << "a refused length leaves nothing running";
    ASSERT_EQ(link->access().rs232_address_access(a, v, 1, 0), 0);
    EXPECT_EQ(link->access().rs232_send_request(0xC4, two, 2), 4);
    EXPECT_EQ(link->access().rs232_address_access(a, v, 1, 1), 4);
}

TEST_F(Access, NoProcessorFailsOnTheThirtyFirstTickAndAnUnansweredReplyAfterSeventyOneMore)
{
    const uint16_t a[] = {0x1012};
    const uint16_t v[] = {0};
    ASSERT_EQ(link->access().rs232_address_access(a, v, 1, 0), 0);
    for (int i = 1; i <= 30; ++i)
        ASSERT_TRUE(tick(link->access().cmdwait)) << i;
    EXPECT_EQ(failures, 0);
    ASSERT_TRUE(tick(link->access().cmdwait));
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(link->access().marks.access_busy, 0);

    // On line, the reply never comes.
    on_line();
    sim().faults.silent = true;
    ASSERT_EQ(link->access().rs232_address_access(a, v, 1, 0), 0);
    ASSERT_TRUE(tick(link->access().cmdwait)); // on line: now waiting for the reply
    for (int i = 1; i <= 70; ++i)
        ASSERT_TRUE(tick(link->access().cmdwait)) << i;
    EXPECT_EQ(failures, 1);
    ASSERT_TRUE(tick(link->access().cmdwait));
    EXPECT_EQ(failures, 2);
    EXPECT_FALSE(link->access().cmdwait->enabled());
}

TEST_F(Access, AcquireWhileOnLineKeepsTheLinkOpen)
{
    on_line();
    EXPECT_EQ(link->access().rs232_acquire_link(), 2);
    EXPECT_EQ(link->access().marks.link_was_on_line, 1);
    link->access().rs232_release_link();
    EXPECT_TRUE(link->Series_Comm->is_open());
    EXPECT_EQ(link->busy(LinkBusy::Background), 1);

    // Off line, the acquisition opens the link and the release closes it.
    connect_window->go_off_line();
    ASSERT_TRUE(pump_until([this] { return !link->Series_Comm->is_open(); }));
    EXPECT_EQ(link->busy(LinkBusy::Background), 0) << "cleared by the return to off line";
    // The on-line acquisition's mark ended with the connection: the next acquisition opens
    // the link.
    EXPECT_EQ(link->access().marks.link_was_on_line, 0);
    EXPECT_EQ(link->access().rs232_acquire_link(), 0);
    EXPECT_EQ(link->access().marks.link_opened_for_operation, 1);
    ASSERT_TRUE(wait_on_line());
    link->access().rs232_release_link();
    ASSERT_TRUE(pump_until([this] { return !link->Series_Comm->is_open(); }));
    EXPECT_EQ(payloads().back(), hex("d0 02"));
}

TEST_F(Access, AcquireOnAPortThatCannotOpen)
{
    link->scanner().set_port_name(QStringLiteral("/dev/tessaly-no-such-port"));
    EXPECT_EQ(link->access().rs232_acquire_link(), 1);
    EXPECT_EQ(link->busy(LinkBusy::Background), 0);
}

// ---------------------------------------------------------------- request queue

class Queue : public ::testing::Test {
protected:
    void SetUp() override { link.clock().set_manual(true); }
    RequestQueue& queue() { return link.access().requests(); }
    LinkSession link;
    LinkWindowWiring shell{link, {}};
};

TEST_F(Queue, RegistrationSlotsAndTheLimit)
{
    std::vector<comm_client_s> clients(256);
    for (int i = 0; i < 255; ++i)
        EXPECT_EQ(queue().comm_interface_register(&clients[size_t(i)]), i);
    EXPECT_EQ(queue().comm_interface_register(&clients[255]), -1);
}

TEST_F(Queue, FlushFailsEveryRequestOldestFirstAndOtherCodesDoNotComplete)
{
    MsgBoxRecorder boxes;
    std::vector<std::string> order;
    comm_client_s a{0xC4, [&] { order.push_back("a fail"); }, [&] { order.push_back("a done"); }, 0};
    comm_client_s b{0xA0, [&] { order.push_back("b fail"); }, [&] { order.push_back("b done"); }, 0};
    const int sa = queue().comm_interface_register(&a);
    const int sb = queue().comm_interface_register(&b);
    link.resume_on_line(); // the requests go straight to the sender
    const uint8_t p[2] = {1, 2};
    queue().comm_interface_request(sa, p, 2, PortOperation::MachineSave);
    queue().comm_interface_request(sb, p, 2, PortOperation::MachineSave);
    queue().comm_interface_request(sa, p, 2, PortOperation::MachineSave);
    EXPECT_EQ(queue().pending(), 3);
    queue().comm_interface_on_reply(0xA0); // not the head client's code
    EXPECT_EQ(queue().pending(), 3);
    EXPECT_TRUE(order.empty());
    queue().comm_interface_connect_error();
    QCoreApplication::processEvents();
    EXPECT_TRUE(boxes.saw("Can't connect to device"));
    EXPECT_EQ(order, (std::vector<std::string>{"a fail", "b fail", "a fail"}));
    EXPECT_EQ(queue().pending(), 0);
}

TEST_F(Queue, MalformedRequestFailsAloneAndTheNextGoesOut)
{
    std::vector<std::string> order;
    comm_client_s a{0xC4, [&] { order.push_back("a fail"); }, [&] { order.push_back("a done"); }, 0};
    const int sa = queue().comm_interface_register(&a);
    link.resume_on_line();
    const uint8_t three[3] = {1, 2, 3};
    const uint8_t two[2] = {0x20, 0};
    queue().comm_interface_request(sa, three, 3, PortOperation::MachineSave);
    EXPECT_EQ(order, std::vector<std::string>{"a fail"});
    EXPECT_EQ(queue().pending(), 0);
    queue().comm_interface_request(sa, two, 2, PortOperation::MachineSave);
    EXPECT_EQ(link.access().marks.access_busy, 1) << "the next request was handed to the sender";
}

// ---------------------------------------------------------------- user-interface lock

TEST(UiLock, FirstLockSavesStatesFurtherLocksDoNothingRestoreOnlyWhileLocked)
{
    LinkSession link;
    QMainWindow main;
    auto* scan = new QToolButton(&main);
    auto* compile = new QToolButton(&main);
    compile->setEnabled(false);
    auto* ver = new QAction(&main);
    main.addAction(ver);
    LinkLockedControls part;
    part.add(scan);
    part.add(compile);
    part.add(ver);
    QObject::connect(&link, &LinkSession::lock_changed, &main, [&](bool locked) { part.set_locked(locked); });

    link.rs232_lock_ui(0);
    EXPECT_FALSE(scan->isEnabled());
    EXPECT_FALSE(ver->isEnabled());
    link.rs232_lock_ui(0); // a second lock must not save the disabled states
    link.rs232_lock_ui(1);
    EXPECT_TRUE(scan->isEnabled());
    EXPECT_TRUE(ver->isEnabled());
    EXPECT_FALSE(compile->isEnabled()) << "a control disabled before the lock stays disabled";
    scan->setEnabled(false);
    link.rs232_lock_ui(1); // not locked: nothing to restore
    EXPECT_FALSE(scan->isEnabled());
    EXPECT_FALSE(link.rs232_ui_locked());
}

// "Detect" disables the connect window's port panel and then locks the interface; when the
// scan ends, the controls inside the panel get their own enabled states back, and a control
// that was disabled before the lock stays disabled.
TEST(UiLock, ControlsOfADisabledPanelGetTheirOwnStatesBack)
{
    LinkSession link;
    link.clock().set_manual(true);
    TConnect_Form window(link);
    window.on_RzBitBtn->setEnabled(false);
    link.scanner().start_port_detect();
    EXPECT_FALSE(window.RzPanel1->isEnabled());
    EXPECT_TRUE(link.rs232_ui_locked());
    EXPECT_FALSE(window.RzBitBtn1->isEnabled());
    EXPECT_FALSE(window.RzComboBox1->isEnabled());

    link.scanner().Connect_TimerTimer(); // no port left to try: the scan ends
    EXPECT_FALSE(link.scanner().scan_active);
    EXPECT_FALSE(link.rs232_ui_locked());
    EXPECT_TRUE(window.RzPanel1->isEnabled());
    EXPECT_TRUE(window.RzBitBtn1->isEnabled()) << "Detect";
    EXPECT_TRUE(window.RzComboBox1->isEnabled()) << "port combo";
    EXPECT_FALSE(window.on_RzBitBtn->isEnabled()) << "disabled before the lock";
}
