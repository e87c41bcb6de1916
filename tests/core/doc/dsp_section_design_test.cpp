// The DSP section taken from and put into the design model: module order, element groups,
// wires relinked to their pins, compiled tables, edit mode, and designs that cannot be built.
#include "core/doc/document_commands.h"
#include "app/document_prompts.h"
#include "dsp/design_fixture.h"
#include "dsp/dsp_section.h"
#include "support/file_bytes.h"

#include <QTemporaryDir>

using namespace design_test;

namespace {

class DspSectionDesignTest : public DesignTest {
protected:
    // Input -> Invert -> Output, a branch from Invert to a second Invert, element groups.
    void build(DspDesign& d)
    {
        dsp_node_s* in = d.add_module(kInput, {}, false, 0, 10, 20);
        dsp_node_s* a = d.add_module(kInvert, {}, false, 0, 200, 40);
        dsp_node_s* b = d.add_module(kInvert, {}, false, 0, 200, 300);
        dsp_node_s* out = d.add_module(kOutput, {}, false, 0, 500, 20);
        ASSERT_TRUE(in && a && b && out);
        a->elements = {{0, "Polarity"}};
        ASSERT_TRUE(d.connect(in, 0, a, 0));
        ASSERT_TRUE(d.connect(a, 0, out, 0));
        ASSERT_TRUE(d.connect(a, 0, b, 0));
        d.set_mode(edit_mode::wire);
        d.design_changed(0); // active paths and estimate, as after a load
    }

    static std::vector<uint32_t> ids(const DspDesign& d)
    {
        std::vector<uint32_t> out;
        for (const auto* m : d.modules()) out.push_back(m->id);
        return out;
    }
    static std::vector<std::pair<uint32_t, uint32_t>> wire_ends(const DspDesign& d)
    {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const auto* w : d.wires()) out.emplace_back(w->source->id, w->destination->id);
        return out;
    }
};

} // namespace

TEST_F(DspSectionDesignTest, SaveAndLoadTwiceGivesBackTheModuleOrder)
{
    build(*design);
    const dsp_section_s first = capture_dsp_section(*design, false);
    ASSERT_EQ(first.modules.size(), 4u);
    EXPECT_EQ(first.modules.front().id, design->modules().back()->id); // back to front
    EXPECT_EQ(first.modules.back().name, QByteArray("Input module"));
    EXPECT_EQ(first.edit_mode, kEditModeWire);
    EXPECT_EQ(first.compiled, 0);

    DspDesign once(shell.design_env());
    QString reason;
    ASSERT_TRUE(apply_dsp_section(once, first, &reason)) << reason.toStdString();
    std::vector<uint32_t> reversed = ids(*design);
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(ids(once), reversed);
    EXPECT_EQ(once.mode(), edit_mode::wire);

    DspDesign twice(shell.design_env());
    ASSERT_TRUE(apply_dsp_section(twice, capture_dsp_section(once, false), &reason)) << reason.toStdString();
    EXPECT_EQ(ids(twice), ids(*design));
    // The wires of one output keep their order.
    EXPECT_EQ(wire_ends(twice), wire_ends(*design));
    // Records of the reloaded design equal the first ones, element groups and positions included.
    EXPECT_EQ(capture_dsp_section(twice, false), first);
    const dsp_node_s* a = twice.modules()[1];
    ASSERT_EQ(a->elements.size(), 1u);
    EXPECT_EQ(a->elements[0].name, QByteArray("Polarity"));
    EXPECT_EQ(a->inputs[0].wire->source, twice.modules()[0]);
}

TEST_F(DspSectionDesignTest, RestoringTheSavedOrderUndoesTheReversalOfALoad)
{
    build(*design); // wires of two outputs: the Input's and the first Invert's
    const dsp_section_s first = capture_dsp_section(*design, false);
    DspDesign loaded(shell.design_env());
    QString reason;
    ASSERT_TRUE(apply_dsp_section(loaded, first, &reason)) << reason.toStdString();
    ASSERT_NE(ids(loaded), ids(*design));
    ASSERT_NE(wire_ends(loaded), wire_ends(*design));
    loaded.restore_saved_order();
    EXPECT_EQ(ids(loaded), ids(*design));
    EXPECT_EQ(wire_ends(loaded), wire_ends(*design));
    EXPECT_EQ(capture_dsp_section(loaded, false), first);
    // Each output's first wire is still the first of its group in the ring.
    for (const dsp_wire_s* w : loaded.wires())
        EXPECT_EQ(loaded.output_wires(w->source, int(w->source_output)).front(),
                  w->source->outputs[w->source_output].wire);
}

TEST_F(DspSectionDesignTest, LoadedWiresAreNotSelectedAndKeepTheirMarks)
{
    build(*design);
    dsp_section_s s = capture_dsp_section(*design, false);
    for (auto& w : s.wires) {
        w.state = 1;
        w.line_address = 0xC510;
    }
    DspDesign loaded(shell.design_env());
    QString reason;
    ASSERT_TRUE(apply_dsp_section(loaded, s, &reason)) << reason.toStdString();
    for (const auto* w : loaded.wires()) {
        EXPECT_EQ(w->state, 0);
        EXPECT_EQ(w->line_address, 0xC510u);
        EXPECT_EQ(w->destination->inputs[w->destination_input].wire, w);
    }
}

TEST_F(DspSectionDesignTest, CompiledTablesGoIntoThePoolsAndHashTables)
{
    build(*design);
    dsp_section_s s = capture_dsp_section(*design, false);
    s.compiled = 1;
    auto& t = s.tables;
    t.usage[0] = {42.5f, 3};
    t.dsp_hash[18] = {{0x0012, 0, 0, 0x0001, 0x0001, 0, 0, 0}, {0x0012, 0, 0, 0, 0xFFFE, 0, 1, 1}};
    t.mcu_hash[96] = {{96, 0, 0, -1.0f}};
    t.external_input_items[2] = 7;
    t.ttl_input_block = 0x200;
    t.line_next_free = {0xC502, 0x4500};
    t.dsp_pools[0][2] = {0x0014, {0x0001, 0xFFFE, 0}, {0xFFFF, 0x0101, 0x0101}};
    t.mcu_pools[2] = {98, {0x34, 0x12, 0}, {0xFF, 0xFF, 0x01}};
    DspDesign loaded(shell.design_env());
    QString reason;
    ASSERT_TRUE(apply_dsp_section(loaded, s, &reason)) << reason.toStdString();
    // The estimate that runs after loading replaces the stored usage.
    EXPECT_EQ(loaded.usage()[0].load, design->usage()[0].load);
    t.usage[0] = {loaded.usage()[0].load, loaded.usage()[0].lines};
    t.usage[1] = {loaded.usage()[1].load, loaded.usage()[1].lines};
    EXPECT_EQ(loaded.tables.hash.dsp[18].size(), 2u);
    EXPECT_EQ(loaded.tables.pools.dsp[0].param.first()->next_free, 0x0014u);
    EXPECT_EQ(loaded.tables.pools.dsp[0].param.first()->data_word(1), 0xFFFE);
    EXPECT_EQ(loaded.tables.pools.mcu_param.first()->data[0], 0x34);
    EXPECT_EQ(loaded.tables.ttl_input_block_address, 0x200);
    EXPECT_EQ(capture_dsp_section(loaded, true).tables, s.tables);
}

TEST_F(DspSectionDesignTest, DesignsThatCannotBeBuiltAreRefused)
{
    struct Case {
        const char* name;
        std::function<void(dsp_section_s&)> damage;
        const char* reason_part;
    };
    const Case cases[] = {
        {"type_without_catalogue_row", [](dsp_section_s& s) { s.modules[0].type_id = 12345; },
         "cannot be placed: Module type 12345 has no row in the module catalogue."},
        {"second_input_module",
         [](dsp_section_s& s) {
             auto extra = s.modules.back();
             extra.id = 0x7FFF0000;
             s.modules.push_back(extra);
         },
         "cannot be placed: Only 1 input module is allowed"},
        {"wire_to_a_missing_pin", [](dsp_section_s& s) { s.wires[0].destination_input = 63; }, "does not fit"},
        {"two_wires_into_one_input", [](dsp_section_s& s) { s.wires.push_back(s.wires[0]); }, "does not fit"},
    };
    build(*design);
    const dsp_section_s good = capture_dsp_section(*design, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dsp_section_s s = good;
        c.damage(s);
        DspDesign target(shell.design_env());
        QString reason;
        boxes.calls.clear();
        EXPECT_FALSE(apply_dsp_section(target, s, &reason));
        EXPECT_TRUE(reason.contains(QLatin1String(c.reason_part))) << reason.toStdString();
        EXPECT_TRUE(boxes.calls.empty()) << "the caller shows the reason once";
    }
    QString reason;
    EXPECT_FALSE(apply_dsp_section(*design, good, &reason));
    EXPECT_EQ(reason, QStringLiteral("the design to load into is not empty"));
}

TEST_F(DspSectionDesignTest, BuildingADesignLeavesTheOpenOneAlone)
{
    build(*design);
    const dsp_section_s section = capture_dsp_section(*design, false);
    // The open design's rows carry the same module ids as the section's modules.
    parameter_table.resize(design->modules().size());
    for (size_t i = 0; i < parameter_table.size(); ++i)
        parameter_table[i].module_id = static_cast<int32_t>(design->modules()[i]->id);
    const size_t rows = parameter_table.size();
    ctx.set_design_modified(0);
    ctx.set_design_compiled(1);

    dsp_section_s bad = section;
    bad.wires.push_back(bad.wires[0]);
    QString reason;
    EXPECT_EQ(build_dsp_design(shell.design_env(), bad, &reason), nullptr);
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(parameter_table.size(), rows);
    EXPECT_EQ(ctx.design_modified(), 0);
    EXPECT_EQ(ctx.design_compiled(), 1);

    auto built = build_dsp_design(shell.design_env(), section, &reason);
    ASSERT_NE(built, nullptr) << reason.toStdString();
    EXPECT_EQ(built->module_count(), 4);
    EXPECT_EQ(parameter_table.size(), rows);
    EXPECT_EQ(ctx.design_modified(), 0);
    parameter_table.clear();
}

TEST_F(DspSectionDesignTest, OpenedDocumentRebuildsTheDesignAndRelinksItsRows)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("design.orv"));
    ModelDesign host(shell.design_env());
    document_hooks_s hooks;
    QString answer;
    hooks.file_dialog = [&](const file_dialog_request_s&) { return answer; };
    use_message_boxes(hooks);
    DocumentCommands commands(ctx, shell.link, host, hooks);
    ASSERT_TRUE(commands.file_new());
    build(*host.design());
    const uint32_t invert_id = host.design()->modules()[1]->id;
    parameter_table.resize(3);
    parameter_table[0].module_id = static_cast<int32_t>(invert_id);
    parameter_table[1].module_id = static_cast<int32_t>(invert_id);
    parameter_table[2].module_id = 0x7FFF0001; // no such module
    answer = file;
    ASSERT_TRUE(commands.file_save());

    ASSERT_TRUE(commands.file_new());
    EXPECT_EQ(host.design()->module_count(), 0);
    ASSERT_TRUE(commands.load_design_file(file));
    ASSERT_EQ(host.design()->module_count(), 4);
    ASSERT_EQ(parameter_table.size(), 3u);
    EXPECT_EQ(parameter_table[0].module, host.design()->find_module(invert_id));
    EXPECT_NE(parameter_table[0].module, nullptr);
    EXPECT_EQ(parameter_table[1].module, parameter_table[0].module);
    EXPECT_EQ(parameter_table[2].module, nullptr);
    EXPECT_EQ(host.design()->mode(), edit_mode::wire);

    // A document whose module the catalogue cannot place is refused; the open design stays.
    design_document_s doc;
    doc_error_s error;
    ASSERT_TRUE(read_design_document(file_bytes(file), doc, error));
    doc.dsp.modules[0].type_id = 12345;
    const QString bad = dir.filePath(QStringLiteral("bad.orv"));
    ASSERT_TRUE(save_file_bytes(bad, write_design_document(doc), nullptr));
    boxes.calls.clear();
    EXPECT_FALSE(commands.load_design_file(bad));
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_TRUE(boxes.calls[0].text.startsWith(QStringLiteral("The design in the file cannot be built: module 0 (")))
        << boxes.calls[0].text.toStdString();
    EXPECT_EQ(host.design()->module_count(), 4);
    EXPECT_EQ(parameter_table.size(), 3u);
    EXPECT_EQ(ctx.current_file_name, file);
}
