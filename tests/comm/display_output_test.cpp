// The display list with its add and delete frames, and the parameter senders.
#include "app/shell.h"
#include "comm/link_session.h"
#include "dsp/convert_functions.h"
#include "dsp/display_list.h"
#include "dsp/dsp_output.h"
#include "support/debug_log_recorder.h"
#include "support/file_bytes.h"

#include <gtest/gtest.h>

#include <limits>

namespace {
// The send path over the link's writer, with the rows it was asked to send recorded.
struct RecordingOutput : ParameterOutput {
    using ParameterOutput::ParameterOutput;
    // Records each row before forwarding to the real sender, so a test sees the call even when
    // nothing is queued.
    std::vector<int> dsp_rows;
    void send_dsp_parameter(int row) override
    {
        dsp_rows.push_back(row);
        ParameterOutput::send_dsp_parameter(row);
    }
};

class Sending : public ::testing::Test {
protected:
    // Each test starts on line with a manual clock.
    void SetUp() override
    {
        link.clock().set_manual(true);
        set_on_line(true);
    }
    void set_on_line(bool on)
    {
        if (on)
            link.resume_on_line();
        else
            link.reset_off_line();
    }
    // The display list and the senders on the shell's design data and link interfaces.
    void add_display_items(DisplayList& list, const std::vector<int>& rows)
    {
        ::add_display_items(list, shell.context, shell.link, rows);
    }
    // The shell's link fills both link parameters of the delete function.
    void del_display_items(DisplayList& list, const std::vector<int>& rows)
    {
        ::del_display_items(list, shell.context, shell.link, shell.link, rows);
    }
    void send_dsp_parameter(int row) { output.send_dsp_parameter(row); }
    void send_mcu_parameter(int row) { output.send_mcu_parameter(row); }
    void set_dsp_word_source(std::function<uint16_t(int32_t)> f) { output.set_dsp_word_source(std::move(f)); }
    void clear_sent_dsp_rows() { output.dsp_rows.clear(); }
    const std::vector<int>& sent_dsp_rows() const { return output.dsp_rows; }

    ProgramShell shell;
    // These references reach into the shell's context, so rows written here are the rows the
    // senders read.
    LinkSession& link = shell.link;
    RecordingOutput output{shell.context, shell.link};
    std::vector<parameterlist>& parameter_table = shell.context.parameter_table;
    document_kind& editor_kind = shell.context.editor_kind;
    // A DSP meter row at an address.
    int meter_row(uint16_t address)
    {
        // A DSP-bound row (target 0) at the given address, appended to the table; its index is
        // returned.
        parameterlist p;
        p.output_target = 0;
        p.dsp_address = address;
        parameter_table.push_back(p);
        return int(parameter_table.size()) - 1;
    }
    std::vector<QByteArray> sent()
    {
        std::vector<QByteArray> out;
        for (const frame_node_s& n : link.engine().tx_queue())
            out.push_back(n.payload);
        return out;
    }
};
} // namespace

TEST_F(Sending, SameMeterInTwoWindowsIsRegisteredOnceAndReleasedWithTheLast)
{
    DisplayList list;
    const int r = meter_row(0x0123);
    // The second add of the same row only raises the entry's count to 2, and a single e8 frame
    // registers it at position 0.
    add_display_items(list, {r});
    add_display_items(list, {r});
    EXPECT_EQ(list.size(), 1);
    EXPECT_EQ(list.count(0), 2);
    EXPECT_EQ(sent(), (std::vector<QByteArray>{hex("e8 00 0123")}));
    del_display_items(list, {r});
    EXPECT_EQ(sent().size(), 1u) << "closing one window sends nothing";
    // The last release sends ea 00 01, position 0 with length 1, and empties the list.
    del_display_items(list, {r});
    EXPECT_EQ(sent().back(), hex("ea 00 01"));
    EXPECT_EQ(list.size(), 0);
}

TEST_F(Sending, ReleasedPositionsGoAsRangesAndTheListClosesUp)
{
    DisplayList list;
    std::vector<int> rows;
    for (uint16_t a = 0x10; a < 0x17; ++a)
        rows.push_back(meter_row(a));
    // Seven meters go out as five addresses from position 0 and two from position 5.
    add_display_items(list, rows);
    EXPECT_EQ(sent(), (std::vector<QByteArray>{hex("e8 00 0010 0011 0012 0013 0014"), hex("e8 05 0015 0016")}));
    // Positions 2, 3 and 5 are released as ranges (2, 2) and (5, 1) in one frame, and the
    // remaining addresses close up in order.
    del_display_items(list, {rows[2], rows[3], rows[5]});
    EXPECT_EQ(sent().back(), hex("ea 02 02 05 01"));
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list.address(0), 0x10);
    EXPECT_EQ(list.address(1), 0x11);
    EXPECT_EQ(list.address(2), 0x14);
    EXPECT_EQ(list.address(3), 0x16);
    // New meters are appended after the closed-up list.
    add_display_items(list, {meter_row(0x20)});
    // The new meter takes position 4, the size of the closed-up list.
    EXPECT_EQ(sent().back(), hex("e8 04 0020"));
}

TEST_F(Sending, RegistrationIsHeldBackOffLineAndWhileSynchronising)
{
    DisplayList list;
    const int r = meter_row(0x0200);
    parameterlist mcu_row;
    mcu_row.output_target = 1;
    parameter_table.push_back(mcu_row);
    // The add off line and the add while synchronising register nothing, and neither queues a
    // frame.
    set_on_line(false);
    add_display_items(list, {r});
    set_on_line(true);
    link.sync().set_in_progress(true);
    add_display_items(list, {r});
    link.sync().set_in_progress(false);
    EXPECT_EQ(list.size(), 0);
    // The MCU-bound row and row 999, which is past the end of the table, are rejected.
    add_display_items(list, {int(parameter_table.size()) - 1, 999});
    EXPECT_EQ(list.size(), 0) << "MCU-bound and unknown rows are not meters of the DSP";
    EXPECT_TRUE(sent().empty());
}

TEST_F(Sending, ListStopsWhereFramesCanNoLongerNamePositions)
{
    DisplayList list;
    std::vector<uint16_t> many;
    for (int i = 0; i < 300; ++i)
        many.push_back(uint16_t(0x1000 + i));
    int first = -1;
    // Only 256 of the 300 addresses are taken, starting at position 0.
    EXPECT_EQ(list.add(many, &first).size(), 256u);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(list.size(), 256);
    const auto ranges = list.release(std::vector<uint16_t>(many.begin(), many.begin() + 256));
    // One range covers at most 255 positions, so releasing 256 gives (0, 255) and then (255, 1).
    EXPECT_EQ(ranges, (std::vector<DisplayList::Range>{{0, 255}, {255, 1}}));
    EXPECT_EQ(list.size(), 0);
    list.add({1, 2});
    list.clear();
    EXPECT_EQ(list.size(), 0);
    // Reading past the end of the list gives kNoAddress.
    EXPECT_EQ(list.address(0), DisplayList::kNoAddress);
}

TEST_F(Sending, ParameterWordsByKindOfRow)
{
    struct Case {
        const char* name;
        parameterlist row;
        QByteArray expected;
    };
    // A whole-word DSP row at 0x0040 (dsp_bit -1) with the given value and conversion.
    auto whole = [](float v, int conversion) {
        parameterlist p;
        p.output_target = 0;
        p.dsp_address = 0x0040;
        p.dsp_bit = -1;
        p.value = v;
        p.conversion = conversion;
        return p;
    };
    parameterlist bit = whole(1.0f, -1);
    bit.dsp_bit = 3;
    parameterlist dsp1 = whole(5.0f, -1);
    dsp1.dsp_address = 0x8041;
    // The one-bit row sends the word from the word source, 0xA5A5 for 0x0040, not its own value;
    // the address 0x8041 has bit 15 set and goes out with header 02 where the others use 01.
    const Case cases[] = {
        {"whole word -1.5", whole(-1.5f, -1), hex("f2 01 0040 ffff")},
        {"conversion 0 of 2.0", whole(2.0f, 0), hex("f2 01 0040 0060")},
        {"one-bit row sends the composed word", bit, hex("f2 01 0040 a5a5")},
        {"DSP1 address", dsp1, hex("f2 02 8041 0005")},
    };
    editor_kind = document_kind::single_design;
    set_dsp_word_source([](int32_t a) { return uint16_t(a == 0x0040 ? 0xA5A5 : 0); });
    for (const Case& c : cases) {
        // The queue is drained between cases so each comparison sees one frame.
        while (link.engine().drop_head_frame()) {
        }
        parameter_table = {c.row};
        clear_sent_dsp_rows();
        send_dsp_parameter(0);
        EXPECT_EQ(sent_dsp_rows(), std::vector<int>{0}) << c.name;
        EXPECT_EQ(sent(), std::vector<QByteArray>{c.expected}) << c.name;
    }
}

TEST_F(Sending, SendersActOnlyForTheirTargetAndOnLine)
{
    parameterlist m;
    m.output_target = 1;
    m.mcu_address = 0x1012;
    m.value = 3.0f;
    m.dsp_index = 0;
    parameter_table = {m};
    // The row targets the MCU, so the DSP sender skips it, while the MCU sender writes the value
    // 3.0 as 0003.
    send_dsp_parameter(0);
    EXPECT_TRUE(sent().empty()) << "an MCU row is not sent to the DSP";
    send_mcu_parameter(0);
    EXPECT_EQ(sent(), std::vector<QByteArray>{hex("f2 04 1012 0003")});
    set_on_line(false); // the return to off line empties the transmit queue
    ASSERT_TRUE(sent().empty());
    send_mcu_parameter(0);
    // Row 7 does not exist, and off line neither call queues anything.
    send_dsp_parameter(7);
    EXPECT_TRUE(sent().empty()) << "nothing is queued off line";
}

TEST_F(Sending, ValuesTheScaledWordCannotHoldAreNotSentButLogged)
{
    // The recorder collects the debug log lines the senders write.
    DebugLogRecorder recorder;
    QStringList& log = recorder.lines;
    parameterlist knob;
    knob.name = "K0 Gain";
    knob.output_target = 0;
    knob.dsp_address = 0x0040;
    knob.dsp_bit = -1;
    knob.digits = 1;
    knob.value = 12.34f;
    parameterlist selector = knob;
    selector.name = "S0 Mode";
    selector.output_target = 1;
    selector.mcu_address = 0x1012;
    parameter_table = {knob, selector};
    send_dsp_parameter(0);
    send_mcu_parameter(1);
    // 12.34 with one digit gives the same word 407c on both paths.
    EXPECT_EQ(sent(), (std::vector<QByteArray>{hex("f2 01 0040 407c"), hex("f2 04 1012 407c")}));
    while (link.engine().drop_head_frame()) {
    }

    // 1e6 with one decimal, and a value that is not a number: nothing is sent, not even 0.
    for (const float v : {1e6f, std::numeric_limits<float>::quiet_NaN()}) {
        parameter_table[0].value = parameter_table[1].value = v;
        log.clear();
        send_dsp_parameter(0);
        send_mcu_parameter(1);
        EXPECT_TRUE(sent().empty()) << v;
        ASSERT_EQ(log.size(), 2) << v;
        EXPECT_TRUE(log[0].startsWith(QStringLiteral("dsp output address=0040 row 0 \"K0 Gain\": value ")));
        EXPECT_TRUE(log[1].startsWith(QStringLiteral("mcu output address=1012 row 1 \"S0 Mode\": value ")));
        for (const QString& l : log)
            EXPECT_TRUE(l.endsWith(QStringLiteral(" cannot be written as a scaled value word with 1 digits; nothing sent")))
                << l.toStdString();
    }
    // After the loop the log holds the lines of the NaN pass, where the value is printed as nan.
    EXPECT_EQ(log[0], QStringLiteral("dsp output address=0040 row 0 \"K0 Gain\": value nan cannot be written as a "
                                     "scaled value word with 1 digits; nothing sent"));
}
