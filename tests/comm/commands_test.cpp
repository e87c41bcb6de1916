// Exact bytes of every command the link sends, and the decoding of what it receives.
#include "comm/commands.h"
#include "comm/frame.h"
#include "comm/port_probe.h"
#include "comm/link_session.h"
#include "recording_design.h"
#include "support/file_bytes.h"
#include "wire.h"

#include <gtest/gtest.h>

namespace {

// Collects the payload of each frame in the engine's transmit queue, front to back, so a test can
// compare what the builders queued without the framing bytes.
std::vector<QByteArray> payloads(const FrameEngine& e)
{
    std::vector<QByteArray> out;
    for (const frame_node_s& n : e.tx_queue())
        out.push_back(n.payload);
    return out;
}

// A LinkHost that keeps every written buffer and ignores timer requests, enough for a FrameEngine
// to be built and queue frames without a port.
struct NullHost : LinkHost {
    std::vector<QByteArray> written;
    void link_write(const QByteArray& b) override { written.push_back(b); }
    void link_timer(LinkTimer, bool) override {}
};

// One row of the builder table: a label printed on failure, a lambda that queues commands on a
// fresh engine, and the expected payloads as hex text, one string per frame.
struct BuilderCase {
    const char* name;
    std::function<void(FrameEngine&)> build;
    std::vector<const char*> expected;
};

// Bytes 0, 1, …, n-1, so the expected text shows where each byte lands; in the E2 and E6 rows the
// pair 00 01 appears as "0100", so data goes out in swapped byte pairs.
QByteArray counting_bytes(int n)
{
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b.append(char(i));
    return b;
}

// The shared engine e serves the tests that read queue flags; the builder table makes its own
// engine for each row.
class CommandBytes : public ::testing::Test {
protected:
    NullHost host;
    FrameEngine e{host};
};

} // namespace

TEST_F(CommandBytes, EveryBuilderQueuesItsExactPayloads)
{
    // The arrays are captured by reference in the lambdas below and live until the loop ends; E8
    // takes five addresses per frame, so from index 3 the second frame starts at 3 + 5 = 8, EA
    // packs each pair into two bytes, five pairs per frame (20, 1 becomes "1401"), and F0 repeats
    // its 04 prefix over four addresses per frame.
    const uint16_t seven[] = {0x0101, 0x0202, 0x0303, 0x0404, 0x0505, 0x8606, 0x0707};
    const uint8_t pairs[] = {0, 1, 2, 2, 5, 1, 9, 3, 20, 1, 30, 2, 40, 4};
    const uint16_t five[] = {0x1012, 0x1014, 0x1016, 0x0002, 0xABCD};
    // E2 with 24 bytes gives frames 00, 01 and 02, each carrying at most 10 data bytes after its
    // index (10 + 10 + 4); E6 with 12 bytes gives 10 + 2; the F4 length 24 goes out as 0018.
    const std::vector<BuilderCase> cases = {
        {"A0 client request", [](FrameEngine& e) { rs232_queue_a0_request(e, 3, 1, true); }, {"a0 03 01"}},
        {"B0 identify", [](FrameEngine& e) { rs232_queue_identify(e); }, {"b0"}},
        {"C0 acknowledgement", [](FrameEngine& e) { rs232_queue_ack(e, 0x17, 1); }, {"c0 01 17"}},
        {"C4 commit", [](FrameEngine& e) { rs232_queue_control(e, 0x20, 0x00); }, {"c4 20 00"}},
        {"C4 preset change", [](FrameEngine& e) { rs232_queue_control(e, 0x22, 2); }, {"c4 22 02"}},
        {"C4 table upload", [](FrameEngine& e) { rs232_queue_control(e, 0x40, 1, 2); }, {"c4 40 01 02"}},
        {"D0 on line", [](FrameEngine& e) { rs232_queue_mode(e, 1); }, {"d0 01"}},
        {"E0 table begin", [](FrameEngine& e) { rs232_queue_table_mark(e, 2, 0); }, {"e0 02 00"}},
        {"E2 table of 24 bytes",
         [](FrameEngine& e) { rs232_queue_table_data(e, counting_bytes(24)); },
         {"e2 00 0100 0302 0504 0706 0908", "e2 01 0b0a 0d0c 0f0e 1110 1312", "e2 02 1514 1716"}},
        {"E4 code end", [](FrameEngine& e) { rs232_queue_dsp_code_mark(e, 2, 1); }, {"e4 02 01"}},
        {"E6 code of 12 bytes",
         [](FrameEngine& e) { rs232_queue_dsp_code_data(e, counting_bytes(12)); },
         {"e6 00 0100 0302 0504 0706 0908", "e6 01 0b0a"}},
        {"E8 seven addresses from 3",
         [&](FrameEngine& e) { rs232_queue_display_add(e, 3, seven, 7); },
         {"e8 03 0101 0202 0303 0404 0505", "e8 08 8606 0707"}},
        {"EA seven pairs", [&](FrameEngine& e) { rs232_queue_display_delete(e, pairs, 7); },
         {"ea 0001 0202 0501 0903 1401", "ea 1e02 2804"}},
        {"F0 five MCU addresses",
         [&](FrameEngine& e) { rs232_queue_read_addresses(e, 4, five, 5); },
         {"f0 04 1012 1014 1016 0002", "f0 04 abcd"}},
        {"F2 two pairs", [](FrameEngine& e) { rs232_queue_write_addresses(e, hex("04 1012 0005 1014 0007")); },
         {"f2 04 1012 0005 1014 0007"}},
        {"F4 version block", [](FrameEngine& e) { rs232_queue_read_block(e, 4, 0x1020, 24); }, {"f4 04 1020 0018"}},
    };
    // A new host and engine for each row keep frames queued by an earlier row out of the next
    // comparison.
    for (const BuilderCase& c : cases) {
        NullHost h;
        FrameEngine engine(h);
        c.build(engine);
        std::vector<QByteArray> want;
        for (const char* x : c.expected)
            want.push_back(hex(x));
        EXPECT_EQ(payloads(engine), want) << c.name;
    }
}

TEST_F(CommandBytes, SideEffectsOfBuilders)
{
    const uint16_t seven[7] = {1, 2, 3, 4, 5, 6, 7};
    LinkSession link;
    // The session is driven through its DisplayListSync base only.
    DisplayListSync& display_list = link; // as the design's display list reaches it
    // The first argument is the index of the first address, so the 7-address call below sends
    // frames from 0x0a and then 0x0f, which is 10 + 5.
    display_list.send_display_add(10, 0, seven); // no addresses: nothing goes out
    EXPECT_TRUE(link.engine().tx_queue().empty());
    display_list.send_display_add(10, 7, seven);
    const std::vector<QByteArray> display = {hex("e8 0a 0001 0002 0003 0004 0005"), hex("e8 0f 0006 0007")};
    EXPECT_EQ(payloads(link.engine()), display) << "from the index the list sender gives, 5 more per full frame";

    // D0 02 marks the link as closing; the close itself waits for the acknowledgement of
    // D0 02, after the frames queued before it.
    rs232_queue_mode(e, 2);
    // The closing mark is set as soon as D0 02 is queued, while the disconnect-after-ack flag is
    // still false at that point.
    EXPECT_TRUE(e.closing());
    EXPECT_FALSE(e.disconnect_after_ack);

    // A request waiting for its acknowledgement marks its A0 or C4, but never C4 40.
    rs232_queue_control(e, 0x40, 0, 1, true);
    // C4 40 stays unmarked even though the call asked to wait for the reply.
    EXPECT_FALSE(e.tx_queue().back().wait_for_reply);
    rs232_queue_control(e, 0x20, 0, 0, true);
    EXPECT_TRUE(e.tx_queue().back().wait_for_reply);
    // Without the last argument no wait is requested.
    rs232_queue_control(e, 0x22, 1);
    EXPECT_FALSE(e.tx_queue().back().wait_for_reply);
    rs232_queue_a0_request(e, 1, 2, true);
    EXPECT_TRUE(e.tx_queue().back().wait_for_reply);

    // The acknowledgement goes to the head of the queue.
    rs232_queue_ack(e, 9, 0);
    // The queue already held the C4 and A0 frames, yet the new C0 is at the front.
    EXPECT_EQ(e.tx_queue().front().payload, hex("c0 00 09"));
}

TEST_F(CommandBytes, WholeFramesAndRawProbeAndPowerFrames)
{
    // A frame is aa, a length byte that grows by one per payload byte (1 byte c3, 2 bytes c4, 3
    // bytes c5), the first build argument, the payload and a checksum byte.
    EXPECT_EQ(frame::build(0, hex("d001")), hex("aa c4 00 d0 01 95"));
    EXPECT_EQ(frame::build(0, hex("b0")), hex("aa c3 00 b0 73"));
    // The raw probe frame equals the identify command B0 framed with argument 0.
    EXPECT_EQ(probe_frame, hex("aa c3 00 b0 73"));
    EXPECT_EQ(frame::build(0, hex("c40001")), hex("aa c5 00 c4 00 01 8a"));
    EXPECT_EQ(frame::build(0, hex("c40000")), hex("aa c5 00 c4 00 00 89"));
    // Argument 255 appears as the third byte, ff.
    EXPECT_EQ(frame::build(255, hex("c0 01 07")), hex("aa c5 ff c0 01 07 8c"));
}

TEST_F(CommandBytes, ParameterWritesPairByBit15)
{
    LinkSession link;
    ParameterWriter& writer = link; // as the design's parameter rows reach it
    // The writer only queues while on line; after reset_off_line below the same write queues
    // nothing.
    link.resume_on_line();
    const uint16_t a1[] = {0x8010};
    const uint16_t v1[] = {0x1234};
    writer.write_dsp_values(0, a1, 1, v1);
    const uint16_t a3[] = {0x0001, 0x0002, 0x0003};
    const uint16_t v3[] = {0x0011, 0x0022, 0x0033};
    // Three pairs go out as two frames, at most two pairs each, taken from the last pair back:
    // 0003 and 0002 first, then 0001.
    writer.write_dsp_values(1, a3, 3, v3);
    const uint16_t am[] = {0x1012};
    const uint16_t vm[] = {0x00FF};
    // The MCU write carries header byte 44 where the DSP writes above carry 02.
    writer.write_mcu_values(1, am, 1, vm);
    const std::vector<QByteArray> want = {
        hex("f2 02 8010 1234"),
        hex("f2 02 0003 0033 0002 0022"),
        hex("f2 02 0001 0011"),
        hex("f2 44 1012 00ff"),
    };
    EXPECT_EQ(payloads(link.engine()), want);

    // Going off line also empties the queue, so the empty result covers the four earlier frames as
    // well as the new write.
    link.reset_off_line();
    writer.write_dsp_values(0, a1, 1, v1);
    EXPECT_TRUE(payloads(link.engine()).empty()) << "nothing is sent off line";
}

TEST_F(CommandBytes, McuAccessWriteOfThreeWordsEndsWithAWaitingCommit)
{
    LinkSession link;
    // A manual clock keeps timers from firing until the test drives them.
    link.clock().set_manual(true);
    const uint16_t a[] = {0x1012, 0x1014, 0x1016};
    const uint16_t v[] = {1, 2, 3};
    // A zero start delay lets the access queue its frames within the call itself.
    link.access().set_access_start_delay_ms(0);
    // Zero is the accepted result; as with the DSP writes, pairs go last first, two per frame, and
    // the commit C4 20 00 closes the sequence.
    ASSERT_EQ(link.access().rs232_address_access(a, v, 3, 1), 0) << "a supervised write";
    const std::vector<QByteArray> want = {
        hex("f2 04 1016 0003 1014 0002"),
        hex("f2 04 1012 0001"),
        hex("c4 20 00"),
    };
    EXPECT_EQ(payloads(link.engine()), want);
    EXPECT_TRUE(link.engine().tx_queue().back().wait_for_reply);
    // Only the commit waits for an acknowledgement; the write frames before it do not.
    EXPECT_FALSE(link.engine().tx_queue().front().wait_for_reply);
}

// ---------------------------------------------------------------- receive handlers

namespace {
// A received record: n, sequence, code, data, checksum.
QByteArray record(uint8_t code, const QByteArray& data)
{
    // Builds a record as the dispatcher receives it: n counts the sequence byte, the code, the
    // data and the checksum, so 3 data bytes give n = 6, and the sequence is always 05.
    QByteArray r;
    const int n = int(data.size()) + 3;
    r.append(char(n));
    r.append(char(0x05));
    r.append(char(code));
    r.append(data);
    // The checksum covers everything after the length byte, adds kLengthBase and n, and is cut to
    // 8 bits by the char cast.
    r.append(char(frame::checksum(r.mid(1)) + frame::kLengthBase + n));
    return r;
}

class Handlers : public ::testing::Test {
protected:
    // Kind 1 with the design installed as the design port routes MCU replies and display values
    // into the recording design; the two connections keep only the address list of each signal and
    // ignore the second list.
    void SetUp() override
    {
        design.kind = 1;
        link.clock().set_manual(true);
        link.open_design().set_design_port(design);
        QObject::connect(&link, &LinkSession::system_words_received, &link,
                         [this](const QList<quint16>& a, const QList<quint16>&) {
                             for (quint16 x : a)
                                 system_words.push_back(x);
                         });
        QObject::connect(&link, &LinkSession::version_words_received, &link,
                         [this](const QList<quint16>& a, const QList<quint16>&) {
                             for (quint16 x : a)
                                 version_words.push_back(x);
                         });
    }
    // Records go straight to rs232_dispatch, with no frame parsing in between.
    void dispatch(const QByteArray& r) { link.rs232_dispatch(r); }
    RecordingDesign design;
    LinkSession link;
    // These references alias the design's own recordings, so clearing mcu_in here clears the
    // design's copy.
    std::vector<std::pair<uint16_t, uint16_t>>& mcu_in = design.mcu_in;
    std::vector<RecordingDesign::display_call_s>& display_calls = design.display_calls;
    std::vector<uint16_t> system_words;
    std::vector<uint16_t> version_words;
};
} // namespace

TEST_F(Handlers, DisplayValuesTakeTwoToTenBytes)
{
    // The first data byte is the start index and the rest are 2-byte values: 2 bytes give one
    // value at index 7 and 10 bytes give five, while 1 and 12 bytes are rejected whole.
    dispatch(record(0xEB, hex("07 0102")));
    dispatch(record(0xEB, hex("00 0102 0304 0506 0708 090a")));
    dispatch(record(0xEB, hex("00 01")));           // one byte: dropped
    dispatch(record(0xEB, hex("00 0102 0304 0506 0708 090a 0b0c"))); // twelve: dropped
    ASSERT_EQ(display_calls.size(), 2u);
    EXPECT_EQ(display_calls[0].count, 1);
    EXPECT_EQ(display_calls[0].first, 7);
    EXPECT_EQ(display_calls[0].values, hex("0102"));
    EXPECT_EQ(display_calls[1].count, 5);
}

TEST_F(Handlers, AddressRepliesAreRoutedByWhatWasAsked)
{
    // A DSP read-back of an address inside the system-word range is a DSP reply.
    link.access().marks.dsp_read_pending.push_back({0x0012, 0});
    // In these replies the leading byte 02 marks DSP space and 04 MCU space; the pending DSP read
    // of 0x0012 takes the reply and the read moves to the done list with its value.
    dispatch(record(0xFA, hex("02 0012 4321")));
    ASSERT_EQ(link.access().marks.dsp_read_done.size(), 1u);
    EXPECT_EQ(link.access().marks.dsp_read_done.front().value, 0x4321);
    EXPECT_TRUE(system_words.empty());

    // The same address from the MCU space is a system word.
    dispatch(record(0xFA, hex("04 0012 4321 0014 0000")));
    // Both pairs of the record are emitted as system words.
    EXPECT_EQ(system_words, (std::vector<uint16_t>{0x0012, 0x0014}));

    // Version words, unless a window's operation holds the link.
    dispatch(record(0xFA, hex("04 1020 0001 1022 0001")));
    EXPECT_EQ(version_words.size(), 2u);
    // While the Background operation holds the link, a version address is handed to the design as
    // an ordinary MCU word.
    link.set_busy(LinkBusy::Background, true);
    dispatch(record(0xFA, hex("04 1020 0001")));
    EXPECT_EQ(version_words.size(), 2u);
    EXPECT_EQ(mcu_in, (std::vector<std::pair<uint16_t, uint16_t>>{{0x1020, 1}})) << "an ordinary MCU reply then";
    link.set_busy(LinkBusy::Background, false);
    mcu_in.clear();

    // The hardware kind while it is asked for.
    link.sync().set_hardware_kind_requested(true);
    // The request flag is cleared once the value arrives, so a later 101e reply is not taken as
    // the hardware kind.
    dispatch(record(0xFA, hex("04 101e 0095")));
    EXPECT_EQ(link.sync().hardware_kind(), 0x95);
    EXPECT_EQ(link.sync().hardware_kind_requested(), 0);

    // Other MCU words go to the design window; wrong lengths are dropped.
    dispatch(record(0xFA, hex("04 1012 0005")));
    // A value one byte short drops the whole record.
    dispatch(record(0xFA, hex("04 1012 00")));
    EXPECT_EQ(mcu_in, (std::vector<std::pair<uint16_t, uint16_t>>{{0x1012, 5}}));
    // A reply of another unit is refused.
    dispatch(record(0xFA, hex("44 1012 0006")));
    EXPECT_EQ(mcu_in.size(), 1u);
}

TEST_F(Handlers, McuReadInSystemRangeCompletesTheAccess)
{
    link.access().set_access_start_delay_ms(0);
    const uint16_t a[] = {0x0010};
    const uint16_t v[] = {0};
    // A supervised read of an address in the system range takes its reply ahead of the system-word
    // routing: the access ends, no system word is emitted and the design gets the value.
    ASSERT_EQ(link.access().rs232_address_access(a, v, 1, 0), 0);
    dispatch(record(0xFA, hex("04 0010 0abc")));
    EXPECT_EQ(link.access().marks.access_busy, 0);
    EXPECT_TRUE(system_words.empty());
    EXPECT_EQ(mcu_in, (std::vector<std::pair<uint16_t, uint16_t>>{{0x0010, 0x0abc}}));
}

TEST_F(Handlers, TableUploadTakesFramesInIndexOrderOnce)
{
    // The -1 shows whether the compare callback was ever called.
    int compared_length = -1;
    QByteArray compared;
    design.window_open = true;
    // The callback keeps the assembled table and count and reports a match, which becomes
    // mcu_table_match.
    design.compare_mcu = [&](const QByteArray& t, int n) {
        compared = t;
        compared_length = n;
        return true;
    };
    // E1 04 00 opens an MCU table of 0008 bytes; E3 data frames carry an index and swapped byte
    // pairs, so "0201 0403" becomes 01 02 03 04.
    dispatch(record(0xE1, hex("04 00 0008")));
    dispatch(record(0xE3, hex("00 0201 0403")));
    dispatch(record(0xE3, hex("00 0201 0403"))); // repeated: not taken again
    // The last word of this frame would run past the 8 announced bytes, so the table ends with 07
    // 08.
    dispatch(record(0xE3, hex("01 0605 0807 0a09"))); // beyond the length: dropped
    // E1 04 01 ends the upload, and the table is compared while the design window reports open.
    dispatch(record(0xE1, hex("04 01")));
    design.window_open = false;
    EXPECT_EQ(compared, hex("0102 0304 0506 0708"));
    EXPECT_EQ(compared_length, 6);
    EXPECT_TRUE(link.sync().upload().mcu_table_match);
    EXPECT_EQ(link.sync().upload().uploaded_mcu_table_length, 8);

    // A DSP table whose byte count falls short does not match.
    dispatch(record(0xE1, hex("02 00 0006")));
    dispatch(record(0xE3, hex("00 1122 3344")));
    dispatch(record(0xE1, hex("02 01")));
    EXPECT_FALSE(link.sync().upload().dsp_table_match);
    EXPECT_EQ(link.sync().upload().uploaded_dsp_table.left(4), hex("1122 3344")) << "DSP bytes kept in the order received";
}

TEST_F(Handlers, MalformedRecordsAreDroppedSafely)
{
    // Begin without its length, status frames too short, unknown codes.
    dispatch(record(0xE1, hex("02 00")));
    dispatch(record(0xC2, hex("62")));
    dispatch(record(0xC2, hex("62 01")));
    dispatch(record(0x77, hex("00")));
    dispatch(QByteArray());
    // A begin without its length never starts the upload.
    EXPECT_FALSE(link.sync().upload().dsp_upload_running);
}
