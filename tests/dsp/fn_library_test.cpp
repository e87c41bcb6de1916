// The module library: registration order, lookups, cost functions, dependency rules and the
// function-definition table cache.
#include "design_fixture.h"

#include "support/debug_log_recorder.h"

#include <QStringList>

using namespace design_test;

namespace {

// Type id of every registration index, in registration order.
const int32_t kRegisteredIds[104] = {
    163, 164, 165, 166, 167, 168, 169, 170,  // 0-7 EDelay
    172, 173, 174, 175, 176, 177, 178, 179,  // 8-15 EDelay50
    181, 182, 183, 184, 185, 186, 187, 188,  // 16-23 EDelay500
    4, 5, 6, 7, 8, 9, 10, 11,                // 24-31 Delay
    13, 14, 15, 16, 17, 18, 19, 20,          // 32-39 Delay50
    22, 23, 24, 25, 26, 27, 28, 29,          // 40-47 Delay500
    32, 33, 34, 36, 37, 38,                  // 48-53 mixers
    40, 41, 42, 43,                          // 54-57 gates, AGC
    198, 199, 201, 105,                      // 58-61
    45,                                      // 62 Compressor
    47, 103, 46,                             // 63 Limiter, 64 Limiter_2, 65 Comp-Limiter
    49, 52,                                  // 66 Input module, 67 Output module
    65, 66, 67, 68, 69, 70,                  // 68-73 equalisers
    72, 73, 74, 75,                          // 74-77 filters
    77, 78, 79,                              // 78-80 crossovers
    80,                                      // 81 Invert
    83, 84, 85, 86, 88, 89, 90, 91,          // 82-89 notches
    93, 94, 95, 96, 98, 99, 100, 101,        // 90-97 notches
    190, 191, 192, 193,                      // 98-101 page matrices
    196, 197,                                // 102-103 selectors
};

// The module library's fields and operations, by their own names.
class LibraryTest : public DesignTest {
protected:
    int32_t& registration_count = library.registration_count;
    std::vector<fn_descriptor_s*>& module_registry = library.module_registry;
    std::vector<std::unique_ptr<fn_table_s>>& fn_table_cache = library.fn_table_cache;
    std::vector<int32_t>& rt_function_numbers = library.rt_function_numbers;
    std::vector<int32_t>& nrt_function_numbers = library.nrt_function_numbers;
    float& input_signal_floor = library.input_signal_floor;
    float& output_overload_threshold = library.output_overload_threshold;
    fn_descriptor_s* find_module_by_index(uint16_t index) { return library.find_module_by_index(index); }
    void init_dsp_function_lib() { library.init_dsp_function_lib(); }
    fn_table_s* load_fn_table(const QByteArray& name) { return library.load_fn_table(name); }
    QStringList dump_fn_tables() { return library.dump_fn_tables(); }
    void free_dsp_function_lib() { library.free_dsp_function_lib(); }
    void init_level_globals() { library.init_level_globals(); }
};

} // namespace

// Index and id lookups must agree in both directions. Each descriptor records its own registration
// index and owns exactly one block. Index 104, one past the last entry, returns null rather than
// wrapping or clamping.
TEST_F(LibraryTest, EveryRegistrationIndexPairsWithItsTypeId)
{
    ASSERT_EQ(registration_count, 104);
    ASSERT_EQ(module_registry.size(), 104u);
    for (uint16_t i = 0; i < 104; ++i) {
        SCOPED_TRACE(i);
        const fn_descriptor_s* by_index = find_module_by_index(i);
        ASSERT_NE(by_index, nullptr);
        EXPECT_EQ(by_index->type_id, kRegisteredIds[i]);
        // The id lookup must return the same descriptor object as the index lookup, not merely an
        // equal one, so both lookups share a single registry.
        EXPECT_EQ(find_module_by_id(kRegisteredIds[i]), by_index);
        EXPECT_EQ(by_index->registration_index, i);
        EXPECT_EQ(by_index->blocks.size(), 1u);
    }
    EXPECT_EQ(find_module_by_index(104), nullptr);
}

TEST_F(LibraryTest, NamedIndexesAndUnregisteredTypes)
{
    // Each row pairs a registration index with the name, description and type id stored at that
    // slot; names and descriptions are compared exactly as written here.
    struct { uint16_t index; const char* name; const char* description; int32_t id; } named[] = {
        {63, "Limiter", "Limiter", 47},
        {64, "Limiter_2", "Limiter type2", 103},
        {65, "Comp-Limiter", "Comp-Limiter", 46},
        {66, "Ex_Input", "Input module", 49},
        {67, "Extenal", "Output module", 52},
        {81, "Invert", "Invert", 80},
    };
    for (const auto& n : named) {
        const fn_descriptor_s* d = find_module_by_index(n.index);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->name, n.name);
        EXPECT_EQ(d->description, n.description);
        EXPECT_EQ(d->type_id, n.id);
    }
    // Every id here lies outside kRegisteredIds. For example, 50 falls between 49 and 52, and 102
    // between 101 and 103, so none of them may resolve to a descriptor.
    for (int32_t id : {50, 102, 0, 53, 55, 56, 57, 58, 61, 62, 63})
        EXPECT_EQ(find_module_by_id(id), nullptr) << id;
    // The catalogue the fixture supplies has 115 rows, more than the 104 registered types, so
    // joining can leave catalogue rows unused.
    EXPECT_EQ(fn_catalogue().size(), 115u);
}

TEST_F(LibraryTest, CatalogueRowsJoinTheirTablesAndMissingRowsAreLogged)
{
    // The recorder only captures debug output while it is alive, so its lines are copied out
    // before the inner block destroys it.
    QStringList log;
    {
        DebugLogRecorder recorder;
        init_dsp_function_lib();
        log = recorder.lines;
    }

    // Invert has a catalogue row, so it takes its names from that row and its definition table
    // gets loaded. The three rows are Fn_Begin, Fixed and Fn_End, as the dump test below prints
    // them.
    const fn_descriptor_s* invert = find_module_by_id(kInvert);
    ASSERT_NE(invert, nullptr);
    EXPECT_TRUE(invert->has_catalogue_row);
    EXPECT_EQ(invert->catalogue_name, "Invert");
    EXPECT_EQ(invert->element_table_name, "Invert_elem");
    EXPECT_EQ(invert->definition_table_name, "Invert_fn");
    ASSERT_NE(invert->function_table, nullptr);
    EXPECT_EQ(invert->function_table->rows.size(), 3u);

    // A type without a catalogue row keeps a null function table and an empty element table name,
    // and logs one "no dsp para format" line. With 9 of the 104 types joined, that gives the 95
    // lines counted below.
    const fn_descriptor_s* agc = find_module_by_id(43); // not in the fixture catalogue
    ASSERT_NE(agc, nullptr);
    EXPECT_FALSE(agc->has_catalogue_row);
    EXPECT_EQ(agc->function_table, nullptr);
    EXPECT_TRUE(agc->element_table_name.isEmpty());
    // 104 registered types, 9 of them in the fixture catalogue.
    EXPECT_EQ(log.count(QStringLiteral("no dsp para format")), 104 - 9);
}

// Each registered type takes the first catalogue row that carries its id; a row whose id
// column is not a number is passed over, and the rows around it still join.
TEST_F(LibraryTest, ATypeJoinsTheFirstCatalogueRowWithItsId)
{
    // This replaces the fixture catalogue. The last column carries the type id; the first of the
    // two rows with id 80 is "Invert A". Only "Gate" carries the gate id, so the sidechain gate
    // finds no row at all.
    library.load_catalogue_bytes("Invert A,1,,A_elem,Invert_fn,Inv,50,20,1,1,,1,,0E,0E,80\n"
                                 "Bad id,1,,B_elem,Gate_fn,Bad,50,20,1,1,,1,,0E,0E,x40\n"
                                 "Invert B,1,,B_elem,Gate_fn,Inv,50,20,1,1,,1,,0E,0E,80\n"
                                 "Gate,1,,Gate_elem,Gate_fn,Gate,60,40,1,1,,1,,0E,0E,40\n",
                                 QStringLiteral("Fun_Obj_table"));
    // Initialising again joins against the replaced catalogue. The count check at the end shows
    // that the types are not registered a second time.
    init_dsp_function_lib();
    struct { int32_t id; bool joined; const char* name; const char* elements; } cases[] = {
        {kInvert, true, "Invert A", "A_elem"},
        {kGateBasic, true, "Gate", "Gate_elem"},
        {kGateSidechain, false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const fn_descriptor_s* d = find_module_by_id(c.id);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->has_catalogue_row, c.joined);
        EXPECT_EQ(d->catalogue_name, c.name);
        EXPECT_EQ(d->element_table_name, c.elements);
        EXPECT_EQ(d->function_table != nullptr, c.joined);
    }
    EXPECT_EQ(registration_count, 104);
}

TEST_F(LibraryTest, SharedDefinitionTablesAreLoadedOnceAndNumbersAreDistinct)
{
    // The three gate types name the same definition table. They end up holding one shared pointer,
    // and the cache keeps a single "Gate_fn" entry rather than one per type.
    const fn_descriptor_s* a = find_module_by_id(kGateBasic);
    const fn_descriptor_s* b = find_module_by_id(kGateSidechain);
    const fn_descriptor_s* c = find_module_by_id(kGateAdvanced);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->function_table, b->function_table);
    EXPECT_EQ(a->function_table, c->function_table);
    int gate_tables = 0;
    for (const auto& t : fn_table_cache)
        gate_tables += t->name == "Gate_fn";
    EXPECT_EQ(gate_tables, 1);
    // Load order follows registration: Delay_fn (30 / 22), Gate_fn ("Real_Time/@I1" 21, 22
    // again), Ducker_fn ("Specific": none), Input_fn 1, Output_fn 2, Invert_fn (21 again).
    EXPECT_EQ(rt_function_numbers, (std::vector<int32_t>{30, 21, 1, 2}));
    // 22 comes from both Delay_fn and Gate_fn, yet it appears once. Each list keeps numbers in the
    // order they first appear, not sorted.
    EXPECT_EQ(nrt_function_numbers, (std::vector<int32_t>{22}));
}

TEST_F(LibraryTest, DumpListsTablesThenBothNumberLists)
{
    // Emptying the cache and both number lists makes the dump depend only on the loads below. The
    // second load of Invert_fn is served from the cache, so that table and its number 21 appear
    // once.
    fn_table_cache.clear();
    rt_function_numbers.clear();
    nrt_function_numbers.clear();
    load_fn_table("Invert_fn");
    load_fn_table("Delay_fn");
    load_fn_table("Invert_fn");
    const QStringList lines = dump_fn_tables();
    // Each table prints a header, then one line per row with columns 3 and 4 as four-digit hex
    // (0015 is 21, 001E is 30, 0010 a width of 16), then three empty lines. The real-time numbers
    // and the non-real-time numbers follow, separated by one empty line.
    const QStringList expected = {
        "table=Invert_fn        ===============================",
        "Fn_Begin : Real_Time : 0015 : 0000 : ",
        "Fixed :  : FFFF : 0010 : sign",
        "Fn_End :  : 0000 : 0000 : ",
        "", "", "",
        "table=Delay_fn        ===============================",
        "Fn_Begin : Real_Time : 001E : 0000 : ",
        "Out_Addr :  : 0000 : 0010 : out",
        "Fn_End :  : 0000 : 0000 : ",
        "Fn_Begin : NonReal_Time : 0016 : 0000 : ",
        "Fn_End :  : 0000 : 0000 : ",
        "", "", "",
        "< rt fn no >", "21", "30", "",
        "< nrt fn no >", "22",
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(LibraryTest, CostFunctionsFollowTheirFormulasAndDoubleAt96k)
{
    // The two ints are the connected counts passed as the first and third cost arguments.
    struct cost_case {
        int32_t type_id;
        int a, b;
        double expected; // at 48 kHz
    };
    // For MixerA at a = b = 4 the formula gives 0.8164 + 2.2464 − 0.12 + 1.2804 + 2.8064 − 0.0928
    // = 6.9368. Several cases check that a zero count, or b = 9 for DelayB, yields zero cost.
    const cost_case cases[] = {
        {163, 1, 0, 0.0},      // DelayA b = 0
        {163, 0, 1, 4.72},     // DelayA regardless of a
        {170, 5, 8, 14.52},
        {29, 1, 8, 31.42},     // DelayB
        {4, 1, 9, 0.0},        // DelayB b = 9
        {22, 1, 3, 13.92},
        {32, 4, 4, 0.2041 * 4 + 2.2464 - 0.0075 * 16 + 0.3201 * 4 + 0.1754 * 16 - 0.0058 * 16}, // MixerA
        {32, 0, 0, 0.0},
        {36, 0, 1, 3.57 - 0.44},  // MixerB
        {36, 4, 1, 0.44 * 3 + 3.57},
        {40, 1, 0, 4.0},       // constant, a > 0
        {40, 0, 0, 0.0},       // constant, nothing connected
        {198, 2, 0, 0.8 * 2 + 4.6}, // PageSwitchD
        {77, 1, 2, 2.8 * 2 + 2.92}, // crossover
        {79, 0, 4, 4.1 * 4 + 2.92},
        {190, 4, 4, 3.6 * 4 + 4.6 + 2.28 * 4}, // page matrix
        {49, 0, 1, 11.2},
        {52, 8, 0, 6.4},
        {80, 1, 1, 1.5},
        {86, 1, 1, 23.03},
        {197, 8, 1, 2.95},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type_id);
        const fn_descriptor_s* d = find_module_by_id(c.type_id);
        ASSERT_NE(d, nullptr);
        ctx.set_sample_rate_code(0);
        // The second and fourth arguments do not affect the result: the next check compares 0
        // against 9. Sample-rate code 1 must give twice the 48 kHz figure.
        EXPECT_NEAR(d->blocks[0].cost(c.a, 7, c.b, 7, ctx.sample_rate_code()), c.expected, 1e-4);
        EXPECT_FLOAT_EQ(d->blocks[0].cost(c.a, 0, c.b, 0, ctx.sample_rate_code()),
                        d->blocks[0].cost(c.a, 9, c.b, 9, ctx.sample_rate_code()));
        ctx.set_sample_rate_code(1);
        EXPECT_NEAR(d->blocks[0].cost(c.a, 0, c.b, 0, ctx.sample_rate_code()), 2 * c.expected, 2e-4);
    }
    // The rate code is restored, so later tests on the same context see 48 kHz.
    ctx.set_sample_rate_code(0);
}

TEST_F(LibraryTest, BlocksCarryTheirNominalCounts)
{
    // These are the nominal pin counts of block 0. For example, type 170 (last EDelay) has 1 input
    // and 8 outputs, the input module 49 has no inputs, and the output module 52 has no outputs.
    struct { int32_t id; int in, out; } cases[] = {
        {163, 1, 1}, {170, 1, 8}, {34, 16, 16}, {38, 16, 16}, {41, 2, 1}, {42, 2, 2},
        {49, 0, 8}, {52, 8, 0}, {78, 1, 3}, {191, 4, 8}, {192, 8, 4}, {196, 5, 1},
    };
    for (const auto& c : cases) {
        const fn_descriptor_s* d = find_module_by_id(c.id);
        ASSERT_NE(d, nullptr) << c.id;
        EXPECT_EQ(d->blocks[0].input_count, c.in) << c.id;
        EXPECT_EQ(d->blocks[0].output_count, c.out) << c.id;
        EXPECT_EQ(d->blocks[0].index, 0);
    }
}

TEST_F(LibraryTest, DependencyRulesFillTheInputsOfANewModule)
{
    // A throwaway descriptor and node are built with the given pin types, and the rule is run. The
    // lambda returns, for each input, the list of output indices it depends on.
    auto deps_of = [](dependency_rule rule, std::vector<int> in_types, std::vector<int> out_types) {
        fn_descriptor_s d;
        d.dependency = rule;
        dsp_node_s m;
        m.input_count = static_cast<uint8_t>(in_types.size());
        m.output_count = static_cast<uint8_t>(out_types.size());
        for (size_t i = 0; i < in_types.size(); ++i)
            m.inputs[i].pin_type = in_types[i];
        for (size_t j = 0; j < out_types.size(); ++j)
            m.outputs[j].pin_type = out_types[j];
        d.build_dependencies(m);
        std::vector<std::vector<int32_t>> out;
        for (size_t i = 0; i < in_types.size(); ++i)
            out.push_back(m.inputs[i].dependencies);
        return out;
    };
    using lists = std::vector<std::vector<int32_t>>;
    // all_to_all ignores pin types: every input lists every output, 0 to 2.
    EXPECT_EQ(deps_of(dependency_rule::all_to_all, {0, 1}, {0, 0, 2}), (lists{{0, 1, 2}, {0, 1, 2}}));
    // audio_only keeps only outputs of type 0 (indices 0 and 2), and gives them only to inputs of
    // type 0; input 1, of type 1, gets an empty list.
    EXPECT_EQ(deps_of(dependency_rule::audio_only, {0, 1}, {0, 2, 0}), (lists{{0, 2}, {}}));
    EXPECT_EQ(deps_of(dependency_rule::none, {0, 0}, {}), (lists{{}, {}}));
    // Input i takes outputs i mod 3, then +3 and +6. Input 3 therefore repeats input 0's list {0,
    // 3, 6}.
    EXPECT_EQ(deps_of(dependency_rule::threes_interleaved, {0, 0, 0, 0}, std::vector<int>(9, 0)),
              (lists{{0, 3, 6}, {1, 4, 7}, {2, 5, 8}, {0, 3, 6}}));
    // The expected lists give inputs 0 to 2 the block 0–2 and input 3 the block 3–5.
    EXPECT_EQ(deps_of(dependency_rule::threes_grouped, {0, 0, 0, 0}, std::vector<int>(9, 0)),
              (lists{{0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {3, 4, 5}}));
    // Each input depends only on the output with its own index.
    EXPECT_EQ(deps_of(dependency_rule::one_to_one, {0, 0, 0}, {0, 0, 0}), (lists{{0}, {1}, {2}}));
}

TEST_F(LibraryTest, FreeingUnregistersEverything)
{
    // Freeing clears the registration count, registry, table cache and number lists. Both lookups
    // then fail, for ids that were valid before.
    free_dsp_function_lib();
    EXPECT_EQ(registration_count, 0);
    EXPECT_TRUE(module_registry.empty());
    EXPECT_TRUE(fn_table_cache.empty());
    EXPECT_TRUE(rt_function_numbers.empty());
    EXPECT_EQ(find_module_by_id(kInvert), nullptr);
    EXPECT_EQ(find_module_by_index(0), nullptr);
    // The level globals are set independently of the function library: the floor becomes -60 and
    // the overload threshold 0.
    init_level_globals();
    EXPECT_EQ(input_signal_floor, -60.0f);
    EXPECT_EQ(output_overload_threshold, 0.0f);
}
