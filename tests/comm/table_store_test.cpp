// Storing a design's tables through the real serial link into the processor simulator on a
// pseudo-terminal: the frames in order with the exact bytes, the MCU table after an accepted
// DSP table, resends counted per table, the final refusal, a processor that never answers a
// table, answers that belong to no store, and the return to off line.
#include "comm/link_session.h"
#include "link_fixture.h"
#include "image_design.h"
#include "support/file_bytes.h"

#include <QStringList>


using image_design::dsp_image;
using image_design::e2_frames;
using image_design::mcu_image;

class TableStoreLink : public LinkFixture {
protected:
    void SetUp() override
    {
        LinkFixture::SetUp();
        design.kind = 1;
        design.window_open = true;
        design.compiled = true;
        design.preset_slot = 1;
        design.dsp = dsp_image(1, 100);
        design.mcu = mcu_image(1);
        link->open_design().set_design_port(design);
        QObject::connect(link.get(), &LinkSession::status_line, link.get(), [this](const QString& t, int) { log << t; });
        ASSERT_TRUE(link->go_on_line(link->scanner().port_name()));
        ASSERT_TRUE(run_until([this] { return link->device_on_line(); }));
    }
    // Stores and runs the link until the store has ended (accepted, refused or failed).
    void store()
    {
        link->send_configuration();
        ASSERT_TRUE(run_until([this] { return !link->table_store().running() && link->engine().tx_queue().empty()
                                              && !link->engine().awaiting_ack; }))
            << "sending " << int(link->table_store().sending(StoreTable::Dsp)) << int(link->table_store().sending(StoreTable::Mcu));
    }
    // Everything the program sent except acknowledgements and the opening D0 01.
    // What the program sent but its acknowledgements and the opening D0 01.
    std::vector<QByteArray> sent() const
    {
        std::vector<QByteArray> out = LinkFixture::sent();
        std::erase(out, hex("d0 01"));
        return out;
    }
    int count_sent(const QByteArray& p) const
    {
        const auto s = sent();
        return int(std::count(s.begin(), s.end(), p));
    }

    ImageDesign design;
    QStringList log;
};

TEST_F(TableStoreLink, AcceptedTablesGoOutInOrderAndTheProcessorKeepsThem)
{
    store();
    std::vector<QByteArray> expected{hex("e0 02 00")};
    for (const QByteArray& f : e2_frames(design.dsp))
        expected.push_back(f);
    expected.push_back(hex("e0 02 01"));
    expected.push_back(hex("e0 04 00"));
    const std::vector<QByteArray> mcu_frames = e2_frames(design.mcu);
    ASSERT_EQ(mcu_frames.size(), 205u);
    EXPECT_EQ(mcu_frames.back().size(), 2 + 8);
    for (const QByteArray& f : mcu_frames)
        expected.push_back(f);
    expected.push_back(hex("e0 04 01"));
    EXPECT_EQ(sent(), expected);

    // The simulator reassembled both images in memory order, in the preset they name.
    EXPECT_EQ(sim().presets[1].dsp_table, design.dsp);
    EXPECT_EQ(sim().presets[1].mcu_table, design.mcu);
    EXPECT_TRUE(sim().presets[1].stored);
    EXPECT_EQ(sim().current_preset, 1);

    EXPECT_EQ(link->table_store().sends(StoreTable::Dsp), 1);
    EXPECT_EQ(link->table_store().sends(StoreTable::Mcu), 1);
    EXPECT_EQ(link->table_store().failed(StoreTable::Dsp), 0);
    EXPECT_EQ(link->table_store().failed(StoreTable::Mcu), 0);
    EXPECT_FALSE(link->diagnostics().led(LinkLed::DspCfg).lit);
    EXPECT_FALSE(link->diagnostics().led(LinkLed::McuCfg).lit);
    EXPECT_FALSE(link->table_store().Store_Timer->enabled());
    EXPECT_TRUE(link->device_on_line()) << "the link stays up";
}

// How often each table goes out and which one fails, for processors that refuse a number of
// stores of each table. The count of resends belongs to the table: a DSP table accepted at
// its third send leaves the MCU table its own four sends.
TEST_F(TableStoreLink, RefusedTablesAreSentAgainAtMostFourTimesEach)
{
    struct case_s {
        int refuse_dsp;
        int refuse_mcu;
        int dsp_sends;
        int mcu_sends;
        bool dsp_failed;
        bool mcu_failed;
    };
    const case_s cases[] = {
        {-1, 0, 4, 0, true, false},  // every DSP table refused: no MCU table follows
        {3, 0, 4, 1, false, false},  // accepted at the last send
        {2, 3, 3, 4, false, false},  // the shared count would have failed the MCU table here
        {0, -1, 1, 4, false, true},
        {2, -1, 3, 4, false, true},
    };
    for (const case_s& c : cases) {
        SCOPED_TRACE(testing::Message() << "refuse dsp " << c.refuse_dsp << " mcu " << c.refuse_mcu);
        sim().received.clear();
        sim().faults.refuse_dsp_tables = c.refuse_dsp;
        sim().faults.refuse_mcu_tables = c.refuse_mcu;
        store();
        EXPECT_EQ(count_sent(hex("e0 02 00")), c.dsp_sends);
        EXPECT_EQ(count_sent(hex("e0 02 01")), c.dsp_sends);
        EXPECT_EQ(count_sent(hex("e0 04 00")), c.mcu_sends);
        EXPECT_EQ(link->table_store().sends(StoreTable::Dsp), c.dsp_sends);
        EXPECT_EQ(link->table_store().sends(StoreTable::Mcu), c.mcu_sends);
        EXPECT_EQ(link->table_store().failed(StoreTable::Dsp), c.dsp_failed ? 1 : 0);
        EXPECT_EQ(link->table_store().failed(StoreTable::Mcu), c.mcu_failed ? 1 : 0);
        // A final refusal ends the sending, so the store window can report it.
        EXPECT_EQ(link->table_store().sending(StoreTable::Dsp), 0);
        EXPECT_EQ(link->table_store().sending(StoreTable::Mcu), 0);
        EXPECT_EQ(link->table_store().resend_count(), 0);
        EXPECT_EQ(link->diagnostics().led(LinkLed::DspCfg).lit, c.dsp_failed);
        EXPECT_EQ(link->diagnostics().led(LinkLed::DspCfg).type, c.dsp_failed ? 2 : 1);
        EXPECT_EQ(link->diagnostics().led(LinkLed::McuCfg).lit, c.mcu_failed);
        EXPECT_EQ(link->diagnostics().led(LinkLed::McuCfg).type, c.mcu_failed ? 2 : 1);
        EXPECT_FALSE(link->table_store().Store_Timer->enabled());
        EXPECT_TRUE(link->device_on_line());
    }
    EXPECT_EQ(design.dsp_builds, 4 + 4 + 3 + 1 + 3) << "each send builds the image afresh";
}

// A processor that acknowledges every frame but never answers the table: the store fails once
// the table has been out for kStoreAnswerTicks ticks; ticks while frames still wait to go out
// do not count.
TEST_F(TableStoreLink, UnansweredTableFailsAfterItsTimeOut)
{
    sim().faults.no_dsp_store_answer = true;
    link->send_configuration();
    ASSERT_TRUE(link->table_store().Store_Timer->enabled());
    const int dsp_ticks = store_answer_ticks(int(design.dsp.size()));
    for (int i = 0; i < 2 * dsp_ticks; ++i)
        ASSERT_TRUE(tick(link->table_store().Store_Timer));
    EXPECT_EQ(link->table_store().answer_ticks(), 0) << "the table is still queued";
    EXPECT_EQ(link->table_store().sending(StoreTable::Dsp), 1);

    ASSERT_TRUE(run_until([this] { return link->engine().tx_queue().empty() && !link->engine().awaiting_ack; }));
    for (int i = 0; i < dsp_ticks - 1; ++i)
        ASSERT_TRUE(tick(link->table_store().Store_Timer));
    EXPECT_EQ(link->table_store().sending(StoreTable::Dsp), 1);
    EXPECT_EQ(link->table_store().failed(StoreTable::Dsp), 0);
    ASSERT_TRUE(tick(link->table_store().Store_Timer));
    EXPECT_EQ(link->table_store().sending(StoreTable::Dsp), 0);
    EXPECT_EQ(link->table_store().failed(StoreTable::Dsp), 1);
    EXPECT_FALSE(link->table_store().Store_Timer->enabled());
    EXPECT_TRUE(log.contains("The processor did not answer the DSP table.")) << log.join('\n').toStdString();
    EXPECT_EQ(count_sent(hex("e0 04 00")), 0);
    EXPECT_TRUE(link->device_on_line());

    // The same for the MCU table after an accepted DSP table.
    sim().faults.no_dsp_store_answer = false;
    sim().faults.no_mcu_store_answer = true;
    link->send_configuration();
    ASSERT_TRUE(run_until([this] { return link->engine().tx_queue().empty() && !link->engine().awaiting_ack; }));
    EXPECT_EQ(link->table_store().failed(StoreTable::Dsp), 0) << "a new store starts clean";
    EXPECT_EQ(link->table_store().sending(StoreTable::Mcu), 1);
    for (int i = 0; i < store_answer_ticks(int(design.mcu.size())); ++i)
        ASSERT_TRUE(tick(link->table_store().Store_Timer));
    EXPECT_EQ(link->table_store().sending(StoreTable::Mcu), 0);
    EXPECT_EQ(link->table_store().failed(StoreTable::Mcu), 1);
    EXPECT_TRUE(log.contains("The processor did not answer the MCU table."));
}

// The wait for the processor's answer to a stored table is derived from the table's size
// and the processor's write time (10 s, and 2 s for every kilobyte written), so a processor
// that takes 12 s for a table of 1774 bytes is waited for; when it still runs out the status
// log says the processor may hold an incomplete preset, and an answer after that is logged.
TEST_F(TableStoreLink, AnswerWaitFollowsTheTableSizeAndALateAnswerIsLogged)
{
    struct Case {
        const char* name;
        int param_words;
        int answer_ticks; // Store_Timer ticks (500 ms) until the store fails: worked out by hand
    };
    const Case cases[] = {
        {"1774 bytes: 10 s + 3.46 s", 100, 27},
        {"17958 bytes (the largest): 10 s + 35.07 s", 8192, 91},
        {"1582 bytes: 10 s + 3.09 s", 4, 27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        design.dsp = dsp_image(1, c.param_words);
        EXPECT_EQ(store_answer_ticks(int(design.dsp.size())), c.answer_ticks);
        log.clear();
        sim().faults.no_dsp_store_answer = true;
        link->send_configuration();
        ASSERT_TRUE(run_until([this] { return link->engine().tx_queue().empty() && !link->engine().awaiting_ack; }, 20000));
        for (int i = 0; i < c.answer_ticks - 1; ++i)
            ASSERT_TRUE(tick(link->table_store().Store_Timer)) << i;
        EXPECT_EQ(link->table_store().sending(StoreTable::Dsp), 1) << "still waited for";
        ASSERT_TRUE(tick(link->table_store().Store_Timer));
        EXPECT_EQ(link->table_store().failed(StoreTable::Dsp), 1);
        EXPECT_TRUE(log.contains("The processor did not answer the DSP table.")) << log.join('\n').toStdString();
        EXPECT_TRUE(log.contains("The processor may hold an incomplete preset: store it again."));
        EXPECT_EQ(link->table_store().failure(StoreTable::Dsp), StoreFailure::NoAnswer);

        // The answer comes after all: logged, and no MCU table follows the failed store.
        sim().send_frame(0xC2, hex("40 01"));
        ASSERT_TRUE(run_until([this] { return log.contains("Late answer of the processor: DSP table accepted."); }))
            << log.join('\n').toStdString();
        EXPECT_EQ(count_sent(hex("e0 04 00")), 0);
        sim().faults.no_dsp_store_answer = false;
    }

    // Answered after 12 s (24 ticks) with the size's longer wait: the store goes on.
    design.dsp = dsp_image(1, 100);
    sim().faults.no_dsp_store_answer = true;
    link->send_configuration();
    ASSERT_TRUE(run_until([this] { return link->engine().tx_queue().empty() && !link->engine().awaiting_ack; }));
    for (int i = 0; i < 24; ++i)
        ASSERT_TRUE(tick(link->table_store().Store_Timer));
    sim().faults.no_dsp_store_answer = false;
    sim().send_frame(0xC2, hex("40 01"));
    ASSERT_TRUE(run_until([this] { return count_sent(hex("e0 04 01")) == 1 && !link->table_store().running(); }));
    EXPECT_EQ(link->table_store().failed(StoreTable::Dsp), 0);
    EXPECT_EQ(link->table_store().failed(StoreTable::Mcu), 0);
}

// Answers that belong to no table being sent change nothing: no MCU table goes out for a
// DSP answer that nobody asked for, nor for a late one after the store failed.
TEST_F(TableStoreLink, AnswersWithoutAStoreAreIgnored)
{
    sim().send_frame(0xC2, hex("40 01"));
    sim().send_frame(0xC2, hex("20 00"));
    // Each answer is handled when it is acknowledged; what it made the program send goes out after.
    ASSERT_TRUE(run_until([this] { return sim().acks_received.size() >= 2; }));
    ASSERT_TRUE(wait_link_quiet(*link));
    EXPECT_EQ(count_sent(hex("e0 04 00")), 0);
    EXPECT_EQ(link->table_store().sending(StoreTable::Mcu), 0);
    EXPECT_EQ(link->table_store().failed(StoreTable::Mcu), 0);
    EXPECT_FALSE(link->table_store().Store_Timer->enabled());
}

TEST_F(TableStoreLink, ReturnToOffLineEndsTheStore)
{
    sim().faults.no_dsp_store_answer = true;
    link->send_configuration();
    ASSERT_TRUE(link->table_store().running());
    link->go_off_line();
    ASSERT_TRUE(run_until([this] { return !link->Series_Comm->is_open(); }));
    EXPECT_EQ(link->table_store().sending(StoreTable::Dsp), 0);
    EXPECT_EQ(link->table_store().failed(StoreTable::Dsp), 0);
    EXPECT_EQ(link->table_store().sends(StoreTable::Dsp), 0);
    EXPECT_FALSE(link->table_store().Store_Timer->enabled());
}

// Nothing to send (no DSP image, or no MCU image after the DSP table): the store fails at once
// instead of sending an empty table.
TEST_F(TableStoreLink, MissingImageFailsTheStore)
{
    design.dsp.clear();
    link->send_configuration();
    EXPECT_EQ(link->table_store().sending(StoreTable::Dsp), 0);
    EXPECT_EQ(link->table_store().failed(StoreTable::Dsp), 1);
    EXPECT_TRUE(link->engine().tx_queue().empty());
    EXPECT_TRUE(log.contains("No DSP table to store."));

    design.dsp = dsp_image(1, 4);
    design.mcu.clear();
    sim().received.clear();
    store();
    EXPECT_EQ(link->table_store().failed(StoreTable::Dsp), 0);
    EXPECT_EQ(link->table_store().failed(StoreTable::Mcu), 1);
    EXPECT_EQ(count_sent(hex("e0 04 00")), 0);
    EXPECT_TRUE(log.contains("No MCU table to store."));
}

// A BRIX system document sends nothing.
TEST_F(TableStoreLink, OnlyASingleProcessorDesignIsStored)
{
    design.kind = 0;
    link->send_configuration();
    EXPECT_FALSE(link->table_store().running());
    EXPECT_TRUE(link->engine().tx_queue().empty());
    EXPECT_EQ(link->table_store().failed(StoreTable::Dsp), 0);
}

// The table store and the 3rd Party store each own the timer that bounds their waits; the link
// session holds neither, under any name: the store's own timer, ticked, runs the store's tick
// (a table waiting for its answer counts one tick more, the 3rd Party table goes out), and
// nothing the link holds is one of them.
TEST_F(TableStoreLink, EachStoreOwnsItsTimerAndTheLinkHoldsNone)
{
    platform::ClockTimer* const store_timer = link->table_store().Store_Timer;
    platform::ClockTimer* const third_party_timer = link->third_party_store().third_party_Timer;
    for (platform::ClockTimer* own : {store_timer, third_party_timer}) {
        SCOPED_TRACE(own->objectName().toStdString());
        for (const QObject* up = own->parent(); up; up = up->parent())
            EXPECT_NE(up, link.get()) << "the link holds the store's timer";
        for (const platform::ClockTimer* held : link->findChildren<platform::ClockTimer*>())
            EXPECT_NE(held, own) << "the link holds the store's timer as " << held->objectName().toStdString();
    }

    // The table store: its table out, the processor silent; each expiry counts one tick.
    sim().faults.no_dsp_store_answer = true;
    link->send_configuration();
    ASSERT_TRUE(store_timer->enabled());
    ASSERT_TRUE(run_until([this] { return link->engine().tx_queue().empty() && !link->engine().awaiting_ack; }));
    for (int i = 1; i <= 3; ++i) {
        const int before = link->table_store().answer_ticks();
        EXPECT_TRUE(link->clock().tick(store_timer));
        EXPECT_EQ(link->table_store().answer_ticks(), before + 1) << "expiry " << i << " is not the store's tick";
    }
    // The 3rd Party store on line: the first expiry sends the table and waits for its answer.
    link->rs232_store_third_party(QByteArray(42, '\0'));
    ASSERT_TRUE(third_party_timer->enabled());
    EXPECT_TRUE(link->clock().tick(third_party_timer));
    EXPECT_EQ(link->third_party_store().third_party_waiting, 1) << "the expiry is not the store's tick";
    EXPECT_TRUE(link->third_party_store().third_party_block.isEmpty()) << "the table did not go out";

    // They run on the link's clock and stop with the link.
    link->stop();
    EXPECT_FALSE(store_timer->enabled());
    EXPECT_FALSE(third_party_timer->enabled());
}
