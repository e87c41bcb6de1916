// The DSP code update through the real serial link against the simulator on a
// pseudo-terminal: the exact frames of a code image, the split into E6 frames, the
// processor's results, and the ends without a connection, without a result and on line.
#include "comm/dsp_code_update.h"
#include "comm/firmware_files.h"
#include "link_fixture.h"
#include "support/file_bytes.h"

#include <optional>

namespace {
// Builds a DspCodeUpdate on the fixture's link for each test and keeps in ended the state its
// ended signal last carried; ended stays empty until the update finishes.
class DspCodeUpdateTest : public LinkFixture {
protected:
    void SetUp() override
    {
        LinkFixture::SetUp();
        update = std::make_unique<DspCodeUpdate>(*link);
        QObject::connect(update.get(), &DspCodeUpdate::ended, [this](DspUpdateState s) { ended = s; });
        // Clears what the simulator received during setup, so the frame lists the tests compare
        // start with the update's first frame.
        sim().received.clear();
    }
    void TearDown() override
    {
        // The update is destroyed before the link it was built on is torn down.
        update.reset();
        LinkFixture::TearDown();
    }
    // Ticks Update_Timer each time the link has done what the step waits for.
    void run_update(int max_ticks = 20)
    {
        // Each round pumps Tx_Witch until the update has ended or the link is on line with nothing
        // queued and no acknowledgement awaited, for at most 300 ms. Only then does it tick
        // Update_Timer. The loop stops after max_ticks rounds or once ended is set.
        for (int i = 0; i < max_ticks && !ended; ++i) {
            pump_until([&] {
                tick(link->Tx_Witch);
                return ended.has_value()
                       || (link->device_on_line() && link->engine().tx_queue().empty() && !link->engine().awaiting_ack);
            }, 300);
            if (!ended)
                tick(update->Update_Timer);
        }
    }

    std::unique_ptr<DspCodeUpdate> update;
    std::optional<DspUpdateState> ended;
};
} // namespace

TEST_F(DspCodeUpdateTest, ThreeWordImageGoesOutInExactFramesAndTheLinkClosesWithoutOffLine)
{
    const dsp_code_s code = dsp_code_from_lines({"1", "256", "-1"});
    ASSERT_TRUE(code.ok());
    update->start_update(code.image);
    EXPECT_EQ(update->state(), DspUpdateState::Running);
    EXPECT_TRUE(link->port_use().runs(PortOperation::DspUpdate));
    run_update();
    ASSERT_TRUE(ended.has_value());
    EXPECT_EQ(*ended, DspUpdateState::Done);
    EXPECT_EQ(dsp_update_end_text(*ended), "DSP update successful");
    std::vector<QByteArray> frames;
    // Leaves out every frame whose fourth byte is C0 and keeps the other four in their order.
    for (const QByteArray& f : sim().received)
        if (uint8_t(f[3]) != 0xC0)
            frames.push_back(f);
    // The third byte counts 00 to 03 over the four frames. Each last byte is the low byte of the
    // sum of the bytes after AA: C4+00+D0+01 = 0x195 gives 95. The E6 frame carries the words 1,
    // 256 and -1 high byte first, as 00 01, 01 00 and FF FF.
    const std::vector<QByteArray> expected = {
        hex("AA C4 00 D0 01 95"),
        hex("AA C5 01 E4 02 00 AC"),
        hex("AA CA 02 E6 00 00 01 01 00 FF FF B2"),
        hex("AA C5 03 E4 02 01 AF"),
    };
    EXPECT_EQ(frames, expected);
    EXPECT_EQ(sim().dsp_code, code.image);
    EXPECT_FALSE(link->Series_Comm->is_open());
    EXPECT_FALSE(link->device_on_line());
    EXPECT_FALSE(link->port_use().runs(PortOperation::DspUpdate));
    EXPECT_FALSE(link->scanner().Connect_Timer->enabled()); // probing stays off for the MCU update
    EXPECT_FALSE(update->Update_Timer->enabled());
}

TEST_F(DspCodeUpdateTest, ElevenWordsGiveThreeDataFrames)
{
    QByteArray image;
    // Word i+1 goes in as low byte i+1 and high byte 0x10, so the image holds the words 0x1001 to
    // 0x100B.
    for (int i = 0; i < 11; ++i) {
        image.append(char(i + 1));
        image.append(char(0x10));
    }
    update->start_update(image);
    run_update();
    ASSERT_EQ(ended, DspUpdateState::Done);
    std::vector<QByteArray> data;
    for (const QByteArray& p : sent())
        if (uint8_t(p[0]) == 0xE6)
            data.push_back(p);
    // Five words fit one E6 frame, so 11 words give 5 + 5 + 1. The byte after E6 numbers the
    // frames 00, 01 and 02, and each word goes high byte first.
    ASSERT_EQ(data.size(), 3u);
    EXPECT_EQ(data[0], hex("E6 00 1001 1002 1003 1004 1005"));
    EXPECT_EQ(data[1], hex("E6 01 1006 1007 1008 1009 100A"));
    EXPECT_EQ(data[2], hex("E6 02 100B"));
    EXPECT_EQ(sim().dsp_code, image);
}

TEST_F(DspCodeUpdateTest, ResultsOtherThanOneAreFailures)
{
    struct result_case {
        int result;
        DspUpdateState state;
    };
    // Only result 1 ends Done; 0, 2 and 0xFF all end Failed.
    const result_case cases[] = {{0, DspUpdateState::Failed}, {2, DspUpdateState::Failed}, {0xFF, DspUpdateState::Failed},
                                 {1, DspUpdateState::Done}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        // The same update object is started again for each case, so the previous end is cleared
        // first.
        ended.reset();
        sim().faults.dsp_update_result = c.result;
        update->start_update(hex("0100"));
        run_update();
        ASSERT_TRUE(ended.has_value());
        EXPECT_EQ(*ended, c.state);
        EXPECT_FALSE(link->Series_Comm->is_open());
        // No D0 02 frame goes out, whatever the result.
        EXPECT_EQ(count_sent(hex("D0 02")), 0);
        link->scanner().Connect_Timer->set_enabled(true); // as the window does at the end
    }
    EXPECT_EQ(dsp_update_end_text(DspUpdateState::Failed), "Communication UNstable.\nPlease Click update to try again.");
}

TEST_F(DspCodeUpdateTest, NoAcknowledgementEndsAfterElevenTicks)
{
    // With the simulator silent, ten Update_Timer ticks leave the update running, and the eleventh
    // ends it with NoConnection.
    sim().faults.silent = true;
    update->start_update(hex("0100"));
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(tick(update->Update_Timer));
    EXPECT_FALSE(ended.has_value());
    ASSERT_TRUE(tick(update->Update_Timer));
    ASSERT_TRUE(ended.has_value());
    EXPECT_EQ(*ended, DspUpdateState::NoConnection);
    EXPECT_EQ(dsp_update_end_text(*ended), "Can't connect to device .");
    EXPECT_FALSE(link->Series_Comm->is_open());
    EXPECT_FALSE(link->port_use().runs(PortOperation::DspUpdate));
}

TEST_F(DspCodeUpdateTest, NoResultWithinTheLimitFromTheFirstFrame)
{
    // With dsp_update_result at -2 no result comes back, so only the tick limit can end the
    // update.
    sim().faults.dsp_update_result = -2;
    update->start_update(hex("0100"));
    run_update(2); // connecting, sending
    ASSERT_FALSE(ended.has_value());
    // Four frames reach the simulator while update_ticks() still reads 0. After that,
    // kDspResultTicks ticks pass without an end, and the next tick ends the update with Failed.
    ASSERT_TRUE(pump_until([&] {
        tick(link->Tx_Witch);
        return sim().received.size() >= 4;
    }));
    EXPECT_EQ(update->update_ticks(), 0);
    for (int i = 0; i < kDspResultTicks; ++i)
        ASSERT_TRUE(tick(update->Update_Timer));
    EXPECT_FALSE(ended.has_value());
    ASSERT_TRUE(tick(update->Update_Timer));
    EXPECT_EQ(ended, DspUpdateState::Failed);
    EXPECT_FALSE(link->Series_Comm->is_open());
}

TEST_F(DspCodeUpdateTest, RefusedOnLineAndEmptyImageFails)
{
    // While the user's connection is on line, the update is refused at once, before any tick.
    ASSERT_TRUE(link->go_on_line(link->scanner().port_name()));
    ASSERT_TRUE(wait_on_line());
    update->start_update(hex("0100"));
    EXPECT_EQ(ended, DspUpdateState::Refused);
    EXPECT_EQ(dsp_update_end_text(*ended), "You must first disconnect from the device.");
    EXPECT_TRUE(link->Series_Comm->is_open()); // the user's connection stays
    link->go_off_line();
    ASSERT_TRUE(pump_until([&] {
        tick(link->Tx_Witch);
        return !link->Series_Comm->is_open();
    }));

    // Once the link is closed again, an empty image starts, runs and ends Failed, and the port is
    // closed afterwards.
    ended.reset();
    update->start_update(QByteArray());
    run_update();
    EXPECT_EQ(ended, DspUpdateState::Failed);
    EXPECT_FALSE(link->Series_Comm->is_open());
}

TEST_F(DspCodeUpdateTest, LinkThatFailsEndsTheUpdateAtTheNextTick)
{
    update->start_update(hex("0100"));
    run_update(1); // connecting: on line
    ASSERT_TRUE(link->device_on_line());
    ASSERT_FALSE(ended.has_value());
    // The processor stops answering once the code goes out: the link ends after ten time-outs.
    sim().faults.no_ack = -1;
    const size_t before = received();
    ASSERT_TRUE(tick(update->Update_Timer)); // sending
    ASSERT_TRUE(pump_until([&] {
        tick(link->Tx_Witch);
        return received() > before;
    }));
    // Each Writ_Timer tick puts one more frame at the simulator while the port is open, until the
    // link gives up and closes it; the loop allows at most 20 rounds.
    for (int i = 0; i < 20 && link->Series_Comm->is_open(); ++i) {
        const size_t n = received();
        ASSERT_TRUE(tick(link->Writ_Timer));
        if (link->Series_Comm->is_open()) {
            ASSERT_TRUE(wait_received(n + 1));
        }
    }
    ASSERT_FALSE(link->Series_Comm->is_open());
    // The closed link by itself does not end the update.
    EXPECT_FALSE(ended.has_value());
    // Not 120 s: the next tick of Update_Timer ends the update with the failure.
    ASSERT_TRUE(tick(update->Update_Timer));
    ASSERT_EQ(ended, DspUpdateState::Failed);
    EXPECT_EQ(dsp_update_end_text(*ended), "Communication UNstable.\nPlease Click update to try again.");
    EXPECT_LE(update->update_ticks(), 1);
    EXPECT_FALSE(update->Update_Timer->enabled());
    EXPECT_FALSE(link->port_use().runs(PortOperation::DspUpdate));
    EXPECT_FALSE(link->scanner().Connect_Timer->enabled()); // as any end: the port waits for the MCU update
}
