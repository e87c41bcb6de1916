// "Data synchronize" reads back the words the processor holds; every row takes the value its
// word was encoded from, as "Retrieve preset" gives it, so a design stored, synchronised in a
// fresh start of the program and stored again keeps every word in the processor and shows the
// values the user first set, cycle after cycle.
#include "processor_words_fixture.h"
#include "support/as_user.h"

#include "controls/dovirivbar.h"

#include <QLineEdit>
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
constexpr int32_t kGateBasicType = 40;
constexpr int32_t kMixer4x4Type = 32;
} // namespace

class SynchroniseStoreCycles : public ProcessorWords {
protected:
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
    // The design saved and stored; then three times: the program started afresh, the design
    // loaded, "Data synchronize" (every control shows the value first set), compiled (unless
    // `compile_each_cycle` is false) and stored again. No word the processor holds changes.
    void store_then_synchronise_and_store_three_times(const std::map<int, float>& first,
                                                      bool compile_each_cycle = true)
    {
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
            if (compile_each_cycle)
                compile_again();
            store_preset();
            ASSERT_TRUE(MainForm->documents().file_save());
            EXPECT_TRUE(sim().presets[size_t(slot)].dsp_table == dsp_table) << "the stored DSP table changed";
            EXPECT_TRUE(sim().presets[size_t(slot)].mcu_table == mcu_table) << "the stored MCU table changed";
            int changed = 0;
            for (const auto& [address, word] : held) {
                EXPECT_EQ(sim().dsp_word(address), word) << std::hex << address;
                changed += sim().dsp_word(address) != word;
            }
            EXPECT_EQ(changed, 0) << "words changed of " << held.size();
        }
    }
    // One click on the knob's up or down arrow.
    static void click_arrow(TBMPKnob* k, bool up)
    {
        TUpDown* arrows = k->up_down();
        QTest::mouseClick(arrows, Qt::LeftButton, Qt::NoModifier,
                          QPoint(up ? arrows->width() - 4 : 4, arrows->height() / 2));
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
    store_then_synchronise_and_store_three_times(shown_values());
}

// Knobs walked by their arrows, a few clicks each, down and up by turns, and an equaliser band's
// level typed to -3.0 and brought back to 0.0 by 30 up-clicks: the words stored stay.
TEST_F(SynchroniseStoreCycles, ArrowWalksKeepEveryWordThroughSynchroniseAndStoreCycles)
{
    ASSERT_NE(compile_with({kGateBasicType, kMixer4x4Type, kEqFourBandType, kDelayType, kCompressorModuleType,
                            kLimiterModuleType, kBandPassFilterType}),
              nullptr);
    int walked = 0;
    TBMPKnob* level = nullptr;
    for (dsp_node_s* m : design().modules()) {
        shell.module_windows.show(m);
        for (auto* k : shell.module_windows.window_of(m)->findChildren<TBMPKnob*>()) {
            const parameterlist* r = ctx.row(k->para_idx());
            if (!r || r->output_target != 0 || r->digits == 0)
                continue;
            if (!level && r->display_text == "Level@2") {
                level = k;
                continue;
            }
            for (int i = 0; i < 1 + walked % 9; ++i)
                click_arrow(k, walked % 2 == 1);
            ++walked;
        }
    }
    ASSERT_GT(walked, 20);
    ASSERT_NE(level, nullptr);
    QLineEdit* box = level->edit_box();
    ASSERT_TRUE(as_user::type_and_return(box, QStringLiteral("-3")));
    ASSERT_EQ(box->text(), "-3.0");
    for (int i = 0; i < 30; ++i)
        click_arrow(level, true);
    ASSERT_EQ(box->text(), "0.0");
    store_then_synchronise_and_store_three_times(shown_values());
}

// The same without a compile before each store: the store takes the values read back, and they
// give every word the processor held.
TEST_F(SynchroniseStoreCycles, StoresWithoutACompileKeepEveryWordThroughSynchroniseAndStoreCycles)
{
    ASSERT_NE(compile_with({kGateBasicType, kMixer4x4Type, kEqFourBandType, kDelayType, kCompressorModuleType,
                            kLimiterModuleType, kBandPassFilterType, kPageMatrix44Type}),
              nullptr);
    int walked = 0;
    for (dsp_node_s* m : design().modules()) {
        shell.module_windows.show(m);
        for (auto* k : shell.module_windows.window_of(m)->findChildren<TBMPKnob*>()) {
            const parameterlist* r = ctx.row(k->para_idx());
            if (!r || r->output_target != 0)
                continue;
            for (int i = 0; i < 1 + walked % 5; ++i)
                click_arrow(k, walked % 2 == 1);
            ++walked;
        }
    }
    ASSERT_GT(walked, 20);
    store_then_synchronise_and_store_three_times(shown_values(), false);
}
