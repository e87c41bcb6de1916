// The compile of whole designs: the command lists, module headers and blocks of
// Input -> Invert -> Output, the MCU table's bytes, the refusals, and the rule that a compile
// that fails leaves the previous tables, bindings and compiled flag as they were.
#include "compiler_fixture.h"
#include "support/file_bytes.h"

#include "dsp/mcu_table.h"

using namespace compiler_test;

namespace {

// Everything a compile writes into a design, for comparing before and after.
struct design_snapshot {
    // One entry per pool in the order built below: the bytes and usage mask of the pool's first
    // segment.
    std::vector<std::vector<uint8_t>> data, masks;
    // The first segment's next_free per pool, so even one extra end word written shows up.
    std::vector<uint32_t> next_free;
    QStringList hash;
    // Per parameter row, the five binding fields in the order mcu_address, dsp_address, dsp_bit,
    // mcu_bit, output_target.
    std::vector<std::array<int32_t, 5>> bindings;
    // One line address per wire, in the design's wire order.
    std::vector<uint32_t> wire_lines;
    std::array<uint16_t, 16> channel_lines{};
    uint8_t compiled = 0;

    // Only each pool's first segment is captured, so two snapshots compare the state of first
    // segments.
    static design_snapshot of(const DspDesign& d)
    {
        design_snapshot s;
        const design_pools_s& p = d.tables.pools;
        // The six shared pools come first, then four pools per DSP set; this fixed order lets two
        // snapshots be compared index by index.
        std::vector<const memory_pool_s*> pools = {&p.cline, &p.exterior, &p.mcu_sysinfo, &p.mcu_cmd_list, &p.mcu_param, &p.mcu_display};
        for (const auto& set : p.dsp)
            for (const memory_pool_s* m : {&set.line, &set.cmd_rt, &set.cmd_nrt, &set.param})
                pools.push_back(m);
        for (const memory_pool_s* m : pools) {
            s.data.push_back(m->first()->data);
            s.masks.push_back(m->first()->mask);
            s.next_free.push_back(m->first()->next_free);
        }
        // The hash table is compared through its text dump.
        s.hash = hash_table_dump(d.tables.hash);
        for (const parameterlist& r : d.context().parameter_table)
            s.bindings.push_back({r.mcu_address, r.dsp_address, r.dsp_bit, r.mcu_bit, r.output_target});
        for (const dsp_wire_s* w : d.wires())
            s.wire_lines.push_back(w->line_address);
        s.channel_lines = d.tables.channel_lines;
        s.compiled = d.context().design_compiled();
        return s;
    }
    // Defaulted equality compares every member, so one difference in any pool, binding, line or
    // flag makes two snapshots unequal.
    bool operator==(const design_snapshot&) const = default;
};

} // namespace

// Fixture with the three-module chain; in, inv and out are set only by build_invert_chain.
class CompileTest : public CompilerTest {
public:
    // Input -> Invert -> Output.
    void build_invert_chain()
    {
        in = place(kInput, 10, 20);
        inv = place(kInvert, 150, 40);
        out = place(kOutput, 300, 60);
        // Output 0 of each module feeds input 0 of the next; the tests below see these two wires
        // get 0xC500 and 0xC501 in creation order.
        ASSERT_NE(wire(in, 0, inv, 0), nullptr);
        ASSERT_NE(wire(inv, 0, out, 0), nullptr);
        changed();
    }
    // Null until build_invert_chain runs.
    dsp_node_s *in = nullptr, *inv = nullptr, *out = nullptr;
};

TEST_F(CompileTest, InputInvertOutputDspTables)
{
    build_invert_chain();
    QString error;
    // The error text is printed only when the compile is not kCompiled.
    ASSERT_EQ(compile(&error), kCompiled) << error.toStdString();
    EXPECT_EQ(ctx.design_compiled(), 1);
    // A successful compile also leaves the modified flag at 1.
    EXPECT_EQ(ctx.design_modified(), 1);

    // Headers in ascending id order: Input (66), Output (67), Invert (81); word 5 is the
    // offset of the module's first real-time block from the parameter area's start.
    const std::vector<uint16_t> headers = {
        0x0042, 10, 20, 0x0000, 0x0001, 0x0012, // Input
        0x0043, 300, 60, 0x0001, 0x0000, 0x0017, // Output
        0x0051, 150, 40, 0x0001, 0x0001, 0x001D, // Invert
    };
    // The range 0x0012 to 0x0024 spans 18 words, one six-word header per module, so the end
    // address is exclusive. For Invert, 0x0012 + 0x001D = 0x002F, the block address in the
    // real-time list and in inv's rt_entry.
    EXPECT_EQ(words(0, 0x0012, 0x0024), headers);
    // Positions and masks are not compared with the processor's table.
    EXPECT_EQ(dsp_mask(0, 0x0013), 0x0000);
    EXPECT_EQ(dsp_mask(0, 0x0014), 0x0000);
    EXPECT_EQ(dsp_mask(0, 0x0012), 0xFFFF);
    EXPECT_EQ(dsp_mask(0, 0x0017), 0xFFFF);

    // Real-time list: function number and block address per function, then 0.
    EXPECT_EQ(words(0, 0x1D00, 0x1D08), (std::vector<uint16_t>{1, 0x0024, 2, 0x0029, 3, 0x002F, 0, 0}));
    EXPECT_EQ(design->tables.pools.dsp[0].cmd_rt.first()->next_free, 0x1D07u);
    // The non-real-time list holds only its end word, so next_free is one past 0x1F00.
    EXPECT_EQ(words(0, 0x1F00, 0x1F02), (std::vector<uint16_t>{0, 0}));
    EXPECT_EQ(design->tables.pools.dsp[0].cmd_nrt.first()->next_free, 0x1F01u);
    // DSP1 holds nothing but the two end words.
    EXPECT_EQ(design->tables.pools.dsp[1].cmd_rt.first()->next_free, 0x9D01u);
    EXPECT_EQ(design->tables.pools.dsp[1].cmd_nrt.first()->next_free, 0x9F01u);
    EXPECT_EQ(design->tables.pools.dsp[1].param.first()->next_free, 0x8012u);

    // Invert block: input line, output line, the invert bit (a value) and 15 fixed bits.
    EXPECT_EQ(words(0, 0x002F, 0x0032), (std::vector<uint16_t>{0xC500, 0xC501, 0x0000}));
    EXPECT_EQ(dsp_mask(0, 0x002F), 0xFFFF);
    EXPECT_EQ(dsp_mask(0, 0x0030), 0xFFFF);
    EXPECT_EQ(dsp_mask(0, 0x0031), 0xFFFE);
    // 0x0032 is one past the Invert block, the last block written.
    EXPECT_EQ(design->tables.pools.dsp[0].param.first()->next_free, 0x0032u);
    const int32_t invert_row = row_of(inv, "Invert");
    ASSERT_GE(invert_row, 0);
    EXPECT_EQ(parameter_table[static_cast<size_t>(invert_row)].dsp_address, 0x0031);
    EXPECT_EQ(parameter_table[static_cast<size_t>(invert_row)].dsp_bit, 0);
    // output_target 0 marks a DSP binding, against 1 for the MCU-bound rows in
    // McuBindingsOfTheEndModules.
    EXPECT_EQ(parameter_table[static_cast<size_t>(invert_row)].output_target, 0);

    // Lines on the wires and pins, block entries.
    EXPECT_EQ(design->wires().front()->line_address, 0xC500u);
    EXPECT_EQ(design->wires().back()->line_address, 0xC501u);
    EXPECT_EQ(inv->inputs[0].line_address, 0xC500);
    EXPECT_EQ(inv->outputs[0].line_address, 0xC501);
    EXPECT_EQ(inv->input_block->rt_entry, 0x002Fu);
    // 0xFFFF stands for no non-real-time entry for Invert.
    EXPECT_EQ(inv->input_block->nrt_entry, 0xFFFFu);
    EXPECT_EQ(in->input_block->rt_entry, 0x0024u);
    EXPECT_EQ(out->input_block->rt_entry, 0x0029u);
    // Entry 0 takes the line leaving the Input module and entry 8 the line entering the Output
    // module.
    EXPECT_EQ(design->tables.channel_lines[0], 0xC500);
    EXPECT_EQ(design->tables.channel_lines[8], 0xC501);
}

TEST_F(CompileTest, InputInvertOutputMcuTable)
{
    // Each sample-rate code gets a new design and empty rows, so the second pass cannot reuse
    // tables of the first.
    for (uint8_t rate : {uint8_t(0), uint8_t(1)}) {
        SCOPED_TRACE(rate);
        design = std::make_unique<DspDesign>(env());
        parameter_table.clear();
        ctx.set_sample_rate_code(rate);
        build_invert_chain();
        QString error;
        ASSERT_EQ(compile(&error), kCompiled) << error.toStdString();
        const QByteArray t = mcu_table();
        ASSERT_EQ(t.size(), 2048);
        EXPECT_EQ(hex_text(t.mid(0, 32)), hex_text(QByteArray(32, 0)));
        // Only the first byte of this group follows the sample-rate code; the other five are the
        // same for both rates.
        EXPECT_EQ(hex_text(t.mid(32, 6)), rate ? "01 01 34 12 FA 00" : "00 01 34 12 FA 00");
        // This list at 48 runs 22 bytes up to 70, the next_free of the command list pool checked
        // below.
        EXPECT_EQ(hex_text(t.mid(48, 22)), "01 00 60 00 06 00 8E 00 0B 00 AA 00 0C 00 CC 00 0D 00 EE 00 00 00");
        // Audio input block at 96: no lamp, no external inputs, floor -60.0, threshold 0.0,
        // the line of input channel 1.
        EXPECT_EQ(hex_text(t.mid(96, 46)),
                  "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                  "00 00 70 C2 00 00 00 00 00 C5 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
        // Audio output block at 142: the line of output channel 1.
        EXPECT_EQ(hex_text(t.mid(142, 28)), "00 00 00 00 00 00 70 C2 00 00 00 00 01 C5 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
        // TTL input at 170: eight empty lists, all at 204.
        EXPECT_EQ(hex_text(t.mid(170, 34)),
                  "00 00 00 00 CC 00 00 00 CC 00 00 00 CC 00 00 00 CC 00 00 00 CC 00 00 00 CC 00 00 00 CC 00 00 00 CC 00");
        // Zero bytes fill 204 up to 238, where analog input begins.
        EXPECT_EQ(hex_text(t.mid(204, 34)), hex_text(QByteArray(34, 0)));
        // Analog input at 238: eight empty lists at 286, then the end marker.
        EXPECT_EQ(hex_text(t.mid(238, 16)), hex_text(QByteArray(16, 0)));
        EXPECT_EQ(hex_text(t.mid(254, 32)),
                  "00 00 1E 01 00 00 1E 01 00 00 1E 01 00 00 1E 01 00 00 1E 01 00 00 1E 01 00 00 1E 01 00 00 1E 01");
        EXPECT_EQ(hex_text(t.mid(286, 4)), "34 12 00 00");
        EXPECT_EQ(design->tables.pools.mcu_param.first()->next_free, 288u);
        EXPECT_EQ(design->tables.pools.mcu_cmd_list.first()->next_free, 70u);
        // The TTL input part starts at byte 170, as recorded in the tables.
        EXPECT_EQ(design->tables.ttl_input_block_address, 170);
        // Usage: the report words are the processor's, the rest is fixed.
        const table_segment_s& p = *design->tables.pools.mcu_param.first();
        EXPECT_EQ(p.mask[0], 0x00);
        EXPECT_EQ(p.mask[4], 0xFF);
        EXPECT_EQ(p.mask[6], 0x00);
    }
}

TEST_F(CompileTest, McuBindingsOfTheEndModules)
{
    build_invert_chain();
    ASSERT_EQ(compile(), kCompiled);
    // module points at the fixture's in or out member and is read through *c.module when each row
    // is looked up.
    struct binding_case {
        const dsp_node_s* const* module;
        const char* text;
        int32_t link, channel;
        int32_t address, bit;
    };
    // Each row is found by module, name, link and channel, -1 marking the one not used: Input rows
    // vary by channel, Output rows by link, and the bit equals that number, e.g. Input "Signal_in"
    // channel 7 binds address 96 bit 7.
    const binding_case cases[] = {
        {&in, "Signal_in", -1, 0, 96, 0},
        {&in, "Signal_in", -1, 7, 96, 7},
        {&in, "Overload", -1, 3, 98, 3},
        {&out, "Signal_out", 0, -1, 142, 0},
        {&out, "Overload", 5, -1, 144, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const int32_t r = row_of(*c.module, c.text, c.link, c.channel);
        ASSERT_GE(r, 0);
        const parameterlist& row = parameter_table[static_cast<size_t>(r)];
        EXPECT_EQ(row.mcu_address, c.address);
        EXPECT_EQ(row.mcu_bit, c.bit);
        // output_target 1 marks an MCU binding for every end-module row here.
        EXPECT_EQ(row.output_target, 1);
    }
    // 32 MCU hash entries in all, four groups of eight.
    EXPECT_EQ(design->tables.hash.mcu_entry_count(), 8 + 8 + 8 + 8);
}

TEST_F(CompileTest, RefusalsLeaveTheDesignUntouched)
{
    struct refusal_case {
        const char* what;
        std::function<void(CompileTest&)> arrange;
        QString text;
    };
    // Each arrangement runs after a good compile: on-line state, a usage estimate above 100 on DSP
    // 0, or removal of both wires.
    const refusal_case cases[] = {
        {"on line", [](CompileTest& t) { t.set_on_line(true); }, QStringLiteral("You can't compile in on-line status")},
        {"overloaded estimate", [](CompileTest& t) { t.design->set_usage(0, dsp_usage_s{103.5f, 2}); },
         QStringLiteral("DSP performance exceeded")},
        {"no input-output path", [](CompileTest& t) {
             // Both wires are removed, then changed() runs so the design sees the lost path before
             // the compile.
             t.design->delete_wire(t.design->wires().back());
             t.design->delete_wire(t.design->wires().front());
             t.changed();
         }, QStringLiteral("No input-output path")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new design, empty rows and off-line state per case, so each case starts from the same
        // compiled chain.
        design = std::make_unique<DspDesign>(env());
        parameter_table.clear();
        set_on_line(false);
        build_invert_chain();
        ASSERT_EQ(compile(), kCompiled);
        const design_snapshot before = design_snapshot::of(*design);
        c.arrange(*this);
        QString error;
        EXPECT_EQ(compile(&error), kCompileRefused);
        EXPECT_EQ(error, c.text);
        design_snapshot after = design_snapshot::of(*design);
        // Deleted wires leave d.wires(), so wire lines are taken out of the comparison for every
        // case.
        after.wire_lines = before.wire_lines; // the path case deleted its wires
        EXPECT_TRUE(after == before);
        // Off-line again, so the "on line" case leaves nothing set for the next case.
        set_on_line(false);
    }
}

TEST_F(CompileTest, ADesignWithALoopIsNotCompiledAndItsCompileIsRefused)
{
    // Input -> BigMixer_1, its output 1 -> Output input 1 and output 3 -> Output input 2.
    dsp_node_s* input = place(kInput, 0, 0);
    dsp_node_s* mixer = place(kBigMixer, 100, 0);
    dsp_node_s* output = place(kOutput, 400, 0);
    ASSERT_TRUE(input && mixer && output);
    ASSERT_NE(wire(input, 0, mixer, 0), nullptr);
    ASSERT_NE(wire(mixer, 0, output, 0), nullptr);
    // Kept to delete later; zero-based indexes, so this is mixer output 3 to Output input 2.
    dsp_wire_s* third = wire(mixer, 2, output, 1);
    ASSERT_NE(third, nullptr);
    // design_changed returns true here, where no loop exists.
    EXPECT_TRUE(design->design_changed(kResetCompiled));
    ASSERT_EQ(compile(), kCompiled);
    ASSERT_EQ(ctx.design_compiled(), 1);
    // Snapshot of the good compile, compared with the state after the refused compile below.
    const design_snapshot compiled = design_snapshot::of(*design);

    // Output 2 -> Invert -> mixer input 2 closes a loop: reported, and the design is no
    // longer compiled.
    dsp_node_s* invert = place(kInvert, 250, 200);
    ASSERT_NE(wire(mixer, 1, invert, 0), nullptr);
    ASSERT_NE(wire(invert, 0, mixer, 1), nullptr);
    // Cleared so only message boxes raised by the next call are counted.
    boxes.calls.clear();
    EXPECT_FALSE(design->design_changed(kResetCompiled));
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("System contain loop"));
    EXPECT_EQ(ctx.design_compiled(), 0);

    // Deleting output 3 -> Output input 2 keeps the loop; the marks follow the edit.
    design->delete_wire(third);
    // Set by hand to check that design_changed clears it again when the loop is still there.
    ctx.set_design_compiled(1); // as a stale flag would be
    EXPECT_FALSE(design->design_changed(kResetCompiled));
    EXPECT_EQ(ctx.design_compiled(), 0);
    // Bit k of a used mask stands for pin k + 1: output 3 is 0x4, Output now uses input 1 only
    // (0x1), and mixer inputs 1 and 2 are both marked (0x3).
    EXPECT_EQ(mixer->used_output_mask & 0x4, 0) << "output 3 reaches no output module any more";
    EXPECT_EQ(output->used_input_mask, 0x1);
    EXPECT_EQ(mixer->used_input_mask, 0x3) << "input 2 lies on the loop's path to the Output";

    // Compile refuses it with the loop message, shows no second box, and writes nothing.
    boxes.calls.clear();
    QString error;
    // The refusal reports the loop only through the error text, with no message box.
    EXPECT_EQ(compile(&error), kCompileRefused);
    EXPECT_EQ(error, QStringLiteral("System contain loop"));
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_EQ(ctx.design_compiled(), 0);
    const design_snapshot refused = design_snapshot::of(*design);
    // Compared member by member, since the new Invert module and wires change bindings and wire
    // lines.
    EXPECT_EQ(refused.data, compiled.data);
    EXPECT_EQ(refused.next_free, compiled.next_free);
    EXPECT_EQ(refused.hash, compiled.hash);
    // compile_silent, with the MCU table asked for, refuses with the same text.
    EXPECT_EQ(compile_silent(*design, true, &error), kCompileRefused);
    EXPECT_EQ(error, QStringLiteral("System contain loop"));

    // A loaded design with a loop is not compiled either.
    ctx.set_design_compiled(1);
    // Without kResetCompiled, as for a loaded design, the loop still clears the compiled flag.
    EXPECT_FALSE(design->design_changed(0));
    EXPECT_EQ(ctx.design_compiled(), 0);

    // Without the loop it compiles again.
    design->delete_wire(invert->inputs[0].wire);
    EXPECT_TRUE(design->design_changed(kResetCompiled));
    EXPECT_EQ(compile(), kCompiled);
    EXPECT_EQ(ctx.design_compiled(), 1);
}

TEST_F(CompileTest, AValueTheWordCannotHoldFailsTheCompileNamingModuleAndRow)
{
    dsp_node_s* input = place(kInput, 0, 0);
    dsp_node_s* mixer = place(kBigMixer, 100, 0);
    dsp_node_s* output = place(kOutput, 300, 0);
    ASSERT_TRUE(input && mixer && output);
    ASSERT_NE(wire(input, 0, mixer, 0), nullptr);
    ASSERT_NE(wire(mixer, 0, output, 0), nullptr);
    changed();
    ASSERT_EQ(compile(), kCompiled);
    const design_snapshot before = design_snapshot::of(*design);

    // A knob with one decimal at 1e6: its scaled value word would need a magnitude of 1e7.
    const int32_t gain = row_of(mixer, "Gain", 0, 0);
    ASSERT_GE(gain, 0);
    parameterlist& knob = parameter_table[static_cast<size_t>(gain)];
    ASSERT_EQ(knob.digits, 1);
    knob.value = 1e6f;
    // Set to 0 before the refused compile to show a refusal leaves it at 0.
    ctx.set_design_modified(0);
    QString error;
    EXPECT_EQ(compile(&error), kCompileRefused);
    // The message names module, function table, table row, then parameter row and text; only its
    // start and end are compared, leaving the table row number open.
    EXPECT_TRUE(error.startsWith(QStringLiteral("BigMixer_1<1>, function table \"Fn_BigMixer_1\": row ")))
        << error.toStdString();
    EXPECT_TRUE(error.endsWith(QStringLiteral(": parameter row %1 \"K0 Gain 1-1\" holds 1000000, which a scaled "
                                              "value word with 1 digits cannot hold").arg(gain)))
        << error.toStdString();
    EXPECT_TRUE(design_snapshot::of(*design) == before);
    EXPECT_EQ(ctx.design_modified(), 0);

    // Back in range, it compiles, with the value's word in the block.
    knob.value = 6.0f;
    ASSERT_EQ(compile(&error), kCompiled) << error.toStdString();
    // The Gain row's dsp_address is read again after this compile.
    const uint16_t word = dsp_word(0, static_cast<uint32_t>(parameter_table[static_cast<size_t>(gain)].dsp_address));
    EXPECT_EQ(word, 0x403D); // 6.0 with one decimal: 61 at scale code 2
}

// A design with no modules is refused as having no path, and compiled stays 0.
TEST_F(CompileTest, EmptyDesignHasNoPath)
{
    QString error;
    EXPECT_EQ(compile(&error), kCompileRefused);
    EXPECT_EQ(error, QStringLiteral("No input-output path"));
    EXPECT_EQ(ctx.design_compiled(), 0);
}

TEST_F(CompileTest, TableErrorsFailTheCompileAndKeepThePreviousTables)
{
    struct failure_case {
        const char* what;
        // Each table is comma-separated, one row per line, counted from 1 at Fn_Begin: row 4 of
        // the first is the Variable line, row 3 of the third is the second Exterior (after 4000
        // words), row 5 of the fourth is Address,There.
        const char* table;   // replaces Fn_Invert
        const char* reason;
    };
    const failure_case cases[] = {
        {"missing parameter row",
         "Fn_Begin,Real_Time,3,0,\nIn_Line,Specific,0,16,\nOut_Line,Specific,0,16,\nVariable,Dsp,-1,16,Polarity\nFn_End,,0,0,\n",
         "Invert<1>, function table \"Fn_Invert\": row 4: no parameter row \"Polarity\" (input -1, output -1, element -1)"},
        {"table that breaks a rule",
         "Fn_Begin,Real_Time,3,0,\nIn_Line,,0,16,\nFn_End,,0,0,\n",
         "Invert<1>, function table \"Fn_Invert\": row 2: \"In_Line\" without \"Specific\" needs a cycle over inputs"},
        {"exhausted exterior pool",
         "Fn_Begin,Real_Time,3,0,\nExterior,,4000,16,\nExterior,,200,16,\nFn_End,,0,0,\n",
         "Invert<1>, function table \"Fn_Invert\": row 3: the exterior pool is exhausted"},
        {"unresolved label",
         "Fn_Begin,Real_Time,3,0,\nCycle_Begin,I,0,0,\nIn_Line,,0,16,There\nCycle_End,,0,0,\nAddress,There,0,16,\nFn_End,,0,0,\n",
         "Invert<1>, function table \"Fn_Invert\": row 5: label \"There\" is not written for input -1, output -1, element -1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        design = std::make_unique<DspDesign>(env());
        parameter_table.clear();
        // Cached function tables are dropped before each case and after the loop, so a replaced
        // Fn_Invert reaches no other case or test.
        clear_fundef_cache();
        build_invert_chain();
        ASSERT_EQ(compile(), kCompiled);
        const design_snapshot before = design_snapshot::of(*design);
        ctx.set_design_modified(0);
        // Installed only after the good compile, so the snapshot holds tables from the first
        // Fn_Invert.
        install_fundef_table("Fn_Invert", c.table);
        QString error;
        EXPECT_EQ(compile(&error), kCompileRefused);
        EXPECT_EQ(error, QString::fromLatin1(c.reason));
        EXPECT_TRUE(design_snapshot::of(*design) == before);
        // These refusals keep compiled at 1 and modified at 0, unlike the loop refusal, which
        // clears compiled.
        EXPECT_EQ(ctx.design_compiled(), 1);
        EXPECT_EQ(ctx.design_modified(), 0);
    }
    clear_fundef_cache();
}

TEST_F(CompileTest, SortedNodeListAndDumps)
{
    build_invert_chain();
    DebugCapture log;
    bool cleared = false;
    // Runs when the compile starts; clearing log.second there makes its first line the hash table
    // dump of this compile.
    services.on_compile_started = [&] {
        cleared = true;
        log.second.clear();
    };
    ASSERT_EQ(compile(), kCompiled);
    EXPECT_TRUE(cleared);
    const int at = static_cast<int>(log.lines.indexOf(QStringLiteral("sorted node_list:")));
    ASSERT_GE(at, 0);
    // Sorted by ascending type id 66, 67, 81, the same order as the module headers.
    EXPECT_EQ(log.lines.mid(at + 1, 3), (QStringList{QStringLiteral("   Input module (66) (0)"),
                                                     QStringLiteral("   Output module (67) (0)"),
                                                     QStringLiteral("   Invert (81) (0)")}));
    // One "ERR_NO_FN_NO" per module and pass ends every function search.
    EXPECT_EQ(log.count(QStringLiteral("ERR_NO_FN_NO")), 6);
    EXPECT_TRUE(log.lines.contains(QStringLiteral("======= show dsp table =========")));
    EXPECT_TRUE(log.lines.contains(QStringLiteral("======= show mcu table =========")));
    EXPECT_EQ(log.second.value(0), QStringLiteral("====== DSP HASH TABLE ======"));
}

TEST_F(CompileTest, DisplayListAndThirdPartyTableFollowASuccessfulCompile)
{
    build_invert_chain();
    int third_party = 0;
    services.on_design_compiled = [&](DspDesign&) { ++third_party; };
    // Added before the compile; a successful compile empties the display list and calls
    // on_design_compiled once.
    design->tables.display_list.add({0x0031, 0xC503});
    ASSERT_EQ(compile(), kCompiled);
    EXPECT_EQ(design->tables.display_list.size(), 0);
    EXPECT_EQ(third_party, 1);

    // Neither refusal below, on-line or a bad table, empties the display list or calls
    // on_design_compiled.
    design->tables.display_list.add({0x0031});
    set_on_line(true);
    EXPECT_EQ(compile(), kCompileRefused);
    set_on_line(false);
    install_fundef_table("Fn_Invert", "Fn_Begin,Real_Time,3,0,\nVariable,Dsp,-1,16,Polarity\nFn_End,,0,0,\n");
    EXPECT_EQ(compile(), kCompileRefused);
    EXPECT_EQ(design->tables.display_list.size(), 1);
    EXPECT_EQ(third_party, 1);
    clear_fundef_cache();
}

TEST_F(CompileTest, SilentCompileAfterARebuild)
{
    build_invert_chain();
    ASSERT_EQ(compile(), kCompiled);
    const QByteArray mcu = mcu_table();
    // Headers and blocks from 0x0012 up to 0x0032, saved before the rebuild.
    const std::vector<uint16_t> dsp = words(0, 0x0012, 0x0032);
    ctx.set_design_compiled(0);
    // Clears the compiled flag and the MCU pools, so both have to be rebuilt.
    design->tables.reset_mcu_pools();
    QString error;
    // Without the MCU table: the DSP tables come back, the MCU pools stay as they are.
    ASSERT_EQ(compile_silent(*design, false, &error), kCompiled) << error.toStdString();
    EXPECT_EQ(words(0, 0x0012, 0x0032), dsp);
    EXPECT_EQ(mcu_table(), QByteArray(2048, 0));
    EXPECT_EQ(design->tables.hash.mcu_entry_count(), 0);
    EXPECT_EQ(ctx.design_compiled(), 1);
    // With the MCU table asked for, it comes back byte for byte equal to the first compile's.
    ASSERT_EQ(compile_silent(*design, true, &error), kCompiled) << error.toStdString();
    EXPECT_EQ(mcu_table(), mcu);

    // A separate empty design is refused with the same no-path text as compile.
    DspDesign empty(env());
    EXPECT_EQ(compile_silent(empty, true, &error), kCompileRefused);
    EXPECT_EQ(error, QStringLiteral("No input-output path"));
}

namespace {

// Records every progress call as one line.
struct progress_log : CompileProgress {
    QStringList calls;
    // Six significant digits, so 100 / 512 prints as 0.195313.
    static QString f(float v) { return QString::number(static_cast<double>(v), 'g', 6); }
    void begin_display_address() override { calls << QStringLiteral("begin display"); }
    void show_display_address_progress(float t, float total) override { calls << QStringLiteral("display %1 %2").arg(f(t), f(total)); }
    void begin_store_table() override { calls << QStringLiteral("begin store"); }
    void show_store_table_progress(float t, float total, const QString& x) override { calls << QStringLiteral("store %1 %2 %3").arg(f(t), f(total), x); }
    void begin_line_address() override { calls << QStringLiteral("begin lines"); }
    void show_line_progress(float t, float total, const QString& x) override { calls << QStringLiteral("line %1 %2 %3").arg(f(t), f(total), x); }
    void begin_node_functions() override { calls << QStringLiteral("begin nodes"); }
    void show_node_progress(float t, float total, const QString& x) override { calls << QStringLiteral("node %1 %2 %3").arg(f(t), f(total), x); }
    void begin_hash_tables() override { calls << QStringLiteral("begin hash"); }
    void show_hash_progress(float t, float total, const QString& x) override { calls << QStringLiteral("hash %1 %2 %3").arg(f(t), f(total), x); }
    void begin_element_address() override { calls << QStringLiteral("begin elements"); }
    void show_element_progress(float t, float total, const QString& x) override { calls << QStringLiteral("element %1 %2 %3").arg(f(t), f(total), x); }
    void begin_rt_functions() override { calls << QStringLiteral("begin rt"); }
    void show_rt_progress(float t, float total, int a, int b, const QString& x) override
    {
        calls << QStringLiteral("rt %1 %2 %3 %4 %5").arg(f(t), f(total)).arg(a).arg(b).arg(x);
    }
    void begin_nrt_functions() override { calls << QStringLiteral("begin nrt"); }
    void show_nrt_progress(float t, float total, int a, int b, const QString& x) override
    {
        calls << QStringLiteral("nrt %1 %2 %3 %4 %5").arg(f(t), f(total)).arg(a).arg(b).arg(x);
    }
    void begin_mcu_parameters() override { calls << QStringLiteral("begin mcu"); }
    void show_mcu_progress(float t, float total, const QString& x) override { calls << QStringLiteral("mcu %1 %2 %3").arg(f(t), f(total), x); }
    void show_compile_error(const QString& x) override { calls << QStringLiteral("error ") + x; }
    void show_compile_success() override { calls << QStringLiteral("success"); }
    // Calls whose text begins with prefix, in call order.
    QStringList starting(const QString& prefix) const
    {
        QStringList out;
        for (const QString& c : calls)
            if (c.startsWith(prefix))
                out << c;
        return out;
    }
};

} // namespace

TEST_F(CompileTest, ProgressOfEveryStep)
{
    build_invert_chain();
    // Fed by Input's second output but reaching no Output, so it is sorted yet gets no line and no
    // real-time entry.
    dsp_node_s* delay = place(kDelay, 150, 200); // fed by the Input module, reaching no output
    ASSERT_NE(wire(in, 1, delay, 0), nullptr);
    changed();
    progress_log p;
    QString error;
    ASSERT_EQ(compile(&error, &p), kCompiled) << error.toStdString();

    // "begin store" comes twice, once before DSP and once before MCU address initialing.
    QStringList begins = p.starting(QStringLiteral("begin"));
    EXPECT_EQ(begins, (QStringList{"begin display", "begin store", "begin store", "begin lines", "begin nodes",
                                   "begin hash", "begin elements", "begin rt", "begin nrt", "begin mcu"}));
    const QStringList display = p.starting(QStringLiteral("display"));
    // display[1] is the first of 512 equal steps: 100 / 512 = 0.195313 and 5 / 512 = 0.00976563;
    // the last call reaches 100 and 5.
    ASSERT_EQ(display.size(), 513);
    EXPECT_EQ(display[1], QStringLiteral("display 0.195313 0.00976563"));
    EXPECT_EQ(display.back(), QStringLiteral("display 100 5"));
    // The store step moves the total from 5 to 10, then to 15.
    EXPECT_EQ(p.starting(QStringLiteral("store")),
              (QStringList{"store 100 10 DSP address initialing", "store 100 15 MCU address initialing"}));
    // Wires in ring order: the Delay, on no DSP, gets no line.
    EXPECT_EQ(p.starting(QStringLiteral("line")),
              (QStringList{"line 33.3333 18.3333 Input module<1>#1  -->  Invert<1>#1 = 0xC500",
                           "line 66.6667 21.6667 Invert<1>#1  -->  Output module<1>#1 = 0xC501",
                           "line 100 25 Input module<1>#2  -->  Delay_1output<1>#1 = N/A"}));
    // Delay's block is in group 2, while its pins and rt_entry keep 0xFFFF.
    EXPECT_EQ(delay->input_block->group, 2);
    EXPECT_EQ(delay->inputs[0].line_address, 0xFFFF);
    EXPECT_EQ(in->outputs[1].line_address, 0xFFFF);
    EXPECT_EQ(delay->input_block->rt_entry, 0xFFFFu);
    // One node call per module, the Delay included.
    EXPECT_EQ(p.starting(QStringLiteral("node")).size(), 4);
    const QStringList hash = p.starting(QStringLiteral("hash"));
    ASSERT_EQ(hash.size(), 50);
    EXPECT_EQ(hash.front(), QStringLiteral("hash 2 30.1 2"));
    EXPECT_EQ(hash.back(), QStringLiteral("hash 100 35 100"));
    const QStringList elements = p.starting(QStringLiteral("element"));
    // One element call per parameter row; for row 41 of 84, 41/84 of 100 = 48.8095 and 35 + 41/84
    // × 10 = 39.881, so this step runs from 35 to 45.
    ASSERT_EQ(elements.size(), static_cast<int>(parameter_table.size()));
    // Row 41 of 84 (Input module 40 rows, then the Invert row): " [type key, instance](link, channel, band)".
    EXPECT_EQ(elements.value(40), QStringLiteral("element 48.8095 39.881  [81, 0](-1, -1, -1)"));
    // Real-time and non-real-time passes: one call per module of the sorted list.
    EXPECT_EQ(p.starting(QStringLiteral("rt")),
              (QStringList{"rt 25 48.75 1 1 Delay_1output", "rt 50 52.5 1 1 Input module",
                           "rt 75 56.25 1 1 Output module", "rt 100 60 2 1 Invert"}));
    // The non-real-time pass ends at total 80, taking 60 to 80.
    EXPECT_EQ(p.starting(QStringLiteral("nrt")).back(), QStringLiteral("nrt 100 80 1 1 Invert"));
    // One call per MCU part, five parts raising the total from 80 to 100 by 4 each.
    EXPECT_EQ(p.starting(QStringLiteral("mcu")),
              (QStringList{"mcu 20 84 Audio input", "mcu 40 88 Audio output", "mcu 60 92 TTL input",
                           "mcu 80 96 TTL output", "mcu 100 100 Analog input"}));
    // success is the last call, after every step.
    EXPECT_EQ(p.calls.back(), QStringLiteral("success"));
}
