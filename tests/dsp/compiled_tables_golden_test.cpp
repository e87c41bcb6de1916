// The compiled tables of whole designs, pinned by a digest of everything a compile writes
// (every pool's data, usage mask and next free address, the address hash tables, the rows'
// bindings, the wires' lines, the channel lines) and of the estimate it starts from (result,
// loads bit for bit, lines, every block's group, the edge lists in order). The digests were
// taken from the compiler as it stood before its speed-ups; a change that moves one byte of a
// table or one block of the partition shows here, with the design that moved.
#include "compiler_fixture.h"

#include "design_digest.h"
#include "support/sample_designs.h"


#include <functional>

using namespace compiler_test;
namespace sd = sample_designs;
using design_digest::Digest;
using design_digest::add_estimate;

namespace {

void add_pool(Digest& d, const memory_pool_s& p)
{
    for (const auto& seg : p.segments) {
        d.u32(seg.base);
        d.u32(seg.size);
        d.u32(seg.next_free);
        d.bytes(seg.data.data(), seg.data.size());
        d.bytes(seg.mask.data(), seg.mask.size());
    }
}

void add_tables(Digest& d, const DspDesign& design)
{
    const design_pools_s& p = design.tables.pools;
    for (const auto& set : p.dsp)
        for (const memory_pool_s* m : {&set.line, &set.cmd_rt, &set.cmd_nrt, &set.param})
            add_pool(d, *m);
    for (const memory_pool_s* m : {&p.cline, &p.exterior, &p.mcu_sysinfo, &p.mcu_cmd_list, &p.mcu_param, &p.mcu_display})
        add_pool(d, *m);
    for (const QString& line : hash_table_dump(design.tables.hash))
        d.text(line);
    for (const parameterlist& r : design.context().parameter_table)
        for (int32_t v : {r.mcu_address, r.dsp_address, r.dsp_bit, r.mcu_bit, r.output_target})
            d.u32(static_cast<uint32_t>(v));
    for (const dsp_wire_s* w : design.wires())
        d.u32(w->line_address);
    for (uint16_t l : design.tables.channel_lines)
        d.u32(l);
    for (const dsp_node_s* m : design.modules())
        for (const auto& b : m->blocks) {
            d.u32(b->rt_entry);
            d.u32(b->nrt_entry);
        }
}

struct golden_case {
    const char* what;
    uint8_t rate;
    std::function<void(DspDesign&)> build;
    const char* estimate; // digest of the estimate after the last edit
    const char* tables;   // digest of the compiled tables ("" when the compile is refused)
};

void chain_of(DspDesign& d, std::initializer_list<int32_t> types)
{
    sd::builder_s b{d};
    dsp_node_s* prev = b.place(sd::kInput, 0, 0);
    int x = 100;
    for (int32_t t : types) {
        dsp_node_s* m = b.place(t, x, 0);
        x += 100;
        for (int i = 0; i < m->input_count; ++i)
            b.connect(prev, i % std::max<int>(1, prev->output_count), m, i);
        prev = m;
    }
    dsp_node_s* out = b.place(sd::kOutput, x, 0);
    for (int i = 0; i < prev->output_count && i < out->input_count; ++i)
        b.connect(prev, i, out, i);
}

} // namespace

class CompiledTablesGolden : public CompilerTest {};

TEST_F(CompiledTablesGolden, EveryDesignCompilesToTheSameBytes)
{
    const golden_case cases[] = {
        {"Input -> Invert -> Output", 0, [](DspDesign& d) { chain_of(d, {sd::kInvert}); }, "dd82fc86dcf032fdcd03a8c62b1cef205622d39c", "3c83befd13bc928327ad20b53da23909036bdc0e"},
        {"one of each inner type in a chain", 0,
         [](DspDesign& d) {
             chain_of(d, {sd::kInvert, sd::kDelay, sd::kBigMixer, sd::kSelector5, sd::kEq4, sd::kHighLowPass, sd::kBandPass, sd::kCrossover2,
                          sd::kCrossover3, sd::kCompressor, sd::kCompLimiter});
         },
         "d353e4474771e3efbf79c820500328573d11c73e", "0ce4bfa1e7c0267a23adb78adf7e7819b4aa650f"},
        {"one of each inner type in a chain at 96k", 1,
         [](DspDesign& d) {
             chain_of(d, {sd::kCompLimiter, sd::kCrossover3, sd::kEq4, sd::kSelector5, sd::kBigMixer, sd::kDelay, sd::kCompressor});
         },
         "61fcd5bfca55555ce383dc3e6e86c37e24f4329a", "b4a51843046d1255615b147e0d181a3671511179"},
        {"the 60-module strip", 0, [](DspDesign& d) { sd::build_strip(d); }, "d0f7e26b71c50b8dc0538fc2a4bfb703edb0d539", "77184f0bb3f12bbd92bdbf1bf75fdfd319b4d8dc"},
        {"the design that fills the processor", 0, [](DspDesign& d) { sd::build_to_capacity(d); }, "d7ec2c07b641436be468e5e36387d6dbe2cc3c2d", "f5d26ab42188ac02ffd15f08ca47a85b44bd2f4e"},
        {"random, 12 modules", 0, [](DspDesign& d) { sd::build_random(d, 1, 12); }, "612b5a0a59877ef483fde63ba9482869b5352c06", "a3e0a1d8f48717c347f150077c097302eec1a515"},
        {"random, 25 modules", 0, [](DspDesign& d) { sd::build_random(d, 2, 25); }, "2768c231870f23ba6ac100d22f1162691ea7c8c7", "0ac41d35089ac9b60f6395f21adac41f98162fe8"},
        {"random, 40 modules", 0, [](DspDesign& d) { sd::build_random(d, 3, 40); }, "032e43827f241b2190644df4d8fab23e27e02e06", "002628e7a138f9a4f61ce73ed60081fb2efb30e8"},
        {"random, 40 modules at 96k", 1, [](DspDesign& d) { sd::build_random(d, 4, 40); }, "e9a4e86527572561720054439aa54e8237ff048d", "a99dae9599c251f1dd1781e57b15d250a3aafd34"},
        {"random, 60 modules", 0, [](DspDesign& d) { sd::build_random(d, 5, 60); }, "9eb770e0a062d0b4d14db75812cef38ab58fb544", "d4d79ae081baa3cdb70a6500336bac1659240faf"},
        {"random, 60 modules, other seed", 0, [](DspDesign& d) { sd::build_random(d, 6, 60); }, "bcdd4b8dc90e0aaf8dbd2ccd088a02f4ff89e8cf", "f89bf185ac8027d03923c0c202c684933534e655"},
        {"random, 90 modules", 0, [](DspDesign& d) { sd::build_random(d, 7, 90); }, "110f20461a07acd34cdd39cbd0d6c50e3cf61050", "5d09af9028e703b1253a882d2fbc1bc8d67349f9"},
        {"random, 90 modules, edited", 0,
         [](DspDesign& d) {
             sd::build_random(d, 8, 90);
             d.design_changed(0);
             // Drop every seventh module and every fifth wire, then wire again what lost its input.
             std::vector<dsp_node_s*> doomed;
             for (size_t k = 3; k < d.modules().size(); k += 7)
                 if (d.modules()[k] != d.end_module(end_input) && d.modules()[k] != d.end_module(end_output))
                     doomed.push_back(d.modules()[k]);
             for (dsp_node_s* m : doomed) {
                 d.delete_module(m);
                 d.design_changed(0);
             }
             std::vector<dsp_wire_s*> cut;
             int n = 0;
             for (dsp_wire_s* w : d.wires())
                 if (++n % 5 == 0)
                     cut.push_back(w);
             for (dsp_wire_s* w : cut) {
                 d.delete_wire(w);
                 d.design_changed(0);
             }
             sd::lcg_s rng(99);
             std::vector<dsp_node_s*> mods(d.modules().rbegin(), d.modules().rend());
             for (size_t k = 1; k < mods.size(); ++k)
                 for (int i = 0; i < mods[k]->input_count; ++i)
                     if (!mods[k]->inputs[static_cast<size_t>(i)].wire) {
                         dsp_node_s* from = mods[static_cast<size_t>(rng.below(static_cast<int>(k)))];
                         if (from->output_count > 0 && d.connect(from, rng.below(from->output_count), mods[k], i))
                             d.design_changed(0);
                     }
         },
         "a95be06dee56a33ca4f5c23adbec3c3add6ff9bf", ""},
    };
    for (const golden_case& c : cases) {
        SCOPED_TRACE(c.what);
        design.reset();
        parameter_table.clear();
        ctx.set_sample_rate_code(c.rate);
        design = std::make_unique<DspDesign>(env());
        c.build(*design);
        design->design_changed(0);
        Digest estimate;
        estimate.u32(static_cast<uint32_t>(design->check_resource(1)));
        add_estimate(estimate, *design);
        const bool over = design->usage()[0].load > kCompileLoadLimit;
        // A design over the compile limit is compiled all the same, to pin its tables too.
        if (over)
            design->set_usage(0, dsp_usage_s{});
        QString error;
        const int result = compile(&error);
        Digest tables;
        if (result == kCompiled)
            add_tables(tables, *design);
        const QByteArray tables_hex = result == kCompiled ? tables.hex() : QByteArray();
        EXPECT_EQ(estimate.hex(), QByteArray(c.estimate)) << "estimate of " << c.what;
        EXPECT_EQ(tables_hex, QByteArray(c.tables)) << "tables of " << c.what << " " << error.toStdString();
    }
}

// A compile builds into the set of tables the compile before last left behind (the design
// keeps it), renewed: what a bigger design wrote there, a failed compile included, never
// shows in the tables of the next one, byte for byte as into a new set.
TEST_F(CompiledTablesGolden, TablesBuiltIntoTheKeptSetAreTheBytesOfANewSet)
{
    auto digest = [this] {
        Digest d;
        add_tables(d, *design);
        return d.hex();
    };
    auto small = [](DspDesign& d) { chain_of(d, {sd::kDelay, sd::kEq4}); };

    small(*design);
    changed();
    ASSERT_EQ(compile(), kCompiled);
    const QByteArray fresh = digest();

    design->delete_all_modules();
    chain_of(*design, {sd::kInvert, sd::kDelay, sd::kBigMixer, sd::kSelector5, sd::kEq4, sd::kHighLowPass, sd::kBandPass,
                       sd::kCrossover2, sd::kCrossover3, sd::kCompressor, sd::kCompLimiter});
    changed();
    if (design->usage()[0].load > kCompileLoadLimit)
        design->set_usage(0, dsp_usage_s{});
    // Twice: the second compile builds into the set the first one replaced.
    ASSERT_EQ(compile(), kCompiled);
    changed();
    if (design->usage()[0].load > kCompileLoadLimit)
        design->set_usage(0, dsp_usage_s{});
    ASSERT_EQ(compile(), kCompiled);
    // A failing compile (a table that cannot be read) writes part of a set and gives it back.
    const QByteArray kept_name = design->modules().back()->type->definition_table_name;
    install_fundef_table(kept_name, "Fn_Begin,Real_Time,1,0,\n");
    changed();
    if (design->usage()[0].load > kCompileLoadLimit)
        design->set_usage(0, dsp_usage_s{});
    EXPECT_EQ(compile(), kCompileRefused);
    clear_fundef_cache();

    design->delete_all_modules();
    small(*design);
    changed();
    ASSERT_EQ(compile(), kCompiled);
    EXPECT_EQ(digest(), fresh);
    changed();
    ASSERT_EQ(compile(), kCompiled);
    EXPECT_EQ(digest(), fresh);
}
