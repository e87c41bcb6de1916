// The rows the user set that the processor has not confirmed: a row waiting in the output queue
// keeps its value against every report; a row written keeps it until a report shows what was
// written, or, once the link no longer holds the write, for a few reports more.
#include "core/unconfirmed_writes.h"

#include <gtest/gtest.h>

TEST(UnconfirmedWrites, QueuedRowKeepsItsValueAgainstEveryReport)
{
    OutputQueue queue;
    UnconfirmedWrites w(queue);
    EXPECT_FALSE(w.keeps(3, 0x0001, 0x0000)) << "a row the user did not set takes the report";
    queue.queue(3);
    EXPECT_TRUE(w.unconfirmed(3));
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(w.keeps(3, 0x0001, uint16_t(i))) << i;
    queue.clear();
    EXPECT_FALSE(w.keeps(3, 0x0001, 0x0000)) << "dropped from the queue, never written: nothing waits";
}

TEST(UnconfirmedWrites, WrittenRowWaitsForItsEchoOnlyInItsOwnField)
{
    OutputQueue queue;
    UnconfirmedWrites w(queue);
    bool waiting = true;
    w.set_write_waiting([&](uint16_t address) { return waiting && address == 0x0120; });
    w.written(3, 0x0120, 0x0003); // bit 0 set, a lamp (bit 1) as the program knew it
    // Older reports while the link holds the write, however many.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(w.keeps(3, 0x0001, 0x0002)) << i;
    // The echo: bit 0 as written, whatever the lamp does.
    EXPECT_TRUE(w.keeps(3, 0x0001, 0x0001)) << "the row holds what the processor now reports";
    EXPECT_FALSE(w.unconfirmed(3));
    EXPECT_FALSE(w.keeps(3, 0x0001, 0x0000)) << "confirmed: later reports are the processor's";
}

TEST(UnconfirmedWrites, ProcessorThatHoldsAnotherValueWinsAfterAFewReports)
{
    OutputQueue queue;
    UnconfirmedWrites w(queue);
    w.set_write_waiting([](uint16_t) { return false; });
    w.written(5, 0x0200, 0x4002);
    for (int i = 0; i < UnconfirmedWrites::kReportsOlderThanWrite; ++i)
        EXPECT_TRUE(w.keeps(5, 0xFFFF, 0x4007)) << i;
    EXPECT_FALSE(w.keeps(5, 0xFFFF, 0x4007));
    EXPECT_FALSE(w.unconfirmed(5));

    // Written again while queued again: the queue holds the newest value.
    w.written(5, 0x0200, 0x4002);
    queue.queue(5);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(w.keeps(5, 0xFFFF, 0x4007)) << i;
}

TEST(UnconfirmedWrites, RowsFollowTheirNewNumbersAndGoWithTheLink)
{
    OutputQueue queue;
    UnconfirmedWrites w(queue);
    w.written(2, 0x0100, 1);
    w.written(7, 0x0101, 1);
    w.renumber([](int row) { return row == 2 ? -1 : row - 1; });
    EXPECT_FALSE(w.unconfirmed(2));
    EXPECT_TRUE(w.unconfirmed(6));
    EXPECT_FALSE(w.unconfirmed(7));
    w.clear();
    EXPECT_FALSE(w.unconfirmed(6));
}
