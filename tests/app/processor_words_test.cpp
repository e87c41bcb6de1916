// What the processor gets when the user operates the started program: a one-bit button sends
// the whole word of its address (the field it sets, every other field as compiled); a field of
// a few bits and a delay's bypass reach the processor in words of their own; a design
// retrieved into a program that never saw it shows what the processor runs.
#include "processor_words_fixture.h"
#include "support/module_type_ids.h"

using namespace words;

namespace {
constexpr int32_t kMixer4Type = 32;
constexpr int32_t kHighLowPassType = 72;
} // namespace

// The Mixer 4x4's output mutes share one word: a press sets its bit and keeps the others, a
// second press clears it again.
TEST_F(ProcessorWords, OneBitButtonWritesItsWholeWord)
{
    dsp_node_s* mixer = compile_with({kMixer4Type});
    ASSERT_NE(mixer, nullptr);
    shell.module_windows.show(mixer);
    synchronise();
    auto* mute = control_of<TSCheckButton>(mixer, "Mute", 0);
    ASSERT_NE(mute, nullptr);
    const parameterlist& row = *ctx.row(mute->para_idx());
    ASSERT_GE(row.dsp_bit, 0);
    const uint16_t address = uint16_t(row.dsp_address);
    const uint16_t word = image_word(compiled, address);
    const uint16_t bit = uint16_t(1u << row.dsp_bit);
    ASSERT_EQ(word & bit, 0);

    QTest::mouseClick(mute, Qt::LeftButton);
    ASSERT_TRUE(mute->Down());
    send_queued();
    EXPECT_EQ(sim().dsp_word(address), word | bit);

    QTest::mouseClick(mute, Qt::LeftButton);
    ASSERT_FALSE(mute->Down());
    send_queued();
    EXPECT_EQ(sim().dsp_word(address), word);
}

// A filter's response (a two-bit field) and a delay's bypass set on line reach the processor
// in words of their own; a design retrieved into a program that never saw it shows them.
TEST_F(ProcessorWords, RetrievedDesignShowsWhatTheProcessorRuns)
{
    ASSERT_NE(compile_with({kHighLowPassType, kDelayType}), nullptr);
    synchronise();
    dsp_node_s* filter = module_at(kHighLowPassType, 160, 20);
    dsp_node_s* delay = module_at(kDelayType, 300, 20);
    auto* kind = control_of<TORVComboBox>(filter, "Kind");
    auto* bypass = control_of<TSCheckButton>(delay, "Bypass");
    ASSERT_TRUE(kind && bypass);
    const parameterlist& kind_row = *ctx.row(kind->para_idx());
    const parameterlist& bypass_row = *ctx.row(bypass->para_idx());
    ASSERT_EQ(kind_row.dsp_bit, -1);
    ASSERT_GE(bypass_row.dsp_bit, 0);
    const uint16_t kind_address = uint16_t(kind_row.dsp_address);
    const uint16_t bypass_address = uint16_t(bypass_row.dsp_address);
    const uint16_t bypass_word = image_word(compiled, bypass_address);
    const uint16_t bit = uint16_t(1u << bypass_row.dsp_bit);
    ASSERT_EQ(bypass_word & bit, 0);

    pick(kind, 2); // "Bessel"
    QTest::mouseClick(bypass, Qt::LeftButton);
    send_queued();
    EXPECT_EQ(sim().dsp_word(kind_address), 2);
    EXPECT_EQ(sim().dsp_word(bypass_address), bypass_word | bit);

    retrieve_into_a_fresh_design();
    filter = module_at(kHighLowPassType, 160, 20);
    delay = module_at(kDelayType, 300, 20);
    ASSERT_TRUE(filter && delay);
    kind = control_of<TORVComboBox>(filter, "Kind");
    bypass = control_of<TSCheckButton>(delay, "Bypass");
    ASSERT_TRUE(kind && bypass);
    EXPECT_EQ(kind->currentText(), "Bessel");
    EXPECT_FLOAT_EQ(ctx.row(kind->para_idx())->value, 2.0f);
    EXPECT_TRUE(bypass->Down());
}

// The 16 x 16 mixer's crosspoint drop-downs step over the range of its siblings' knobs, and
// a word the processor holds between two steps (left there by another controller) shows the
// step nearest to it after "Data synchronize", never a stale one.
TEST_F(ProcessorWords, SixteenBySixteenCrosspointsStepLikeTheirSiblingsAndShowTheValueHeld)
{
    constexpr int32_t kMixer16Type = 34;
    ASSERT_NE(compile_with({kMixer16Type, kMixer4Type}), nullptr);
    dsp_node_s* big = module_at(kMixer16Type, 160, 20);
    dsp_node_s* small = module_at(kMixer4Type, 300, 20);
    ASSERT_TRUE(big && small);
    auto* sibling = control_of<TBMPKnob>(small, "Gain");
    ASSERT_NE(sibling, nullptr);
    struct crosspoint_s {
        int in, out;
        float held;        // what the processor's preset holds
        const char* shown; // the entry the drop-down then shows
    };
    const crosspoint_s crosspoints[] = {{0, 0, -2.9f, "-3 dB"}, {0, 1, 0.5f, "0 dB"}, {1, 0, 10.5f, "+12 dB"}};
    std::vector<TORVComboBox*> combos;
    for (const crosspoint_s& c : crosspoints) {
        TORVComboBox* combo = nullptr;
        for (auto* x : shell.module_windows.window_of(big)->findChildren<TORVComboBox*>())
            if (const parameterlist* r = ctx.row(x->para_idx()); r->level_link == c.in && r->level_channel == c.out)
                combo = x;
        ASSERT_NE(combo, nullptr);
        float lo = 0.0f, hi = 0.0f;
        for (const combo_s& e : combo->items()) {
            lo = std::min(lo, e.value);
            hi = std::max(hi, e.value);
        }
        EXPECT_FLOAT_EQ(lo, sibling->Min());
        EXPECT_FLOAT_EQ(hi, sibling->Max());
        const parameterlist& row = *ctx.row(combo->para_idx());
        uint32_t w = 0;
        ASSERT_TRUE(encode_scaled_value(row.scale_mode, c.held, row.digits, &w));
        QByteArray& table = sim().presets[size_t(ctx.current_preset_slot())].dsp_table;
        const qsizetype k = device_image::kDspListStartWord + pool_layout::cmd_rt_size + pool_layout::cmd_nrt_size
                            + (row.dsp_address - qsizetype(pool_layout::dsp0_param));
        table[2 * k] = char(w & 0xFF);
        table[2 * k + 1] = char(w >> 8);
        combos.push_back(combo);
    }
    synchronise();
    for (size_t k = 0; k < combos.size(); ++k) {
        EXPECT_EQ(combos[k]->currentText(), crosspoints[k].shown) << k;
        EXPECT_NEAR(combos[k]->cur_value, crosspoints[k].held, 0.11f) << "the value held, as read back";
    }
}
