// The "3rd Party Control" table over designs the compiler really compiled: the cells that come
// from the design (module, DSP word, constant bits, sensitivity), the rows the document
// section walks, and rows counted as one address exactly when the compiled hash tables bind
// them to the same DSP word or MCU address. A picture of the window with such a design.
#include "dsp/compiler_fixture.h"

#include "comm/link_session.h"
#include "comm/ui/fm_amx_form.h"
#include "comm/ui/third_party_design.h"
#include "core/doc/doc_third_party_section.h"
#include "dsp/online_values.h"
#include "support/gallery.h"

#include <QLabel>
#include <QTableWidget>

#include <algorithm>

using namespace compiler_test;

namespace {
// The grid row of each parameter row with a selection record.
std::vector<int32_t> record_rows(const ThirdPartyTable& t)
{
    std::vector<int32_t> out;
    for (int g = 1; g < t.row_count(); ++g)
        if (t.has_selection(g))
            out.push_back(t.param_row(g));
    return out;
}
} // namespace

class ThirdPartyDesignTest : public CompilerTest {
protected:
    int grid_row(int32_t param) const { return parameter_table[size_t(param)].third_party_row; }
};

TEST_F(ThirdPartyDesignTest, CellsFromTheCompiledDesign)
{
    dsp_node_s* in = place(kInput, 10, 20);
    dsp_node_s* inv = place(kInvert, 150, 40);
    dsp_node_s* out = place(kOutput, 300, 60);
    ASSERT_NE(wire(in, 0, inv, 0), nullptr);
    ASSERT_NE(wire(inv, 0, out, 0), nullptr);
    changed();
    const int32_t gain = row_of(in, "Gain", -1, 0);
    ASSERT_GE(gain, 0);
    parameterlist& g = parameter_table[size_t(gain)];
    g.min_value = 0.0f;
    g.max_value = 23.0f;
    g.scale_mode = 2;
    g.digits = 1;
    g.analog_flags = 1;
    ASSERT_TRUE(ctx.set_ttl_analog_channel(gain, 1));
    ASSERT_EQ(compile(), kCompiled);

    const DesignThirdPartyFacts facts(*design);
    ThirdPartyTable table(ctx);
    table.fill_table(&facts);
    int listed = 0;
    for (const parameterlist& r : parameter_table)
        listed += third_party_listed(r) ? 1 : 0;
    EXPECT_EQ(table.row_count(), listed + 1);
    EXPECT_EQ(record_rows(table), third_party_selectable_rows(parameter_table, true))
        << "the document section walks the grid's selectable rows";

    // The invert bit: one bit of word 0x31, whose other 15 bits are fixed at 0.
    const int32_t invert = row_of(inv, "Invert");
    ASSERT_GE(grid_row(invert), 1);
    EXPECT_EQ(table.cell(grid_row(invert), 0), "Invert (1)");
    EXPECT_EQ(table.cell(grid_row(invert), 5), "0031:00");
    EXPECT_EQ(table.cell(grid_row(invert), 7), "Bitwise");
    EXPECT_EQ(table.cell(grid_row(invert), 13), "0000:FFFE");

    // The gain on analogue input 1: its MCU address carries the scale (23 - 0) / 230.
    int gain_grid = -1;
    for (int r = 1; r < table.row_count(); ++r)
        if (table.cell(r, 6) == QByteArray::number(g.mcu_address, 16).rightJustified(4, '0').toUpper() + ":---")
            gain_grid = r;
    ASSERT_GT(gain_grid, 0);
    EXPECT_EQ(table.cell(gain_grid, 9), "X:X:1");
    EXPECT_EQ(table.cell(gain_grid, 12), "0.1000");
    EXPECT_FALSE(table.has_selection(gain_grid)) << "bound to a DSP word and an MCU address";
}

TEST_F(ThirdPartyDesignTest, RowsShareAnAddressExactlyWhenTheHashTablesSaySo)
{
    chain({kEq4, kSelector5, kCompressor, kBigMixer});
    ASSERT_EQ(compile(), kCompiled);
    const DesignThirdPartyFacts facts(*design);
    ThirdPartyTable table(ctx);
    const std::vector<int32_t> selectable = third_party_selectable_rows(parameter_table, true);
    ASSERT_GT(selectable.size(), 10u);
    size_t largest_group = 0;
    for (int32_t p : selectable) {
        SCOPED_TRACE(p);
        const parameterlist& row = parameter_table[size_t(p)];
        std::vector<int32_t> group = row.output_target == 0
                                         ? parameters_at_dsp_address(design->tables.hash, uint16_t(row.dsp_address))
                                         : mcu_entries_at_address(design->tables.hash, uint16_t(row.mcu_address));
        ASSERT_NE(std::find(group.begin(), group.end(), p), group.end());
        table.fill_table(&facts);
        ASSERT_EQ(table.click_select(grid_row(p)), ThirdPartyTable::click_result::selected);
        size_t members = 0;
        for (int32_t q : selectable) {
            const bool same = std::find(group.begin(), group.end(), q) != group.end();
            EXPECT_EQ(table.address_is_new(q), !same) << "row " << q;
            members += same ? 1 : 0;
        }
        largest_group = std::max(largest_group, members);
    }
    EXPECT_GE(largest_group, 2u) << "the design has rows that share a word";
}

TEST_F(ThirdPartyDesignTest, WindowPicture)
{
    chain({kEq4, kSelector5, kInvert});
    ASSERT_EQ(compile(), kCompiled);
    ctx.current_file_name = QStringLiteral("/designs/Main hall.orv");
    LinkSession link;
    TFm_amx window(ctx, link);
    window.table().draw_check_code = [] { return uint16_t(0x5A17); };
    window.fill_table(design.get());
    ASSERT_GT(window.table().row_count(), 11);
    for (int g = 1, picked = 0; g < window.table().row_count() && picked < 4; ++g)
        if (window.table().has_selection(g) && window.table().click_select(g) == ThirdPartyTable::click_result::selected)
            ++picked;
    ASSERT_FALSE(window.table().begin_store().isEmpty());
    window.store_result(0);
    window.show();
    // The grid is built as the window shows.
    ASSERT_EQ(window.RzSG_amx->rowCount(), window.table().row_count() - 1);
    EXPECT_EQ(window.windowTitle(), "3rd Party Control");
    EXPECT_EQ(window.RzLb_stored->text(), "Yes");
    EXPECT_TRUE(save_gallery(&window, QStringLiteral("fm_amx")));
}
