// The "3rd Party Control" table store through the real serial link against the processor
// simulator on a pseudo-terminal: the frames with the exact bytes, on line and from off line
// (the link opened and closed again), and each result of a store that does not succeed.
#include "comm/frame.h"
#include "comm/link_session.h"
#include "link_fixture.h"
#include "support/file_bytes.h"

namespace {
// Words in memory order (low byte first): n + 21 words for n addresses.
QByteArray block(int words)
{
    QByteArray b;
    for (int i = 0; i < words; ++i) {
        const uint16_t w = uint16_t(0x2028 + 3 * i);
        b.append(char(w & 0xFF));
        b.append(char(w >> 8));
    }
    return b;
}
} // namespace

class ThirdPartyStoreLink : public LinkFixture {
protected:
    void SetUp() override
    {
        LinkFixture::SetUp();
        QObject::connect(link.get(), &LinkSession::third_party_result, link.get(),
                         [this](int r) { results.push_back(r); });
    }
    bool go_on_line()
    {
        return link->go_on_line(link->scanner().port_name()) && run_until([this] { return link->device_on_line(); });
    }
    // Ticks of third_party_Timer, each once the link has done its part, until a result came.
    void run_store(int max_ticks = 40)
    {
        for (int i = 0; i < max_ticks && results.empty(); ++i) {
            run_until([this] { return link_idle() && (link->device_on_line() || !link->Series_Comm->is_open()); },
                      300);
            wait_link_quiet(*link, 300);
            tick(link->third_party_store().third_party_Timer);
        }
    }
    std::vector<QByteArray> sent_after(size_t from) const
    {
        std::vector<QByteArray> out;
        const auto& r = sim_pty->sim().received;
        for (size_t i = from; i < r.size(); ++i)
            if (uint8_t(r[i][3]) != 0xC0)
                out.push_back(payload_of(r[i]));
        return out;
    }

    std::vector<int> results;
};

TEST_F(ThirdPartyStoreLink, StoredWhileOnLineKeepsTheLink)
{
    ASSERT_TRUE(go_on_line());
    const size_t from = received();
    const QByteArray b = block(22);
    link->rs232_store_third_party(b);
    EXPECT_TRUE(link->third_party_store().third_party_Timer->enabled());
    run_store();
    ASSERT_EQ(results, (std::vector<int>{0}));
    const std::vector<QByteArray> s = sent_after(from);
    ASSERT_EQ(s.size(), 2u + 5u);
    EXPECT_EQ(s.front(), hex("e0 08 00"));
    EXPECT_EQ(s[1], hex("e2 00 20 28 20 2b 20 2e 20 31 20 34"));
    EXPECT_EQ(s[5], hex("e2 04 20 64 20 67"));
    EXPECT_EQ(s.back(), hex("e0 08 01"));
    EXPECT_EQ(sim().mcu_word(0x2000), 0x2028);
    EXPECT_EQ(sim().mcu_word(0x2000 + 2 * 21), 0x2028 + 3 * 21);
    EXPECT_TRUE(link->device_on_line());
    EXPECT_FALSE(link->third_party_store().third_party_Timer->enabled());
    EXPECT_EQ(link->third_party_store().was_on_line(), 0) << "cleared at the end";
}

TEST_F(ThirdPartyStoreLink, StoredFromOffLineOpensAndClosesTheLink)
{
    link->diagnostics().set_frame_log_on(true);
    link->rs232_store_third_party(block(21));
    run_store();
    ASSERT_EQ(results, (std::vector<int>{0}));
    ASSERT_TRUE(run_until([this] { return !link->Series_Comm->is_open(); }));
    const std::vector<QByteArray> s = sent_after(0);
    ASSERT_GE(s.size(), 4u);
    EXPECT_EQ(s.front(), hex("d0 01"));
    EXPECT_EQ(s[1], hex("e0 08 00"));
    EXPECT_EQ(s.back(), hex("d0 02"));
    EXPECT_EQ(sim().mcu_word(0x2000), 0x2028);
    // The store's own line for closing the link it opened.
    EXPECT_EQ(link->diagnostics().frame_log_lines().count(QStringLiteral("OFF-Line !!")), 1) << link->diagnostics().frame_log_lines().join('\n').toStdString();
    EXPECT_FALSE(link->diagnostics().frame_log_lines().contains(QStringLiteral("OFF-Line.")));
}

// Every way a store ends without a confirmation, and its result.
TEST_F(ThirdPartyStoreLink, UnconfirmedStoresReportTheirResult)
{
    struct case_s {
        const char* what;
        bool on_line;
        bool silent;
        bool no_answer;
        int refuse;
        bool bad_port;
        int result;
        int ticks; // third_party_Timer ticks until the result
    };
    const case_s cases[] = {
        {"no answer while on line", true, false, true, 0, false, 3, 1 + kThirdPartyAnswerTicks + 1},
        {"refused while on line", true, false, false, 1, false, 3, 1},
        {"port cannot be opened", false, false, false, 0, true, 1, 1},
        {"silent processor", false, true, false, 0, false, 1, 1 + kThirdPartyConnectTicks + 1},
        {"no answer from off line", false, false, true, 0, false, 2, -1},
    };
    for (const case_s& c : cases) {
        SCOPED_TRACE(c.what);
        results.clear();
        sim().faults = ProcSimFaults{};
        if (c.on_line && !link->device_on_line()) {
            ASSERT_TRUE(go_on_line());
        }
        if (!c.on_line && link->Series_Comm->is_open()) {
            link->go_off_line();
            ASSERT_TRUE(run_until([this] { return !link->Series_Comm->is_open(); }));
        }
        sim().faults.silent = c.silent;
        sim().faults.no_third_party_answer = c.no_answer;
        sim().faults.refuse_tables = c.refuse;
        const QString port = link->scanner().port_name();
        if (c.bad_port)
            link->scanner().set_port_name(QStringLiteral("/dev/tessaly-no-such-port"));
        const quint64 answers_before = sim().sent_by_code[frame::kCodeStatus];
        link->rs232_store_third_party(block(21));
        int ticks = 0;
        for (int i = 0; i < 60; ++i) {
            // Before each tick the link has done its part: the processor's answer, once it
            // sent one, taken; else every frame acknowledged (a silent processor acknowledges
            // none, a port that did not open carries none).
            ASSERT_TRUE(run_until([&] {
                if (!results.empty())
                    return true;
                if (sim().sent_by_code[frame::kCodeStatus] != answers_before)
                    return link->third_party_store().third_party_waiting == 0;
                return c.silent || !link->Series_Comm->is_open() || link_idle();
            })) << "the link did not settle before tick " << ticks;
            if (!results.empty())
                break;
            if (c.silent)
                tick(link->Writ_Timer);
            ASSERT_TRUE(tick(link->third_party_store().third_party_Timer));
            ++ticks;
            // The store that opened the link: off line meanwhile (the answer is given "off line").
            if (!c.on_line && link->third_party_store().third_party_waiting && link->device_on_line()) {
                link->go_off_line();
                ASSERT_TRUE(run_until([this] { return !link->Series_Comm->is_open(); }));
            }
        }
        link->scanner().set_port_name(port);
        ASSERT_EQ(results, (std::vector<int>{c.result}));
        if (c.ticks > 0) {
            EXPECT_EQ(ticks, c.ticks);
        }
        EXPECT_FALSE(link->third_party_store().third_party_Timer->enabled());
        EXPECT_EQ(link->device_on_line(), c.on_line) << "the link stays up when it was up";
        if (link->Series_Comm->is_open() && !c.on_line) {
            sim().faults = ProcSimFaults{};
            ASSERT_TRUE(run_until([this] {
                tick(link->Writ_Timer);
                return !link->Series_Comm->is_open();
            }));
        }
    }
}

// A confirmation nobody waits for changes nothing.
TEST_F(ThirdPartyStoreLink, ConfirmationWithoutAStoreIsIgnored)
{
    ASSERT_TRUE(go_on_line());
    sim().send_frame(0xC2, hex("22 01"));
    ASSERT_TRUE(run_until([this] { return !sim().acks_received.empty(); }));
    EXPECT_TRUE(results.empty());
    EXPECT_FALSE(link->third_party_store().running());
}
