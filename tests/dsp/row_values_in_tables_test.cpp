// The values set since the last compile put into the compiled tables: the DSP0 image and the
// MCU table become what a compile with those values makes, a compare with the tables the
// processor held before still matches, and fields the processor reports (lamps, meters) or
// compares keep their compiled bits.
#include "compiler_fixture.h"

#include "dsp/device_images.h"
#include "dsp/row_values_in_tables.h"
#include "support/row_classes.h"

#include <cmath>

using namespace compiler_test;

namespace {

constexpr int32_t kGateWithLampWord = 40; // Threshold, Bypass beside the "Open" lamp

// A value one step of the row's decimals away (toward its other limit); a one-bit field flips.
float value_one_step_away(const parameterlist& r)
{
    if (r.dsp_bit >= 0)
        return r.value == 0.0f ? 1.0f : 0.0f;
    const float step = r.digits > 0 ? std::pow(10.0f, -float(r.digits)) : 1.0f;
    return r.value + step <= r.max_value ? r.value + step : r.value - step;
}

} // namespace

class RowValuesInTables : public CompilerTest {
protected:
    image_header_s header() const { return image_header_s{1, 0, QByteArray("values.orv")}; }
    QByteArray dsp_image() const { return get_dsp_image(design->tables.pools, 0, header()); }
    QByteArray mcu_image() const { return get_mcu_image(design->tables.pools, header()); }
    // Every DSP row that a user sets (no lamp) one step away; the rows changed.
    int set_every_dsp_row_one_step()
    {
        int changed = 0;
        for (parameterlist& r : parameter_table) {
            if (r.output_target != 0 || r.control_kind == 4)
                continue;
            const float v = value_one_step_away(r);
            if (v != r.value) {
                r.value = v;
                ++changed;
            }
        }
        return changed;
    }
};

TEST_F(RowValuesInTables, TablesBecomeWhatACompileWithTheValuesSetMakes)
{
    chain({kGateWithLampWord, kHighLowPass, kBigMixer, kSelector5, kEq4, kCompressor, kDelay});
    ASSERT_EQ(compile(), kCompiled);
    const QByteArray held_dsp = dsp_image();
    const QByteArray held_mcu = mcu_image();
    ASSERT_GT(set_every_dsp_row_one_step(), 40);

    const row_values_put_s put = put_row_values(design->tables, ctx);
    EXPECT_GT(put.dsp_fields, 40);
    EXPECT_EQ(put.mcu_fields, 0);
    const QByteArray with_values = dsp_image();
    EXPECT_FALSE(with_values == held_dsp);
    EXPECT_TRUE(mcu_image() == held_mcu);
    // What the processor held before still matches the tables (the fields changed are not
    // compared), and the tables with the values match themselves.
    EXPECT_TRUE(compare_dsp_table(design->tables.pools, 0, true, held_dsp, held_dsp.size()).match);
    EXPECT_TRUE(compare_dsp_table(design->tables.pools, 0, true, with_values, with_values.size()).match);
    const qsizetype mcu_length = mcu_table_compared_length(design->tables.pools);
    EXPECT_TRUE(compare_mcu_table(design->tables.pools, true, held_mcu, mcu_length).match);

    // A compile with the same values makes the same tables; nothing more changes a second time.
    ASSERT_EQ(compile(), kCompiled);
    EXPECT_TRUE(dsp_image() == with_values);
    EXPECT_TRUE(mcu_image() == held_mcu);
    EXPECT_EQ(put_row_values(design->tables, ctx).dsp_fields, 0);
}

TEST_F(RowValuesInTables, LampAndComparedBitsKeepWhatTheCompileWrote)
{
    const std::vector<dsp_node_s*> mods = chain({kGateWithLampWord});
    ASSERT_EQ(compile(), kCompiled);
    const int32_t bypass = row_of(mods[1], "Bypass");
    const int32_t open = row_of(mods[1], "Open");
    const int32_t threshold = row_of(mods[1], "Threshold");
    ASSERT_TRUE(bypass >= 0 && open >= 0 && threshold >= 0);
    const parameterlist& b = parameter_table[size_t(bypass)];
    const parameterlist& o = parameter_table[size_t(open)];
    ASSERT_EQ(b.dsp_address, o.dsp_address);
    ASSERT_TRUE(b.dsp_bit >= 0 && o.dsp_bit >= 0);
    const uint32_t word = uint32_t(b.dsp_address);
    const uint16_t bypass_bit = uint16_t(1u << b.dsp_bit), open_bit = uint16_t(1u << o.dsp_bit);
    ASSERT_EQ(dsp_word(0, word) & (bypass_bit | open_bit), 0);

    RowClasses classes;
    classes.classes[open] = "TBrix_imled";
    const RowControls* registry = ctx.row_controls_source();
    ctx.set_row_controls(&classes);
    parameter_table[size_t(bypass)].value = 1.0f;
    parameter_table[size_t(open)].value = 1.0f;
    // The Threshold word as if the processor's table compared it.
    const uint32_t threshold_word = uint32_t(parameter_table[size_t(threshold)].dsp_address);
    table_segment_s* param = design->tables.pools.dsp[0].param.first();
    param->set_mask_word(threshold_word - param->base, 0xFFFF);
    const uint16_t threshold_as_compiled = dsp_word(0, threshold_word);
    parameter_table[size_t(threshold)].value -= 1.0f;
    const std::vector<uint8_t> masks = param->mask;

    put_row_values(design->tables, ctx);
    ctx.set_row_controls(registry);
    EXPECT_EQ(dsp_word(0, word) & (bypass_bit | open_bit), bypass_bit);
    EXPECT_EQ(dsp_word(0, threshold_word), threshold_as_compiled);
    EXPECT_TRUE(param->mask == masks);
}

// An external-input row of the Input module holds its truncated value in the MCU table, as the
// MCU table builder writes it.
TEST_F(RowValuesInTables, ExternalInputWordOfTheMcuTableTakesItsValue)
{
    const std::vector<dsp_node_s*> mods = chain({kInvert});
    const int32_t signal = row_of(mods[0], "Signal_in", -2, 0);
    ASSERT_GE(signal, 0);
    parameter_table[size_t(signal)].display_text = "!Extenal";
    parameter_table[size_t(signal)].value = 3.0f;
    ASSERT_EQ(compile(), kCompiled);
    const parameterlist& ext = parameter_table[size_t(signal)];
    ASSERT_EQ(ext.output_target, 1);
    const uint32_t at = uint32_t(ext.mcu_address);
    const QByteArray held_mcu = mcu_image();
    ASSERT_EQ(uint8_t(held_mcu[at]), 3);

    parameter_table[size_t(signal)].value = 5.7f;
    const row_values_put_s put = put_row_values(design->tables, ctx);
    EXPECT_EQ(put.mcu_fields, 1);
    const QByteArray with_value = mcu_image();
    EXPECT_EQ(uint8_t(with_value[at]), 5);
    EXPECT_EQ(uint8_t(with_value[at + 1]), 0);
    EXPECT_TRUE(compare_mcu_table(design->tables.pools, true, held_mcu, mcu_table_compared_length(design->tables.pools)).match);
    ASSERT_EQ(compile(), kCompiled);
    EXPECT_TRUE(mcu_image() == with_value);
}
