// "Data synchronize" reads back the words the processor holds; every row takes the value its
// word was encoded from, as "Retrieve preset" gives it, so a design stored, synchronised in a
// fresh start of the program and stored again keeps every word in the processor and shows the
// values the user first set, cycle after cycle.
#include "processor_words_fixture.h"

#include "controls/dovirivbar.h"

#include <QTemporaryDir>

#include <memory>

using namespace words;

namespace {
constexpr int32_t kBandPassFilterType = 73;
constexpr int32_t kCompressorModuleType = 45;
constexpr int32_t kPageMatrix44Type = 190;
constexpr int32_t kEqFourBandType = 66;
constexpr int32_t kHighLowPassFilterType = 72;
constexpr int32_t kLimiterModuleType = 47;
} // namespace

class SynchroniseStoreCycles : public ProcessorWords {
protected:
    // The program ends and starts again in this process; the processor keeps what it holds.
    void restart_program()
    {
        StartedProgram::TearDown();
        std::destroy_at(&shell);
        std::construct_at(&shell);
        StartedProgram::SetUp();
        finish_splash();
        link().clock().set_manual(true);
        link().access().set_access_start_delay_ms(0);
        ASSERT_EQ(link().scanner().port_name(), sim_pty->device_path());
    }
    // The Compile dialog's compile of the open design (off line).
    void compile_again()
    {
        QString error;
        ASSERT_EQ(compile_design(design(), 1, nullptr, &error), 0) << error.toStdString();
    }
    // Every DSP row shown by a knob, fader, drop-down or button of a module window: its value.
    std::map<int, float> shown_values()
    {
        std::map<int, float> out;
        for (dsp_node_s* m : design().modules()) {
            TComponentForm* w = shell.module_windows.window_of(m);
            if (!w)
                continue;
            for (QWidget* c : w->findChildren<QWidget*>()) {
                if (!qobject_cast<TBMPKnob*>(c) && !qobject_cast<TDovirivBar*>(c) && !qobject_cast<TORVComboBox*>(c)
                    && !qobject_cast<TSCheckButton*>(c))
                    continue;
                const int row = as_param_control(c)->para_idx();
                if (const parameterlist* r = ctx.row(row); r && r->output_target == 0)
                    out[row] = r->value;
            }
        }
        return out;
    }
    // What the controls show, row by row, against the values first set.
    void expect_shown(const std::map<int, float>& first)
    {
        int knobs = 0;
        for (dsp_node_s* m : design().modules()) {
            for (auto* k : shell.module_windows.window_of(m)->findChildren<TBMPKnob*>()) {
                const auto it = first.find(k->para_idx());
                if (it == first.end())
                    continue;
                ++knobs;
                EXPECT_FLOAT_EQ(k->Position(), it->second) << ctx.row(k->para_idx())->name.constData();
            }
        }
        EXPECT_GT(knobs, 20);
        for (const auto& [row, value] : first)
            EXPECT_FLOAT_EQ(ctx.row(row)->value, value) << ctx.row(row)->name.constData();
    }
};

TEST_F(SynchroniseStoreCycles, StoredWordsAndShownValuesHoldThroughSynchroniseAndStoreCycles)
{
    ASSERT_NE(compile_with({kBandPassFilterType, kHighLowPassFilterType, kDelayType, kCompressorModuleType,
                            kLimiterModuleType, kPageMatrix44Type, kEqFourBandType}),
              nullptr);
    // The user sets the knobs: one arrow step each, from their defaults.
    int scaled = 0;
    for (dsp_node_s* m : design().modules()) {
        shell.module_windows.show(m);
        for (auto* k : shell.module_windows.window_of(m)->findChildren<TBMPKnob*>()) {
            if (const parameterlist* r = ctx.row(k->para_idx()); r && r->output_target == 0 && r->digits != 0) {
                step(k);
                ++scaled;
            }
        }
    }
    ASSERT_GT(scaled, 20);
    const std::map<int, float> first = shown_values();
    compile_again();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cycles.orv"));
    MainForm->documents().hooks().file_dialog = [&](const file_dialog_request_s&) { return path; };
    ASSERT_TRUE(MainForm->documents().file_save_as());
    store_preset();
    const int slot = ctx.current_preset_slot();
    const QByteArray dsp_table = sim().presets[size_t(slot)].dsp_table;
    const QByteArray mcu_table = sim().presets[size_t(slot)].mcu_table;
    std::map<uint16_t, uint16_t> held;
    for (const auto& bucket : design().tables.hash.dsp)
        for (const dsp_hash_entry_s& e : bucket)
            if (e.variable && e.address >= pool_layout::dsp0_param && e.address < 0x8000)
                held[uint16_t(e.address)] = sim().dsp_word(uint16_t(e.address));
    ASSERT_GT(held.size(), 20u);

    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        restart_program();
        ASSERT_TRUE(MainForm->documents().load_design_file(path)) << boxes.describe();
        for (dsp_node_s* m : design().modules())
            shell.module_windows.show(m);
        synchronise();
        expect_shown(first);
        go_off_line();
        compile_again();
        store_preset();
        ASSERT_TRUE(MainForm->documents().file_save());
        EXPECT_TRUE(sim().presets[size_t(slot)].dsp_table == dsp_table) << "the stored DSP table changed";
        EXPECT_TRUE(sim().presets[size_t(slot)].mcu_table == mcu_table) << "the stored MCU table changed";
        for (const auto& [address, word] : held)
            EXPECT_EQ(sim().dsp_word(address), word) << std::hex << address;
    }
}
