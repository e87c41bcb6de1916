// The expansion's writes: packed bit cycles, output-channel addresses, hash entries of
// constants and bound rows, the debug lines of Cycle1 bodies, and parameter values written
// through their encodings.
#include "compiler_fixture.h"

#include "dsp/expansion.h"

#include <limits>

using namespace compiler_test;

TEST_F(CompilerTest, BitCycleWritesConnectedPinsPacked)
{
    // The installed function table replaces the Selector's table for this test only.
    // clear_fundef_cache at the end keeps it from lasting into later tests.
    install_fundef_table("Fn_Selector_5", "Fn_Begin,Real_Time,60,0,\nCycle_Begin,I,0,0,\nFixed,,1,1,\nCycle_End,,7,0,\nFixed,Var,0,8,\nFn_End,,0,0,\n");
    dsp_node_s* in = place(kInput);
    dsp_node_s* sel = place(kSelector5, 100);
    dsp_node_s* out = place(kOutput, 200);
    // Only inputs 1 and 4 are wired, so only two bits are packed.
    wire(in, 0, sel, 1);
    wire(in, 1, sel, 4);
    wire(sel, 0, out, 0);
    changed();
    QString error;
    ASSERT_EQ(compile(&error), kCompiled) << error.toStdString();
    const uint32_t b = sel->input_block->rt_entry;
    // Two bits for inputs 1 and 4 at bits 0 and 1; the range reserves bits 0-7.
    EXPECT_EQ(dsp_word(0, b), 0x0003);
    EXPECT_EQ(dsp_mask(0, b), 0x00FF);
    clear_fundef_cache();
}

TEST_F(CompilerTest, OutputChannelAddressesCountUp)
{
    dsp_node_s* in = place(kInput);
    dsp_node_s* out = place(kOutput, 200);
    for (int k : {0, 2, 5})
        wire(in, k, out, k);
    changed();
    ASSERT_EQ(compile(), kCompiled);
    // Each Output block is read from its realtime entry address in the table.
    const uint32_t b = out->input_block->rt_entry;
    // Input_No, Input_Mask, then per connected input: line, channel address, gain.
    EXPECT_EQ(words(0, b, b + 2), (std::vector<uint16_t>{3, 0x0025}));
    // Inputs 0, 2 and 5 are wired, so Input_No is 3 and Input_Mask is 0x01 + 0x04 + 0x20 = 0x0025.
    // Each connected input takes three words after the two header words, so channel addresses sit
    // at b+3, b+6 and b+9 and count up by one.
    EXPECT_EQ(dsp_word(0, b + 3), 0xC64E);
    EXPECT_EQ(dsp_word(0, b + 6), 0xC64F);
    EXPECT_EQ(dsp_word(0, b + 9), 0xC650);
    // After three assignments the first counter stands one past the last address it handed out.
    EXPECT_EQ(design->tables.output_channel_counters[0], 0xC651);
    EXPECT_EQ(design->tables.output_channel_counters[1], 0x464E);
    // The output channels' lines are those of the Output module's inputs.
    EXPECT_EQ(design->tables.channel_lines[8], out->inputs[0].line_address);
    EXPECT_EQ(design->tables.channel_lines[10], out->inputs[2].line_address);
    EXPECT_EQ(design->tables.channel_lines[13], out->inputs[5].line_address);
    EXPECT_EQ(design->tables.channel_lines[9], 0);
}

TEST_F(CompilerTest, HashEntriesOfConstantsAndBoundRows)
{
    const auto mods = chain({kInvert});
    ASSERT_EQ(compile(), kCompiled);
    const uint32_t b = mods[1]->input_block->rt_entry;
    const int32_t invert = row_of(mods[1], "Invert");
    // The bucket is the entry's address modulo 100. Its dump header is followed by the bucket's
    // entries, one line each.
    const QString bucket = QStringLiteral("dsp_hash_table[%1]").arg((b + 2) % 100);
    const QStringList dump = hash_table_dump(design->tables.hash);
    const int at = static_cast<int>(dump.indexOf(bucket));
    ASSERT_GE(at, 0);
    // The bound bit (variable, row) and the 15 fixed bits, in creation order.
    const QString addr = QStringLiteral("%1").arg(b + 2, 4, 16, QLatin1Char('0')).toUpper();
    EXPECT_EQ(dump.value(at + 1), QStringLiteral("    addr=%1  index=%2:-1:0001:00:0000").arg(addr).arg(invert));
    EXPECT_EQ(dump.value(at + 2), QStringLiteral("    addr=%1  index=0:0:FFFE:01:0000").arg(addr));
}

TEST_F(CompilerTest, Cycle1BodiesAreLogged)
{
    chain({kBigMixer});
    // The DebugCapture collects the debug lines written while the compile runs.
    DebugCapture log;
    ASSERT_EQ(compile(), kCompiled);
    // The Cycle1 body is found by its cycle_type=3 line. The next four lines are that cycle's
    // field, the following cycle's header and its Gain field.
    const int at = static_cast<int>(log.lines.indexOf(QStringLiteral("cycle_type=3")));
    ASSERT_GE(at, 0);
    EXPECT_EQ(log.lines.mid(at, 4), (QStringList{
                                        QStringLiteral("cycle_type=3"),
                                        QStringLiteral("    field=Out_Line depend= value=0 length=16 name="),
                                        QStringLiteral("cycle_type=0"),
                                        QStringLiteral("    field=Variable depend=Dsp value=0 length=16 name=Gain"),
                                    }));
    EXPECT_TRUE(log.lines.contains(QStringLiteral("    field=Fixed depend= value=1 length=1 name=")));
}

TEST_F(CompilerTest, ParameterValuesThroughTheirEncodings)
{
    parameterlist row;
    struct value_case {
        const char* what;
        float value;
        int32_t digits, scale_mode, conversion;
        uint16_t word;
    };
    // Traced cases: 100.0 as a whole word gives 0x0064. -1.5 gives 0xFFFF, which is -1 in 16 bits.
    // Conversion 0 turns 2.0 into 96, that is 2 x 48.
    const value_case cases[] = {
        {"whole word", 100.0f, 0, 0, -1, 0x0064},
        {"negative whole word", -1.5f, 0, 0, -1, 0xFFFF},
        {"scaled, one decimal", 4.0f, 1, 0, -1, 0x4029},
        {"scaled, negative", -20.0f, 1, 0, -1, 0x5F38},
        {"through conversion 0 (x 48)", 2.0f, 0, 0, 0, 96},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        row.value = c.value;
        row.digits = c.digits;
        row.scale_mode = c.scale_mode;
        row.conversion = c.conversion;
        EXPECT_EQ(parameter_field_value(row), c.word);
    }
    // A value the scaled value word cannot hold gives no word at all (never 0).
    row.conversion = -1;
    // From here on every value goes through the scaled word with one digit and no conversion, so
    // only the range decides the result.
    row.scale_mode = 0;
    for (const float v : {1e6f, 204.7f, -204.8f, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(v);
        row.value = v;
        row.digits = 1;
        EXPECT_EQ(parameter_field_value(row), std::nullopt);
    }
}

TEST_F(CompilerTest, MarkUsedBitsStaysInsideEachWord)
{
    // The segment comes from a word pool that starts at word 0x10 and has 4 words.
    table_segment_s seg = make_pool("p", pool_unit::word, 0x10, 4, true).segments.front();
    // Bit address 0x10 * 16 + 12 is bit 12 of the segment's first word. Eight bits from there
    // split into bits 12-15 of word 0 (0xF000) and bits 0-3 of word 1 (0x000F).
    mark_used_bits(seg, 0x10 * 16 + 12, 8);
    EXPECT_EQ(seg.mask_word(0), 0xF101);
    EXPECT_EQ(seg.mask_word(1), 0x010F);
    // Marking touches the mask words only. The data word stays 0.
    EXPECT_EQ(seg.data_word(0), 0);
}
