// On-line values: the frequency table, the MCU and DSP decoding rules, the display queue and
// its tick, the read-back request and the hash-table queries.
#include "dsp/online_values.h"

#include "core/value_word.h"
#include "dsp/convert_functions.h"
#include "support/debug_log_recorder.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// Rows as plain records; `apply` plays the caller that writes the updates back.
struct FakeRows : OnlineRows {
    // One row: the facts the decoding reads, its value, its display text and its MCU address.
    struct Row {
        online_row_facts_s f;
        float value = 0.0f;
        QByteArray text;
        int32_t mcu_address = 0;
    };
    // A row's number is its index here.
    std::vector<Row> rows;
    // Maps a group key to its selected row; a group not in the map reports -1.
    std::map<int32_t, int32_t> selection;

    // Appends a row and returns its number, counting from 0.
    int32_t add(online_row_facts_s f = {}, float value = 0.0f, QByteArray text = {}, int32_t mcu = 0)
    {
        rows.push_back({f, value, text, mcu});
        return int32_t(rows.size()) - 1;
    }
    // The accessors index rows directly, so only numbers below row_count may reach them.
    int32_t row_count() const override { return int32_t(rows.size()); }
    online_row_facts_s facts(int32_t r) const override { return rows[size_t(r)].f; }
    float value(int32_t r) const override { return rows[size_t(r)].value; }
    QByteArray display_text(int32_t r) const override { return rows[size_t(r)].text; }
    int32_t mcu_address(int32_t r) const override { return rows[size_t(r)].mcu_address; }
    int32_t group_selection(int32_t g) const override
    {
        const auto it = selection.find(g);
        return it == selection.end() ? -1 : it->second;
    }
    // Conversion slot 0 divides by 48, so 96 becomes 2; any other slot stands for an empty one and
    // returns the raw value.
    float from_device(int32_t slot, float raw) const override { return slot == 0 ? raw / 48.0f : raw; }
    // The value a word was encoded from, as the design's rows give it.
    float value_held(int32_t r, uint16_t word) const override
    {
        // The facts are copied into a parameterlist, so row_value_held decodes the word from the
        // same fields the design's rows hold.
        const online_row_facts_s& f = rows[size_t(r)].f;
        parameterlist p;
        p.dsp_bit = f.dsp_bit;
        p.digits = f.digits;
        p.scale_mode = f.scale_mode;
        p.conversion_copy = f.conversion_copy;
        p.min_value = f.min_value;
        return row_value_held(p, word);
    }

    // Values are written in order and then the selections, so a later update for the same row or
    // group replaces an earlier one.
    void apply(const ValueUpdates& u)
    {
        for (const row_value_update_s& v : u.values)
            rows[size_t(v.row)].value = v.value;
        for (const group_selection_update_s& s : u.selections)
            selection[s.group] = s.row;
    }
};

// Records both debug channels; lines holds DebugView's output and second DebugView1's, bound by
// reference so checks read them directly.
struct TwoChannelLog {
    DebugLogRecorder first_log{platform::DebugChannel::DebugView};
    DebugLogRecorder second_log{platform::DebugChannel::DebugView1};
    QStringList& lines = first_log.lines;
    QStringList& second = second_log.lines;
};

// Facts of an MCU row; bit -1 takes the whole word rather than one bit.
online_row_facts_s mcu_facts(int32_t bit, int32_t scale_mode = 0, float min = 0.0f, int32_t digits = 0)
{
    online_row_facts_s f;
    f.mcu_bit = bit;
    f.scale_mode = scale_mode;
    f.min_value = min;
    f.digits = digits;
    return f;
}

// Facts of a DSP row; conversion -1 and group -1 stand for none.
online_row_facts_s dsp_facts(int32_t bit, int32_t digits = 0, int32_t conversion = -1, int32_t group = -1)
{
    online_row_facts_s f;
    f.dsp_bit = bit;
    f.digits = digits;
    f.conversion_copy = conversion;
    f.exclusive_group = group;
    return f;
}

// Hash tables without entries.
address_hash_tables_s& hash_of_nothing()
{
    // Static and never filled, so every caller gets an empty table.
    static address_hash_tables_s h;
    return h;
}

// A display value as it arrives: the word's high byte first, taken as little-endian.
uint16_t arrived(uint16_t v)
{
    // Swaps the two bytes, so arrived(0x1234) is 0x3412.
    return uint16_t((v >> 8) | (v << 8));
}

} // namespace

// Indices below 0 give the first step, 20 Hz, and indices from 230 on give the last, 20000 Hz; the
// table rises strictly across all kFrequencySteps.
TEST(FrequencyTable, StepsOfTheOctaveBandsClampedAtBothEnds)
{
    struct Case {
        int32_t index;
        float hz;
    };
    const Case cases[] = {{0, 20.0f},  {1, 20.8696f}, {23, 40.0f},    {92, 315.0f},    {207, 10000.0f},
                          {230, 20000.0f}, {231, 20000.0f}, {65535, 20000.0f}, {-1, 20.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(dsp_table_float(c.index), c.hz) << c.index;
    for (int i = 1; i < kFrequencySteps; ++i)
        EXPECT_LT(frequency_table()[size_t(i - 1)], frequency_table()[size_t(i)]) << i;
}

TEST(OnlineValues, McuValueRules)
{
    struct Case {
        const char* what;
        online_row_facts_s f;
        float scale;
        uint16_t v;
        float value;
    };
    // Scale -1 marks an unscaled entry, read as one bit or as the raw word: 0x0102 has bit 1 set
    // and bit 2 clear, and bit 16 lies outside the word. With scale mode 1 the word is a frequency
    // step, so 23 gives 40 Hz. A scaled word is word × scale + min: 5 × 0.5 − 10 is −7.5, kept
    // with one digit and rounded half to even to −8 without; 7 gives −6.5, which rounds to −6.
    const Case cases[] = {
        {"bit 1 of 0x0102", mcu_facts(1), -1.0f, 0x0102, 1.0f},
        {"bit 2 of 0x0102", mcu_facts(2), -1.0f, 0x0102, 0.0f},
        {"bit 15", mcu_facts(15), -1.0f, 0x8000, 1.0f},
        {"bit past the word", mcu_facts(16), -1.0f, 0xFFFF, 0.0f},
        {"raw", mcu_facts(-1), -1.0f, 0xFFFF, 65535.0f},
        {"frequency step 23", mcu_facts(-1, 1), 86.0f, 23, 40.0f},
        {"frequency step 92", mcu_facts(-1, 1), 86.0f, 92, 315.0f},
        {"frequency step 230", mcu_facts(-1, 1), 86.0f, 230, 20000.0f},
        {"frequency step past the table", mcu_facts(-1, 1), 86.0f, 4000, 20000.0f},
        {"scaled with digits", mcu_facts(-1, 0, -10.0f, 1), 0.5f, 5, -7.5f},
        {"scaled without digits: half to even", mcu_facts(-1, 0, -10.0f, 0), 0.5f, 5, -8.0f},
        {"scaled without digits: -6.5 to -6", mcu_facts(-1, 0, -10.0f, 0), 0.5f, 7, -6.0f},
        {"scaled without digits: 2.4 to 2", mcu_facts(-1, 0, 0.0f, 0), 0.8f, 3, 2.0f},
    };
    for (const Case& c : cases) {
        FakeRows rows;
        // A filler row 0, so the update must name the entry's row 1 rather than the first row.
        rows.add({}, 0.0f); // another row
        const int32_t r = rows.add(c.f);
        address_hash_tables_s hash;
        // One entry at MCU address 200 with the case's scale.
        hash.add_mcu_entry(200, r, c.scale);
        ValueUpdates out;
        EXPECT_TRUE(mcu_in({hash, rows}, 200, c.v, out)) << c.what;
        ASSERT_EQ(out.values.size(), 1u) << c.what;
        EXPECT_EQ(out.values[0].row, r) << c.what;
        EXPECT_FLOAT_EQ(out.values[0].value, c.value) << c.what;
        EXPECT_EQ(out.values[0].address, 200) << c.what;
        EXPECT_TRUE(out.values[0].refresh_now) << c.what << ": MCU values refresh at once";
    }
}

TEST(OnlineValues, McuValueReachesEveryRowOfItsAddressOnly)
{
    FakeRows rows;
    // Row a reads bit 0 and row b the raw word, so the word 3 gives them 1 and 3.
    const int32_t a = rows.add(mcu_facts(0)), b = rows.add(mcu_facts(-1)), other = rows.add(mcu_facts(-1));
    address_hash_tables_s hash;
    hash.add_mcu_entry(200, a, -1.0f);
    // Entries of another address in the bucket are passed over, and the two rows of 200 come out
    // in the order they were added.
    hash.add_mcu_entry(300, other, -1.0f); // same bucket, between the two
    hash.add_mcu_entry(200, b, -1.0f);
    hash.add_mcu_entry(201, 57, -1.0f); // a row the table does not have
    ValueUpdates out;
    ASSERT_TRUE(mcu_in({hash, rows}, 200, 3, out));
    ASSERT_EQ(out.values.size(), 2u);
    EXPECT_EQ(out.values[0].row, a);
    EXPECT_EQ(out.values[1].row, b);
    EXPECT_FLOAT_EQ(out.values[1].value, 3.0f);

    ValueUpdates none;
    // Nothing is entered at 400, so false with nothing added.
    EXPECT_FALSE(mcu_in({hash, rows}, 400, 3, none));
    EXPECT_TRUE(mcu_in({hash, rows}, 201, 3, none)) << "an entry matched";
    // The entry at 201 names row 57, past row_count, so the call reports the match yet adds no
    // update.
    EXPECT_TRUE(none.empty()) << "but its row lies outside the table";
}

TEST(OnlineValues, TtlInputWordLightsLampsOfExternalInputsAboveOneAndAHalf)
{
    FakeRows rows;
    mcu_blocks_s blocks;
    blocks.ttl_input_block_address = 170;
    // The rows alternate: channel i's external input is row 2i and its lamp row 2i + 1. Word
    // 0b0101 sets bits 0 and 2, so lamps 1 and 5 light; channel 1's input of 1.5 is not above 1.5,
    // so lamp 3 gets no update, and channel 7's lamp number 999 is past the table.
    for (int i = 0; i < kExternalInputs; ++i) {
        blocks.external_input_items[size_t(i)] = uint32_t(rows.add(mcu_facts(-1), i == 1 ? 1.5f : 2.0f + i, "!Extenal"));
        blocks.led_items[size_t(i)] = uint32_t(rows.add(mcu_facts(i), 0.0f, "!Led"));
    }
    blocks.led_items[7] = 999; // a row the table does not have: skipped
    ValueUpdates out;
    // False because no hash entry matched, though the lamp updates are still added.
    EXPECT_FALSE(mcu_in({hash_of_nothing(), rows, blocks}, 170, 0b0000'0101, out)) << "no hash entry";
    std::vector<std::pair<int32_t, float>> got;
    for (const row_value_update_s& u : out.values)
        got.emplace_back(u.row, u.value);
    const std::vector<std::pair<int32_t, float>> want = {{1, 1.0f}, {5, 1.0f}, {7, 0.0f}, {9, 0.0f}, {11, 0.0f}, {13, 0.0f}};
    EXPECT_EQ(got, want) << "channel 1's external input is 1.5, channel 7's lamp is missing";

    // An external-input value set earlier in the same batch counts.
    ValueUpdates batch;
    // Channel 1's input, row 2, is set to 2.0 as the batch's first update; with word 0b10 the
    // third update is channel 1's lamp, row 3, lit from bit 1.
    batch.set_value(2, 2.0f, 0, true);
    mcu_in({hash_of_nothing(), rows, blocks}, 170, 0b10, batch);
    EXPECT_EQ(batch.values[2].row, 3);
    EXPECT_FLOAT_EQ(batch.values[2].value, 1.0f);

    ValueUpdates elsewhere;
    // Address 172 is not the TTL-input block, so nothing is added.
    mcu_in({hash_of_nothing(), rows, blocks}, 172, 0xFF, elsewhere);
    EXPECT_TRUE(elsewhere.empty());
    mcu_blocks_s none; // no TTL-input block: address 0 is no block
    mcu_in({hash_of_nothing(), rows, none}, 0, 0xFF, elsewhere);
    EXPECT_TRUE(elsewhere.empty());
}

TEST(OnlineValues, DspWordRules)
{
    struct Case {
        const char* what;
        online_row_facts_s f;
        uint16_t mask;
        uint8_t shift;
        uint16_t v;
        float value;
    };
    // bits 4-7 of 0x12A5 are 0xA, that is 10; the raw word 0xABCD is 43981; conversion 0 turns 96
    // into 2 and slot 5 leaves 96.
    const Case cases[] = {
        {"scaled value word", dsp_facts(-1, 1), 0xFFFF, 0, 0x407C, 12.4f},
        {"negative scaled value word", dsp_facts(-1, 2), 0xFFFF, 0, 0x7FFB, -5.0f},
        {"raw word", dsp_facts(-1, 0, -1), 0xFFFF, 0, 0xABCD, 43981.0f},
        {"from-device conversion 0", dsp_facts(-1, 0, 0), 0xFFFF, 0, 96, 2.0f},
        {"empty conversion slot", dsp_facts(-1, 0, 5), 0xFFFF, 0, 96, 96.0f},
        {"field of bits 4-7", dsp_facts(4), 0x00F0, 4, 0x12A5, 10.0f},
        {"bit 15", dsp_facts(15), 0x8000, 15, 0x8001, 1.0f},
        {"bit 15 clear", dsp_facts(15), 0x8000, 15, 0x7FFF, 0.0f},
    };
    for (const Case& c : cases) {
        FakeRows rows;
        const int32_t r = rows.add(c.f);
        address_hash_tables_s hash;
        // The entry's bit address is word address × 16 + shift and its width the mask's bit count;
        // the arguments after the row are 1 for a variable field and the constant value.
        hash.add_dsp_entry(0x0040u * 16 + c.shift, uint32_t(__builtin_popcount(c.mask)), r, 1, 0);
        DisplayQueue queue;
        ValueUpdates out;
        // The word is passed byte-swapped, as it arrives.
        EXPECT_TRUE(display_value({hash, rows}, queue, 0x0040, arrived(c.v), out)) << c.what;
        ASSERT_EQ(out.values.size(), 1u) << c.what;
        EXPECT_FLOAT_EQ(out.values[0].value, c.value) << c.what;
        EXPECT_FALSE(out.values[0].refresh_now) << c.what << ": DSP values wait for the tick";
    }
}

TEST(OnlineValues, ConstantsAndOtherAddressesTakeNoDspValue)
{
    FakeRows rows;
    const int32_t r = rows.add(dsp_facts(-1));
    address_hash_tables_s hash;
    // A constant field carries no row and takes no value.
    hash.add_dsp_entry(0x40 * 16, 8, 0, 0, 0x12); // constant low byte
    hash.add_dsp_entry(0x40 * 16 + 8, 8, r, 1, 0);
    // 164 lies 100 above 0x40 and shares its bucket; row 7 is past the table.
    hash.add_dsp_entry(164 * 16, 16, 7, 1, 0); // same bucket, another address, no such row
    DisplayQueue queue;
    ValueUpdates out;
    // Nothing is entered at 0x41, so false.
    EXPECT_FALSE(display_value({hash, rows}, queue, 0x41, 1, out));
    EXPECT_TRUE(display_value({hash, rows}, queue, 0x40, arrived(0x1234), out));
    ASSERT_EQ(out.values.size(), 1u);
    EXPECT_EQ(out.values[0].row, r);
    // Only the variable field is queued.
    EXPECT_EQ(queue.nodes().size(), 1u) << "the constant is not queued";
    // The entry at 164 still queues and reports the match, though no update is added for its
    // missing row.
    EXPECT_TRUE(display_value({hash, rows}, queue, 164, 1, out)) << "a row outside the table still queues";
    EXPECT_EQ(out.values.size(), 1u);
    EXPECT_EQ(queue.nodes().size(), 2u);
}

TEST(OnlineValues, DisplayQueueTakesEachFieldOnceUntilTheTick)
{
    TwoChannelLog log;
    FakeRows rows;
    address_hash_tables_s hash;
    std::vector<int32_t> r;
    for (uint32_t bit = 0; bit < 3; ++bit) {
        r.push_back(rows.add(dsp_facts(int32_t(bit))));
        // Three one-bit fields at word 105, bits 0 to 2, beside a whole word at 205.
        hash.add_dsp_entry(105 * 16 + bit, 1, r.back(), 1, 0);
    }
    const int32_t word_row = rows.add(dsp_facts(-1, 0, -1));
    hash.add_dsp_entry(205 * 16, 16, word_row, 1, 0);

    DisplayQueue queue;
    const std::vector<uint16_t> display_list = {105, 205};
    ValueUpdates out;
    // Count 2 from list index 0: the first word goes to 105 and the second to 205.
    set_display_values({hash, rows}, queue, 2, 0, std::vector<uint16_t>{arrived(0b001), arrived(7)}, display_list, out);
    // The second batch overwrites the first: 0b110 clears bit 0 and sets bits 1 and 2, and the
    // word becomes 9.
    set_display_values({hash, rows}, queue, 2, 0, std::vector<uint16_t>{arrived(0b110), arrived(9)}, display_list, out);
    rows.apply(out);
    EXPECT_TRUE(queue.timer_enabled());
    EXPECT_EQ(rows.rows[size_t(r[0])].value, 0.0f) << "the second value stands";
    EXPECT_EQ(rows.rows[size_t(r[1])].value, 1.0f);
    EXPECT_EQ(rows.rows[size_t(r[2])].value, 1.0f);
    EXPECT_EQ(rows.rows[size_t(word_row)].value, 9.0f);
    // A field already queued is not queued again, so two batches leave four nodes.
    ASSERT_EQ(queue.nodes().size(), 4u) << "three fields and a word, each queued once";
    // Address 105 falls in bucket 5.
    EXPECT_EQ(queue.nodes()[0].bucket, 5);
    EXPECT_EQ(queue.nodes()[3].address, 205);

    // The last flag asks for display debug lines, which go to the first channel.
    const display_tick_result_s t = queue.tick({hash, rows, {}, {false, true}});
    EXPECT_FALSE(t.timer_stopped);
    // Each of the three field nodes refreshes every row of 105, nine refreshes, and then the
    // word's node one more.
    ASSERT_EQ(t.refreshes.size(), 10u) << "each of the three nodes refreshes the three rows, then the word";
    EXPECT_EQ(t.refreshes[0].row, r[0]);
    EXPECT_EQ(t.refreshes[8].row, r[2]);
    EXPECT_EQ(t.refreshes[9].row, word_row);
    // 0x69 is 105: rows r[1] and r[2] hold 1 and are logged by each of the three nodes, six lines;
    // 0xCD is 205.
    EXPECT_EQ(log.lines.count(QStringLiteral("display : address=0069 value=1.00")), 6);
    EXPECT_TRUE(log.lines.contains(QStringLiteral("display : address=00CD value=9.00")));
    EXPECT_TRUE(queue.empty());
    // The tick clears every entry's queued mark, so the fields can be queued again.
    for (const auto& bucket : hash.dsp)
        for (const dsp_hash_entry_s& e : bucket)
            EXPECT_EQ(e.display_queued, 0);
    // Emptying the queue does not stop the timer; the next tick that finds the queue empty does.
    EXPECT_TRUE(queue.timer_enabled()) << "the timer runs on until a tick finds the queue empty";
    EXPECT_TRUE(queue.tick({hash, rows}).timer_stopped);
    EXPECT_FALSE(queue.timer_enabled());

    ValueUpdates again;
    display_value({hash, rows}, queue, 105, arrived(1), again);
    // Each of the three fields of 105 is queued once more.
    EXPECT_EQ(queue.nodes().size(), 3u) << "queued again after the tick";
    // clear empties the queue and clears the queued marks, as bucket 5 shows.
    queue.clear(hash);
    EXPECT_TRUE(queue.empty());
    for (const dsp_hash_entry_s& e : hash.dsp[5])
        EXPECT_EQ(e.display_queued, 0);
}

TEST(OnlineValues, DisplayValuesOutsideTheListOrTheReplyAreIgnored)
{
    FakeRows rows;
    address_hash_tables_s hash;
    const int32_t r = rows.add(dsp_facts(-1, 0, -1));
    hash.add_dsp_entry(0x30 * 16, 16, r, 1, 0);
    DisplayQueue queue;
    ValueUpdates out;
    const std::vector<uint16_t> list = {0x30};
    // Word k goes to list index start + k, so count 3 from 0 with one listed address takes only
    // the 5.
    set_display_values({hash, rows}, queue, 3, 0, std::vector<uint16_t>{arrived(5), arrived(6), arrived(7)}, list, out);
    // Count 40 with one word: only the word given is taken, the 8.
    set_display_values({hash, rows}, queue, 40, 0, std::vector<uint16_t>{arrived(8)}, list, out);
    // From -1 the first word has no list index and is skipped; the second goes to index 0, giving
    // 10.
    set_display_values({hash, rows}, queue, 2, -1, std::vector<uint16_t>{arrived(9), arrived(10)}, list, out);
    // From 1 the word falls past the one-address list and is ignored.
    set_display_values({hash, rows}, queue, 1, 1, std::vector<uint16_t>{arrived(11)}, list, out);
    std::vector<float> got;
    for (const row_value_update_s& u : out.values)
        got.push_back(u.value);
    EXPECT_EQ(got, (std::vector<float>{5.0f, 8.0f, 10.0f}));
    // Reply bytes are paired low byte first, so 00 12 gives 0x1200 and 34 00 gives 0x0034; the odd
    // last byte makes no word.
    EXPECT_EQ(display_reply_words(QByteArray::fromHex("0012" "3400" "FF")), (std::vector<uint16_t>{0x1200, 0x0034}));
}

TEST(OnlineValues, ExclusiveGroupMovesItsSelection)
{
    FakeRows rows;
    address_hash_tables_s hash;
    std::vector<int32_t> r;
    for (uint32_t bit = 0; bit < 3; ++bit) {
        // Three one-bit rows of group 7 at word 0x60; r[0] holds the selection with value 1.
        r.push_back(rows.add(dsp_facts(int32_t(bit), 0, -1, 7), bit == 0 ? 1.0f : 0.0f));
        hash.add_dsp_entry(0x60 * 16 + bit, 1, r.back(), 1, 0);
    }
    const int32_t other = rows.add(dsp_facts(-1, 0, -1), 3.0f); // outside the group
    rows.selection[7] = r[0];
    DisplayQueue queue;

    ValueUpdates out;
    // 0b100 sets only bit 2: r[2] becomes 1 and takes the selection, r[0] is cleared, and the row
    // outside the group keeps 3.
    display_value({hash, rows}, queue, 0x60, arrived(0b100), out);
    rows.apply(out);
    EXPECT_EQ(rows.rows[size_t(r[0])].value, 0.0f);
    EXPECT_EQ(rows.rows[size_t(r[2])].value, 1.0f);
    EXPECT_EQ(rows.selection[7], r[2]);
    EXPECT_EQ(rows.rows[size_t(other)].value, 3.0f);

    // Two set fields in one word: the second takes the selection from the first.
    ValueUpdates two;
    // Bits 0 and 1 set: bit 0 selects r[0], then bit 1 moves the selection to r[1] and clears
    // r[0]; r[2] reads 0.
    display_value({hash, rows}, queue, 0x60, arrived(0b011), two);
    rows.apply(two);
    EXPECT_EQ(rows.selection[7], r[1]);
    EXPECT_EQ(rows.rows[size_t(r[0])].value, 0.0f) << "cleared by the second field";
    EXPECT_EQ(rows.rows[size_t(r[1])].value, 1.0f);
    EXPECT_EQ(rows.rows[size_t(r[2])].value, 0.0f);

    // A value 0 changes only the row.
    ValueUpdates zero;
    // Each field still updates its row, but with no field set the selection does not change.
    display_value({hash, rows}, queue, 0x60, arrived(0), zero);
    EXPECT_TRUE(zero.selections.empty());
    EXPECT_EQ(zero.values.size(), 3u);
}

TEST(OnlineValues, SetVariableStoresTheWordReadBack)
{
    TwoChannelLog log;
    FakeRows rows;
    address_hash_tables_s hash;
    const int32_t r = rows.add(dsp_facts(-1, 0, -1));
    hash.add_dsp_entry(0x40 * 16, 16, r, 1, 0);
    DisplayQueue queue;
    ValueUpdates out;
    // Three words for two addresses, so the extra word is unused; read-back words are taken as
    // they stand, not swapped, so 0x40 gets 0x1234.
    set_variable({hash, rows}, queue, std::vector<uint16_t>{0x40, 0x41}, std::vector<uint16_t>{0x1234, 0x0001, 0x0002}, out);
    ASSERT_EQ(out.values.size(), 1u);
    EXPECT_FLOAT_EQ(out.values[0].value, float(0x1234));
    // The read-back values are queued, so the display timer runs.
    EXPECT_TRUE(queue.timer_enabled());
    // Both addresses are logged, the one without entries too, each word shown with its bytes
    // swapped.
    EXPECT_EQ(log.lines, (QStringList{QStringLiteral("set_variable : 0040 3412"), QStringLiteral("set_variable : 0041 0100")}));
}

// A scaled value word read back gives the value it was encoded from (the encoder adds one
// step); the same word in a meter report is read as it stands.
TEST(OnlineValues, ScaledWordReadBackGivesTheValueItWasEncodedFrom)
{
    FakeRows rows;
    address_hash_tables_s hash;
    const int32_t r = rows.add(dsp_facts(-1, 1, -1));
    hash.add_dsp_entry(0x40 * 16, 16, r, 1, 0);
    uint32_t word = 0;
    // With one digit, encode_scaled_value gives 0x4002 for 0.1.
    ASSERT_TRUE(encode_scaled_value(0, 0.1f, 1, &word));
    ASSERT_EQ(word, 0x4002u);
    DisplayQueue queue;
    ValueUpdates read_back;
    // Read back through set_variable, the word gives 0.1 again, the step the encoder added taken
    // off.
    set_variable({hash, rows}, queue, std::vector<uint16_t>{0x40}, std::vector<uint16_t>{uint16_t(word)}, read_back);
    ASSERT_EQ(read_back.values.size(), 1u);
    EXPECT_FLOAT_EQ(read_back.values[0].value, 0.1f);
    ValueUpdates reported;
    // The same word, byte-swapped as a meter report, reads one step higher, 0.2.
    display_value({hash, rows}, queue, 0x40, uint16_t((word >> 8) | (word << 8)), reported);
    ASSERT_EQ(reported.values.size(), 1u);
    EXPECT_FLOAT_EQ(reported.values[0].value, 0.2f);
}

TEST(OnlineValues, ReadVariableAsksForEveryVariableAddressOnceAndTheExternalInputs)
{
    TwoChannelLog log;
    FakeRows rows;
    address_hash_tables_s hash;
    // 205 and 105 are variable addresses, 105 with two fields; 7 holds only a constant and 300 a
    // whole word.
    hash.add_dsp_entry(205 * 16, 1, 0, 1, 0);
    hash.add_dsp_entry(105 * 16, 1, 0, 1, 0);
    hash.add_dsp_entry(105 * 16 + 1, 1, 0, 1, 0);
    hash.add_dsp_entry(7 * 16, 16, 0, 0, 5); // constant only
    hash.add_dsp_entry(300 * 16, 16, 0, 1, 0);
    for (int i = 0; i < 10; ++i)
        rows.add({}, 0.0f, i % 5 == 4 ? "Gain" : "In!Extenal", 0x100 + 2 * i);
    const read_variable_request_s req = read_variable(hash, rows);
    // Each variable address appears once, 105 once for both its fields, and 7 is left out.
    EXPECT_EQ(req.dsp_addresses, (std::vector<uint16_t>{300, 105, 205}));
    // The eight external-input rows' MCU addresses; 0x108 and 0x112 of the Gain rows are left out.
    EXPECT_EQ(req.mcu_addresses, (std::vector<uint16_t>{0x100, 0x102, 0x104, 0x106, 0x10A, 0x10C, 0x10E, 0x110}));
    // 0x12C, 0x69 and 0xCD are 300, 105 and 205.
    EXPECT_EQ(log.lines, (QStringList{"read_variable : 012C", "read_variable : 0069", "read_variable : 00CD"}));

    const read_variable_request_s none = read_variable(hash_of_nothing(), rows);
    EXPECT_TRUE(none.dsp_addresses.empty());
    // An empty hash table still gives the external inputs.
    EXPECT_EQ(none.mcu_addresses.size(), 8u) << "the external inputs are read all the same";
}

TEST(OnlineValues, HashTableQueries)
{
    TwoChannelLog log;
    address_hash_tables_s hash;
    // Word 0x40 holds four 4-bit fields, two constant and two variable.
    hash.add_dsp_entry(0x40 * 16, 4, 11, 0, 0x5); // constant bits 0-3
    hash.add_dsp_entry(0x40 * 16 + 4, 4, 12, 1, 0);
    hash.add_dsp_entry(0x40 * 16 + 8, 4, 13, 0, 0xA); // constant bits 8-11
    hash.add_dsp_entry(0x40 * 16 + 12, 4, 14, 1, 0);
    hash.add_dsp_entry(0x140 * 16, 16, 15, 1, 0);
    for (int i = 0; i < 70; ++i)
        hash.add_dsp_entry(0x77 * 16, 1, 100 + i, 1, 0);
    hash.add_mcu_entry(170, 21, -1.0f);
    hash.add_mcu_entry(270, 22, 0.5f);
    hash.add_mcu_entry(170, 23, 2.0f);

    // The mask 0x00F0 picks the field at bits 4-7, row 12.
    EXPECT_EQ(find_parameter_by_bit(hash, 0x40, 0x00F0), 12);
    EXPECT_EQ(find_parameter_by_bit(hash, 0x40, 0x000F), -1) << "a constant is no parameter";
    EXPECT_EQ(find_parameter_by_bit(hash, 0x140, 0xFFFF), 15);
    EXPECT_EQ(find_parameter_by_bit(hash, 0x240, 0xFFFF), -1);
    // Only the variable rows, in bit order.
    EXPECT_EQ(parameters_at_dsp_address(hash, 0x40), (std::vector<int32_t>{12, 14}));
    // Capped at kMaxEntriesPerAddress.
    EXPECT_EQ(parameters_at_dsp_address(hash, 0x77).size(), size_t(kMaxEntriesPerAddress));
    EXPECT_TRUE(parameters_at_dsp_address(hash, 0x41).empty());

    // The rows of 170 in the order added; the entry at 270 is left out.
    EXPECT_EQ(mcu_entries_at_address(hash, 170), (std::vector<int32_t>{21, 23}));
    EXPECT_TRUE(log.second.contains(QStringLiteral("====== MCU HASH TABLE ======"))) << "the tables are dumped";
    // The scale of the first entry at 170, -1, not the second's 2.0; an address without entries
    // gives -1 as well.
    EXPECT_FLOAT_EQ(mcu_scale(hash, 170), -1.0f);
    EXPECT_FLOAT_EQ(mcu_scale(hash, 270), 0.5f);
    EXPECT_FLOAT_EQ(mcu_scale(hash, 370), -1.0f);

    const constant_bits_s c = dsp_constant_bits(hash, 0x40);
    EXPECT_TRUE(c.found);
    // 0x5 at bits 0-3 and 0xA at bits 8-11 give 0x0A05 under the mask 0x0F0F.
    EXPECT_EQ(c.value_bits, 0x0A05);
    EXPECT_EQ(c.mask, 0x0F0F);
    // 0x140 has no constant field, so not found, with value and mask 0.
    const constant_bits_s none = dsp_constant_bits(hash, 0x140);
    EXPECT_FALSE(none.found);
    EXPECT_EQ(none.value_bits, 0);
    EXPECT_EQ(none.mask, 0);
}

// The whole word a one-bit row sends: constant fields as compiled, every variable field from
// its row's value, the entries of other addresses in the same bucket left out.
TEST(OnlineValues, WordOfAnAddressComposesEveryField)
{
    FakeRows rows;
    const int32_t mute1 = rows.add(dsp_facts(4), 1.0f);
    const int32_t mute2 = rows.add(dsp_facts(5), 0.0f);
    const int32_t kind = rows.add(dsp_facts(-1), 9.7f);
    const int32_t other = rows.add(dsp_facts(0), 1.0f);
    address_hash_tables_s hash;
    hash.add_dsp_entry(0x3B * 16, 4, -1, 0, 0x5);       // constant bits 0-3
    hash.add_dsp_entry(0x3B * 16 + 4, 1, mute1, 1, 0);
    hash.add_dsp_entry(0x3B * 16 + 5, 1, mute2, 1, 0);
    hash.add_dsp_entry(0x3B * 16 + 8, 4, kind, 1, 0);   // 9.7 truncated to 9
    hash.add_dsp_entry(0x3B * 16 + 12, 4, -1, 0, 0xF);  // constant bits 12-15
    hash.add_dsp_entry((0x3B + 100) * 16, 1, other, 1, 0); // same bucket, another address
    // 0x5 + (1 << 4) + (0 << 5) + (9 << 8) + (0xF << 12) is 0xF915.
    EXPECT_EQ(dsp_word_value(hash, rows, 0x3B), 0xF915);
    rows.rows[size_t(mute1)].value = 0.0f;
    rows.rows[size_t(mute2)].value = 1.0f;
    // With mute1 0 and mute2 1, bit 5 takes the place of bit 4, giving 0xF925.
    EXPECT_EQ(dsp_word_value(hash, rows, 0x3B), 0xF925);
    // The other address holds only its own one-bit row: 0x0001.
    EXPECT_EQ(dsp_word_value(hash, rows, 0x3B + 100), 0x0001);
    EXPECT_EQ(dsp_word_value(hash, rows, 0x3C), 0x0000) << "no entries";
}

TEST(OnlineValues, DebugLines)
{
    // The address as four uppercase hex digits, the value with two decimals.
    EXPECT_EQ(mcu_in_debug_line(0x00AB, 12.345f), QStringLiteral("mcu in : address=00AB value=12.35"));
    EXPECT_EQ(display_debug_line(0xC500, -7.5f), QStringLiteral("display : address=C500 value=-7.50"));

    TwoChannelLog log;
    FakeRows rows;
    const int32_t r = rows.add(mcu_facts(-1));
    address_hash_tables_s hash;
    hash.add_mcu_entry(0x1A, r, -1.0f);
    ValueUpdates out;
    mcu_in({hash, rows}, 0x1A, 3, out);
    EXPECT_TRUE(log.lines.isEmpty()) << "only while the test window asks";
    // The first flag of the last member turns on the MCU-in lines.
    mcu_in({hash, rows, {}, {true, false}}, 0x1A, 3, out);
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("mcu in : address=001A value=3.00")});
}
