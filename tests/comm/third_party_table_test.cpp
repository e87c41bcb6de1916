// The "3rd Party Control" table model over hand-made parameter rows: the cell texts of every
// kind of row, which rows are listed and selectable, the address count with rows sharing an
// address, the store block with its exact bytes, the store results, the export file's bytes,
// and the selection kept by the design document.
#include "support/file_bytes.h"
#include "third_party_fixture.h"
#include "support/edition_texts.h"

#include "comm/third_party_table.h"
#include "core/design_context.h"
#include "core/doc/doc_third_party_section.h"
#include "support/debug_log_recorder.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Lines the second debug log received while it lives.
struct SecondLog : DebugLogRecorder {
    // The recorder listens on DebugView1, where begin_store writes one "address = word" line per
    // word of the block it builds.
    SecondLog() : DebugLogRecorder(platform::DebugChannel::DebugView1) {}
};

} // namespace

// ---- cells --------------------------------------------------------------------------------------

TEST(ThirdPartyCells, EveryKindOfRow)
{
    // Rows whose module id has no entry here get an empty title, so their first cell is only the
    // suffix, as in " (1)".
    FakeFacts facts;
    facts.titles[0x00030001] = "EQ 4 Band";
    facts.titles[0x00050000] = "Input module";
    facts.scales[0x0410] = 0.0625f;
    // The constant bits of word 0x0123 appear as "8000:C000" in the whole-word case below; no
    // other address has an entry.
    facts.constants[0x0123] = {0x8000, 0xC000};

    struct cell_case {
        const char* what;
        parameterlist row;
        bool single_design;
        // One expected text per column, in the order of kThirdPartyTitles.
        std::array<const char*, kThirdPartyColumns> cells;
    };
    std::vector<cell_case> cases;
    {
        // Module 0x00030001 gives "EQ 4 Band (2)" and 0x00050000 gives "Input module (1)", so the
        // number in brackets moves with the low part of the module id.
        parameterlist r = dsp_row(0x0123, -1, 0x00030001);
        // The expected name cell is "Gain", so neither the leading "!" nor the "%dB" tail shows.
        r.display_text = "!Gain%dB";
        r.level_link = 0;
        r.eq_band = 2;
        r.digits = 1;
        r.scale_mode = 2;
        r.min_value = -80.0f;
        r.max_value = 12.5f;
        // scale_mode 2 gives "Float-dB" and digits 1 gives one decimal: -80.0 and 12.5; level_link
        // 0 shows as "1" and eq_band 2 as "3".
        cases.push_back({"whole DSP word in dB", r, true,
                         {"EQ 4 Band (2)", "Gain", "1", "-----", "3", "0123:---", "-----", "Float-dB", "-----",
                          "X:X:X", "-80.0", "12.5", "-----", "8000:C000", "", "-----"}});
    }
    {
        parameterlist r = dsp_row(0x0031, 0, 0x00050000);
        r.display_text = "Mute";
        r.conversion = 0;
        r.ttl_in_flags = 3;
        r.ttl_in_channel = 3;
        r.level_channel = 7;
        // Bit 0 of word 0x31 shows as "0031:00" with type "Bitwise"; level_channel 7 shows as "8",
        // conversion 0 as "Delay" and TTL input channel 3 as "3:X:X".
        cases.push_back({"bit of a DSP word", r, true,
                         {"Input module (1)", "Mute", "-----", "8", "-----", "0031:00", "-----", "Bitwise", "Delay",
                          "3:X:X", "0", "1", "-----", "-----", "", "-----"}});
    }
    {
        parameterlist r = mcu_row(0x0400);
        r.display_text = "Source";
        r.conversion = 5;
        r.min_value = -2.7f;
        r.max_value = 4.9f;
        r.ttl_out_flags = 2;
        r.ttl_out_channel = 12;
        // An integer row drops the fraction: -2.7 gives "-2" and 4.9 gives "4". TTL output channel
        // 12 fills the middle slot of "X:12:X".
        cases.push_back({"MCU word, integer; no DSP word, no constant bits", r, true,
                         {" (1)", "Source", "-----", "-----", "-----", "-----", "0400:---", "Integer", "Other",
                          "X:12:X", "-2", "4", "-----", "-----", "", "-----"}});
    }
    {
        parameterlist r = mcu_row(0x0410);
        r.display_text = "Level";
        r.digits = 2;
        r.scale_mode = 2;
        r.analog_flags = 3;
        r.analog_channel = 4;
        r.min_value = -60.0f;
        r.max_value = 0.0f;
        // The MCU scale 0.0625 of address 0x0410 fills the sensitivity column with four decimals,
        // and analogue channel 4 fills the last slot.
        cases.push_back({"analogue input with its sensitivity", r, true,
                         {" (1)", "Level", "-----", "-----", "-----", "-----", "0410:---", "Float-dB", "-----", "X:X:4",
                          "-60.00", "0.00", "0.0625", "-----", "", "-----"}});
        // Passing false for single_design turns the sensitivity into "-----" even though the scale
        // exists.
        cases.push_back({"the same in a BRIX system", r, false,
                         {" (1)", "Level", "-----", "-----", "-----", "-----", "0410:---", "Float-dB", "-----", "X:X:4",
                          "-60.00", "0.00", "-----", "-----", "", "-----"}});
        // Address 0x0412 has no scale entry, so the bound analogue channel yields "Error" in place
        // of a number.
        r.mcu_address = 0x0412;
        cases.push_back({"sensitivity without a scale entry", r, true,
                         {" (1)", "Level", "-----", "-----", "-----", "-----", "0412:---", "Float-dB", "-----", "X:X:4",
                          "-60.00", "0.00", "Error", "-----", "", "-----"}});
        // With analog_flags 1 in this row the channel slot shows "X" and the sensitivity "-----",
        // so a missing scale entry is no longer reported.
        r.analog_flags = 1;
        cases.push_back({"analogue channel not bound", r, true,
                         {" (1)", "Level", "-----", "-----", "-----", "-----", "0412:---", "Float-dB", "-----", "X:X:X",
                          "-60.00", "0.00", "-----", "-----", "", "-----"}});
    }
    {
        // A bit of an MCU word is "Bitwise" and shows its limits as "0" and "1", without the two
        // decimals that digits 2 would give.
        parameterlist r = mcu_row(0x0400, 5);
        r.digits = 2;
        cases.push_back({"bit of an MCU word", r, true,
                         {" (1)", "Gain", "-----", "-----", "-----", "-----", "0400:05", "Bitwise", "-----", "X:X:X",
                          "0", "1", "-----", "-----", "", "-----"}});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cells come from the row and the facts alone; the failure message names the column by
        // its title.
        const auto cells = third_party_row_cells(c.row, &facts, c.single_design);
        for (int k = 0; k < kThirdPartyColumns; ++k)
            EXPECT_EQ(cells[size_t(k)], QByteArray(c.cells[size_t(k)])) << "column " << kThirdPartyTitles[size_t(k)];
    }
}

TEST(ThirdPartyCells, TypeOfAWholeWordByScaleMode)
{
    // For a whole word with digits 1, scale_mode 0 to 2 pick the float kinds, and mode 3 gives
    // "Other".
    const std::pair<int, const char*> cases[] = {{0, "Float-nm"}, {1, "Float-fr"}, {2, "Float-dB"}, {3, "Other"}};
    for (const auto& [mode, type] : cases) {
        parameterlist r = dsp_row(0x40);
        r.digits = 1;
        r.scale_mode = mode;
        EXPECT_EQ(third_party_row_cells(r, nullptr, true)[7], QByteArray(type)) << mode;
    }
    // A DSP row that names a bit of its MCU word only is still a whole DSP word.
    parameterlist r = dsp_row(0x40);
    // dsp_bit stays -1, so the MCU bit does not make the row "Bitwise"; with digits left as the
    // row has them the type is "Integer".
    r.mcu_bit = 3;
    EXPECT_EQ(third_party_row_cells(r, nullptr, true)[7], QByteArray("Integer"));
}

// ---- the grid -----------------------------------------------------------------------------------

class ThirdPartyTableTest : public ::testing::Test {
protected:
    // A compiled single design makes fill_table list rows and show sensitivities. The fixed check
    // code 0xBEEF appears as the bytes "EFBE" in every store block.
    void SetUp() override
    {
        ctx.set_design_compiled(1);
        ctx.editor_kind = document_kind::single_design;
        table.draw_check_code = [] { return uint16_t(0xBEEF); };
    }
    // Each call refills the grid, which drops any selection made before.
    void use_rows(std::vector<parameterlist> rows)
    {
        ctx.parameter_table = std::move(rows);
        table.fill_table(&facts);
    }
    // The grid row of a parameter row.
    int grid_row(int param) const { return ctx.parameter_table[size_t(param)].third_party_row; }
    // The click result is ignored here; tests that need it call click_select directly.
    void click(int param) { table.click_select(grid_row(param)); }
    // -1 means the row has no place in the stored block.
    int order(int param) const { return ctx.parameter_table[size_t(param)].third_party_order; }
    // A store that the processor confirmed.
    void store_confirmed()
    {
        // An empty block means nothing was selected or a store is already running; code 0 is the
        // processor's confirmation.
        ASSERT_FALSE(table.begin_store().isEmpty());
        table.store_result(0);
        ASSERT_TRUE(table.table_stored());
    }

    // Declared before the table, which is built on this context and reads its parameter rows.
    DesignContext ctx;
    FakeFacts facts;
    ThirdPartyTable table{ctx};
};

TEST_F(ThirdPartyTableTest, ListsAddressedRowsAndOffersTheSelectableOnes)
{
    // Row 0 has DSP word 0 and no target, and is left out; row 4 has word 0x33 and no target, and
    // is listed but cannot be picked.
    std::vector<parameterlist> rows(5);
    rows[0] = dsp_row(0); // no address: not listed
    rows[0].output_target = -1;
    rows[1] = dsp_row(0x31, 0);
    rows[2] = dsp_row(0x32);
    rows[2].mcu_address = 0x400; // both addresses: listed, not selectable
    rows[3] = mcu_row(0x402);
    rows[4] = dsp_row(0x33); // a meter: sent nowhere, listed, not selectable
    rows[4].output_target = -1;
    // Orders preset to 5 show which rows the fill resets to -1.
    for (auto& r : rows)
        r.third_party_order = 5;
    use_rows(rows);

    // Four listed rows plus the title row.
    ASSERT_EQ(table.row_count(), 5);
    EXPECT_EQ(table.cell(0, 0), "Component");
    EXPECT_EQ(table.cell(0, 15), "Order");
    const int params[] = {1, 2, 3, 4};
    const bool selectable[] = {true, false, true, false};
    for (int g = 1; g <= 4; ++g) {
        SCOPED_TRACE(g);
        EXPECT_EQ(table.has_selection(g), selectable[g - 1]);
        // A listed row that cannot be selected maps to parameter row -1.
        EXPECT_EQ(table.param_row(g), selectable[g - 1] ? params[g - 1] : -1);
        EXPECT_FALSE(table.selected(g));
        EXPECT_EQ(table.cell(g, 15), "-----");
    }
    EXPECT_EQ(ctx.parameter_table[1].third_party_row, 1);
    EXPECT_EQ(ctx.parameter_table[3].third_party_row, 3);
    // Row 2 sits in grid row 2 but keeps no grid row of its own, since it cannot be selected.
    EXPECT_EQ(ctx.parameter_table[2].third_party_row, -1);
    for (int p : params)
        EXPECT_EQ(order(p), -1) << p;
    EXPECT_EQ(ctx.parameter_table[0].third_party_order, 5) << "an unlisted row is left alone";
    // The document section walks the same selectable rows.
    EXPECT_EQ(third_party_selectable_rows(ctx.parameter_table, true), (std::vector<int32_t>{1, 3}));

    // Refilling an uncompiled design also unbinds the rows from the grid.
    ctx.set_design_compiled(0);
    table.fill_table(&facts);
    EXPECT_EQ(table.row_count(), 1) << "not compiled: the title row only";
    EXPECT_EQ(ctx.parameter_table[1].third_party_row, -1);
}

TEST_F(ThirdPartyTableTest, GridShowsEveryRowAsItStoodAtTheRefill)
{
    // Rows at the edges of every field the cells are made of: the grid keeps each one whole
    // (whatever the width of a value), and what a row becomes after the refill is not shown.
    facts.titles[0x00030000] = "Strip";
    // Ten bytes on purpose: a byte above 0x7F and an embedded zero followed by more text.
    facts.titles[0x0007FFFF] = QByteArray("Ext\xE9rieur\0x", 10);
    facts.scales[0xFFFF] = 3.0e-7f;
    facts.constants[0xFFFF] = {0xFFFF, 0x8001};
    facts.constants[0x0001] = {0x0000, 0x0000};

    struct row_case {
        const char* what;
        parameterlist row;
    };
    std::vector<row_case> cases;
    {
        // A word number far above 16 bits, with the widest and most negative integers in the other
        // fields.
        parameterlist r = dsp_row(0x7FFFFFFF, -1, 0x0007FFFF);
        r.display_text = QByteArray(300, 'n') + "\xFF";
        r.level_link = INT32_MAX;
        r.level_channel = INT32_MIN;
        r.eq_band = 0;
        r.digits = 7;
        r.scale_mode = INT32_MIN;
        r.conversion = INT32_MAX;
        r.min_value = -3.4e38f;
        r.max_value = 1.17549435e-38f;
        cases.push_back({"widest numbers, a long text with a high byte", r});
    }
    {
        parameterlist r = dsp_row(0x0001, 15);
        r.display_text = "";
        r.mcu_address = INT32_MIN;
        r.mcu_bit = 1000;
        r.output_target = 9;
        r.digits = -5;
        r.conversion = -2;
        r.ttl_in_flags = 0xFF;
        r.ttl_in_channel = 0xFF;
        r.ttl_out_flags = 2;
        r.ttl_out_channel = 0;
        r.analog_flags = 0x82;
        r.analog_channel = 200;
        cases.push_back({"empty text, both addresses, odd target, every channel bound", r});
    }
    {
        parameterlist r = mcu_row(0xFFFF, INT32_MAX);
        r.module_id = 0x0007FFFF;
        r.display_text = "!Level%dB";
        r.digits = 3;
        r.scale_mode = 2;
        r.analog_flags = 3;
        r.analog_channel = 1;
        r.min_value = -0.0f;
        r.max_value = 99999.5f;
        cases.push_back({"sensitivity with a scale, a module seen before", r});
    }
    {
        parameterlist r = dsp_row(0x1FFFF, -1);
        r.digits = 0;
        r.min_value = -1.5f;
        r.max_value = 2147483648.0f;
        cases.push_back({"DSP word above 16 bits with constant bits", r});
    }
    std::vector<parameterlist> rows;
    for (const auto& c : cases)
        rows.push_back(c.row);
    use_rows(rows);
    ASSERT_EQ(table.row_count(), int(cases.size()) + 1);

    // Every cell must equal what third_party_row_cells makes of the original row, except the
    // select column, which stays empty since nothing is selected.
    auto expect_cells_of_the_refill = [&](const char* when) {
        for (size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(std::string(when) + ": " + cases[i].what);
            const auto cells = third_party_row_cells(cases[i].row, &facts, true);
            for (int k = 0; k < kThirdPartyColumns; ++k)
                EXPECT_EQ(table.cell(int(i) + 1, k), k == kThirdPartySelectColumn ? QByteArray() : cells[size_t(k)])
                    << "column " << kThirdPartyTitles[size_t(k)];
        }
    };
    expect_cells_of_the_refill("first read");
    // The rows change after the refill (their texts are made already, and not yet).
    use_rows(rows);
    for (parameterlist& r : ctx.parameter_table) {
        r.display_text = "changed";
        r.min_value = 5.0f;
        r.ttl_in_flags = 0;
        r.module_id = 0x00030000;
    }
    expect_cells_of_the_refill("after the rows changed");
}

TEST_F(ThirdPartyTableTest, RowsOfOneAddressCountOnce)
{
    // Rows 0 and 1 are bits 0 and 1 of DSP word 0x31, row 2 is word 0x32 and row 3 is MCU address
    // 0x31; a DSP word and an MCU address with the same number are distinct addresses.
    use_rows({dsp_row(0x31, 0), dsp_row(0x31, 1), dsp_row(0x32), mcu_row(0x31)});
    struct step_s {
        int param;
        bool selected;
        int count;
    };
    const step_s steps[] = {
        {0, true, 1},  // word 0x31
        {1, true, 1},  // another bit of word 0x31
        {2, true, 2},  // word 0x32
        {3, true, 3},  // MCU address 0x31 is not DSP word 0x31
        {0, false, 3}, // bit 1 keeps word 0x31 selected
        {1, false, 2}, // the last bit of word 0x31
        {3, false, 1},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.param);
        click(s.param);
        EXPECT_EQ(table.selected(grid_row(s.param)), s.selected);
        EXPECT_EQ(table.address_count(), s.count);
    }
    // Grid row 0 is the title row and 99 lies past the last row; neither changes anything.
    EXPECT_EQ(table.click_select(0), ThirdPartyTable::click_result::ignored) << "title row";
    EXPECT_EQ(table.click_select(99), ThirdPartyTable::click_result::ignored);
}

TEST_F(ThirdPartyTableTest, AtMost236AddressesButAnotherBitOfOneStillJoins)
{
    std::vector<parameterlist> rows;
    // One more whole word than the limit allows, each at its own address 0x100 upward.
    for (int i = 0; i < kMaxThirdPartyAddresses + 1; ++i)
        rows.push_back(dsp_row(0x100 + i));
    rows.push_back(dsp_row(0x100, 3)); // shares the first word
    use_rows(rows);
    for (int i = 0; i < kMaxThirdPartyAddresses; ++i)
        click(i);
    ASSERT_EQ(table.address_count(), kMaxThirdPartyAddresses);
    // The row that would add address 237 is refused and stays unselected.
    EXPECT_EQ(table.click_select(grid_row(kMaxThirdPartyAddresses)), ThirdPartyTable::click_result::exceeded);
    EXPECT_FALSE(table.selected(grid_row(kMaxThirdPartyAddresses)));
    // Bit 3 of word 0x100 adds no address, so it joins although the limit is reached.
    EXPECT_EQ(table.click_select(grid_row(kMaxThirdPartyAddresses + 1)), ThirdPartyTable::click_result::selected);
    EXPECT_EQ(table.address_count(), kMaxThirdPartyAddresses);

    const QByteArray block = table.begin_store();
    // 21 fixed words plus one per address: 236 + 21 = 257 words, 514 bytes.
    EXPECT_EQ(block.size(), 2 * kMaxThirdPartyAddresses + 42) << "257 words";
}

TEST_F(ThirdPartyTableTest, StoreBlockOrdersDspWordsFirstThenMcuAddresses)
{
    // Clicking rows 0, 1, 2 and 4 gives three addresses: DSP word 0x31 (two bits) and MCU
    // addresses 0x402 and 0x400.
    std::vector<parameterlist> rows = {mcu_row(0x402), dsp_row(0x31, 0), dsp_row(0x31, 1), dsp_row(0x40), mcu_row(0x400)};
    use_rows(rows);
    // Only "Hall A.orv" goes into the block; the directory part is dropped.
    ctx.current_file_name = QStringLiteral("/home/u/Hall A.orv");
    for (int p : {0, 1, 2, 4})
        click(p);
    ASSERT_EQ(table.address_count(), 3);

    SecondLog log;
    const QByteArray block = table.begin_store();
    // Words are low byte first: header, 30 name bytes padded with zeros, check code, the start of
    // the DSP list (0x2028) and of the MCU list (0x202A, one DSP word later), then 0x0031, 0x0402
    // and 0x0400 and the check code again. MCU addresses follow grid order, so 0x402 comes before
    // 0x400.
    EXPECT_EQ(block, hex("0000 2C00"
                         "48616C6C20412E6F7276 00000000000000000000 00000000000000000000"
                         "EFBE 2820 2A20"
                         "3100 0204 0004"
                         "EFBE"));
    EXPECT_EQ(table.check_code(), 0xBEEF);
    // Orders are positions in the address list: both bits of word 0x31 share order 0, 0x402 is 1,
    // 0x400 is 2; the unselected row 3 has none.
    EXPECT_EQ(order(0), 1);
    EXPECT_EQ(order(1), 0);
    EXPECT_EQ(order(2), 0);
    EXPECT_EQ(order(3), -1);
    EXPECT_EQ(order(4), 2);
    const char* shown[] = {"1", "0", "0", "-----", "2"};
    for (int p = 0; p < 5; ++p)
        EXPECT_EQ(table.cell(grid_row(p), 15), shown[p]) << p;
    // One log line per word: the block starts at 0x2000, so word 19 is at 0x2026 and the last of
    // 24 words at 0x202E.
    ASSERT_EQ(log.lines.size(), 24);
    EXPECT_EQ(log.lines.front(), "2000 = 0000");
    EXPECT_EQ(log.lines[1], "2002 = 002C");
    EXPECT_EQ(log.lines[19], "2026 = 202A");
    EXPECT_EQ(log.lines.back(), "202E = BEEF");

    EXPECT_TRUE(table.storing());
    EXPECT_EQ(table.progress_text(), "storing table....");
    EXPECT_TRUE(table.progress_blinking());
    // A second begin_store while one runs returns an empty block.
    EXPECT_TRUE(table.begin_store().isEmpty()) << "one store at a time";
    EXPECT_EQ(table.click_select(grid_row(3)), ThirdPartyTable::click_result::ignored)
        << "the selection stays as stored until the result";
}

TEST_F(ThirdPartyTableTest, StoreBlockHeaderCases)
{
    struct header_case {
        const char* what;
        std::vector<parameterlist> rows;
        QString file_name;
        const char* words_4_to_40; // file name, check code, the two list addresses
    };
    const QString long_name = QStringLiteral("C:\\designs\\abcdefghijklmnopqrstuvwxyz0123456789.orv");
    // With no DSP words both list starts are 0x2028. The name keeps only its file part; an empty
    // name is all zeros; a long one is cut at 30 bytes with no terminator.
    const header_case cases[] = {
        {"only MCU addresses: both lists begin at 0x2028", {mcu_row(0x400), mcu_row(0x402)}, QStringLiteral("/d/x.orv"),
         "782E6F7276 0000000000 00000000000000000000 00000000000000000000 EFBE 2820 2820"},
        {"unsaved design: 30 zero bytes", {dsp_row(0x31)}, QString(),
         "00000000000000000000 00000000000000000000 00000000000000000000 EFBE 2820 2A20"},
        {"a name of 30 bytes or more fills the field without terminator", {dsp_row(0x31)}, long_name,
         "6162636465666768696A 6B6C6D6E6F7071727374 75767778797A30313233 EFBE 2820 2A20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        use_rows(c.rows);
        ctx.current_file_name = c.file_name;
        for (int p = 0; p < int(c.rows.size()); ++p)
            click(p);
        const QByteArray block = table.begin_store();
        ASSERT_EQ(block.size(), 2 * int(c.rows.size()) + 42);
        // Bytes 4 to 39 are the 30 name bytes, the check code and the two list starts.
        EXPECT_EQ(block.mid(4, 36).toHex(' ').toUpper(), hex(c.words_4_to_40).toHex(' ').toUpper());
        // Ends the store so the next case's begin_store is not refused.
        table.store_result(0);
    }
}

TEST_F(ThirdPartyTableTest, StoreResults)
{
    struct result_case {
        int code;
        bool stored;
        QString progress;
        bool blinking;
    };
    // Code 0 is the only success; each failure leaves a blinking text, and "can't connect" names
    // the edition.
    const result_case cases[] = {
        {0, true, "", false},
        {1, false, "can't connect to " + edition_text_name(), true},
        {2, false, "disconnected when storing", true},
        {3, false, "Machine internal failure", true},
    };
    use_rows({dsp_row(0x31), mcu_row(0x400)});
    click(0);
    click(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_FALSE(table.begin_store().isEmpty());
        // The MCU row is order 1, after the single DSP word.
        ASSERT_EQ(order(1), 1);
        table.store_result(c.code);
        EXPECT_FALSE(table.storing());
        EXPECT_EQ(table.table_stored(), c.stored);
        EXPECT_EQ(table.progress_text(), c.progress);
        EXPECT_EQ(table.progress_blinking(), c.blinking);
        // begin_store in the next case hands the orders out again, so every case starts from order
        // 1.
        EXPECT_EQ(order(1), c.stored ? 1 : -1) << "a failed store keeps no orders";
        EXPECT_EQ(table.cell(grid_row(1), 15), c.stored ? "1" : "-----");
        EXPECT_TRUE(table.selected(grid_row(1))) << "the selection stays";
    }
}

TEST_F(ThirdPartyTableTest, StoredStateFollowsTheSelection)
{
    use_rows({dsp_row(0x31), mcu_row(0x400)});
    click(0);
    store_confirmed();
    EXPECT_EQ(order(0), 0);

    // A click on a stored table: not stored any more, the orders go.
    click(1);
    EXPECT_FALSE(table.table_stored());
    EXPECT_EQ(order(0), -1);
    EXPECT_EQ(table.cell(grid_row(0), 15), "-----");

    // A refill keeps the stored state but drops the selection.
    store_confirmed();
    // The stored state survives a refill, but the selection and address count go.
    table.fill_table(&facts);
    EXPECT_TRUE(table.table_stored());
    EXPECT_EQ(table.address_count(), 0);
    EXPECT_FALSE(table.selected(1));

    // A refill while a store runs: its result no longer describes the grid.
    click(0);
    // A store begun before a refill: its confirmation does not mark the refilled grid as stored.
    ASSERT_FALSE(table.begin_store().isEmpty());
    table.fill_table(&facts);
    table.store_result(0);
    EXPECT_FALSE(table.table_stored());

    // Nothing selected: "Store" does nothing.
    EXPECT_TRUE(table.begin_store().isEmpty());
    EXPECT_FALSE(table.storing());
}

TEST_F(ThirdPartyTableTest, RemovedModuleTakesItsRowsOutOfTheSelection)
{
    // Rows 1 and 2 belong to module 0x00040000, the one that is removed.
    std::vector<parameterlist> rows = {dsp_row(0x31, -1, 0x00030000), dsp_row(0x40, -1, 0x00040000),
                                       dsp_row(0x41, -1, 0x00040000), mcu_row(0x400)};
    rows[3].module_id = 0x00050000;
    use_rows(rows);
    click(1);
    click(3);
    ASSERT_EQ(table.address_count(), 2);
    // The grid row that shows parameter row 3, which must follow it after the removal.
    const int last = grid_row(3);
    // The module of rows 1 and 2 goes: row 3 becomes row 1.
    ctx.remove_module_params(nullptr, 0x00040000, 0);
    ASSERT_EQ(ctx.row_count(), 2);
    EXPECT_EQ(table.param_row(last), 1);
    EXPECT_TRUE(table.selected(last));
    EXPECT_FALSE(table.has_selection(2)) << "the removed row is no longer selectable";
    EXPECT_EQ(table.address_count(), 1);
    const QByteArray block = table.begin_store();
    // One address: 21 fixed words plus one gives 44 bytes, with the address word at byte 40 as
    // "0004", that is 0x0400 low byte first.
    ASSERT_EQ(block.size(), 2 + 42);
    EXPECT_EQ(block.mid(40, 2), hex("0004"));
    EXPECT_EQ(ctx.parameter_table[1].third_party_order, 0);
}

// ---- export -------------------------------------------------------------------------------------

namespace {
// Pads the text with zero bytes up to the field width.
QByteArray field(const QByteArray& text, int width) { return text + QByteArray(width - text.size(), '\0'); }

// An empty line, the padded titles and a line of "=" as wide as all fields together:
// 20+20+10+10+7+15+15+10+10+10+10+10+13+13+10+10 = 193.
QByteArray title_block()
{
    QByteArray b = "\r\n";
    for (int c = 0; c < kThirdPartyColumns; ++c)
        b += field(kThirdPartyTitles[size_t(c)], kThirdPartyFieldWidths[size_t(c)]);
    return b + "\r\n" + QByteArray(193, '=') + "\r\n";
}
} // namespace

TEST_F(ThirdPartyTableTest, ExportWritesFixedFieldsPaddedWithZeroBytes)
{
    facts.titles[0x00030000] = "A very long module title";
    facts.titles[0x00030001] = "Out";
    std::vector<parameterlist> rows = {dsp_row(0x31, 2), mcu_row(0x400)};
    rows[1].module_id = 0x00030001;
    use_rows(rows);
    ctx.current_file_name = QStringLiteral("/designs/hall.orv");
    click(0);
    store_confirmed();

    // The header gives the whole path and the check code. Module titles are cut to 20 bytes,
    // dropping the bracket number; a selected row shows "Yes" and its order, an unselected one an
    // empty field and "-----".
    QByteArray expected = "Machine filename: /designs/hall.orv\r\ncheck code: 0xBEEF\r\n" + title_block();
    expected += field("A very long module t", 20) + field("Gain", 20) + field("-----", 10) + field("-----", 10)
                + field("-----", 7) + field("0031:02", 15) + field("-----", 15) + field("Bitwise", 10)
                + field("-----", 10) + field("X:X:X", 10) + field("0", 10) + field("1", 10) + field("-----", 13)
                + field("-----", 13) + field("Yes", 10) + field("0", 10) + "\r\n";
    expected += field("Out (2)", 20) + field("Gain", 20) + field("-----", 10) + field("-----", 10)
                + field("-----", 7) + field("-----", 15) + field("0400:---", 15) + field("Integer", 10)
                + field("-----", 10) + field("X:X:X", 10) + field("0", 10) + field("1", 10) + field("-----", 13)
                + field("-----", 13) + field("", 10) + field("-----", 10) + "\r\n";
    EXPECT_EQ(table.export_bytes(), expected);
}

TEST_F(ThirdPartyTableTest, ExportRepeatsTheTitleBlockEveryTwentyRows)
{
    std::vector<parameterlist> rows;
    for (int i = 0; i < 41; ++i)
        rows.push_back(dsp_row(0x100 + i));
    use_rows(rows);
    // Splitting on "\n" leaves an empty last element after the final "\r\n".
    const QList<QByteArray> lines = table.export_bytes().split('\n');
    // Two header lines, then the blocks (empty line, titles, "=" line) and the rows.
    QList<int> separators;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith("===="))
            separators << i;
    // Rows 1-19 after the first block, 20-39 after the second, 40-41 after the third.
    EXPECT_EQ(separators, (QList<int>{4, 4 + 19 + 3, 4 + 19 + 3 + 20 + 3}));
    // 2 header lines, three title blocks of 3 lines, 41 rows and the empty piece after the last
    // newline.
    EXPECT_EQ(lines.size(), 2 + 3 * 3 + 41 + 1);
}

// ---- document section ---------------------------------------------------------------------------

TEST_F(ThirdPartyTableTest, SelectionComesBackThroughTheDocumentSection)
{
    // Selecting rows 0 to 2 gives two addresses: DSP word 0x31 (two bits) and MCU address 0x400.
    const std::vector<parameterlist> rows = {dsp_row(0x31, 0), dsp_row(0x31, 1), mcu_row(0x400), dsp_row(0x50)};
    use_rows(rows);
    click(0);
    click(1);
    click(2);
    store_confirmed();
    const third_party_state_s state = table.section_state();
    // One flag per parameter row, not per grid row.
    EXPECT_EQ(state.selected, (std::vector<uint8_t>{1, 1, 1, 0}));
    EXPECT_EQ(state.address_count, 2);
    EXPECT_EQ(state.stored, 1);
    QByteArray bytes;
    write_third_party_section(bytes, true, state, ctx.parameter_table);

    // A second table over the rows as a document reader leaves them.
    std::vector<parameterlist> loaded = rows;
    third_party_state_s read;
    DocReader in(bytes);
    ASSERT_TRUE(read_third_party_section(in, true, read, loaded));
    DesignContext ctx2;
    ctx2.set_design_compiled(1);
    ctx2.editor_kind = document_kind::single_design;
    ctx2.parameter_table = loaded;
    ThirdPartyTable second(ctx2);
    second.load_section(&facts, read);
    // The restored table must give the same section state, orders and export as the one that wrote
    // it.
    EXPECT_EQ(second.section_state(), state);
    EXPECT_TRUE(second.table_stored());
    EXPECT_EQ(second.address_count(), 2);
    for (int g = 1; g < second.row_count(); ++g)
        EXPECT_EQ(second.cell(g, 15), table.cell(g, 15)) << g;
    EXPECT_EQ(second.export_bytes(), table.export_bytes());

    // A count in the file that the selection does not give is counted again.
    third_party_state_s miscounted = read;
    // The stored count is not trusted: load_section counts the addresses of the selection again.
    miscounted.address_count = 5;
    second.load_section(&facts, miscounted);
    EXPECT_EQ(second.address_count(), 2);

    // Selections that do not fit the grid are dropped, and the table is not stored.
    third_party_state_s misfit = read;
    // One flag fewer than parameter rows is enough for the whole selection to be dropped.
    misfit.selected.pop_back();
    second.load_section(&facts, misfit);
    EXPECT_EQ(second.address_count(), 0);
    EXPECT_FALSE(second.selected(1));
    EXPECT_FALSE(second.table_stored());
    EXPECT_EQ(ctx2.parameter_table[0].third_party_order, -1);
}
