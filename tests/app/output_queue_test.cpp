// The 50 ms output queue: each waiting row is sent once, in order, by the tick that the first
// queued row started; renumbering after rows moved.
#include "core/output_queue.h"
#include "dsp/dsp_output.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {
struct OutputQueueTest : ::testing::Test {
    void SetUp() override { clear_sent_dsp_rows(); }
    void TearDown() override { clear_sent_dsp_rows(); }
};
} // namespace

TEST_F(OutputQueueTest, TickSendsEachQueuedRowOnceInQueueOrderThenStops)
{
    OutputQueue q;
    EXPECT_FALSE(q.timer().enabled());
    EXPECT_EQ(q.timer().interval(), 50);
    EXPECT_EQ(q.timer().objectName(), "Tm_dsp_output");
    q.queue(7);
    EXPECT_TRUE(q.timer().enabled()) << "the first queued row starts the 50 ms";
    q.queue(3);
    q.queue(7); // changed again within the period: not queued twice
    q.queue(12);
    q.queue(3);
    EXPECT_EQ(q.rows(), (std::vector<int>{7, 3, 12}));
    EXPECT_TRUE(sent_dsp_rows().empty()) << "nothing is sent before the tick";

    q.timer().tick();
    EXPECT_EQ(sent_dsp_rows(), (std::vector<int>{7, 3, 12}));
    EXPECT_TRUE(q.empty());
    EXPECT_FALSE(q.timer().enabled()) << "the timer runs only while rows wait";

    // A tick with nothing queued sends nothing.
    q.tick();
    EXPECT_EQ(sent_dsp_rows().size(), 3u);

    // The next change starts a new period and is sent by its own tick.
    q.queue(7);
    EXPECT_TRUE(q.timer().enabled());
    q.tick();
    EXPECT_EQ(sent_dsp_rows(), (std::vector<int>{7, 3, 12, 7}));
}

TEST_F(OutputQueueTest, RowQueuedWhileSendingWaitsForTheNextPeriod)
{
    OutputQueue* self = nullptr;
    std::vector<int> sent;
    OutputQueue q([&](int row) {
        sent.push_back(row);
        if (row == 1)
            self->queue(9);
    });
    self = &q;
    q.queue(1);
    q.queue(2);
    q.tick();
    EXPECT_EQ(sent, (std::vector<int>{1, 2}));
    EXPECT_EQ(q.rows(), (std::vector<int>{9}));
    EXPECT_TRUE(q.timer().enabled()) << "a row queued during the tick must not be stranded";
    q.tick();
    EXPECT_EQ(sent, (std::vector<int>{1, 2, 9}));
}

TEST_F(OutputQueueTest, RealTimerFiresOnce50msAfterTheFirstQueuedRow)
{
    OutputQueue q;
    QElapsedTimer clock;
    clock.start();
    q.queue(4);
    // Queuing more rows later in the period must not push the expiry back.
    while (clock.elapsed() < 30)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    q.queue(5);
    q.queue(4);
    while (sent_dsp_rows().empty() && clock.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const auto elapsed = clock.elapsed();
    EXPECT_EQ(sent_dsp_rows(), (std::vector<int>{4, 5}));
    EXPECT_GE(elapsed, 45);
    EXPECT_LT(elapsed, 75) << "the expiry counts from the first queued row";
    EXPECT_FALSE(q.timer().enabled());
}

TEST_F(OutputQueueTest, RenumberMovesRowsDropsRemovedOnesAndKeepsOrder)
{
    OutputQueue q;
    set_program_output_queue(&q);
    for (int r : {10, 2, 6, 4})
        q.queue(r);
    // Rows 3..5 removed: 6 and later move down by three.
    output_queue_renumber([](int row) { return row >= 3 && row <= 5 ? -1 : row > 5 ? row - 3 : row; });
    EXPECT_EQ(q.rows(), (std::vector<int>{7, 2, 3}));
    EXPECT_TRUE(q.timer().enabled());

    // Everything removed: the queue is empty and the timer stops.
    output_queue_renumber([](int) { return -1; });
    EXPECT_TRUE(q.empty());
    EXPECT_FALSE(q.timer().enabled());
    q.tick();
    EXPECT_TRUE(sent_dsp_rows().empty());
    set_program_output_queue(nullptr);
}

TEST_F(OutputQueueTest, RenumberWithoutAProgramQueueDoesNothing)
{
    set_program_output_queue(nullptr);
    output_queue_renumber([](int row) { return row; }); // must not crash
    OutputQueue q;
    set_program_output_queue(&q);
    {
        OutputQueue other;
        set_program_output_queue(&other);
    } // destroying the program queue forgets it
    EXPECT_EQ(program_output_queue(), nullptr);
}
