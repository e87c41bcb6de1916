// The 50 ms output queue: each waiting row is sent once, in order, by the tick that the first
// queued row started; renumbering after rows moved.
#include "app/shell.h"
#include "core/design_context.h"
#include "core/output_queue.h"
#include "dsp/dsp_output.h"
#include "support/debug_log_recorder.h"
#include "support/pump.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {
// Queues whose sender records the rows sent.
struct OutputQueueTest : ::testing::Test {
    OutputQueue::Sender record()
    {
        return [this](int row) { sent.push_back(row); };
    }
    const std::vector<int>& sent_dsp_rows() const { return sent; }
    std::vector<int> sent;
};
} // namespace

TEST_F(OutputQueueTest, TickSendsEachQueuedRowOnceInQueueOrderThenStops)
{
    OutputQueue q(record());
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
    OutputQueue q(record());
    // `before` starts before the row is queued and `clock` after it, so each bound holds
    // however long the test waits between the two.
    QElapsedTimer before;
    before.start();
    q.queue(4);
    EXPECT_LE(q.timer().remaining_ms(), 50);
    // Queuing more rows later in the period must not push the expiry back: the time left
    // keeps counting from the first queued row.
    ASSERT_TRUE(pump_until([&] { return !sent_dsp_rows().empty() || q.timer().remaining_ms() < 40; }));
    const bool still_waiting = sent_dsp_rows().empty();
    const int left = q.timer().remaining_ms();
    q.queue(5);
    q.queue(4);
    if (still_waiting) {
        EXPECT_LE(q.timer().remaining_ms(), left) << "the expiry counts from the first queued row";
    }
    ASSERT_TRUE(pump_until([&] { return !sent_dsp_rows().empty(); }));
    EXPECT_EQ(sent_dsp_rows(), (std::vector<int>{4, 5}));
    EXPECT_GE(before.elapsed(), 45);
    EXPECT_FALSE(q.timer().enabled());
}

TEST_F(OutputQueueTest, RenumberMovesRowsDropsRemovedOnesAndKeepsOrder)
{
    OutputQueue q(record());
    for (int r : {10, 2, 6, 4})
        q.queue(r);
    // Rows 3..5 removed: 6 and later move down by three.
    q.renumber([](int row) { return row >= 3 && row <= 5 ? -1 : row > 5 ? row - 3 : row; });
    EXPECT_EQ(q.rows(), (std::vector<int>{7, 2, 3}));
    EXPECT_TRUE(q.timer().enabled());

    // Everything removed: the queue is empty and the timer stops.
    q.renumber([](int) { return -1; });
    EXPECT_TRUE(q.empty());
    EXPECT_FALSE(q.timer().enabled());
    q.tick();
    EXPECT_TRUE(sent_dsp_rows().empty());
}

TEST_F(OutputQueueTest, TheProgramsQueueFollowsRemovedRowsAndNothingElseDoes)
{
    // Rows removed while no queue follows the design data: nothing happens.
    {
        DesignContext ctx;
        ctx.parameter_table.resize(2);
        ctx.parameter_table[0].module_id = 1;
        ctx.parameter_table[1].module_id = 2;
        EXPECT_EQ(ctx.remove_module_params(nullptr, 1, 0), 1); // must not crash
    }
    // The shell's queue follows the removal of a module's rows.
    ProgramShell shell;
    shell.output_queue.set_sender(record());
    shell.context.parameter_table.resize(4);
    for (int r = 0; r < 4; ++r)
        shell.context.parameter_table[static_cast<size_t>(r)].module_id = r < 2 ? 1 : 2;
    shell.output_queue.queue(3);
    shell.output_queue.queue(1);
    shell.output_queue.queue(2);
    shell.context.remove_module_params(nullptr, 1, 0);
    EXPECT_EQ(shell.output_queue.rows(), (std::vector<int>{1, 0}));
    shell.output_queue.tick();
    EXPECT_EQ(sent_dsp_rows(), (std::vector<int>{1, 0}));
}

// Where a row's new value goes by its origin: a user's change of a DSP row waits in the queue,
// a selector's MCU row goes out at once, a check box's value stays; what the processor
// reported, the display tick shows or the program set never goes back to the processor.
TEST_F(OutputQueueTest, TheProgramSendsOnlyTheUsersChanges)
{
    ProgramShell shell;
    shell.output_queue.set_sender(record());
    shell.output.set_address_out_logging(true); // one debug line per MCU value sent
    std::vector<parameterlist> rows(2);
    rows[0].output_target = 0; // a DSP row
    rows[0].dsp_address = 0x40;
    rows[0].dsp_bit = -1;
    rows[1].output_target = 1; // an MCU row
    rows[1].mcu_address = 0x1012;
    rows[1].mcu_bit = -1;
    shell.context.reset_rows(rows);
    struct case_s {
        value_origin origin;
        std::vector<int> queued; // rows waiting for the tick (which writes only DSP rows)
        bool sent;               // the MCU row went out at once
    };
    const case_s cases[] = {
        {value_origin::user, {0, 1}, false},      {value_origin::user_selector, {}, true},
        {value_origin::user_unsent, {}, false},   {value_origin::device, {}, false},
        {value_origin::device_tick, {}, false},   {value_origin::document, {}, false},
    };
    for (const case_s& c : cases) {
        SCOPED_TRACE(int(c.origin));
        DebugLogRecorder log;
        shell.output_queue.clear();
        EXPECT_TRUE(shell.context.set_row_value(0, 3.0f, c.origin));
        EXPECT_TRUE(shell.context.set_row_value(1, 2.0f, c.origin));
        EXPECT_FLOAT_EQ(shell.context.row(0)->value, 3.0f) << "the row keeps the value whatever its origin";
        EXPECT_EQ(shell.output_queue.rows(), c.queued);
        EXPECT_EQ(log.lines.filter(QStringLiteral("mcu output address=1012")).size(), c.sent ? 1 : 0);
    }
}
