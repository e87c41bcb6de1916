// Channel assignment by the channel menus, the model half: the binding rings, the rows' channel
// bytes and bound bits, the per-channel limit of TTL In and analog channels counted from the
// rings, the exclusive TTL Out channels, refusals that change nothing, and the lines of the
// channel view with their two ways of numbering.
#include "core/channel_assignment.h"
#include "support/row_classes.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

class ChannelAssignmentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ctx.init_globals();
        ctx.set_row_controls(&classes);
    }
    void TearDown() override { ctx.set_row_controls(nullptr); }

    // `n` rows of module `module_id`, each offering every channel menu.
    void add_rows(int n, int32_t module_id = 0x00050000)
    {
        for (int i = 0; i < n; ++i) {
            parameterlist r;
            r.module_id = module_id;
            r.ttl_in_flags = r.ttl_out_flags = r.analog_flags = 1;
            ctx.parameter_table.push_back(r);
        }
    }
    channel_choice_s choose(int kind, int row, int channel) { return assignment.choose(kind, row, 0x00050000, channel); }
    // (row, channel) of every node of a ring, in ring order.
    std::vector<std::pair<int, int>> nodes(int kind)
    {
        std::vector<std::pair<int, int>> out;
        for (const auto& n : ctx.binding_ring(kind))
            out.emplace_back(n.row, n.channel);
        return out;
    }
    int counter(int kind, int channel) const
    {
        const auto& c = kind == channel_ttl_in ? ctx.ttl_in_channel_use : ctx.analog_channel_use;
        return c[static_cast<std::size_t>(channel - 1)].use_count;
    }
    parameterlist& row(int r) { return ctx.parameter_table[static_cast<std::size_t>(r)]; }

    DesignContext ctx;
    RowClasses classes;
    ChannelAssignment assignment{ctx};
};

struct counted_kind_s {
    int kind;
    const char* limit_text;
    uint8_t parameterlist::*channel;
    uint8_t parameterlist::*flags;
};
const counted_kind_s kCountedKinds[] = {
    {channel_ttl_in, "TTL_IN setting is exceed", &parameterlist::ttl_in_channel, &parameterlist::ttl_in_flags},
    {channel_analog, "Analog setting is exceed", &parameterlist::analog_channel, &parameterlist::analog_flags},
};

TEST_F(ChannelAssignmentTest, BindingSetsTheRowsChannelAndBoundBitAndNoneClearsThem)
{
    add_rows(1);
    struct kind_s {
        int kind;
        uint8_t parameterlist::*channel;
        uint8_t parameterlist::*flags;
    };
    for (const kind_s k : {kind_s{channel_ttl_in, &parameterlist::ttl_in_channel, &parameterlist::ttl_in_flags},
                           kind_s{channel_ttl_out, &parameterlist::ttl_out_channel, &parameterlist::ttl_out_flags},
                           kind_s{channel_analog, &parameterlist::analog_channel, &parameterlist::analog_flags}}) {
        SCOPED_TRACE(k.kind);
        channel_choice_s c = choose(k.kind, 0, 5);
        EXPECT_EQ(c.status, channel_choice_status::done);
        EXPECT_EQ(c.old_channel, 0);
        EXPECT_EQ(c.channel, 5);
        EXPECT_TRUE(c.row_changed());
        EXPECT_EQ(row(0).*k.channel, 5);
        EXPECT_EQ(row(0).*k.flags, 3) << "the menu bit stays, the bound bit is set";
        ASSERT_EQ(nodes(k.kind), (std::vector<std::pair<int, int>>{{0, 5}}));
        const ttl_binding_s& node = *ctx.binding_ring(k.kind).first();
        EXPECT_EQ(node.module_id, 0x00050000);
        EXPECT_EQ(node.has_control, 1);

        c = choose(k.kind, 0, 0);
        EXPECT_EQ(c.status, channel_choice_status::done);
        EXPECT_EQ(c.old_channel, 5);
        EXPECT_TRUE(c.row_changed());
        EXPECT_EQ(row(0).*k.channel, 0);
        EXPECT_EQ(row(0).*k.flags, 1);
        EXPECT_TRUE(ctx.binding_ring(k.kind).empty());
    }
}

TEST_F(ChannelAssignmentTest, NoneForAnUnboundControlAndTheSameChannelAgainChangeNothing)
{
    add_rows(2);
    for (const counted_kind_s& k : kCountedKinds) {
        SCOPED_TRACE(k.kind);
        channel_choice_s c = choose(k.kind, 0, 0);
        EXPECT_EQ(c.status, channel_choice_status::done);
        EXPECT_FALSE(c.row_changed());
        EXPECT_TRUE(ctx.binding_ring(k.kind).empty());
        EXPECT_EQ(counter(k.kind, 1), 0);

        ASSERT_EQ(choose(k.kind, 1, 2).status, channel_choice_status::done);
        c = choose(k.kind, 1, 2);
        EXPECT_EQ(c.status, channel_choice_status::done);
        EXPECT_FALSE(c.row_changed());
        EXPECT_EQ(nodes(k.kind), (std::vector<std::pair<int, int>>{{1, 2}}));
        EXPECT_EQ(counter(k.kind, 2), 1);
    }
    channel_choice_s c = choose(channel_ttl_out, 0, 0);
    EXPECT_EQ(c.status, channel_choice_status::done);
    EXPECT_FALSE(c.row_changed());
    EXPECT_TRUE(ctx.ttl_out_bindings.empty());
}

TEST_F(ChannelAssignmentTest, ANinthControlOnOneChannelIsRefusedUntilOneMovesAway)
{
    add_rows(10);
    for (const counted_kind_s& k : kCountedKinds) {
        SCOPED_TRACE(k.kind);
        for (int r = 0; r < 8; ++r)
            ASSERT_EQ(choose(k.kind, r, 3).status, channel_choice_status::done) << r;
        EXPECT_EQ(counter(k.kind, 3), 8);

        const channel_choice_s refused = choose(k.kind, 8, 3);
        EXPECT_EQ(refused.status, channel_choice_status::limit_reached);
        EXPECT_EQ(refused.channel, 0);
        EXPECT_FALSE(refused.row_changed());
        EXPECT_EQ(ChannelAssignment::refusal_text(k.kind, refused.status), QString::fromLatin1(k.limit_text));
        EXPECT_EQ(row(8).*k.channel, 0);
        EXPECT_EQ(row(8).*k.flags, 1);
        EXPECT_EQ(ctx.binding_ring(k.kind).size(), 8u);
        // A full channel still takes a control that already has it, and a move out of it.
        EXPECT_EQ(choose(k.kind, 7, 3).status, channel_choice_status::done);

        ASSERT_EQ(choose(k.kind, 7, 4).status, channel_choice_status::done);
        EXPECT_EQ(counter(k.kind, 3), 7);
        EXPECT_EQ(counter(k.kind, 4), 1);
        EXPECT_EQ(choose(k.kind, 8, 3).status, channel_choice_status::done);
        EXPECT_EQ(counter(k.kind, 3), 8);
        // A bound control moving into the full channel is refused and keeps its channel.
        const channel_choice_s moved = choose(k.kind, 7, 3);
        EXPECT_EQ(moved.status, channel_choice_status::limit_reached);
        EXPECT_EQ(moved.channel, 4);
        EXPECT_EQ(row(7).*k.channel, 4);
    }
}

TEST_F(ChannelAssignmentTest, BindingsLoadedWithADocumentCountAndUnbindingThemNeverGoesBelowZero)
{
    add_rows(9);
    // Eight rows bound by the document reader before their controls exist.
    for (int r = 0; r < 8; ++r)
        ASSERT_TRUE(ctx.set_ttl_in_channel(r, 6));
    EXPECT_EQ(choose(channel_ttl_in, 8, 6).status, channel_choice_status::limit_reached);

    // The user unbinds a loaded one: the counter follows the ring.
    ASSERT_EQ(choose(channel_ttl_in, 0, 0).status, channel_choice_status::done);
    EXPECT_EQ(counter(channel_ttl_in, 6), 7);
    EXPECT_EQ(choose(channel_ttl_in, 8, 6).status, channel_choice_status::done);

    // A new design starts from its own bindings, whatever the menus did before.
    ctx.clear_ttl_lists();
    EXPECT_EQ(choose(channel_ttl_in, 1, 6).status, channel_choice_status::done);
    EXPECT_EQ(counter(channel_ttl_in, 6), 1);
    ASSERT_EQ(choose(channel_ttl_in, 1, 0).status, channel_choice_status::done);
    EXPECT_EQ(counter(channel_ttl_in, 6), 0);
}

TEST_F(ChannelAssignmentTest, AMovedBindingKeepsOneNodeAtItsPlaceAndAWaitingNodeOfTheRowIsTakenOver)
{
    add_rows(3);
    ASSERT_EQ(choose(channel_analog, 0, 1).status, channel_choice_status::done);
    ASSERT_EQ(choose(channel_analog, 1, 1).status, channel_choice_status::done);
    ASSERT_EQ(choose(channel_analog, 2, 1).status, channel_choice_status::done);
    ASSERT_EQ(choose(channel_analog, 1, 7).status, channel_choice_status::done);
    EXPECT_EQ(nodes(channel_analog), (std::vector<std::pair<int, int>>{{0, 1}, {1, 7}, {2, 1}}));

    // A row bound twice by the core (a waiting node and a completed one) keeps one node.
    ctx.analog_bindings.clear();
    ASSERT_TRUE(ctx.set_ttl_analog_channel(0, 2));
    ASSERT_TRUE(ctx.set_ttl_analog_channel(0, 2));
    ASSERT_EQ(ctx.analog_bindings.size(), 2u);
    ASSERT_EQ(choose(channel_analog, 0, 3).status, channel_choice_status::done);
    EXPECT_EQ(nodes(channel_analog), (std::vector<std::pair<int, int>>{{0, 3}}));
    EXPECT_EQ(counter(channel_analog, 2), 0);
}

TEST_F(ChannelAssignmentTest, ATtlOutChannelTakesOneControlAndAMovedBindingGoesToTheHead)
{
    add_rows(3);
    ASSERT_EQ(choose(channel_ttl_out, 0, 2).status, channel_choice_status::done);
    ASSERT_EQ(choose(channel_ttl_out, 1, 5).status, channel_choice_status::done);
    EXPECT_EQ(nodes(channel_ttl_out), (std::vector<std::pair<int, int>>{{1, 5}, {0, 2}}));

    // Taken by another row: refused, the control keeps its own binding.
    for (int r : {1, 2}) {
        SCOPED_TRACE(r);
        const channel_choice_s c = choose(channel_ttl_out, r, 2);
        EXPECT_EQ(c.status, channel_choice_status::channel_taken);
        EXPECT_EQ(c.channel, r == 1 ? 5 : 0);
        EXPECT_FALSE(c.row_changed());
        EXPECT_EQ(ChannelAssignment::refusal_text(channel_ttl_out, c.status), QStringLiteral("Already set"));
    }
    EXPECT_EQ(row(1).ttl_out_channel, 5);
    EXPECT_EQ(row(2).ttl_out_channel, 0);
    EXPECT_EQ(nodes(channel_ttl_out), (std::vector<std::pair<int, int>>{{1, 5}, {0, 2}}));

    // The only binding of a control moved: one node, with the new channel, at the head.
    ASSERT_EQ(choose(channel_ttl_out, 0, 3).status, channel_choice_status::done);
    EXPECT_EQ(nodes(channel_ttl_out), (std::vector<std::pair<int, int>>{{0, 3}, {1, 5}}));
    // Its own channel again is no conflict.
    EXPECT_EQ(choose(channel_ttl_out, 0, 3).status, channel_choice_status::done);
    EXPECT_EQ(ctx.ttl_out_bindings.size(), 2u);
    // A row waiting for its control holds its channel too.
    ASSERT_TRUE(ctx.set_ttl_out_channel(2, 8));
    EXPECT_EQ(choose(channel_ttl_out, 0, 8).status, channel_choice_status::channel_taken);
}

TEST_F(ChannelAssignmentTest, ChannelsBeyondEightOfABrixSystemAreCountedAlike)
{
    add_rows(9);
    for (int r = 0; r < 8; ++r)
        ASSERT_EQ(choose(channel_analog, r, 32).status, channel_choice_status::done);
    EXPECT_EQ(assignment.channel_use(channel_analog, 32), 8);
    EXPECT_EQ(choose(channel_analog, 8, 32).status, channel_choice_status::limit_reached);
    EXPECT_EQ(ctx.analog_channel_use.size(), static_cast<std::size_t>(kChannelCounters));
}

TEST_F(ChannelAssignmentTest, OutOfRangeChoicesChangeNothing)
{
    add_rows(1);
    ASSERT_EQ(choose(channel_ttl_in, 0, 4).status, channel_choice_status::done);
    const struct {
        int kind, row, channel;
    } cases[] = {
        {channel_ttl_in, -1, 1}, {channel_ttl_in, 1, 1}, {0, 0, 1},   {4, 0, 1},
        {channel_ttl_in, 0, -1}, {channel_ttl_in, 0, 33}, {channel_analog, 0, 33},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.row << " " << c.channel);
        const channel_choice_s r = choose(c.kind, c.row, c.channel);
        EXPECT_EQ(r.status, channel_choice_status::bad_choice);
        EXPECT_FALSE(r.row_changed());
        EXPECT_TRUE(ChannelAssignment::refusal_text(c.kind, r.status).isEmpty());
    }
    EXPECT_EQ(row(0).ttl_in_channel, 4);
    EXPECT_EQ(nodes(channel_ttl_in), (std::vector<std::pair<int, int>>{{0, 4}}));
    EXPECT_TRUE(ctx.analog_bindings.empty());
}

TEST_F(ChannelAssignmentTest, ChannelViewListsControlsOfThePagesClassesAndNumbersTheirNodes)
{
    add_rows(6);
    classes.classes = {{1, ctl_class::knob}, {2, ctl_class::check_button}, {3, ctl_class::fader},
                       {4, ctl_class::combo_box}, {5, ctl_class::knob}};
    // Analog channel 1: a waiting node (row 0 has no control), a knob, a check button (not an
    // analog control), a fader; the combo box on channel 2; a knob on channel 9.
    ASSERT_TRUE(ctx.set_ttl_analog_channel(0, 1));
    for (const auto& [r, ch] : std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 9}})
        ASSERT_EQ(choose(channel_analog, r, ch).status, channel_choice_status::done);

    using entries = std::vector<std::tuple<int, int>>;
    auto view = [&](int kind, int channel, channel_view_count count) {
        entries out;
        for (const auto& e : channel_view_entries(ctx, kind, channel, count))
            out.emplace_back(e.number, e.row);
        return out;
    };
    EXPECT_EQ(view(channel_analog, 1, channel_view_count::every_node), (entries{{2, 1}, {4, 3}}));
    EXPECT_EQ(view(channel_analog, 1, channel_view_count::listed_only), (entries{{1, 1}, {2, 3}}));
    EXPECT_EQ(view(channel_analog, 2, channel_view_count::every_node), (entries{{1, 4}}));
    EXPECT_EQ(view(channel_analog, 9, channel_view_count::every_node), (entries{{1, 5}}));
    EXPECT_TRUE(view(channel_analog, 3, channel_view_count::every_node).empty());
    EXPECT_TRUE(view(0, 1, channel_view_count::every_node).empty());

    // TTL Out lists lamps and check buttons; TTL In any control.
    classes.classes[0] = ctl_class::lamp;
    for (int r : {0, 1})
        ASSERT_EQ(choose(channel_ttl_out, r, r + 1).status, channel_choice_status::done);
    EXPECT_EQ(view(channel_ttl_out, 1, channel_view_count::every_node), (entries{{1, 0}}));
    EXPECT_TRUE(view(channel_ttl_out, 2, channel_view_count::every_node).empty());
    ASSERT_EQ(choose(channel_ttl_in, 2, 1).status, channel_choice_status::done);
    EXPECT_EQ(view(channel_ttl_in, 1, channel_view_count::listed_only), (entries{{1, 2}}));
}

} // namespace
