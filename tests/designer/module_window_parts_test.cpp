// The plain parts of the module window: the lenient numbers of the layout table, curve links,
// graph types and their slots, exclusive button groups (also across the removal of an earlier
// module) and the graph window's size from its layout text.
#include "designer/graph/grp_form.h"
#include "core/design_context.h"
#include "designer/module_window_graph.h"
#include "designer/module_window_groups.h"
#include "designer/module_window_layout.h"
#include "support/number_locale.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

TEST(LayoutNumbers, DecimalColumnsReadTheLeadingNumber)
{
    struct case_s {
        const char* text;
        float value;
    };
    // Only the leading number is read and trailing text is ignored; no number gives 0, an exponent
    // without digits is dropped ("1e" is 1), and the overflowing "1e999" gives 0.
    const case_s cases[] = {
        {"2.5", 2.5f},   {"-60", -60.0f}, {"20k", 20.0f}, {"abc", 0.0f},  {"", 0.0f},
        {" 3.5x", 3.5f}, {"1e3", 1000.0f}, {".", 0.0f},   {"-", 0.0f},    {"1e", 1.0f},
        {".25", 0.25f},  {"+7", 7.0f},    {"0.05", 0.05f}, {"12/3", 12.0f}, {"5.", 5.0f},
        {"1e999", 0.0f},
    };
    for (const case_s& c : cases)
        EXPECT_FLOAT_EQ(layout_decimal(c.text), c.value) << c.text;
    // The tables write "." whatever the user's locale.
    for (const auto point : {testlocale::decimal_point::comma, testlocale::decimal_point::arabic}) {
        testlocale::ScopedDecimalPoint locale(point);
        // ok() reports whether the test locale could be switched; the results must match those
        // read in the default locale.
        ASSERT_TRUE(locale.ok()) << locale.error().toStdString();
        for (const case_s& c : cases)
            EXPECT_FLOAT_EQ(layout_decimal(c.text), c.value) << c.text;
    }
}

TEST(LayoutNumbers, NameDigitIsTheSecondCharacter)
{
    int32_t d = -1;
    // The digit is taken only when the second character is one: "K3 Gain" gives 3, while "Gain",
    // "K" and "" give false.
    EXPECT_TRUE(second_char_digit("K3 Gain", &d));
    EXPECT_EQ(d, 3);
    EXPECT_FALSE(second_char_digit("Gain", &d));
    EXPECT_FALSE(second_char_digit("K", &d));
    EXPECT_FALSE(second_char_digit("", &d));
}

TEST(LayoutKeywords, BindingAndLevelOfEveryKeyword)
{
    // Each of these first-level keywords binds a row; the "_2" form BMPknob_2 does not bind at the
    // first level.
    for (const char* k : {"GrpBtn", "EQGrpBtn", "BrixCheckBox", "Brix_imled", "SCheckButton", "BMPknob",
                          "DovirivBar", "LedBar", "ORVComboBox"})
        EXPECT_TRUE(first_level_binds_row(k)) << k;
    for (const char* k : {"GroupBox", "Panel", "PanLabel", "BRIX_Button", "levelbutton", "Heading", "BMPknob_2"})
        EXPECT_FALSE(first_level_binds_row(k)) << k;
    for (const char* k : {"BrixCheckBox_2", "DovirivBar_2", "SCheckButton_2", "BMPknob_2", "Orv_radio_2"})
        EXPECT_TRUE(second_level_binds_row(k)) << k;
    // A plain BMPknob does not bind a row at the second level, and neither do the layout-only
    // keywords.
    for (const char* k : {"GroupBox_2", "Panel_2", "PanLabel_2", "BMPknob"})
        EXPECT_FALSE(second_level_binds_row(k)) << k;
}

TEST(LayoutTable, LinesKeepTheirNumbersAndMalformedIntegersAreNamed)
{
    // The problems collector names every message after the table it was given, here "Mem".
    LayoutProblems problems(QStringLiteral("Mem"));
    const auto lines = read_layout_bytes("Heading\n"
                                         "BMPknob,Gain,10,20,41,57,-10,10,K0 Gain,4,,1,,1,2.5,,Gain,3,\n"
                                         "LedBar,Meter,x,20,40,100,-60,0,dB,0,,1,,0,0,,Meter,,\n",
                                         QStringLiteral("Mem"), problems);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].keyword(), QByteArray("Heading"));
    // Lines are numbered from 1, and num and text are indexed by 1-based column: text[15] is
    // "2.5", num[18] is 3 and the empty nineteenth field reads 0.
    EXPECT_EQ(lines[1].line, 2);
    EXPECT_EQ(lines[1].left(), 10);
    EXPECT_EQ(lines[1].num[14], 1);
    EXPECT_EQ(lines[1].text[15], QByteArray("2.5"));
    EXPECT_EQ(lines[1].num[18], 3);
    EXPECT_EQ(lines[1].num[19], 0);
    // The malformed "x" in column 3 of row 3 reads as 0 and adds one message naming the row and
    // column.
    EXPECT_EQ(lines[2].left(), 0);
    ASSERT_EQ(problems.items().size(), 1);
    EXPECT_EQ(problems.items()[0], QStringLiteral("Error in table \"Mem\", row 3, column 3: \"x\" is not an integer."));
}

TEST(CurveLinks, CurveAndSlotAfterTheirMarkers)
{
    struct case_s {
        const char* text;
        bool ok;
        std::optional<std::pair<int, int>> link;
    };
    // The two markers may come in either order ("#2/@1" is curve 1, slot 2); a text with both or
    // neither is accepted, but only both add a link, and a marker without digits fails.
    const case_s cases[] = {
        {"@0/#1", true, std::make_pair(0, 1)},
        {"@12/#34", true, std::make_pair(12, 34)},
        {"#2/@1", true, std::make_pair(1, 2)},
        {"EQGrp", true, std::nullopt},
        {"", true, std::nullopt},
        {"@3", true, std::nullopt},
        {"#3", true, std::nullopt},
        {"@x/#1", false, std::nullopt},
        {"@1/#", false, std::nullopt},
    };
    for (const case_s& c : cases) {
        std::vector<curve_link_s> ring;
        EXPECT_EQ(parse_curve_link(c.text, ring, 7), c.ok) << c.text;
        if (c.link) {
            ASSERT_EQ(ring.size(), 1u) << c.text;
            EXPECT_EQ(ring[0].curve, c.link->first);
            EXPECT_EQ(ring[0].parameter, c.link->second);
            // The row passed to parse_curve_link, 7 here, is stored in the link.
            EXPECT_EQ(ring[0].row, 7);
        } else {
            EXPECT_TRUE(ring.empty()) << c.text;
        }
    }
}

TEST(GraphTypes, TypeFromTheFirstLayoutTextAndSlotsPerType)
{
    EXPECT_EQ(module_graph::graph_type_of("@0/w320/h300"), 0);
    // The type is the number after "@" even when it comes last; no "@" or no digits gives -1.
    EXPECT_EQ(module_graph::graph_type_of("w300/h200/@8"), 8);
    EXPECT_EQ(module_graph::graph_type_of("w300/h200"), -1);
    EXPECT_EQ(module_graph::graph_type_of("@x"), -1);
    // Each entry lists slots per curve for types 0 to 8; any other type has no curves.
    const std::vector<int> expected[] = {{6, 0}, {7}, {7}, {7}, {7}, {7, 7}, {7, 8, 7}, {7, 8, 8, 7}, {6, 6}};
    for (int t = 0; t < 9; ++t)
        EXPECT_EQ(module_graph::curve_slots(t), expected[t]) << t;
    EXPECT_TRUE(module_graph::curve_slots(9).empty());
    EXPECT_TRUE(module_graph::curve_slots(-1).empty());

    QWidget owner;
    // Type 9 has no curves, so no window is made; type 8 gives a top-level window owned by the
    // widget passed in.
    EXPECT_EQ(module_graph::create_graphic_window(&owner, "@9/w10/h10"), nullptr);
    TGrp_form* limiter = module_graph::create_graphic_window(&owner, "@8/w300/h200");
    ASSERT_NE(limiter, nullptr);
    EXPECT_EQ(limiter->parentWidget(), &owner);
    EXPECT_TRUE(limiter->isWindow());
    // Type 8 has two curves of six slots, so curve 1 slot 5 fits while curve 2 or slot 6 is
    // refused.
    EXPECT_TRUE(module_graph::set_para_idx(limiter, 1, 5, 42));
    EXPECT_FALSE(module_graph::set_para_idx(limiter, 2, 0, 42));
    EXPECT_FALSE(module_graph::set_para_idx(limiter, 0, 6, 42));
    // Rebasing by 2 subtracts 2 from the bound row, turning 42 into 40.
    module_graph::rebase_para_idx(limiter, 2);
    EXPECT_EQ(limiter->model()->curve(1).slot_rows[5], 40);

    QString error;
    const QByteArray plot = "@30:280:10:180/#-60:6:10:-60:6:10";
    EXPECT_TRUE(module_graph::init_graph(limiter, "@8/w300/h200", plot, "@255:65280", "Lim(1)", &error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(limiter->size(), QSize(300, 200));
    // A layout text without a width fails with a message naming that text and the module, and the
    // window keeps its size.
    EXPECT_FALSE(module_graph::init_graph(limiter, "@8/h200", plot, "@255:65280", "Lim(1)", &error));
    EXPECT_TRUE(error.contains(QStringLiteral("@8/h200")));
    EXPECT_TRUE(error.contains(QStringLiteral("Lim(1)")));
    EXPECT_EQ(limiter->size(), QSize(300, 200));
    // Empty plot and colour texts are refused too, naming the module.
    EXPECT_FALSE(module_graph::init_graph(limiter, "@8/w300/h200", "", "", "Lim(1)", &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Lim(1)")));
}

class ButtonGroups : public ::testing::Test {
protected:
    // The module window a group belongs to, by its module.
    struct module_window_key {
        // A window is identified by its module id and dsp index; only the module id differs
        // between the two windows below.
        int32_t module_id;
        int32_t dsp_index;
    };
    int add_row(int32_t module_id, float value)
    {
        parameterlist r;
        r.module_id = module_id;
        r.value = value;
        parameter_table.push_back(r);
        // The index of the appended row is returned so the tests can register it.
        return static_cast<int>(parameter_table.size()) - 1;
    }
    int register_button_group(const QByteArray& text, const module_window_key* window, int32_t row, bool* bad)
    {
        return ::register_button_group(ctx, text, window->module_id, window->dsp_index, row, bad);
    }
    int remove_module_params(dsp_node_s* module, int32_t id, int32_t dsp) { return ctx.remove_module_params(module, id, dsp); }

    DesignContext ctx;
    // These references point into ctx, so the tests and register_button_group see the same table
    // and ring.
    std::vector<parameterlist>& parameter_table = ctx.parameter_table;
    IntrusiveRing<button_group_s>& button_groups = ctx.button_groups;
    module_window_key window_a{1, 0}, window_b{2, 0};
};

TEST_F(ButtonGroups, MembersOfOneWindowAndNumberShareANode)
{
    const int r0 = add_row(1, 0.0f), r1 = add_row(1, 1.0f), r2 = add_row(1, 0.7f), r3 = add_row(2, 0.0f);
    bool bad = true;
    // An empty group text registers nothing and clears *bad.
    EXPECT_EQ(register_button_group("", &window_a, r0, &bad), 0);
    EXPECT_FALSE(bad);
    EXPECT_EQ(parameter_table[0].button_group, nullptr);
    EXPECT_TRUE(button_groups.empty());

    EXPECT_EQ(register_button_group("3", &window_a, r0, &bad), 1);
    EXPECT_EQ(register_button_group("3", &window_a, r1, &bad), 1);
    EXPECT_EQ(register_button_group("3", &window_a, r2, &bad), 1);
    EXPECT_EQ(register_button_group("3", &window_b, r3, &bad), 1);
    // A non-number text registers nothing and sets *bad.
    EXPECT_EQ(register_button_group("x", &window_b, r3, &bad), 0);
    EXPECT_TRUE(bad);
    // The same number makes one node per window: three rows of window_a share one, and window_b's
    // row gets another.
    ASSERT_EQ(button_groups.size(), 2u);
    button_group_s* g = parameter_table[0].button_group;
    EXPECT_EQ(parameter_table[1].button_group, g);
    EXPECT_EQ(parameter_table[2].button_group, g);
    EXPECT_NE(parameter_table[3].button_group, g);
    // extra_members counts the members after the first: two for three rows.
    EXPECT_EQ(g->extra_members, 2);
    // 0.7 truncates to 0: the row holding 1.0 stays the pressed one.
    EXPECT_EQ(g->pressed_row, r1);
    EXPECT_EQ(parameter_table[3].button_group->pressed_row, -1);
}

TEST_F(ButtonGroups, PressedRowFollowsItsRowWhenAnEarlierModuleIsRemoved)
{
    // Module 1 takes rows 0 and 1; module 2's rows 2 and 3 form the group, with row 3 holding 1.0
    // as the pressed one.
    add_row(1, 0.0f);
    add_row(1, 0.0f);
    const int b0 = add_row(2, 0.0f);
    const int b1 = add_row(2, 1.0f);
    register_button_group("1", &window_b, b0, nullptr);
    register_button_group("1", &window_b, b1, nullptr);
    button_group_s* g = parameter_table[static_cast<size_t>(b1)].button_group;
    ASSERT_EQ(g->pressed_row, 3);
    // Removing module 1's two rows shifts module 2's rows down by two, so the pressed row follows
    // from 3 to 1.
    remove_module_params(nullptr, 1, 0);
    ASSERT_EQ(parameter_table.size(), 2u);
    EXPECT_EQ(parameter_table[1].button_group, g);
    EXPECT_EQ(g->pressed_row, 1);
}

} // namespace
