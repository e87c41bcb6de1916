// The parameter rows of the design data as on-line decoding reads them, and the writing back of
// a batch: exclusive groups of check buttons move their selection, conversions apply, rows
// outside the table are left alone.
#include "core/design_context.h"
#include "dsp/online_rows.h"

#include <gtest/gtest.h>

namespace {
parameterlist row(int32_t dsp_bit, int32_t conversion_copy = -1)
{
    parameterlist r;
    r.dsp_bit = dsp_bit;
    r.conversion_copy = conversion_copy;
    return r;
}
} // namespace

TEST(OnlineRows, ExclusiveGroupMovesItsSelectionInTheRows)
{
    DesignContext ctx;
    std::vector<parameterlist> rows = {row(0), row(1), row(2), row(-1)};
    ctx.reset_rows(std::move(rows));
    auto* g = ctx.button_groups.push_back(new button_group_s);
    g->extra_members = 2;
    g->pressed_row = 0;
    for (int r = 0; r < 3; ++r)
        ctx.row(r)->button_group = g;
    ctx.row(0)->value = 1.0f;

    const ContextOnlineRows view(ctx);
    const int32_t key = view.facts(1).exclusive_group;
    EXPECT_NE(key, -1);
    EXPECT_EQ(view.facts(2).exclusive_group, key) << "one group, one key";
    EXPECT_EQ(view.facts(3).exclusive_group, -1);
    EXPECT_EQ(view.group_selection(key), 0);

    // A one-bit value 1 for the third button of the word: it becomes the selection and the
    // button selected before gets 0.
    address_hash_tables_s hash;
    for (int r = 0; r < 3; ++r) {
        dsp_hash_entry_s e;
        e.address = 0x0100;
        e.row = r;
        e.mask = uint16_t(1u << r);
        e.shift = uint8_t(r);
        e.variable = 1;
        hash.dsp[0x0100 % kHashBuckets].push_back(e);
    }
    DisplayQueue queue;
    ValueUpdates updates;
    const uint16_t arrived = uint16_t(0x0004 << 8); // bit 2 set, high byte first
    ASSERT_TRUE(display_value({hash, view}, queue, 0x0100, arrived, updates));
    apply_value_updates(ctx, view, updates);
    EXPECT_FLOAT_EQ(ctx.row(0)->value, 0.0f);
    EXPECT_FLOAT_EQ(ctx.row(2)->value, 1.0f);
    EXPECT_EQ(g->pressed_row, 2);
}

TEST(OnlineRows, ConversionsAndRowsOutsideTheTable)
{
    DesignContext ctx;
    ctx.reset_rows({row(-1, 0), row(-1, 7)});
    ctx.row(0)->display_text = "Gain !Extenal";
    ctx.row(0)->mcu_address = 0x1010;
    const ContextOnlineRows view(ctx);
    EXPECT_FLOAT_EQ(view.from_device(0, 96.0f), 2.0f) << "conversion 0 divides by 48";
    EXPECT_FLOAT_EQ(view.from_device(7, 96.0f), 96.0f) << "an empty slot leaves the raw value";
    EXPECT_FLOAT_EQ(view.from_device(-5, 96.0f), 96.0f);
    EXPECT_FLOAT_EQ(view.from_device(4096, 96.0f), 96.0f);
    EXPECT_EQ(view.display_text(0), "Gain !Extenal");
    EXPECT_EQ(view.mcu_address(0), 0x1010);
    EXPECT_EQ(view.facts(9).exclusive_group, -1) << "a row outside the table has no facts";
    EXPECT_EQ(view.group_selection(3), -1);

    ValueUpdates updates;
    updates.set_value(1, 5.0f, 0, false);
    updates.set_value(9, 5.0f, 0, false); // outside: skipped
    updates.select(4, 1);                 // no such group: skipped
    apply_value_updates(ctx, view, updates);
    EXPECT_FLOAT_EQ(ctx.row(1)->value, 5.0f);
    EXPECT_EQ(ctx.row_count(), 2);
}
