// The MCU firmware transfer through the real serial port against the simulator's loader on a
// pseudo-terminal: the frames of a write, read-back and end of update, the flash image after
// it, the rewrite of a block that read back wrong (aligned and unaligned segments), refused
// data frames, and the ends by silence, wrong checksums, a block that never verifies and a
// port that does not open.
#include "comm/frame.h"
#include "comm/mcu_transfer.h"
#include "support/pump.h"
#include "tools/procsim/procsim_pty.h"

#include "platform/clock_timer.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {
QByteArray pattern_by_7(int n, int seed)
{
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b.append(char((i * 7 + seed) & 0xFF));
    return b;
}

firmware_segment_s segment(int32_t address, const QByteArray& bytes, int index = 0)
{
    firmware_segment_s s;
    s.address = address;
    s.bytes = bytes;
    s.byte_count = int32_t(bytes.size());
    s.index = index;
    return s;
}

// The loader's port, counting what goes through it each way.
class CountingLoaderLine : public SerialLoaderLine {
public:
    void write(const QByteArray& bytes) override
    {
        written += quint64(bytes.size());
        SerialLoaderLine::write(bytes);
    }
    // Counts from zero what the transfer writes and receives (called once the transfer has
    // taken on_receive).
    void count_received()
    {
        written = received = 0;
        on_receive = [this, take = on_receive](const QByteArray& bytes) {
            received += quint64(bytes.size());
            if (take)
                take(bytes);
        };
    }
    quint64 written = 0;
    quint64 received = 0;
};

class McuTransferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim_pty = std::make_unique<ProcSimPty>();
        ASSERT_TRUE(sim_pty->open()) << qPrintable(sim_pty->error_text());
        transfer.reset();
        clock.set_manual(true);
        transfer = std::make_unique<McuTransfer>(port, clock);
        port.count_received();
        QObject::connect(transfer.get(), &McuTransfer::finished, [this](McuTransferEnd e) { end = e; });
    }
    ProcSimLoader& loader() { return sim_pty->sim().loader; }
    void start(const std::vector<firmware_segment_s>& segments, FirmwareTarget target = FirmwareTarget::Standard)
    {
        transfer->start_transfer(sim_pty->device_path(), segments, target);
    }
    // Every byte written on either side has been taken by the other: the simulator took all
    // the transfer wrote, and the transfer all the loader answered.
    bool line_quiet()
    {
        return sim_pty->sim().bytes_in == port.written && loader().bytes_out == port.received
               && sim_pty->line_backlog() == 0;
    }
    // Lets the frames travel; Timer1 ticks only once the line is quiet (and stays so through
    // what that posted) without an end: the transfer then waits for an answer that does not come.
    bool run(int max_ticks = 60)
    {
        for (int i = 0; i <= max_ticks; ++i) {
            const bool settled = pump_until([&] {
                if (end || !line_quiet())
                    return end.has_value();
                deliver_posted();
                return end.has_value() || line_quiet();
            }, kLineQuietLimitMs);
            EXPECT_TRUE(settled) << "the line did not go quiet: " << port.written << " bytes written, "
                                 << sim_pty->sim().bytes_in << " taken; " << loader().bytes_out << " answered, "
                                 << port.received << " received";
            if (end || !settled)
                return end.has_value();
            clock.tick(transfer->Timer1);
        }
        return end.has_value();
    }
    static constexpr int kLineQuietLimitMs = 20000;
    std::vector<int> codes() const
    {
        std::vector<int> out;
        for (const QByteArray& f : sim_pty->sim().loader.received)
            out.push_back(uint8_t(f[3]));
        return out;
    }

    std::unique_ptr<ProcSimPty> sim_pty;
    CountingLoaderLine port;
    platform::TimerClock clock; // before the transfer whose timer runs on it
    std::unique_ptr<McuTransfer> transfer;
    std::optional<McuTransferEnd> end;
};
} // namespace

TEST_F(McuTransferTest, TwentyByteSegmentIsWrittenVerifiedAndEnded)
{
    const QByteArray bytes = pattern_by_7(20, 3);
    start({segment(0x8000, bytes)});
    ASSERT_TRUE(run(0));
    EXPECT_EQ(*end, McuTransferEnd::Success);
    EXPECT_EQ(mcu_transfer_end_text(*end), "Firmware Update Successful");
    EXPECT_EQ(loader().flash(0x8000, 20), bytes);
    EXPECT_EQ(loader().updates_completed, 1);
    EXPECT_FALSE(loader().advanced_start);
    // Address, two data frames, end of entry, read, an acknowledgement per read-back frame and
    // for the end of the read-back, end of update; sequence numbers 0 upwards.
    const std::vector<int> expected = {0x80, 0x8C, 0x8C, 0x84, 0x86, 0x9B, 0x9B, 0x9B, 0x8A};
    EXPECT_EQ(codes(), expected);
    for (size_t i = 0; i < loader().received.size(); ++i)
        EXPECT_EQ(uint8_t(loader().received[i][2]), i);
    QByteArray second = QByteArray::fromHex("AA14028C") + bytes.mid(16) + QByteArray(12, '\0') + QByteArray(1, '\0');
    second.append(char(frame::checksum(second.mid(1))));
    EXPECT_EQ(loader().received[2], second);
    EXPECT_EQ(loader().received[4], QByteArray::fromHex("AA0B048601310000800000145B"));
    EXPECT_FALSE(port.is_open());
    // The main-link start frame went ahead of the loader's frames.
    ASSERT_FALSE(sim_pty->sim().received.empty());
    EXPECT_EQ(sim_pty->sim().received.front(), QByteArray::fromHex("AAC500E40400AD"));
}

TEST_F(McuTransferTest, TwoSegmentsOfTheAdvancedHardware)
{
    const QByteArray a = pattern_by_7(40, 1), b = pattern_by_7(33, 9);
    start({segment(0x1200, a, 0), segment(0x9000, b, 1)}, FirmwareTarget::Advanced);
    ASSERT_TRUE(run(0));
    EXPECT_EQ(*end, McuTransferEnd::Success);
    EXPECT_TRUE(loader().advanced_start);
    EXPECT_EQ(loader().flash(0x1200, 40), a);
    EXPECT_EQ(loader().flash(0x9000, 33), b);
    EXPECT_EQ(loader().address_frames, (std::vector<uint32_t>{0x1200, 0x9000}));
}

TEST_F(McuTransferTest, BlockThatReadsBackWrongIsWrittenAgainAtItsOwnAddress)
{
    struct rewrite_case {
        const char* what;
        int32_t address;
        int size;
        int bad_offset;
        uint32_t rewritten_at;
        int rewrite_frames;
    };
    const rewrite_case cases[] = {
        {"aligned, second block", 0x8000, 1024, 700, 0x8200, 32},
        {"unaligned segment", 0x8010, 1024, 700, 0x8210, 32},
        {"short last block", 0x8000, 600, 599, 0x8200, 6},
        {"first block", 0x4000, 100, 0, 0x4000, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        end.reset();
        const QByteArray bytes = pattern_by_7(c.size, c.address);
        loader().faults.corrupt_address = c.address + c.bad_offset;
        loader().faults.corrupt_reads = 1;
        start({segment(c.address, bytes)});
        ASSERT_TRUE(run(0));
        EXPECT_EQ(*end, McuTransferEnd::Success);
        EXPECT_EQ(loader().address_frames, (std::vector<uint32_t>{uint32_t(c.address), c.rewritten_at}));
        EXPECT_EQ(loader().data_frames, (c.size + 15) / 16 + c.rewrite_frames);
        EXPECT_EQ(transfer->rewrite_passes(), 1);
        EXPECT_EQ(loader().flash(uint32_t(c.address), c.size), bytes);
    }
}

TEST_F(McuTransferTest, RefusedDataFrameIsSentAgainAlone)
{
    const QByteArray bytes = pattern_by_7(48, 5);
    loader().faults.refuse = 1;
    start({segment(0x8000, bytes)});
    ASSERT_TRUE(run(0));
    EXPECT_EQ(*end, McuTransferEnd::Success);
    // The refused first data frame (sequence 1) goes again, then the second (sequence 2).
    ASSERT_GE(loader().received.size(), 4u);
    EXPECT_EQ(loader().received[1], loader().received[2]);
    EXPECT_EQ(uint8_t(loader().received[3][2]), 2);
    EXPECT_EQ(loader().data_frames, 3);
    EXPECT_EQ(loader().flash(0x8000, 48), bytes);
}

TEST_F(McuTransferTest, LostAnswersAreRecoveredByTheResendTimer)
{
    const QByteArray bytes = pattern_by_7(64, 2);
    loader().faults.bad_checksum = 3;
    start({segment(0x8000, bytes)});
    ASSERT_TRUE(run());
    EXPECT_EQ(*end, McuTransferEnd::Success);
    EXPECT_EQ(transfer->checksum_errors(), 3);
    EXPECT_EQ(loader().flash(0x8000, 64), bytes);
}

TEST_F(McuTransferTest, FailuresEndTheUpdateAndCloseThePort)
{
    struct failure_case {
        const char* what;
        std::function<void(ProcSimLoaderFaults&)> fault;
        McuTransferEnd end;
        const char* text;
    };
    const failure_case cases[] = {
        {"silent loader", [](ProcSimLoaderFaults& f) { f.silent = true; }, McuTransferEnd::NoAnswer,
         "Can't commanicaie with device,\nPlease make sure the COM port is correct"},
        {"wrong checksums", [](ProcSimLoaderFaults& f) { f.bad_checksum = -1; }, McuTransferEnd::ChecksumErrors,
         "MCU Error"},
        {"never verifies", [](ProcSimLoaderFaults& f) { f.corrupt_address = 0x8005; f.corrupt_reads = -1; },
         McuTransferEnd::VerifyFailed, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        end.reset();
        c.fault(loader().faults);
        start({segment(0x8000, pattern_by_7(40, 0))});
        ASSERT_TRUE(run(40));
        EXPECT_EQ(*end, c.end);
        if (c.text) {
            EXPECT_EQ(mcu_transfer_end_text(*end), QLatin1String(c.text));
        }
        EXPECT_FALSE(port.is_open());
        EXPECT_FALSE(transfer->Timer1->enabled());
        EXPECT_FALSE(transfer->running());
    }
}

TEST_F(McuTransferTest, NoPortOrNoDataEndsBeforeAnyFrame)
{
    transfer->start_transfer(QStringLiteral("/nonexistent/tty"), {segment(0x8000, pattern_by_7(4, 0))}, FirmwareTarget::Standard);
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(*end, McuTransferEnd::OpenFailed);
    EXPECT_EQ(mcu_transfer_end_text(*end), "Open COM port error");
    end.reset();
    start({segment(0x8000, {}), segment(0x9000, {}, 1)});
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(*end, McuTransferEnd::NoData);
    EXPECT_TRUE(sim_pty->sim().received.empty());
}
