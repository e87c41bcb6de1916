// Every starter module type compiles, alone between the Input and Output modules and wired
// in one chain with the others, and its parameter blocks are pinned word by word (values
// and usage masks), together with the parameter rows the blocks bind.
#include "compiler_fixture.h"

using namespace compiler_test;

namespace {

using pin_pairs = std::vector<std::pair<int, int>>; // (from, to)

// One starter module placed alone between the Input and Output modules. The rt and nrt words and
// masks are compared for exactly their own lengths, starting at the module's real-time and
// non-real-time entries, so words past them are not checked. Each row in rows is looked up by its
// display text, level link, level channel and eq band.
struct block_case {
    const char* what;
    int32_t type;
    pin_pairs ins;  // Input output -> module input
    pin_pairs outs; // module output -> Output input
    uint16_t rt_number;
    std::vector<uint16_t> rt, rt_mask;
    uint16_t nrt_number; // 0: no non-real-time function
    std::vector<uint16_t> nrt, nrt_mask;
    // Rows bound: display text, level link, level channel, eq band, DSP address as an offset
    // from the real-time block (-1: not bound), DSP bit.
    struct bound {
        const char* text;
        int32_t link, channel, band;
        int32_t offset, bit;
    };
    std::vector<bound> rows;
};

// In every case the ins and outs pairs are wired as (from pin, to pin). A row with offset -1 is
// only expected to have output_target -1, and its address and bit are not checked. An example is
// the selector's Select row with link 1, whose input 1 is left unwired.
const block_case kCases[] = {
    {"Invert", kInvert, {{0, 0}}, {{0, 0}},
     3, {0xC500, 0xC501, 0x0000}, {0xFFFF, 0xFFFF, 0xFFFE},
     0, {}, {},
     {{"Invert", -1, -1, -1, 2, 0}}},
    {"Delay", kDelay, {{0, 0}}, {{0, 0}},
     10, {0xC501, 0xC500, 0x0000, 0x2001, 0x0000}, {0xFFFF, 0xFFFF, 0xFFFF, 0x0000, 0x0000},
     0, {}, {},
     {{"Delay", -1, -1, -1, 3, -1}, {"Bypass", -1, -1, -1, 4, 0}, {"Mute", -1, -1, -1, 4, 1}}},
    {"4 x 4 mixer, inputs 0-3, outputs 0-1", kBigMixer, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, {{0, 0}, {1, 1}},
     20,
     {0x0204, 0xC502, 0x4001, 0xC503, 0x4001, 0xC504, 0x4001, 0xC505, 0x4001,
      0xC500, 0x4001, 0x5DA8, 0x5DA8, 0x5DA8, 0xC501, 0x5DA8, 0x4001, 0x5DA8, 0x5DA8,
      0x0300, 0xC506},
     {0xFFFF, 0xFFFF, 0x0000, 0xFFFF, 0x0000, 0xFFFF, 0x0000, 0xFFFF, 0x0000,
      0xFFFF, 0x0000, 0x0000, 0x0000, 0x0000, 0xFFFF, 0x0000, 0x0000, 0x0000, 0x0000,
      0xFFC0, 0xFFFF},
     120, {0x000F, 0x0003, 0x0003, 0x0003, 0x0003}, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
     {{"InGain", 0, -1, -1, 2, -1}, {"InGain", 3, -1, -1, 8, -1}, {"Gain", 0, 0, -1, 10, -1},
      {"Gain", 3, 0, -1, 13, -1}, {"Gain", 1, 1, -1, 16, -1}, {"Gain", 2, 2, -1, -1, 0},
      {"InMute", 2, -1, -1, 19, 2}, {"Mute", -1, 1, -1, 19, 5}, {"Mute", -1, 3, -1, -1, 0}}},
    {"4-band equaliser", kEq4, {{0, 0}}, {{0, 0}},
     30,
     {0xC500, 0xC501, 0x0064, 0x4001, 0x2065, 0x0000, 0x01F4, 0x4001, 0x2065, 0x0005,
      0x07D0, 0x4001, 0x2065, 0x000A, 0x1F40, 0x4001, 0x2065, 0x000F, 0x0000},
     {0xFFFF, 0xFFFF, 0x0000, 0x0000, 0x0000, 0xFFFF, 0x0000, 0x0000, 0x0000, 0xFFFF,
      0x0000, 0x0000, 0x0000, 0xFFFF, 0x0000, 0x0000, 0x0000, 0xFFFF, 0x00F0},
     130, {0x0034, 0x0000, 0x0038, 0x0005, 0x003C, 0x000A, 0x0040, 0x000F},
     {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
     {{"CenterFreq@1", -1, -1, 0, 2, -1}, {"Bandwidth@3", -1, -1, 3, 16, -1}, {"Bypass", -1, -1, 2, 18, 2},
      {"Bypass_All", -1, -1, -2, 18, 8}}},
    {"compressor", kCompressor, {{0, 0}}, {{0, 0}},
     40,
     {0xC501, 0xC500, 0x5F38, 0x4029, 0x401F, 0x4001, 0x0001, 0xC502, 0xC503, 0xC504},
     {0xFFFF, 0xFFFF, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0xFFFF, 0x0000, 0x0000},
     140, {0x000A, 0x00C8, 0xC502, 0x0026}, {0x0000, 0x0000, 0xFFFF, 0xFFFF},
     {{"Threshold", -1, -1, -1, 2, -1}, {"Knee", -1, -1, -1, 6, 0}, {"Bypass", -1, -1, -1, 6, 1},
      {"Attack", -1, -1, -1, 21, -1}}},
    {"high/low-pass filter", kHighLowPass, {{0, 0}}, {{0, 0}},
     // Type, response and slope each in a word of their own (bound as whole words), then the
     // bypass and mute switches.
     50, {0xC500, 0xC501, 0x0064, 0x4001, 0x0001, 0x0000, 0x0010, 0x0000, 0x0000},
     {0xFFFF, 0xFFFF, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0xFFFF},
     150, {0x0031, 0x0000}, {0xFFFF, 0xFFFF},
     {{"Frequency", -1, -1, -1, 2, -1}, {"Type", -1, -1, -1, 4, -1}, {"Kind", -1, -1, -1, 5, -1},
      {"Slope", -1, -1, -1, 6, -1}, {"Bypass", -1, -1, -1, 7, 0}, {"Mute", -1, -1, -1, 7, 1}}},
    {"selector, inputs 0 and 2", kSelector5, {{0, 0}, {2, 2}}, {{0, 0}},
     60, {0x0205, 0xC500, 0xC501, 0x0001, 0xC502, 0x4001, 0x0001},
     {0xFFFF, 0xFFFF, 0xFFFF, 0x001C, 0xFFFF, 0x0000, 0xFFFF},
     160, {0xC503, 0xC503}, {0xFFFF, 0xFFFF},
     {{"Select", 0, -1, -1, 3, 0}, {"Select", 2, -1, -1, 3, 1}, {"Select", 1, -1, -1, -1, 0},
      {"Mute", -1, -1, -1, 3, 5}, {"Gain", -1, -1, -1, 5, -1}}},
};

} // namespace

class StarterModules : public CompilerTest {
public:
    // Reads n consecutive mask words of DSP 0 from the address from, so the result compares
    // element for element with an expected rt_mask or nrt_mask.
    std::vector<uint16_t> mask_words(uint32_t from, size_t n) const
    {
        std::vector<uint16_t> v;
        for (size_t k = 0; k < n; ++k)
            v.push_back(dsp_mask(0, from + static_cast<uint32_t>(k)));
        return v;
    }
    // Function numbers of a command list, in order.
    std::vector<uint16_t> numbers(uint32_t base) const
    {
        std::vector<uint16_t> v;
        for (uint32_t a = base; dsp_word(0, a) != 0; a += 2)
            v.push_back(dsp_word(0, a));
        return v;
    }
};

TEST_F(StarterModules, EachTypeCompilesBetweenInputAndOutput)
{
    for (const block_case& c : kCases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh design and an empty parameter table, so rows and addresses from
        // the previous case cannot match this one.
        design = std::make_unique<DspDesign>(env());
        parameter_table.clear();
        dsp_node_s* in = place(kInput, 0, 0);
        dsp_node_s* m = place(c.type, 100, 0);
        dsp_node_s* out = place(kOutput, 200, 0);
        ASSERT_NE(m, nullptr);
        for (auto [a, b] : c.ins)
            ASSERT_NE(wire(in, a, m, b), nullptr);
        for (auto [a, b] : c.outs)
            ASSERT_NE(wire(m, a, out, b), nullptr);
        // Called after placing and wiring and before compiling, as in each test here.
        changed();
        QString error;
        ASSERT_EQ(compile(&error), kCompiled) << error.toStdString();

        // The expected words are relative to the real-time entry, so only the block's contents are
        // pinned, not where it is placed.
        const uint32_t rt = m->input_block->rt_entry;
        EXPECT_EQ(words(0, rt, rt + static_cast<uint32_t>(c.rt.size())), c.rt);
        EXPECT_EQ(mask_words(rt, c.rt_mask.size()), c.rt_mask);
        const std::vector<uint16_t> rt_numbers = numbers(0x1D00);
        // The module's real-time function must appear exactly once. The word after its number, at
        // 0x1D00 + 2k + 1, must be the entry of this block.
        EXPECT_EQ(std::count(rt_numbers.begin(), rt_numbers.end(), c.rt_number), 1);
        for (size_t k = 0; k < rt_numbers.size(); ++k)
            if (rt_numbers[k] == c.rt_number) {
                EXPECT_EQ(dsp_word(0, 0x1D00 + 2 * static_cast<uint32_t>(k) + 1), rt);
            }
        // A zero nrt_number (Invert, Delay) takes the else branch. Otherwise the list at 0x1F00
        // holds exactly this one pair and then its zero terminator.
        if (c.nrt_number) {
            const uint32_t nrt = m->input_block->nrt_entry;
            EXPECT_EQ(words(0, 0x1F00, 0x1F03), (std::vector<uint16_t>{c.nrt_number, static_cast<uint16_t>(nrt), 0}));
            EXPECT_EQ(words(0, nrt, nrt + static_cast<uint32_t>(c.nrt.size())), c.nrt);
            EXPECT_EQ(mask_words(nrt, c.nrt_mask.size()), c.nrt_mask);
            // The first param segment's next free word lies right after the non-real-time block.
            // For the mixer that is nrt + 5, which makes this block the last thing placed in that
            // segment.
            EXPECT_EQ(design->tables.pools.dsp[0].param.first()->next_free, nrt + c.nrt.size());
        } else {
            // 0xFFFF stands as the entry of a module without a non-real-time function, and the
            // list at 0x1F00 is then empty.
            EXPECT_EQ(m->input_block->nrt_entry, 0xFFFFu);
            EXPECT_EQ(dsp_word(0, 0x1F00), 0);
        }
        for (const auto& b : c.rows) {
            SCOPED_TRACE(b.text);
            // Link, channel and band pick one row among rows sharing a text. For example, the
            // mixer's Gain with link 0 and channel 0 is expected at rt + 10, while Gain with link
            // 3 and channel 0 is expected at rt + 13.
            const int32_t r = row_of(m, b.text, b.link, b.channel, b.band);
            ASSERT_GE(r, 0);
            const parameterlist& row = parameter_table[static_cast<size_t>(r)];
            if (b.offset < 0) {
                EXPECT_EQ(row.output_target, -1);
                continue;
            }
            // Rows may share a word. Delay's Bypass and Mute are both at rt + 4, at bits 0 and 1,
            // while a bit of -1 binds the whole word.
            EXPECT_EQ(row.dsp_address, static_cast<int32_t>(rt) + b.offset);
            EXPECT_EQ(row.dsp_bit, b.bit);
            EXPECT_EQ(row.output_target, 0);
        }
    }
}

TEST_F(StarterModules, AllTypesCompileInOneChain)
{
    // The returned nodes include the Input and Output modules around the seven types, as the
    // line-count check below relies on.
    const auto mods = chain({kDelay, kBigMixer, kEq4, kCompressor, kHighLowPass, kSelector5, kInvert});
    QString error;
    ASSERT_EQ(compile(&error), kCompiled) << error.toStdString();
    // Real-time functions in ascending module id order: Delay (24), BigMixer (48),
    // Compressor (62), Input (66), Output (67), Eq (69), Filter (74), Invert (81), Selector (102).
    EXPECT_EQ(numbers(0x1D00), (std::vector<uint16_t>{10, 20, 40, 1, 2, 30, 50, 3, 60}));
    // The non-real-time functions follow the same ascending module id order: mixer, compressor,
    // eq, filter, selector. Delay and Invert add none.
    EXPECT_EQ(numbers(0x1F00), (std::vector<uint16_t>{120, 140, 130, 150, 160}));
    for (const dsp_node_s* m : mods) {
        SCOPED_TRACE(m->catalogue_name.constData());
        EXPECT_NE(m->input_block->rt_entry, 0xFFFFu);
        // Every node of the chain, Input and Output included, gets a real-time entry and group 0.
        EXPECT_EQ(m->input_block->group, 0);
    }
    // Every wire of the chain has its own line.
    std::vector<uint32_t> lines;
    for (const dsp_wire_s* w : design->wires())
        lines.push_back(w->line_address);
    std::sort(lines.begin(), lines.end());
    // After sorting, no two neighbouring lines are equal, so every wire's line is distinct.
    EXPECT_EQ(std::adjacent_find(lines.begin(), lines.end()), lines.end());
    EXPECT_EQ(lines.front(), 0xC500u);
    // Nine nodes give eight wires. Eight distinct lines running from 0xC500 to 0xC500 + 9 - 2 =
    // 0xC507 must therefore be contiguous.
    EXPECT_EQ(lines.back(), 0xC500u + mods.size() - 2);
}

// The starter types of the graph windows (band-pass, 2- and 3-way crossover, compressor with
// limiter): each compiles with every output wired, runs its own real-time and non-real-time
// functions, and every row that a graph curve reads is a DSP parameter of its block.
TEST_F(StarterModules, GraphTypesCompileAndPlaceTheRowsTheirCurvesRead)
{
    // The type is a raw module id and outputs is how many of its outputs get wired. The rows are
    // only checked to be DSP parameters at or above address 0x0012, not pinned to offsets or bits.
    struct graph_case {
        const char* what;
        int32_t type;
        int outputs;
        uint16_t rt_number, nrt_number;
        std::vector<const char*> rows;
    };
    const graph_case cases[] = {
        {"band-pass", 73, 1, 70, 170, {"Frequency", "Bandwidth", "Level", "Bypass", "Mute"}},
        {"2-way crossover", 77, 2, 80, 180,
         {"Lo_Freq", "Lo_Level", "Lo_Kind", "Lo_Slope", "Lo_Mute", "Hi_Freq", "Hi_Level", "Hi_Kind",
          "Hi_Slope", "Hi_Mute"}},
        {"3-way crossover", 78, 3, 90, 190,
         {"Lo_Freq", "Mid_Low_Freq", "Mid_High_Freq", "Mid_Level", "Mid_HP_Kind", "Mid_LP_Slope",
          "Mid_Mute", "Hi_Freq", "Hi_Slope"}},
        {"compressor and limiter", 46, 1, 100, 200,
         {"Comp_Threshold", "Comp_Ratio", "Comp_Range", "Comp_Knee", "Comp_Bypass", "Lim_Threshold",
          "Lim_Ratio", "Lim_Range", "Lim_Knee", "Lim_Bypass", "Attack"}},
    };
    for (const graph_case& c : cases) {
        SCOPED_TRACE(c.what);
        design = std::make_unique<DspDesign>(env());
        parameter_table.clear();
        dsp_node_s* in = place(kInput, 0, 0);
        dsp_node_s* m = place(c.type, 100, 0);
        dsp_node_s* out = place(kOutput, 200, 0);
        ASSERT_NE(m, nullptr);
        ASSERT_NE(wire(in, 0, m, 0), nullptr);
        // Output k of the module goes to input k of the Output module, so every output the case
        // counts is wired.
        for (int k = 0; k < c.outputs; ++k)
            ASSERT_NE(wire(m, k, out, k), nullptr);
        changed();
        QString error;
        ASSERT_EQ(compile(&error), kCompiled) << error.toStdString();
        const std::vector<uint16_t> rt = numbers(0x1D00);
        // Unlike the block cases, each graph type must have both a real-time and a non-real-time
        // function, each appearing once in its list.
        EXPECT_EQ(std::count(rt.begin(), rt.end(), c.rt_number), 1);
        const std::vector<uint16_t> nrt = numbers(0x1F00);
        EXPECT_EQ(std::count(nrt.begin(), nrt.end(), c.nrt_number), 1);
        for (const char* text : c.rows) {
            SCOPED_TRACE(text);
            const int32_t r = row_of(m, text);
            ASSERT_GE(r, 0);
            // output_target 0 marks a row bound into the DSP table, as opposed to -1 for an
            // unbound row in the block cases above.
            EXPECT_EQ(parameter_table[static_cast<size_t>(r)].output_target, 0);
            EXPECT_GE(parameter_table[static_cast<size_t>(r)].dsp_address, 0x0012);
        }
    }
}
