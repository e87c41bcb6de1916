// The link engine against the simulator core, with the timers stepped by hand.
#include "comm/frame.h"
#include "comm/link_session.h"
#include "support/file_bytes.h"
#include "support/msgbox_recorder.h"
#include "wire.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {
class Engine : public ::testing::Test {
protected:
    // Opens a session: D0 01 out, its acknowledgement in.
    void open(Wire& w)
    {
        w.engine.prepare_connection();
        rs232_queue_mode(w.engine, 1);
        w.engine.transmit_next();
        w.settle();
    }
};
} // namespace

TEST_F(Engine, FirstFrameIsOnLineAndItsAcknowledgementDeclaresTheLinkOnLine)
{
    Wire w;
    open(w);
    ASSERT_FALSE(w.written.empty());
    EXPECT_EQ(w.written.front(), hex("aa c4 00 d0 01 95"));
    EXPECT_TRUE(w.on_line);
    EXPECT_FALSE(w.engine.awaiting_ack);
    EXPECT_FALSE(w.running(LinkTimer::AckWait));
    EXPECT_TRUE(w.running(LinkTimer::KeepAlive)) << "keep-alive starts with the first acknowledgement";
    EXPECT_TRUE(w.sim.on_line);
}

TEST_F(Engine, KeepAliveSendsD001AndSequenceNumbersWrap)
{
    Wire w;
    open(w);
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(w.running(LinkTimer::KeepAlive)) << i;
        w.engine.on_keepalive_timer();
        w.settle();
    }
    ASSERT_EQ(w.written.size(), 301u);
    for (size_t i = 0; i < w.written.size(); ++i) {
        const QByteArray& f = w.written[i];
        EXPECT_EQ(uint8_t(f[2]), uint8_t(i % 256)) << i;
        EXPECT_EQ(f.mid(3, 2), hex("d0 01"));
    }
    EXPECT_EQ(uint8_t(w.written[256][2]), 0);
}

TEST_F(Engine, ResendRulesForMissingSendAgainAndBusyAcknowledgements)
{
    Wire w;
    open(w);
    // No acknowledgement: the time-out repeats the frame unchanged.
    w.sim.faults.no_ack = 1;
    rs232_queue_control(w.engine, 0x20, 0x00);
    w.engine.transmit_next();
    w.settle();
    const QByteArray sent = w.last_written();
    ASSERT_TRUE(w.running(LinkTimer::AckWait));
    w.engine.on_ack_timeout();
    EXPECT_EQ(w.last_written(), sent);
    EXPECT_TRUE(w.log.contains(QStringLiteral("Time Out ")));
    w.settle();
    EXPECT_EQ(w.sim.commits, 1);

    // Send again with nothing queued: the repeat waits for the next transmission step.
    w.sim.faults.send_again = 1;
    rs232_queue_control(w.engine, 0x20, 0x00);
    w.engine.transmit_next();
    const size_t before = w.written.size();
    const QByteArray frame = w.last_written();
    w.settle();
    EXPECT_EQ(w.written.size(), before) << "nothing queued: no repeat yet";
    EXPECT_TRUE(w.engine.resend_pending);
    EXPECT_FALSE(w.running(LinkTimer::AckWait));
    w.engine.on_keepalive_timer(); // the keep-alive tick carries the repeat
    EXPECT_EQ(w.written[before], frame);
    w.settle();
    EXPECT_EQ(w.sim.commits, 2);

    // Send again with frames queued: the repeat waits for the transmit tick too (never sent
    // from the receive step, so a processor that always asks again cannot flood the line).
    w.sim.faults.send_again = 1;
    rs232_queue_control(w.engine, 0x20, 0x00);
    w.engine.transmit_next();
    const QByteArray third = w.last_written();
    const size_t third_sent = w.written.size();
    rs232_queue_mode(w.engine, 1);
    w.deliver();
    EXPECT_EQ(w.written.size(), third_sent) << "no repeat inside the receive step";
    w.engine.on_transmit_timer();
    EXPECT_EQ(w.last_written(), third);
    w.settle();
    EXPECT_EQ(w.sim.commits, 3);

    // Busy: the time-out keeps running and repeats the frame, logged "MCU Busy ".
    w.sim.faults.busy = 1;
    rs232_queue_control(w.engine, 0x20, 0x00);
    w.engine.transmit_next();
    const QByteArray busy_frame = w.last_written();
    const size_t n = w.written.size();
    w.deliver();
    EXPECT_EQ(w.written.size(), n);
    EXPECT_TRUE(w.running(LinkTimer::AckWait));
    EXPECT_EQ(w.engine.busy_count, 1);
    w.engine.on_ack_timeout();
    EXPECT_EQ(w.last_written(), busy_frame);
    EXPECT_TRUE(w.log.contains(QStringLiteral("MCU Busy ")));
    w.settle();
    EXPECT_EQ(w.engine.busy_count, 0);
    EXPECT_EQ(w.sim.commits, 4);
}

TEST_F(Engine, TheTenthTimeOutEndsTheLinkAndBusyResetsTheCount)
{
    Wire w;
    open(w);
    w.sim.faults.no_ack = -1;
    rs232_queue_mode(w.engine, 1);
    w.engine.transmit_next();
    for (int i = 1; i <= 8; ++i) {
        w.engine.on_ack_timeout();
        EXPECT_EQ(w.failed, 0) << i;
    }
    // A busy answer to the ninth repeat clears the time-out count.
    w.sim.faults.no_ack = 0;
    w.sim.faults.busy = 1;
    w.engine.on_ack_timeout();
    EXPECT_EQ(w.failed, 0);
    w.deliver();
    EXPECT_EQ(w.engine.ack_timeout_count, 0);
    w.sim.faults.no_ack = -1;
    for (int i = 1; i <= 9; ++i)
        w.engine.on_ack_timeout();
    EXPECT_EQ(w.failed, 0) << "nine in a row";
    w.engine.on_ack_timeout();
    EXPECT_EQ(w.failed, 1) << "the tenth in a row";
    EXPECT_EQ(w.engine.tx_sequence, 0) << "starts again at 0 after the reset";
}

TEST_F(Engine, TwoHundredBusyAnswersEndTheLink)
{
    Wire w;
    open(w);
    w.sim.faults.busy = -1;
    rs232_queue_mode(w.engine, 1);
    w.engine.transmit_next();
    for (int i = 0; i < 199; ++i) {
        w.deliver();
        w.engine.on_ack_timeout();
    }
    EXPECT_EQ(w.failed, 0);
    w.deliver();
    EXPECT_EQ(w.engine.busy_count, 200);
    w.engine.on_ack_timeout();
    EXPECT_EQ(w.failed, 1);
}

// A processor that asks for every frame again: each repeat waits for a transmit tick (none
// goes out from the receive step), and the 200th such answer without an accepted one ends
// the link as 200 busy answers do.
TEST_F(Engine, SendAgainAnswersArePacedByTheTransmitTickAndBounded)
{
    Wire w;
    open(w);
    w.sim.faults.send_again = -1;
    rs232_queue_control(w.engine, 0x20, 0x00);
    w.engine.transmit_next();
    rs232_queue_mode(w.engine, 1); // a frame waits behind it
    const QByteArray frame = w.last_written();
    int ticks = 0;
    int sent_in_receive = 0;
    for (; ticks < 1000; ++ticks) {
        const size_t before = w.written.size();
        w.settle();
        sent_in_receive += int(w.written.size() - before);
        if (w.failed)
            break;
        w.engine.on_transmit_timer();
        EXPECT_EQ(w.last_written(), frame) << ticks;
    }
    EXPECT_EQ(sent_in_receive, 0);
    EXPECT_EQ(w.failed, 1);
    EXPECT_EQ(ticks, kMaxSendAgainAnswers - 1) << "the first send and 199 repeats";
    EXPECT_TRUE(w.on_line) << "the reset is the host's";
}

TEST_F(Engine, ReceiveParserAssemblesSplitFramesAndHandlesBoth)
{
    Wire w;
    const QByteArray a = frame::build(7, hex("fa 04 1012 0005"));
    const QByteArray b = frame::build(8, hex("c2 62 01 00"));
    const QByteArray both = a + b;
    // Every split point, including between the start byte and the length byte.
    for (int cut = 1; cut < both.size(); ++cut) {
        Wire x;
        x.engine.receive(both.left(cut));
        x.engine.receive(both.mid(cut));
        ASSERT_EQ(x.dispatched.size(), 2u) << cut;
        EXPECT_EQ(uint8_t(x.dispatched[0][2]), 0xFA);
        EXPECT_EQ(uint8_t(x.dispatched[1][2]), 0xC2);
        // Both acknowledged, in order.
        ASSERT_EQ(x.written.size(), 2u) << cut;
        EXPECT_EQ(x.written[0].mid(3), hex("c0 00 07") + x.written[0].right(1));
        EXPECT_EQ(x.written[1].mid(3, 3), hex("c0 00 08"));
    }
    // Garbage before the start byte and a bad length byte are skipped.
    w.engine.receive(hex("00 11 aa 55") + a);
    EXPECT_EQ(w.dispatched.size(), 1u);
}

// While frame logging is on, every byte the parser drops is logged with its reason; a
// frame after the dropped bytes is still taken. Without frame logging nothing is logged.
TEST_F(Engine, DroppedBytesAreLoggedWithTheReasonWhileFrameLoggingIsOn)
{
    const QByteArray frame = frame::build(7, hex("fa 04 1012 0005"));
    struct case_s {
        const char* name;
        std::vector<QByteArray> events; // one receive event each
        QStringList dropped;            // the log's "dropped" lines, in order
    };
    const case_s cases[] = {
        {"noise before a frame", {hex("00 11") + frame}, {"MCU=>00 11 dropped 2: no frame start"}},
        {"noise split over two events",
         {hex("13"), hex("0d 0a") + frame},
         {"MCU=>13 dropped 1: no frame start", "MCU=>0D 0A dropped 2: no frame start"}},
        {"a length too small", {hex("aa c3") + frame}, {"MCU=>AA C3 dropped: length out of range"}},
        {"a length too large after a split", {hex("aa"), hex("d1") + frame}, {"MCU=>AA D1 dropped: length out of range"}},
        {"a long run is cut in the log",
         {QByteArray(100, '\x55') + frame},
         {QStringLiteral("MCU=>") + QStringLiteral("55 ").repeated(64) + QStringLiteral("... dropped 100: no frame start")}},
    };
    for (const case_s& c : cases) {
        SCOPED_TRACE(c.name);
        Wire w;
        for (const QByteArray& e : c.events)
            w.engine.receive(e);
        EXPECT_EQ(w.log.filter(QStringLiteral("dropped")), c.dropped);
        EXPECT_EQ(w.dispatched.size(), 1u) << "the frame after the dropped bytes is taken";

        Wire quiet;
        quiet.engine.set_frame_log_on(false);
        for (const QByteArray& e : c.events)
            quiet.engine.receive(e);
        EXPECT_TRUE(quiet.log.isEmpty());
        EXPECT_EQ(quiet.dispatched.size(), 1u);
    }
}

TEST_F(Engine, DamagedFramesAreAcknowledgedWithErrorAndNotHandled)
{
    Wire w;
    QByteArray bad = frame::build(3, hex("fa 04 1012 0005"));
    bad[bad.size() - 1] = char(bad[bad.size() - 1] ^ 1);
    w.engine.receive(bad);
    EXPECT_TRUE(w.dispatched.empty());
    ASSERT_EQ(w.written.size(), 1u);
    EXPECT_EQ(w.written[0].mid(3, 3), hex("c0 01 03"));
    EXPECT_TRUE(w.log.filter(QStringLiteral(" CHS Error ")).size() == 1);

    // A damaged acknowledgement is not taken: the frame is repeated at the time-out.
    Wire v;
    v.sim.faults.bad_checksum = 1;
    v.engine.prepare_connection();
    rs232_queue_mode(v.engine, 1);
    v.engine.transmit_next();
    v.settle();
    EXPECT_FALSE(v.on_line);
    EXPECT_TRUE(v.engine.awaiting_ack);
    v.engine.on_ack_timeout();
    v.settle();
    EXPECT_TRUE(v.on_line);
}

TEST_F(Engine, AcknowledgementRulesOfReceivedFrames)
{
    struct Case {
        const char* payload;
        bool disconnect;
        bool acknowledged;
    };
    const Case cases[] = {
        {"eb 00 0102", false, false},
        {"d0 01 00", false, false},
        {"eb 00 0102", true, true},
        {"fa 04 1012 0005", false, true},
        {"e9 00", false, true},
    };
    for (const Case& c : cases) {
        Wire w;
        if (c.disconnect)
            w.engine.close_at_next_ack();
        w.engine.receive(frame::build(1, hex(c.payload)));
        EXPECT_EQ(!w.written.empty(), c.acknowledged) << c.payload << " disconnect " << c.disconnect;
    }
}

TEST_F(Engine, OurAcknowledgementPassesWhileAFrameAwaitsItsOwn)
{
    Wire w;
    open(w);
    w.sim.faults.no_ack = 1;
    rs232_queue_control(w.engine, 0x20, 0x00);
    w.engine.transmit_next();
    const QByteArray last = w.engine.last_frame;
    w.engine.receive(frame::build(9, hex("fa 04 1012 0005")));
    EXPECT_EQ(w.last_written().mid(3, 3), hex("c0 00 09"));
    EXPECT_EQ(w.engine.last_frame, last);
    EXPECT_TRUE(w.engine.awaiting_ack);
}

TEST_F(Engine, OffLineFrameClosesOnItsAcknowledgement)
{
    Wire w;
    open(w);
    rs232_queue_mode(w.engine, 2);
    w.engine.transmit_next();
    w.settle();
    EXPECT_EQ(w.closed, 1);
    EXPECT_FALSE(w.sim.on_line);
}

TEST_F(Engine, NoPresetNoticeComesWithTheTwelfthAcknowledgement)
{
    Wire w;
    w.sim.faults.no_preset = true;
    open(w);
    for (int i = 0; i < 10; ++i) {
        w.engine.on_keepalive_timer();
        w.settle();
    }
    EXPECT_EQ(w.no_preset_notices, 0);
    w.engine.on_keepalive_timer();
    w.settle();
    EXPECT_EQ(w.no_preset_notices, 1);
    for (int i = 0; i < 20; ++i) {
        w.engine.on_keepalive_timer();
        w.settle();
    }
    EXPECT_EQ(w.no_preset_notices, 1) << "once";
}

// Random bytes must never crash the parser or make it read out of bounds (run under ASan).
TEST_F(Engine, FuzzedReceiveBytes)
{
    MsgBoxRecorder boxes;
    LinkSession link;
    link.clock().set_manual(true);
    QRandomGenerator rng(0x7E55A1);
    for (int round = 0; round < 2000; ++round) {
        Wire w;
        w.engine.set_frame_log_on((round % 3) == 0);
        const int events = 1 + int(rng.bounded(6));
        for (int e = 0; e < events; ++e) {
            QByteArray b(int(rng.bounded(40)), '\0');
            for (auto& c : b) {
                const uint32_t r = rng.bounded(10);
                c = char(r == 0 ? 0xAA : r == 1 ? 0xC0 + rng.bounded(20) : rng.bounded(256));
            }
            w.engine.receive(b);
        }
        for (const QByteArray& r : w.dispatched) {
            ASSERT_GE(r.size(), 5);
            ASSERT_EQ(int(uint8_t(r[0])) + 1, r.size());
            link.rs232_dispatch(r);
        }
    }
}

// While on line the keep-alive runs whenever nothing else is due: after a burst of frames,
// wherever the transmit ticks fall between the acknowledgements, an idle link has its
// keep-alive running (else a processor that died after the burst would go unnoticed).
TEST_F(Engine, KeepAliveRunsWhenIdleAfterEveryBurst)
{
    struct Case {
        const char* name;
        int frames;
        int ticks_before_each_answer; // transmit ticks while a frame awaits its acknowledgement
    };
    const Case cases[] = {
        {"one frame, answer before any tick", 1, 0},
        {"one frame, a tick while it waits", 1, 1},
        {"five frames, a tick before each answer", 5, 1},
        {"twenty frames, two ticks before each answer", 20, 2},
        {"a keep-alive's answer after a tick", 0, 1},
    };
    for (const Case& c : cases) {
        Wire w;
        open(w);
        w.engine.arm_transmit(true);
        if (c.frames == 0)
            w.engine.on_keepalive_timer();
        for (int i = 0; i < c.frames; ++i)
            rs232_queue_control(w.engine, 0x20, 0x00);
        for (int guard = 0; guard < 200; ++guard) {
            for (int t = 0; t < c.ticks_before_each_answer && w.running(LinkTimer::Transmit); ++t)
                w.engine.on_transmit_timer();
            if (w.pending.isEmpty() && w.running(LinkTimer::Transmit))
                w.engine.on_transmit_timer();
            if (w.pending.isEmpty())
                break;
            w.deliver();
        }
        ASSERT_TRUE(w.engine.tx_queue().empty()) << c.name;
        ASSERT_FALSE(w.engine.awaiting_ack) << c.name;
        EXPECT_TRUE(w.running(LinkTimer::KeepAlive) || w.running(LinkTimer::Transmit)) << c.name;
        // However the timers were left, running them keeps the keep-alive going.
        for (int t = 0; t < 3 && !w.running(LinkTimer::KeepAlive) && w.running(LinkTimer::Transmit); ++t)
            w.engine.on_transmit_timer();
        EXPECT_TRUE(w.running(LinkTimer::KeepAlive)) << c.name;
    }
}
