// Address accesses, their supervision, link acquisition, the request queue and the lock
// of the user interface.
#include "comm/commands.h"
#include "app/comm_hooks.h"
#include "app/shell.h"
#include "link_fixture.h"

#include <QAction>
#include <QMainWindow>
#include <QToolButton>

namespace {
QByteArray hex(const char* h) { return QByteArray::fromHex(QByteArray(h).replace(' ', "")); }
} // namespace

class Access : public LinkFixture {
protected:
    void SetUp() override
    {
        LinkFixture::SetUp();
        auto& r = comm_hook_receivers();
        r.option_reply_written = [this](uint16_t a) { written.push_back(a); };
        r.option_reply_failed = [this] { ++failures; };
        r.option_reply_value = [this](uint16_t a, uint16_t v) { values.emplace_back(a, v); };
        editor_kind = document_kind::single_design;
    }
    void TearDown() override
    {
        comm_hook_receivers() = CommHookReceivers{};
        LinkFixture::TearDown();
    }
    ProgramShell shell; // the open design's kind
    document_kind& editor_kind = shell.context.editor_kind;
    void on_line()
    {
        ASSERT_TRUE(Connect_Form->go_on_line(Connect_Form->port_name));
        ASSERT_TRUE(pump_until([] { return device_on_line != 0; }));
    }
    // Lets the transmit timer carry the queue until the condition holds.
    bool carry(const std::function<bool()>& done)
    {
        return pump_until([&] {
            tick(COM_Form->Tx_Witch);
            return done();
        });
    }
    std::vector<uint16_t> written;
    std::vector<std::pair<uint16_t, uint16_t>> values;
    int failures = 0;
};

TEST_F(Access, WriteOfThreeWordsEndsWithItsAcknowledgement)
{
    on_line();
    const uint16_t a[] = {0x1012, 0x1014, 0x1016};
    const uint16_t v[] = {1, 2, 3};
    ASSERT_EQ(rs232_address_access(a, v, 3, 1), 0);
    ASSERT_TRUE(carry([&] { return !written.empty(); }));
    EXPECT_EQ(written, std::vector<uint16_t>{0x1012});
    const auto p = payloads();
    ASSERT_GE(p.size(), 4u);
    EXPECT_EQ(p[1], hex("f2 04 1016 0003 1014 0002"));
    EXPECT_EQ(p[2], hex("f2 04 1012 0001"));
    EXPECT_EQ(p[3], hex("c4 20 00"));
    EXPECT_EQ(sim().mcu_word(0x1014), 2);
    EXPECT_EQ(access_busy, 0);
    EXPECT_FALSE(COM_Form->cmdwait->enabled());
}

TEST_F(Access, ReadCompletesWithTheFirstReplyAndLaterRepliesStillArrive)
{
    on_line();
    sim().set_mcu_word(0x1012, 0x0102);
    sim().set_mcu_word(0x1014, 0x0304);
    const uint16_t a[] = {0x1012, 0x1014};
    const uint16_t v[] = {0, 0};
    ASSERT_EQ(rs232_address_access(a, v, 2, 0), 0);
    ASSERT_TRUE(carry([&] { return values.size() >= 2; }));
    EXPECT_EQ(access_busy, 0);
    EXPECT_EQ(values, (std::vector<std::pair<uint16_t, uint16_t>>{{0x1012, 0x0102}, {0x1014, 0x0304}}));
    // Later replies of the same addresses are still forwarded.
    rs232_queue_mcu_access(a, v, 1, 0);
    ASSERT_TRUE(carry([&] { return values.size() >= 3; }));
}

TEST_F(Access, RefusalsByResultCode)
{
    const uint16_t a[] = {0x1012};
    const uint16_t v[] = {0};
    const uint8_t two[] = {0x20, 0x00};
    EXPECT_EQ(rs232_address_access(a, v, 1, 2), 2);
    EXPECT_EQ(rs232_address_access(a, v, 0, 0), 3);
    EXPECT_EQ(rs232_send_request(0xB0, two, 2), 2);
    EXPECT_EQ(rs232_send_request(0xC4, two, 0), 3);
    EXPECT_EQ(rs232_send_request(0xC4, two, 3), 2);
    EXPECT_EQ(access_busy, 0) << "a refused length leaves nothing running";
    ASSERT_EQ(rs232_address_access(a, v, 1, 0), 0);
    EXPECT_EQ(rs232_send_request(0xC4, two, 2), 4);
    EXPECT_EQ(rs232_address_access(a, v, 1, 1), 4);
}

TEST_F(Access, NoProcessorFailsOnTheThirtyFirstTickAndAnUnansweredReplyAfterSeventyOneMore)
{
    const uint16_t a[] = {0x1012};
    const uint16_t v[] = {0};
    ASSERT_EQ(rs232_address_access(a, v, 1, 0), 0);
    for (int i = 1; i <= 30; ++i)
        ASSERT_TRUE(tick(COM_Form->cmdwait)) << i;
    EXPECT_EQ(failures, 0);
    ASSERT_TRUE(tick(COM_Form->cmdwait));
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(access_busy, 0);

    // On line, the reply never comes.
    on_line();
    sim().faults.silent = true;
    ASSERT_EQ(rs232_address_access(a, v, 1, 0), 0);
    ASSERT_TRUE(tick(COM_Form->cmdwait)); // on line: now waiting for the reply
    for (int i = 1; i <= 70; ++i)
        ASSERT_TRUE(tick(COM_Form->cmdwait)) << i;
    EXPECT_EQ(failures, 1);
    ASSERT_TRUE(tick(COM_Form->cmdwait));
    EXPECT_EQ(failures, 2);
    EXPECT_FALSE(COM_Form->cmdwait->enabled());
}

TEST_F(Access, AcquireWhileOnLineKeepsTheLinkOpen)
{
    on_line();
    EXPECT_EQ(rs232_acquire_link(), 2);
    EXPECT_EQ(link_was_on_line, 1);
    rs232_release_link();
    EXPECT_TRUE(COM_Form->Series_Comm->is_open());
    EXPECT_EQ(background_operation, 1);

    // Off line, the acquisition opens the link and the release closes it.
    Connect_Form->go_off_line();
    ASSERT_TRUE(pump_until([] { return !COM_Form->Series_Comm->is_open(); }));
    EXPECT_EQ(background_operation, 0) << "cleared by the return to off line";
    link_was_on_line = 0;
    EXPECT_EQ(rs232_acquire_link(), 0);
    EXPECT_EQ(link_opened_for_operation, 1);
    ASSERT_TRUE(pump_until([] { return device_on_line != 0; }));
    rs232_release_link();
    ASSERT_TRUE(pump_until([] { return !COM_Form->Series_Comm->is_open(); }));
    EXPECT_EQ(payloads().back(), hex("d0 02"));
}

TEST_F(Access, AcquireOnAPortThatCannotOpen)
{
    Connect_Form->port_name = QStringLiteral("/dev/tessaly-no-such-port");
    EXPECT_EQ(rs232_acquire_link(), 1);
    EXPECT_EQ(background_operation, 0);
}

// ---------------------------------------------------------------- request queue

class Queue : public ::testing::Test {
protected:
    void SetUp() override { comm_interface_reset_clients(); }
    void TearDown() override
    {
        comm_interface_reset_clients();
        rs232_clear_access_state();
        device_on_line = 0;
        link_opened_for_operation = link_was_on_line = background_operation = 0;
    }
};

TEST_F(Queue, RegistrationSlotsAndTheLimit)
{
    std::vector<comm_client_s> clients(256);
    for (int i = 0; i < 255; ++i)
        EXPECT_EQ(comm_interface_register(&clients[size_t(i)]), i);
    EXPECT_EQ(comm_interface_register(&clients[255]), -1);
}

TEST_F(Queue, FlushFailsEveryRequestOldestFirstAndOtherCodesDoNotComplete)
{
    MsgBoxRecorder boxes;
    std::vector<std::string> order;
    comm_client_s a{0xC4, [&] { order.push_back("a fail"); }, [&] { order.push_back("a done"); }, 0};
    comm_client_s b{0xA0, [&] { order.push_back("b fail"); }, [&] { order.push_back("b done"); }, 0};
    const int sa = comm_interface_register(&a);
    const int sb = comm_interface_register(&b);
    device_on_line = 1; // the requests go straight to the sender
    const uint8_t p[2] = {1, 2};
    comm_interface_request(sa, p, 2);
    comm_interface_request(sb, p, 2);
    comm_interface_request(sa, p, 2);
    EXPECT_EQ(comm_interface_pending(), 3);
    comm_interface_on_reply(0xA0); // not the head client's code
    EXPECT_EQ(comm_interface_pending(), 3);
    EXPECT_TRUE(order.empty());
    comm_interface_connect_error();
    EXPECT_TRUE(boxes.saw("Can't connect to device"));
    EXPECT_EQ(order, (std::vector<std::string>{"a fail", "b fail", "a fail"}));
    EXPECT_EQ(comm_interface_pending(), 0);
}

TEST_F(Queue, MalformedRequestFailsAloneAndTheNextGoesOut)
{
    std::vector<std::string> order;
    comm_client_s a{0xC4, [&] { order.push_back("a fail"); }, [&] { order.push_back("a done"); }, 0};
    const int sa = comm_interface_register(&a);
    device_on_line = 1;
    const uint8_t three[3] = {1, 2, 3};
    const uint8_t two[2] = {0x20, 0};
    comm_interface_request(sa, three, 3);
    EXPECT_EQ(order, std::vector<std::string>{"a fail"});
    EXPECT_EQ(comm_interface_pending(), 0);
    comm_interface_request(sa, two, 2);
    EXPECT_EQ(access_busy, 1) << "the next request was handed to the sender";
}

// ---------------------------------------------------------------- user-interface lock

TEST(UiLock, FirstLockSavesStatesFurtherLocksDoNothingRestoreOnlyWhileLocked)
{
    rs232_init_ui_lock();
    QMainWindow main;
    main.setObjectName(QStringLiteral("MainForm"));
    auto* scan = new QToolButton(&main);
    scan->setObjectName(QStringLiteral("RzToolbarButton3"));
    auto* compile = new QToolButton(&main);
    compile->setObjectName(QStringLiteral("RzTB_compile"));
    compile->setEnabled(false);
    auto* ver = new QAction(&main);
    ver->setObjectName(QStringLiteral("VerCheck1"));
    main.addAction(ver);

    rs232_lock_ui(0);
    EXPECT_FALSE(scan->isEnabled());
    EXPECT_FALSE(ver->isEnabled());
    rs232_lock_ui(0); // a second lock must not save the disabled states
    rs232_lock_ui(1);
    EXPECT_TRUE(scan->isEnabled());
    EXPECT_TRUE(ver->isEnabled());
    EXPECT_FALSE(compile->isEnabled()) << "a control disabled before the lock stays disabled";
    scan->setEnabled(false);
    rs232_lock_ui(1); // not locked: nothing to restore
    EXPECT_FALSE(scan->isEnabled());
    EXPECT_FALSE(rs232_ui_locked());
}
