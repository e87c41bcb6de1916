// Opening a document, or switching preset slots, while a design with rows is open: the old
// design's rows go one module at a time, and the design that takes its place keeps every
// element group on its own module's rows (the module window edits those rows, Save writes them).
#include "app/document_prompts.h"
#include "core/doc/document_commands.h"
#include "core/doc/document_host.h"
#include "core/doc/preset_slots.h"
#include "dsp/compiler_fixture.h"
#include "support/file_bytes.h"

#include <QTemporaryDir>

using namespace compiler_test;

namespace {

class OpenOverDesignTest : public CompilerTest {
public:
    void SetUp() override
    {
        CompilerTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        hooks.file_dialog = [this](const file_dialog_request_s&) { return answer; };
        use_message_boxes(hooks);
        commands = std::make_unique<DocumentCommands>(ctx, shell.link, host, hooks);
    }
    void TearDown() override
    {
        commands.reset();
        host.close_design();
        CompilerTest::TearDown();
    }

    dsp_node_s* put(int32_t type, int32_t x)
    {
        dsp_node_s* m = host.design()->add_module(type, QByteArray(), false, 0, x, 0);
        if (m)
            host.design()->create_component_form(m, QByteArray());
        return m;
    }

    // Input -> BigMixer_1 -> Output in the open design; the mixer's "Inputs" group row.
    int32_t build_mixer_design()
    {
        dsp_node_s* in = put(kInput, 0);
        dsp_node_s* mixer = put(kBigMixer, 100);
        dsp_node_s* out = put(kOutput, 200);
        EXPECT_TRUE(in && mixer && out);
        if (!in || !mixer || !out)
            return -1;
        EXPECT_NE(host.design()->connect(in, 0, mixer, 0), nullptr);
        EXPECT_NE(host.design()->connect(mixer, 0, out, 0), nullptr);
        host.design()->design_changed(kResetCompiled);
        return inputs_group(*host.design());
    }

    static dsp_node_s* mixer_of(const DspDesign& d)
    {
        for (dsp_node_s* m : d.modules())
            if (m->catalogue_name == "BigMixer_1")
                return m;
        return nullptr;
    }
    static int32_t inputs_group(const DspDesign& d)
    {
        const dsp_node_s* m = mixer_of(d);
        if (!m)
            return -1;
        for (const element_group_s& g : m->elements)
            if (g.name == "Inputs")
                return g.first_row;
        return -1;
    }

    // Every element group of every module starts at a row of that module.
    static void expect_groups_on_own_rows(const DspDesign& d, const std::vector<parameterlist>& rows)
    {
        int groups = 0;
        for (const dsp_node_s* m : d.modules()) {
            for (const element_group_s& g : m->elements) {
                ++groups;
                SCOPED_TRACE(g.name.toStdString());
                ASSERT_GE(g.first_row, 0);
                ASSERT_LT(static_cast<size_t>(g.first_row), rows.size());
                EXPECT_EQ(rows[static_cast<size_t>(g.first_row)].module_id, static_cast<int32_t>(m->id));
            }
        }
        EXPECT_GT(groups, 0);
    }

    QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    QString answer;
    document_hooks_s hooks;
    ModelDesign host{env()};
    std::unique_ptr<DocumentCommands> commands;
};

} // namespace

TEST_F(OpenOverDesignTest, OpeningOverTheOpenDesignKeepsTheNewDesignsGroups)
{
    ASSERT_TRUE(commands->file_new());
    const int32_t inputs = build_mixer_design();
    ASSERT_GT(inputs, 0);
    const size_t rows = parameter_table.size();
    answer = file("mixer.orv");
    ASSERT_TRUE(commands->file_save());

    // Open over the open design, then open and save three times.
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(commands->load_design_file(file("mixer.orv")));
        ASSERT_EQ(parameter_table.size(), rows);
        EXPECT_EQ(inputs_group(*host.design()), inputs);
        expect_groups_on_own_rows(*host.design(), parameter_table);
        ASSERT_TRUE(commands->file_save());

        // What was saved binds each group to its own module's rows.
        design_document_s doc;
        doc_error_s error;
        ASSERT_TRUE(read_design_document(file_bytes(file("mixer.orv")), doc, error));
        for (const dsp_module_record_s& m : doc.dsp.modules)
            for (const auto& g : m.elements) {
                ASSERT_LT(g.first_row, doc.params.size());
                EXPECT_EQ(doc.params[g.first_row].module_id, static_cast<int32_t>(m.id)) << g.name.toStdString();
            }
    }
}

TEST_F(OpenOverDesignTest, SwitchingPresetSlotsKeepsTheNewDesignsGroups)
{
    PresetSlotCommands presets(*commands);
    ASSERT_TRUE(presets.init_preset_slots());
    presets.new_in_all_slots();
    const int32_t inputs = build_mixer_design();
    ASSERT_GT(inputs, 0);
    const size_t rows = parameter_table.size();

    // Slot 1 holds a design of its own; switching back puts slot 0's design in its place.
    ASSERT_TRUE(presets.change_preset(1));
    EXPECT_TRUE(parameter_table.empty());
    ASSERT_EQ(build_mixer_design(), inputs);
    ASSERT_TRUE(presets.change_preset(0));
    ASSERT_EQ(parameter_table.size(), rows);
    EXPECT_EQ(inputs_group(*host.design()), inputs);
    expect_groups_on_own_rows(*host.design(), parameter_table);

    ASSERT_TRUE(presets.change_preset(1));
    EXPECT_EQ(inputs_group(*host.design()), inputs);
    expect_groups_on_own_rows(*host.design(), parameter_table);
    presets.delete_preset_temp_files();
}

TEST_F(OpenOverDesignTest, ALoadedDesignWithALoopIsNotCompiled)
{
    ASSERT_TRUE(commands->file_new());
    ASSERT_GT(build_mixer_design(), 0);
    ASSERT_EQ(compile_design(*host.design(), 1, nullptr), kCompiled);
    // Output 2 -> Invert -> input 2 of the mixer: a loop, in a file that says "compiled".
    dsp_node_s* mixer = mixer_of(*host.design());
    dsp_node_s* invert = put(kInvert, 150);
    ASSERT_NE(host.design()->connect(mixer, 1, invert, 0), nullptr);
    ASSERT_NE(host.design()->connect(invert, 0, mixer, 1), nullptr);
    design_document_s doc = host.capture();
    doc.dsp = capture_dsp_section(*host.design(), true);
    ASSERT_EQ(doc.dsp.compiled, 1);

    boxes.calls.clear();
    doc_error_s error;
    ASSERT_TRUE(commands->install_document(std::move(doc), error)) << error.message().toStdString();
    ASSERT_FALSE(boxes.calls.empty());
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("System contain loop"));
    EXPECT_EQ(ctx.design_compiled(), 0);
}
