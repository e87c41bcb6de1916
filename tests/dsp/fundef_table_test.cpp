// Function-definition tables: the strict reader, the load-time check that keeps the size
// scan, the expansion and the rebuild in agreement, pin conditions, and the layouts the one
// walker gives for the cycle forms.
#include "compiler_fixture.h"

#include "dsp/fundef_walker.h"

#include <QDir>

using namespace compiler_test;

namespace {

// When the caller passes no error record, a local one is passed instead, so the parser always gets
// somewhere to write. The result is null when the table is refused.
std::unique_ptr<fundef_table_s> parse(const char* text, fundef_error_s* e = nullptr)
{
    fundef_error_s local;
    auto t = parse_fundef_table(QByteArray(text), "T", e ? e : &local);
    return t;
}

// Bit n of each mask marks pin n as connected; for example, 0x12 means inputs 1 and 4. Pin counts
// default to 8.
fundef_pins_s pins(uint16_t in_mask, uint16_t out_mask, int in_count = 8, int out_count = 8)
{
    fundef_pins_s p;
    p.used_inputs = in_mask;
    p.used_outputs = out_mask;
    p.input_count = in_count;
    p.output_count = out_count;
    return p;
}

// Records the fields the walker hands out.
struct recorder : FundefSink {
    // Snapshot of one field handed to the sink: the row's keyword, its start bit, and the input,
    // output and element it was given for.
    struct item {
        QByteArray keyword;
        uint32_t bit;
        int32_t in, out, el;
    };
    std::vector<item> fields;
    std::vector<std::pair<uint32_t, uint32_t>> reserves;
    // Fields are stored in call order, so tests can check the bit offsets the walker assigned.
    // Returning true accepts every field.
    bool field(const fundef_field_s& f) override
    {
        fields.push_back({f.row->keyword_text, f.bit, f.input, f.output, f.element});
        return true;
    }
    // Each reserve is kept as a (start bit, width) pair.
    bool reserve(uint32_t bit, uint32_t width) override
    {
        reserves.emplace_back(bit, width);
        return true;
    }
};

} // namespace

TEST(FundefTable, RefusesTablesThatBreakTheRules)
{
    // Tables are CSV rows of keyword, qualifier, column 3, column 4 and name. "line" is the
    // 1-based row the error names, or 0 when the fault lies in the laid-out function as a whole
    // rather than in one row.
    struct bad_case {
        const char* what;
        const char* table;
        int line;
        const char* reason; // contained in the error text
    };
    // Worked example for "condition that leaves half a word": with input 0 unused, the /@I1 row
    // drops out and only 8 bits remain, so the error reports used inputs 0x0000. "word cycle of 24
    // bits" fails on 16 + 8 per pin, and the B bit cycle covers pins 0–7, which is 8 pins for
    // Var_No 9.
    const bad_case cases[] = {
        {"column 3 not an integer", "Fn_Begin,Real_Time,1,0,\nFixed,,x,16,\nFn_End,,0,0,\n", 2, "column 3 \"x\" is not an integer"},
        {"column 3 empty", "Fn_Begin,Real_Time,1,0,\nFixed,,,16,\nFn_End,,0,0,\n", 2, "is not an integer"},
        {"column 4 not an integer", "Fn_Begin,Real_Time,1,0,\nFixed,,0,z,\nFn_End,,0,0,\n", 2, "column 4 is not an integer"},
        {"unknown keyword", "Fn_Begin,Real_Time,1,0,\nVariable_Indirect,,0,16,X\nFn_End,,0,0,\n", 2, "unknown keyword \"Variable_Indirect\""},
        {"width above 16", "Fn_Begin,Real_Time,1,0,\nFixed,,0,17,\nFn_End,,0,0,\n", 2, "width 17"},
        {"row outside a function", "Fixed,,0,16,\n", 1, "outside a function"},
        {"function number 0", "Fn_Begin,Real_Time,0,0,\nFn_End,,0,0,\n", 1, "function number 0"},
        {"function kind", "Fn_Begin,Realtime,1,0,\nFn_End,,0,0,\n", 1, "neither \"Real_Time\" nor \"NonReal_Time\""},
        {"missing Fn_End", "Fn_Begin,Real_Time,1,0,\nFixed,,0,16,\n", 1, "without \"Fn_End\""},
        {"Fn_Begin inside a function", "Fn_Begin,Real_Time,1,0,\nFn_Begin,Real_Time,2,0,\nFn_End,,0,0,\n", 2, "before the \"Fn_End\" of row 1"},
        {"stray Fn_End", "Fn_End,,0,0,\n", 1, "without \"Fn_Begin\""},
        {"unclosed cycle", "Fn_Begin,Real_Time,1,0,\nCycle_Begin,I,0,0,\nIn_Line,,0,16,\nFn_End,,0,0,\n", 2, "without \"Cycle_End\""},
        {"unclosed Cycle1", "Fn_Begin,Real_Time,1,0,\nCycle1_Begin,I,0,0,\nIn_Line,,0,16,\nFn_End,,0,0,\n", 2, "without \"Cycle1_End\""},
        {"stray Cycle_End", "Fn_Begin,Real_Time,1,0,\nCycle_End,,0,0,\nFn_End,,0,0,\n", 2, "without \"Cycle_Begin\""},
        {"nested cycles", "Fn_Begin,Real_Time,1,0,\nCycle_Begin,I,0,0,\nCycle_Begin,I,0,0,\nCycle_End,,0,0,\nCycle_End,,0,0,\nFn_End,,0,0,\n", 3, "inside the cycle of row 2"},
        {"cycle qualifier", "Fn_Begin,Real_Time,1,0,\nCycle_Begin,I/@I1,0,0,\nIn_Line,,0,16,\nCycle_End,,0,0,\nFn_End,,0,0,\n", 2, "a pin condition on \"Cycle_Begin\""},
        {"cycle side", "Fn_Begin,Real_Time,1,0,\nCycle_Begin,X,0,0,\nFixed,,0,16,\nCycle_End,,0,0,\nFn_End,,0,0,\n", 2, "is not \"I\", \"O\" or \"B\""},
        {"last before first", "Fn_Begin,Real_Time,1,0,\nCycle_Begin,I,3,0,\nIn_Line,,0,16,\nCycle_End,,2,0,\nFn_End,,0,0,\n", 4, "last pin 2"},
        {"two-bit cycle", "Fn_Begin,Real_Time,1,0,\nCycle_Begin,I,0,0,\nFixed,,0,2,\nCycle_End,,7,0,\nFn_End,,0,0,\n", 2, "take 2 bits"},
        {"one-pin bit cycle", "Fn_Begin,Real_Time,1,0,\nCycle_Begin,I,0,0,\nFixed,,0,1,\nCycle_End,,0,0,\nFixed,,0,15,\nFn_End,,0,0,\n", 2, "at least two pins"},
        {"word cycle of 24 bits", "Fn_Begin,Real_Time,1,0,\nCycle_Begin,I,0,0,\nFixed,,0,16,\nFixed,,0,8,\nCycle_End,,0,0,\nFn_End,,0,0,\n", 2, "24 bits, not whole words"},
        {"B cycle without Var_No", "Fn_Begin,Real_Time,1,0,\nCycle_Begin,B,0,0,\nFixed,,0,16,\nCycle_End,,3,0,\nFn_End,,0,0,\n", 2, "without \"Var_No\""},
        {"I cycle with Var_No", "Var_No,,2,0,\nFn_Begin,Real_Time,1,0,\nCycle_Begin,I,0,0,\nIn_Line,,0,16,\nCycle_End,,0,0,\nFn_End,,0,0,\n", 3, "with \"Var_No\""},
        {"B bit cycle shorter than var_no", "Var_No,,9,0,\nFn_Begin,Real_Time,1,0,\nCycle_Begin,B,0,0,\nFixed,,0,1,\nCycle_End,,7,0,\nFixed,,0,8,\nFn_End,,0,0,\n", 3, "8 pins for 9 elements"},
        {"B Cycle1", "Fn_Begin,Real_Time,1,0,\nCycle1_Begin,B,0,0,\nFixed,,0,16,\nCycle1_End,,0,0,\nFn_End,,0,0,\n", 2, "is not \"I\" or \"O\""},
        {"inner cycle on the outer side", "Fn_Begin,Real_Time,1,0,\nCycle1_Begin,I,0,0,\nCycle_Begin,I,0,0,\nFixed,,0,16,\nCycle_End,,0,0,\nCycle1_End,,0,0,\nFn_End,,0,0,\n", 3, "must be \"O\""},
        {"reserve with a wide row", "Fn_Begin,Real_Time,1,0,\nCycle1_Begin,I,0,0,\nCycle_Begin,O,16,0,\nFixed,,0,2,\nCycle_End,,0,0,\nCycle1_End,,0,0,\nFn_End,,0,0,\n", 3, "one-bit rows only"},
        {"Cycle1 body of 8 bits", "Fn_Begin,Real_Time,1,0,\nCycle1_Begin,I,0,0,\nFixed,,0,8,\nCycle1_End,,0,0,\nFn_End,,0,0,\n", 0, "the body takes 8 bits"},
        {"condition inside a cycle", "Fn_Begin,Real_Time,1,0,\nCycle_Begin,I,0,0,\nIn_Line,/@I1,0,16,\nCycle_End,,0,0,\nFn_End,,0,0,\n", 3, "inside a cycle"},
        {"malformed condition", "Fn_Begin,Real_Time,1,0,\nFixed,/@X1,0,16,\nFn_End,,0,0,\n", 2, "bad pin condition"},
        {"condition mask 0", "Fn_Begin,Real_Time,1,0,\nFixed,/@I0,0,16,\nFn_End,,0,0,\n", 2, "bad pin condition"},
        {"condition on Fn_End", "Fn_Begin,Real_Time,1,0,\nFn_End,/@I1,0,0,\n", 2, "a pin condition on \"Fn_End\""},
        {"counts inside a cycle", "Fn_Begin,Real_Time,1,0,\nCycle_Begin,I,0,0,\nInput_No,,0,16,\nCycle_End,,0,0,\nFn_End,,0,0,\n", 3, "only outside cycles"},
        {"In_Line without a pin", "Fn_Begin,Real_Time,1,0,\nIn_Line,,0,16,\nFn_End,,0,0,\n", 2, "needs a cycle over inputs"},
        {"Out_Line in an input cycle", "Fn_Begin,Real_Time,1,0,\nCycle_Begin,I,0,0,\nOut_Line,,0,16,\nCycle_End,,0,0,\nFn_End,,0,0,\n", 3, "needs a cycle over outputs"},
        {"line qualifier", "Fn_Begin,Real_Time,1,0,\nIn_Line,Special,0,16,\nFn_End,,0,0,\n", 2, "neither \"Specific\" nor empty"},
        {"Variable qualifier", "Fn_Begin,Real_Time,1,0,\nVariable,Dps,0,16,Gain\nFn_End,,0,0,\n", 2, "neither \"Dsp\" nor \"Mcu\""},
        {"Variable without a name", "Fn_Begin,Real_Time,1,0,\nVariable,Dsp,0,16,\nFn_End,,0,0,\n", 2, "names no parameter"},
        {"Line binding at top level", "Fn_Begin,Real_Time,1,0,\nVariable_Iindirect,Line,0,16,Level\nFixed,,0,16,\nFn_End,,0,0,\n", 2, "needs a cycle over pins"},
        {"named binding with bits at top level", "Fn_Begin,Real_Time,1,0,\nOut_Addr,,0,16,Ch\nVariable_Iindirect,Ch,0,16,Level\nFn_End,,0,0,\n", 3, "has width 0"},
        {"named binding to a plain label", "Fn_Begin,Real_Time,1,0,\nFixed,,0,16,Ch\nVariable_Iindirect,Ch,0,0,Level\nFn_End,,0,0,\n", 3, "not the label of an \"Out_Addr\" row"},
        {"Address of a missing label", "Fn_Begin,Real_Time,1,0,\nAddress,Nowhere,0,16,\nFn_End,,0,0,\n", 2, "label \"Nowhere\" is not in the table"},
        {"narrow Address", "Fn_Begin,Real_Time,1,0,\nFixed,,0,8,Here\nAddress,Here,0,8,\nFn_End,,0,0,\n", 3, "takes 16 bits"},
        {"Exterior of no words", "Fn_Begin,Real_Time,1,0,\nExterior,,0,16,\nFn_End,,0,0,\n", 2, "exterior words"},
        {"structure row with bits", "Fn_Begin,Real_Time,1,16,\nFn_End,,0,0,\n", 1, "takes no bits"},
        {"second Var_No", "Var_No,,2,0,\nVar_No,,3,0,\n", 2, "a second \"Var_No\""},
        {"Var_No inside a function", "Fn_Begin,Real_Time,1,0,\nVar_No,,2,0,\nFn_End,,0,0,\n", 2, "inside a function"},
        {"field across a word", "Fn_Begin,Real_Time,1,0,\nFixed,,0,8,\nFixed,,0,16,\nFixed,,0,8,\nFn_End,,0,0,\n", 0, "crosses a word"},
        {"function of odd bits", "Fn_Begin,Real_Time,1,0,\nFixed,,0,8,\nFn_End,,0,0,\n", 0, "takes 8 bits, not whole words"},
        {"condition that leaves half a word", "Fn_Begin,Real_Time,1,0,\nFixed,/@I1,0,8,\nFixed,,0,8,\nFn_End,,0,0,\n", 0, "used inputs 0x0000"},
        {"bit cycle across a word", "Fn_Begin,Real_Time,1,0,\nFixed,,0,12,\nCycle_Begin,I,0,0,\nFixed,,0,1,\nCycle_End,,7,0,\nFixed,,0,12,\nFn_End,,0,0,\n", 0, "crosses a word"},
        // A bound field of 2..15 bits is bound as a whole word: it needs a word of its own.
        {"two-bit field beside a switch", "Fn_Begin,Real_Time,1,0,\nVariable,Dsp,0,2,Type\nVariable,Dsp,0,1,Bypass\nFixed,Var,0,13,\nFn_End,,0,0,\n", 2, "the field \"Type\" of 2 bits shares its word"},
        {"six-bit field beside a constant", "Fn_Begin,Real_Time,1,0,\nVariable,Dsp,0,6,Stages\nFixed,,1,10,\nFn_End,,0,0,\n", 2, "\"Stages\" of 6 bits"},
        {"two-bit field after a fill", "Fn_Begin,Real_Time,1,0,\nFixed,Var,0,14,\nVariable,Dsp,0,2,Kind\nFn_End,,0,0,\n", 3, "\"Kind\" of 2 bits"},
        {"two-bit field beside a bit cycle", "Fn_Begin,Real_Time,1,0,\nVariable,Mcu,0,2,Kind\nCycle_Begin,I,0,0,\nVariable,Dsp,0,1,Mute\nCycle_End,,7,0,\nFixed,,0,6,\nFn_End,,0,0,\n", 2, "\"Kind\" of 2 bits"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fundef_error_s e;
        // A refused table gives null, with both the row number and the reason filled in.
        EXPECT_EQ(parse(c.table, &e), nullptr);
        EXPECT_EQ(e.line, c.line);
        EXPECT_TRUE(e.text.contains(QString::fromLatin1(c.reason))) << e.text.toStdString();
    }
}

TEST(FundefTable, ErrorTextNamesTableAndRow)
{
    fundef_error_s e;
    parse("Fn_Begin,Real_Time,1,0,\nFixed,,x,16,\nFn_End,,0,0,\n", &e);
    // The table name and the row number are put in front of the stored reason.
    EXPECT_EQ(e.describe("Fn_Test"), QStringLiteral("Function table \"Fn_Test\", row 2: column 3 \"x\" is not an integer"));
}

TEST(FundefTable, FieldOfAFewBitsWithAWordOfItsOwnIsAccepted)
{
    fundef_error_s e;
    // This contrasts with "two-bit field beside a switch": here Type (2) plus a 14-bit fill makes
    // one whole word. Bypass, Mute and a 14-bit fill then make the next word, so no bound field of
    // 2 to 15 bits shares its word.
    EXPECT_NE(parse("Fn_Begin,Real_Time,1,0,\nVariable,Dsp,0,2,Type\nFixed,Var,0,14,\nVariable,Dsp,0,1,Bypass\n"
                    "Variable,Dsp,0,1,Mute\nFixed,,0,14,\nFn_End,,0,0,\n",
                    &e),
              nullptr)
        << e.text.toStdString();
}

TEST(FundefTable, EveryInstalledTableIsAccepted)
{
    FundefTables tables;
    // Every Fn_*.csv installed under Data must exist for the listed starter tables and pass the
    // strict reader. Names are loaded without the ".csv" suffix, which is cut off by chopped(4).
    const QDir data(QString::fromLatin1(TESSALY_BIN_DIR) + QStringLiteral("/Data"));
    const QStringList files = data.entryList({QStringLiteral("Fn_*.csv")}, QDir::Files);
    const char* starter[] = {"Fn_Input", "Fn_Output", "Fn_Invert", "Fn_Delay_1output", "Fn_BigMixer_1",
                             "Fn_Eq_4_Band", "Fn_Compressor", "Fn_Filter_High_Low_Pass", "Fn_Selector_5",
                             "Fn_Filter_Band_Pass", "Fn_Filter_Crossover_2_Way", "Fn_Filter_Crossover_3_Way",
                             "Fn_Comp_Limiter"};
    for (const char* s : starter)
        EXPECT_TRUE(files.contains(QString::fromLatin1(s) + QStringLiteral(".csv"))) << s;
    tables.clear();
    for (const QString& f : files) {
        SCOPED_TRACE(f.toStdString());
        fundef_error_s e;
        const QByteArray name = f.chopped(4).toLatin1();
        // On failure the message names the file and the row that was refused.
        EXPECT_NE(tables.load(name, &e), nullptr) << e.describe(name).toStdString();
    }
    tables.clear();
}

TEST(FundefTable, MissingTableIsRememberedAsAnError)
{
    FundefTables tables;
    tables.clear();
    fundef_error_s e;
    // An unreadable file yields null, and an error whose text carries no row number.
    EXPECT_EQ(tables.load("Fn_No_Such_Table", &e), nullptr);
    EXPECT_EQ(e.describe("Fn_No_Such_Table"), QStringLiteral("Function table \"Fn_No_Such_Table\": the table cannot be read"));
    tables.clear();
}

TEST(FundefTable, PinConditionsAreMasks)
{
    // A qualifier's "/@I" or "/@O" number is a pin mask; 5 is inputs 0 and 2. The condition holds
    // when any pin of the mask is connected on that side. Text before "/@" and after the next "/"
    // is ignored. An empty or plain qualifier always holds.
    struct cond_case {
        const char* qualifier;
        uint16_t in, out;
        bool holds;
        bool valid;
    };
    // The last three are invalid because of a wrong side letter, a missing number or a non-numeric
    // mask. They report invalid, and hold false even with every pin connected.
    const cond_case cases[] = {
        {"", 0, 0, true, true},
        {"Real_Time", 0, 0, true, true},
        {"/@I5", 0x0001, 0, true, true},  // input 0
        {"/@I5", 0x0004, 0, true, true},  // input 2
        {"/@I5", 0x0020, 0, false, true}, // input 5 is not in mask 5
        {"/@I5", 0x0002, 0, false, true},
        {"/@O3", 0, 0x0002, true, true},
        {"/@O3", 0x0003, 0, false, true},
        {"Real_Time/@I1/more", 0x0001, 0, true, true},
        {"@X1", 0xFFFF, 0xFFFF, false, false},
        {"@I", 0xFFFF, 0xFFFF, false, false},
        {"@Ia", 0xFFFF, 0xFFFF, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.qualifier);
        bool valid = false;
        const fn_condition_s k = parse_fn_condition(c.qualifier, &valid);
        EXPECT_EQ(valid, c.valid);
        EXPECT_EQ(k.holds(c.in, c.out), c.holds);
    }
}

TEST(FundefWalker, SizesOfTheCycleForms)
{
    // Expected size is counted in 16-bit words, for the given wiring.
    struct size_case {
        const char* what;
        const char* table;
        fundef_pins_s pins;
        uint32_t words;
    };
    // Worked sizes. 0x0B gives inputs 0, 1 and 3, at 32 bits each, so 6 words. The bit cycle
    // reserves 8 bits whatever is connected, which with 8 more bits makes 1 word. The range 0–1
    // with 0x0A counts only input 1. Var_No 3 times 2 words gives 6. The Cycle1 over outputs 0 and
    // 1 takes (1 + 3 inputs) words each. The Cycle1 reserve takes one 16-bit word per connected
    // input, 0 and 2.
    const size_case cases[] = {
        {"span-1 input cycle of 32 bits, three inputs",
         "Fn_Begin,Real_Time,1,0,\nCycle_Begin,I,0,0,\nIn_Line,,0,16,\nFixed,,0,16,\nCycle_End,,0,0,\nFn_End,,0,0,\n",
         pins(0x0B, 0), 6},
        {"bit cycle over pins 0-7, whatever is connected",
         "Fn_Begin,Real_Time,1,0,\nCycle_Begin,I,0,0,\nFixed,,0,1,\nCycle_End,,7,0,\nFixed,,0,8,\nFn_End,,0,0,\n",
         pins(0x00, 0), 1},
        {"range word cycle counts the connected pins of its range only",
         "Fn_Begin,Real_Time,1,0,\nCycle_Begin,I,0,0,\nIn_Line,,0,16,\nCycle_End,,1,0,\nFn_End,,0,0,\n",
         pins(0x0A, 0), 1},
        {"output cycle",
         "Fn_Begin,Real_Time,1,0,\nCycle_Begin,O,2,0,\nOut_Line,,0,16,\nCycle_End,,5,0,\nFn_End,,0,0,\n",
         pins(0, 0xFF), 4},
        {"B cycle once per element",
         "Var_No,,3,0,\nFn_Begin,Real_Time,1,0,\nCycle_Begin,B,0,0,\nFixed,,0,16,\nFixed,,0,16,\nCycle_End,,0,0,\nFn_End,,0,0,\n",
         pins(1, 1), 6},
        {"Cycle1 over outputs with an inner input group",
         "Fn_Begin,Real_Time,1,0,\nCycle1_Begin,O,0,0,\nOut_Line,,0,16,\nCycle_Begin,I,0,0,\nFixed,,0,16,\nCycle_End,,0,0,\nCycle1_End,,0,0,\nFn_End,,0,0,\n",
         pins(0x07, 0x03), 2 * (1 + 3)},
        {"Cycle1 reserve",
         "Fn_Begin,Real_Time,1,0,\nCycle1_Begin,I,0,0,\nCycle_Begin,O,16,0,\nFixed,,1,1,\nCycle_End,,0,0,\nCycle1_End,,0,0,\nFn_End,,0,0,\n",
         pins(0x05, 0x0F), 2},
        {"a qualified Variable_Iindirect takes no bits in a cycle",
         "Fn_Begin,Real_Time,1,0,\nCycle_Begin,I,0,0,\nIn_Line,,0,16,\nVariable_Iindirect,Line,0,16,Level\nCycle_End,,0,0,\nFn_End,,0,0,\n",
         pins(0x03, 0), 2},
        {"conditional rows",
         "Fn_Begin,Real_Time,1,0,\nFixed,/@I2,0,16,\nFixed,/@O1,0,16,\nFn_End,,0,0,\n",
         pins(0x01, 0x01), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fundef_error_s e;
        auto t = parse(c.table, &e);
        ASSERT_NE(t, nullptr) << e.text.toStdString();
        // The search starts at row 0, so the first function is the one measured. Kind 0 stands for
        // a Real_Time function.
        const fundef_scan_s s = function_size(*t, c.pins, 0);
        EXPECT_TRUE(s.error.isEmpty()) << s.error.toStdString();
        EXPECT_EQ(s.kind, 0);
        EXPECT_EQ(s.size, c.words);
    }
}

TEST(FundefWalker, FunctionSearch)
{
    // Rows 0–2 are function 7, a NonReal_Time function that needs input 1 and takes one word. Rows
    // 3–6 are the Real_Time function 8, which takes two words.
    auto t = parse("Fn_Begin,NonReal_Time/@I2,7,0,\nFixed,,0,16,\nFn_End,,0,0,\n"
                   "Fn_Begin,Real_Time,8,0,\nFixed,,0,16,\nFixed,,0,16,\nFn_End,,0,0,\n");
    ASSERT_NE(t, nullptr);
    DebugCapture log;
    // The first function's condition fails: kind -1, size 0, found at its Fn_Begin.
    fundef_scan_s s = function_size(*t, pins(0x01, 0x01), 0);
    EXPECT_EQ(s.kind, -1);
    EXPECT_EQ(s.size, 0u);
    EXPECT_EQ(s.found_row, 0);
    // Starting from row 1, inside the first function, skipping lands on row 2, that function's
    // Fn_End.
    EXPECT_EQ(skip_function(*t, 1), 2);
    // With input 1 connected (0x02), the condition holds: kind 1 marks the NonReal_Time function,
    // number 7.
    s = function_size(*t, pins(0x02, 0x01), 0);
    EXPECT_EQ(s.kind, 1);
    EXPECT_EQ(s.number, 7);
    EXPECT_EQ(s.size, 1u);
    // Starting at row 1 passes over the rest of the first function, so the next Fn_Begin found is
    // at row 3.
    s = function_size(*t, pins(0x02, 0x01), 1);
    EXPECT_EQ(s.kind, 0);
    EXPECT_EQ(s.number, 8);
    EXPECT_EQ(s.found_row, 3);
    EXPECT_EQ(s.size, 2u);
    EXPECT_EQ(log.count(QStringLiteral("ERR_NO_FN_NO")), 0);
    // Row 4 lies inside function 8, past its Fn_Begin, so no function is found from there. Size
    // stays 0 and one ERR_NO_FN_NO line is logged.
    s = function_size(*t, pins(0x02, 0x01), 4);
    EXPECT_EQ(s.stop, 2);
    EXPECT_EQ(s.size, 0u);
    EXPECT_EQ(log.count(QStringLiteral("ERR_NO_FN_NO")), 1);
}

TEST(FundefWalker, BitCyclePacksConnectedPinsAndReservesTheRange)
{
    // The one-bit cycle runs over inputs 0–7. Connected inputs 1 and 4 (0x12) are packed at bits 0
    // and 1, and the whole 8-pin range is reserved. The 8-bit Fixed row therefore starts at bit 8,
    // which makes 16 bits in total.
    auto t = parse("Fn_Begin,Real_Time,1,0,\nCycle_Begin,I,0,0,\nFixed,,1,1,\nCycle_End,,7,0,\nFixed,,0,8,\nFn_End,,0,0,\n");
    ASSERT_NE(t, nullptr);
    recorder r;
    const fundef_walk_s w = walk_function(*t, t->functions[0], pins(0x12, 0), &r);
    ASSERT_TRUE(w.ok());
    EXPECT_EQ(w.bits, 16u);
    ASSERT_EQ(r.reserves.size(), 1u);
    EXPECT_EQ(r.reserves[0], std::make_pair(0u, 8u));
    ASSERT_EQ(r.fields.size(), 3u);
    EXPECT_EQ(r.fields[0].bit, 0u); // input 1
    EXPECT_EQ(r.fields[0].in, 1);
    EXPECT_EQ(r.fields[1].bit, 1u); // input 4
    EXPECT_EQ(r.fields[1].in, 4);
    EXPECT_EQ(r.fields[2].bit, 8u); // the row after the cycle: the range took 8 bits
}

TEST(FundefWalker, PinsGivenInsideCycle1Bodies)
{
    // The outer cycle runs over connected inputs 0 and 2 (0x05). Each pass gives In_Line with no
    // output (-1), then a Fixed row for each connected output, 1 and 2 (0x06). That is 48 bits per
    // input, which is why the second pass starts at bit 48.
    auto t = parse("Fn_Begin,Real_Time,1,0,\nCycle1_Begin,I,0,0,\nIn_Line,,0,16,\nCycle_Begin,O,0,0,\nFixed,,0,16,G\nCycle_End,,0,0,\nCycle1_End,,0,0,\nFn_End,,0,0,\n");
    ASSERT_NE(t, nullptr);
    recorder r;
    const fundef_walk_s w = walk_function(*t, t->functions[0], pins(0x05, 0x06), &r);
    ASSERT_TRUE(w.ok());
    std::vector<std::tuple<QByteArray, uint32_t, int, int>> got;
    for (const auto& f : r.fields)
        got.emplace_back(f.keyword, f.bit, f.in, f.out);
    const std::vector<std::tuple<QByteArray, uint32_t, int, int>> want = {
        {"In_Line", 0, 0, -1}, {"Fixed", 16, 0, 1}, {"Fixed", 32, 0, 2},
        {"In_Line", 48, 2, -1}, {"Fixed", 64, 2, 1}, {"Fixed", 80, 2, 2},
    };
    EXPECT_EQ(got, want);
}

TEST(FundefWalker, OutAddrBelongsToOutputModules)
{
    // An Out_Addr row is only accepted when walking for an output module; without the flag the
    // walk fails, naming output modules.
    auto t = parse("Fn_Begin,Real_Time,1,0,\nOut_Addr,,0,16,\nFn_End,,0,0,\n");
    ASSERT_NE(t, nullptr);
    fundef_pins_s p = pins(1, 0);
    EXPECT_TRUE(walk_function(*t, t->functions[0], p, nullptr).error.contains(QStringLiteral("output module")));
    p.output_module = true;
    EXPECT_TRUE(walk_function(*t, t->functions[0], p, nullptr).ok());
}

TEST(FundefWalker, ReserveTooSmallForThePinsIsAnError)
{
    // Two one-bit rows per output must fit the 16-bit reserve. 8 outputs give exactly 16 bits.
    // With 9 outputs, which needs an output count of 9, the rows take 18 bits and the walk fails.
    auto t = parse("Fn_Begin,Real_Time,1,0,\nCycle1_Begin,I,0,0,\nCycle_Begin,O,16,0,\nFixed,,1,1,\nFixed,,1,1,\nCycle_End,,0,0,\nCycle1_End,,0,0,\nFn_End,,0,0,\n");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(walk_function(*t, t->functions[0], pins(1, 0xFF), nullptr).ok());
    EXPECT_TRUE(walk_function(*t, t->functions[0], pins(1, 0x1FF, 8, 9), nullptr).error.contains(QStringLiteral("18 bits do not fit")));
}

TEST(FundefWalker, RealtimeLineWordsFollowTheLayout)
{
    FundefTables tables;
    tables.clear();
    fundef_error_s e;
    const fundef_table_s* t = tables.load("Fn_Output", &e);
    ASSERT_NE(t, nullptr) << e.text.toStdString();
    std::vector<fundef_line_word_s> words;
    QString error;
    fundef_pins_s p = pins(0x05, 0);
    p.output_module = true;
    // Inputs 0 and 2 are connected. After two 16-bit count and mask words, input 0's In_Line word
    // sits at bit 32, and input 2's at 32 + 48 = 80.
    ASSERT_TRUE(realtime_line_words(*t, p, words, &error));
    // Input_No, Input_Mask, then 48 bits per connected input (In_Line first).
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0].bit, 32u);
    EXPECT_EQ(words[0].pin, 0);
    EXPECT_EQ(words[1].bit, 80u);
    EXPECT_EQ(words[1].pin, 2);
    EXPECT_TRUE(words[1].input_side);
    EXPECT_EQ(words[1].width, 16u);
    // A module without a connected pin gets no function, so it has no line word, not even
    // of a "Specific" row.
    const fundef_table_s* invert = tables.load("Fn_Invert", &e);
    ASSERT_NE(invert, nullptr) << e.text.toStdString();
    // One input and one output connected give two line words.
    ASSERT_TRUE(realtime_line_words(*invert, pins(0x01, 0x01), words, &error));
    EXPECT_EQ(words.size(), 2u);
    // The call empties the two words left from the previous call, so the vector holds only this
    // table's result.
    ASSERT_TRUE(realtime_line_words(*invert, pins(0, 0), words, &error));
    EXPECT_TRUE(words.empty());
    tables.clear();
}

// Random tables built from the language's forms: reading and checking never fail hard, and
// every table the check accepts lays out on whole words, without a field across a word, for
// any wiring.
TEST(FundefTable, AcceptedRandomTablesLayOutForEveryWiring)
{
    // A fixed seed with a linear congruential step makes all 20000 tables the same on every run,
    // so any failure can be reproduced.
    uint32_t seed = 12345;
    auto rnd = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    auto width = [&] {
        // Widths favour 16 (4 of 9 draws) and 8 (2 of 9), with rarer widths that test word
        // packing.
        const int w[] = {1, 2, 4, 8, 8, 16, 16, 16, 16};
        return QByteArray::number(w[rnd(std::size(w))]);
    };
    auto condition = [&]() -> QByteArray {
        // A condition comes out one time in three. The mask runs from 1 to 15 and is never 0,
        // since a mask of 0 is refused.
        switch (rnd(6)) {
        case 0: return "/@I" + QByteArray::number(1 + rnd(15));
        case 1: return "/@O" + QByteArray::number(1 + rnd(15));
        default: return "";
        }
    };
    // The random condition is appended to the row's own qualifier, and column 3 is always 1. The
    // row is named L1 one time in three, so Address and Value rows that point at L1 are sometimes
    // valid.
    auto top_field = [&]() -> QByteArray {
        const char* k[] = {"Fixed,", "Input_No,", "Output_No,", "Input_Mask,", "Output_Mask,", "In_Line,Specific",
                           "Out_Line,Specific", "Exterior,", "Variable,Dsp", "Line_Addr,", "Address,L1", "Value,L1",
                           "Variable_Iindirect,"};
        QByteArray row = k[rnd(std::size(k))];
        QByteArray q = row.mid(row.indexOf(',') + 1) + condition();
        return row.left(row.indexOf(',') + 1) + q + ",1," + width() + (rnd(3) == 0 ? ",L1\n" : ",Gain\n");
    };
    auto body_row = [&](const char* side) -> QByteArray {
        switch (rnd(5)) {
        // Inside a Cycle1 the side is "IO"; its first letter 'I' selects In_Line.
        case 0: return QByteArray(side[0] == 'O' ? "Out_Line" : "In_Line") + ",,0," + width() + ",\n";
        case 1: return "Variable_Iindirect,Line,0,16,Level\n";
        case 2: return "Variable,Dsp,0," + width() + ",Gain\n";
        default: return "Fixed,,0," + width() + ",\n";
        }
    };
    int accepted = 0;
    for (int t = 0; t < 20000; ++t) {
        // A Var_No of 3 appears in one table of four, and such tables draw their plain cycles on
        // side B.
        const bool var_no = rnd(4) == 0;
        QByteArray text = var_no ? "Var_No,,3,0,\nFn_Begin,Real_Time,1,0,\n" : "Fn_Begin,Real_Time" + condition() + ",1,0,\n";
        const int items = 1 + static_cast<int>(rnd(6));
        for (int i = 0; i < items; ++i) {
            switch (rnd(4)) {
            case 0: {
                const char* side = var_no ? "B" : (rnd(2) ? "I" : "O");
                // "last" is never below "first", so a range of 1 to 8 pins is always drawn.
                const int first = static_cast<int>(rnd(8)), last = first + static_cast<int>(rnd(8));
                text += QByteArray("Cycle_Begin,") + side + ',' + QByteArray::number(first) + ",0,\n";
                for (int r = 0, n = 1 + static_cast<int>(rnd(3)); r < n; ++r)
                    text += body_row(side);
                text += "Cycle_End,," + QByteArray::number(last) + ",0,\n";
                break;
            }
            case 1: {
                const bool in = rnd(2);
                text += QByteArray("Cycle1_Begin,") + (in ? "I" : "O") + ",0,0,\n";
                if (rnd(2))
                    text += body_row(in ? "I" : "O");
                const bool reserve = rnd(2);
                // The inner cycle runs on the side opposite the Cycle1. A column-3 value of 16
                // makes it a reserve, whose body is a single one-bit row.
                text += QByteArray("Cycle_Begin,") + (in ? "O" : "I") + (reserve ? ",16,0,\n" : ",0,0,\n");
                text += reserve ? QByteArray("Fixed,,1,1,\n") : body_row("IO");
                text += "Cycle_End,,0,0,\nCycle1_End,,0,0,\n";
                break;
            }
            default:
                text += top_field();
                break;
            }
        }
        text += "Fn_End,,0,0,\n";
        fundef_error_s e;
        // Refusal is allowed, but it must come with a reason. Accepted tables are walked under 8
        // random wirings.
        auto table = parse_fundef_table(text, "R", &e);
        if (!table) {
            EXPECT_FALSE(e.text.isEmpty());
            continue;
        }
        ++accepted;
        for (int w = 0; w < 8; ++w) {
            fundef_pins_s p;
            p.used_inputs = static_cast<uint16_t>(rnd(0x10000));
            p.used_outputs = static_cast<uint16_t>(rnd(0x10000));
            p.input_count = 1 + static_cast<int>(rnd(16));
            p.output_count = 1 + static_cast<int>(rnd(16));
            // Output-module mode lets Out_Addr rows from top_field walk without an error.
            p.output_module = true;
            for (const fundef_function_s& fn : table->functions) {
                const fundef_walk_s walk = walk_function(*table, fn, p, nullptr);
                // The only walk error allowed is an overflowing reserve, which depends on wiring
                // the reader cannot see. Every other walk must total a multiple of 16 bits.
                if (!walk.error.isEmpty())
                    EXPECT_TRUE(walk.error.contains(QStringLiteral("do not fit the reserve")))
                        << text.toStdString() << walk.error.toStdString();
                else
                    EXPECT_EQ(walk.bits % 16, 0u) << text.toStdString();
            }
        }
    }
    // Requiring more than 1000 accepted tables makes sure the layout checks actually ran on a
    // meaningful number of cases.
    EXPECT_GT(accepted, 1000);
}
