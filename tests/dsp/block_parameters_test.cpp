// Parameter rows built from a module type's element table (fixture Gate_elem).
#include "design_fixture.h"

#include "dsp/block_parameters.h"

using namespace design_test;

namespace {

// Fixture that adds nothing to DesignTest; the tests below use its ctx, design, parameter_table,
// shell and place members as they are.
class RowsTest : public DesignTest {};

// One expected parameter row, with fields in the order the table below lists them; the loop
// compares each field with the row field of the matching meaning.
struct row_expect {
    const char* name;
    int32_t kind;
    float value, min, max;
    int32_t digits, scale, conversion, eq_band;
    const char* display;
    int32_t link, channel;
    uint8_t ttl_in, ttl_out, analog;
};

} // namespace

TEST_F(RowsTest, ElementRowsBecomeParameterRows)
{
    // Starts at -1 so the assertion below fails if no rows_inserted signal arrives; the lambda
    // keeps the first index of the latest insertion, which is the Gate module's block.
    int module_first_row = -1;
    QObject::connect(&ctx, &DesignContext::rows_inserted, [&module_first_row](int first, int) { module_first_row = first; });
    // The Invert module is placed and given its form first so that it holds row 0 and the Gate's
    // rows begin at 1.
    place(kInvert);
    design->create_component_form(design->modules().back(), "Invert"); // rows 0
    dsp_node_s* gate = place(kGateBasic);
    // Every Gate row must carry this value as its dsp_index, as the loop checks.
    design->brix_unit = 3;
    design->create_component_form(gate, "Gate-Basic");
    ASSERT_EQ(module_first_row, 1);
    // Ten rows: the Invert row plus nine Gate rows, that is four singles, three "Bands" rows and
    // two "Pair" rows.
    ASSERT_EQ(parameter_table.size(), 10u);

    const row_expect expected[] = {
        // singles
        {"Threshold", 1, -20.0f, -60.0f, 12.0f, 1, 2, 0, -1, "#0@2!Thr", 0, 0, 0, 0, 1},
        {"Mode", 0, 1.0f, 1.0f, 5.0f, 0, 0, 1, -1, "#12", 0, 0, 0, 0, 0},
        {"Gain", 3, 0.0f, -10.0f, 10.0f, 2, 2, -1, 4, "@2%Thr_x", 0, 0, 1, 1, 0},
        {"Lamp", 4, 0.0f, 0.0f, 0.0f, 0, 0, -1, -1, "%None", 0, 0, 0, 0, 0},
        // "Bands": three rows named from "Low_Mid_High_", filled by the first level button
        {"Low", 1, 50.0f, 0.0f, 100.0f, 1, 0, 0, -1, "#0!S1", 7, 2, 1, 0, 0},
        {"Mid", 2, 1.0f, 0.0f, 0.0f, 0, 0, -1, -1, "!S2", 7, 5, 0, 1, 0},
        {"High", 1, 0.0f, 0.0f, 1.0f, 0, 0, -1, -1, "x", 7, 0, 0, 0, 0},
        // "Pair": "A_B" without a last "_" leaves the second name empty
        {"A", 1, 0.0f, 0.0f, 1.0f, 0, 0, -1, -1, "p1", 4, 9, 0, 0, 0},
        {"", 0, 0.0f, 0.0f, 0.0f, 0, 0, -1, -1, "", 0, 0, 0, 0, 0},
    };
    // Nine entries, one per Gate row; the offset of 1 skips the Invert row at index 0.
    for (int k = 0; k < 9; ++k) {
        SCOPED_TRACE(k);
        const parameterlist& r = parameter_table[static_cast<size_t>(1 + k)];
        const row_expect& e = expected[k];
        // Every Gate row points back to the same module both by id and by pointer.
        EXPECT_EQ(r.module_id, static_cast<int32_t>(gate->id));
        EXPECT_EQ(r.dsp_index, 3);
        EXPECT_EQ(r.module, gate);
        EXPECT_EQ(r.name, e.name);
        EXPECT_EQ(r.control_kind, e.kind);
        EXPECT_FLOAT_EQ(r.value, e.value);
        EXPECT_FLOAT_EQ(r.min_value, e.min);
        EXPECT_FLOAT_EQ(r.max_value, e.max);
        EXPECT_EQ(r.digits, e.digits);
        EXPECT_EQ(r.scale_mode, e.scale);
        EXPECT_EQ(r.conversion, e.conversion);
        // k == 8 is the empty second "Pair" row, whose conversion_copy is left out of the
        // comparison.
        if (k < 8) { // the unfilled row keeps a new row's copy field
            EXPECT_EQ(r.conversion_copy, e.conversion);
        }
        EXPECT_EQ(r.eq_band, e.eq_band);
        EXPECT_EQ(r.display_text, e.display);
        EXPECT_EQ(r.level_link, e.link);
        EXPECT_EQ(r.level_channel, e.channel);
        EXPECT_EQ(r.ttl_in_flags, e.ttl_in);
        EXPECT_EQ(r.ttl_out_flags, e.ttl_out);
        EXPECT_EQ(r.analog_flags, e.analog);
        // A sum of 0 expects the three channel fields of each row to be 0.
        EXPECT_EQ(r.ttl_in_channel + r.ttl_out_channel + r.analog_channel, 0);
        EXPECT_EQ(r.third_party_row, -1);
        EXPECT_EQ(r.third_party_order, -1);
        // No main control exists yet for any Gate row.
        EXPECT_EQ(shell.controls.main_control(1 + k), nullptr);
        EXPECT_EQ(r.output_target, -1);
    }
    // "%Thr_x" refers to the first row of the module holding "!Thr" with the same link and
    // channel; "%None" finds nothing; rows without "%" keep 0.
    EXPECT_EQ(parameter_table[3].reference_row, 1);
    // Row 4 is "Lamp", whose "%None" has no match and so gives -1.
    EXPECT_EQ(parameter_table[4].reference_row, -1);
    // Row 1 is "Threshold", whose display text has no "%", so it keeps 0.
    EXPECT_EQ(parameter_table[1].reference_row, 0);
    // Only the two multi-row elements are recorded; first_row is the table index of each element's
    // first row, 5 for "Low" and 8 for "A".
    ASSERT_EQ(gate->elements.size(), 2u);
    EXPECT_EQ(gate->elements[0].name, "Bands");
    EXPECT_EQ(gate->elements[0].first_row, 5);
    EXPECT_EQ(gate->elements[1].name, "Pair");
    EXPECT_EQ(gate->elements[1].first_row, 8);
}

TEST_F(RowsTest, AMissingElementTableGivesNoRows)
{
    dsp_node_s* m = place(kPinsTest); // no element table named
    design->create_component_form(m, "Compressor");
    // Without an element table the form adds no rows and the module gets no element records.
    EXPECT_TRUE(parameter_table.empty());
    EXPECT_TRUE(m->elements.empty());
}

TEST(ParaString, SplitsAtEverySeparator)
{
    // Each case gives separator, text and expected items: a trailing separator adds no empty item,
    // empty text gives none, a leading separator gives an empty first item, and a separator may be
    // longer than one character.
    struct { const char* sep; const char* text; std::vector<QByteArray> items; } cases[] = {
        {"/", "5/1/3", {"5", "1", "3"}},
        {"/", "5/1/", {"5", "1"}},
        {"/", "", {}},
        {"_", "Low_Mid_High_", {"Low", "Mid", "High"}},
        {"--", "a--b--c", {"a", "b", "c"}},
        {"/", "/x", {"", "x"}},
    };
    for (const auto& c : cases) {
        const para_string_c split(c.sep, c.text);
        EXPECT_EQ(std::vector<QByteArray>(split.items().begin(), split.items().end()), c.items) << c.text;
    }
    // 300 "x/" pairs would give 300 items; count() equals kMaxItems, so the split stops at that
    // limit.
    QByteArray many;
    for (int i = 0; i < 300; ++i)
        many += "x/";
    EXPECT_EQ(para_string_c("/", many).count(), para_string_c::kMaxItems);
}
