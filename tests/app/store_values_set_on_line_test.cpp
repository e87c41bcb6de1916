// "Store preset" stores what the windows show: values the user set on line since the last
// compile (knob arrows, a fader drag, a picked entry, a button, a button of an exclusive group)
// reach the stored preset with the words that went out on line, and nothing else of it
// changes. A fresh start of the program that opens the design saved before and synchronises
// shows them; the design saved after the store holds the stored tables.
#include "processor_words_fixture.h"

#include "platform/native_files.h"

#include <QTemporaryDir>

#include <memory>
#include <set>

using namespace words;

namespace {
constexpr int32_t kGateOfValuesSetOnLine = 40;

// The word index of a DSP0 parameter address in a DSP image.
qsizetype param_word_index(uint16_t address)
{
    return device_image::kDspListStartWord + pool_layout::cmd_rt_size + pool_layout::cmd_nrt_size
           + (qsizetype(address) - qsizetype(pool_layout::dsp0_param));
}

uint16_t word_at_index(const QByteArray& image, qsizetype k)
{
    return uint16_t(uint8_t(image[2 * k]) | (uint8_t(image[2 * k + 1]) << 8));
}
} // namespace

class ValuesSetOnLineStored : public ProcessorWords {
protected:
    // The second-level window of a module (its first level button pressed).
    TComponentForm* second_level_window(dsp_node_s* m)
    {
        TComponentForm* w = shell.module_windows.window_of(m);
        if (!w)
            return nullptr;
        for (Tleve_button* level : w->findChildren<Tleve_button*>()) {
            QTest::mouseClick(level, Qt::LeftButton);
            return qobject_cast<TComponentForm*>(level->level_window);
        }
        return nullptr;
    }
    // The DSP rows' values, by row.
    std::vector<float> dsp_row_values() const
    {
        std::vector<float> out;
        for (int r = 0; r < ctx.row_count(); ++r)
            out.push_back(ctx.row(r)->value);
        return out;
    }
    // What a control of the row shows, as a value.
    float shown(int row)
    {
        QWidget* c = shell.controls.main_control(row);
        if (auto* k = qobject_cast<TBMPKnob*>(c))
            return k->Position();
        if (auto* f = qobject_cast<TDovirivBar*>(c))
            return f->Position();
        if (auto* b = qobject_cast<TSCheckButton*>(c))
            return b->Down() ? 1.0f : 0.0f;
        if (auto* x = qobject_cast<TORVComboBox*>(c))
            return x->currentIndex() >= 0 ? x->items()[size_t(x->currentIndex())].value : -9999.0f;
        ADD_FAILURE() << "no control shows row " << row;
        return -9999.0f;
    }
};

TEST_F(ValuesSetOnLineStored, StorePresetKeepsWhatWasSetOnLineAndTheNextStartShowsIt)
{
    dsp_node_s* gate = compile_with({kGateOfValuesSetOnLine, module_types::kHighLowPass, module_types::kBigMixer,
                                     module_types::kSelector5});
    ASSERT_NE(gate, nullptr);
    dsp_node_s* filter = module_at(module_types::kHighLowPass, 300, 20);
    dsp_node_s* mixer = module_at(module_types::kBigMixer, 440, 20);
    dsp_node_s* selector = module_at(module_types::kSelector5, 580, 20);
    ASSERT_TRUE(filter && mixer && selector);
    QTemporaryDir dir;
    const QString before_path = dir.filePath(QStringLiteral("before.orv"));
    const QString after_path = dir.filePath(QStringLiteral("after.orv"));
    MainForm->documents().hooks().file_dialog = [&](const file_dialog_request_s&) { return before_path; };
    ASSERT_TRUE(MainForm->documents().file_save_as());
    // The image as compiled, with the file name it is stored under.
    QByteArray as_compiled;
    shell.link_design.build_dsp_table(&as_compiled);

    // On line, the user sets the controls; each change goes out.
    for (dsp_node_s* m : design().modules())
        shell.module_windows.show(m);
    synchronise();
    const std::vector<float> before = dsp_row_values();
    TBMPKnob* threshold = control_of<TBMPKnob>(gate, "Threshold");
    ASSERT_NE(threshold, nullptr);
    for (int i = 0; i < 6; ++i)
        step(threshold);
    ASSERT_FLOAT_EQ(threshold->Position(), -49.4f);
    TSCheckButton* bypass = control_of<TSCheckButton>(gate, "Bypass");
    ASSERT_NE(bypass, nullptr);
    QTest::mouseClick(bypass, Qt::LeftButton);
    TORVComboBox* slope = control_of<TORVComboBox>(filter, "Slope");
    ASSERT_NE(slope, nullptr);
    pick(slope, 3);
    TSCheckButton* in3 = nullptr;
    for (auto* b : shell.module_windows.window_of(selector)->findChildren<TSCheckButton*>())
        if (const parameterlist* r = ctx.row(b->para_idx()); r && r->display_text == "Select" && r->level_link == 2)
            in3 = b;
    ASSERT_NE(in3, nullptr);
    QTest::mouseClick(in3, Qt::LeftButton);
    TComponentForm* faders = second_level_window(mixer);
    ASSERT_NE(faders, nullptr);
    TDovirivBar* fader = nullptr;
    for (auto* f : faders->findChildren<TDovirivBar*>())
        if (const parameterlist* r = ctx.row(f->para_idx()); r && r->level_link == 0)
            fader = f;
    ASSERT_NE(fader, nullptr);
    drag(fader);
    send_queued();

    // The rows set, with their values and the words the processor took on line.
    std::map<int, float> set;
    std::map<uint16_t, uint16_t> taken;
    for (int r = 0; r < ctx.row_count(); ++r) {
        const parameterlist* p = ctx.row(r);
        if (p->output_target != 0 || p->value == before[size_t(r)])
            continue;
        set[r] = p->value;
        taken[uint16_t(p->dsp_address)] = sim().dsp_word(uint16_t(p->dsp_address));
        EXPECT_NE(sim().dsp_word(uint16_t(p->dsp_address)), image_word(as_compiled, uint16_t(p->dsp_address)))
            << p->name.constData();
    }
    // Threshold, Bypass, Slope, "In 1" released and "In 3" pressed, the fader.
    ASSERT_EQ(set.size(), 6u);

    // Off line, "Store preset" without a compile: the processor's preset holds the words taken
    // on line, every other word as compiled; the open document's tables follow.
    go_off_line();
    store_preset();
    const int slot = ctx.current_preset_slot();
    const QByteArray stored = sim().presets[size_t(slot)].dsp_table;
    ASSERT_EQ(stored.size(), as_compiled.size());
    for (const auto& [address, word] : taken) {
        EXPECT_EQ(image_word(stored, address), word) << std::hex << address;
        EXPECT_EQ(sim().dsp_word(address), word) << std::hex << address;
    }
    std::set<qsizetype> changed;
    for (const auto& [address, word] : taken)
        changed.insert(param_word_index(address));
    for (qsizetype k = 0; 2 * k + 1 < stored.size(); ++k) {
        if (!changed.count(k)) {
            EXPECT_EQ(word_at_index(stored, k), word_at_index(as_compiled, k)) << "word " << k;
        }
    }
    QByteArray now;
    shell.link_design.build_dsp_table(&now);
    EXPECT_TRUE(now == stored);
    EXPECT_TRUE(get_dsp_image(design().tables.pools, 0, image_header_s{uint16_t(slot), 0, platform::path_bytes(before_path)})
                == stored);
    QByteArray mcu;
    shell.link_design.build_mcu_table(&mcu);
    EXPECT_TRUE(sim().presets[size_t(slot)].mcu_table == mcu);
    MainForm->documents().hooks().file_dialog = [&](const file_dialog_request_s&) { return after_path; };
    ASSERT_TRUE(MainForm->documents().file_save_as());
    go_off_line();

    // A fresh start opens the design saved before the values were set: "Data synchronize" finds
    // the processor in sync and every control shows the value set.
    restart_program();
    ASSERT_TRUE(MainForm->documents().load_design_file(before_path)) << boxes.describe();
    for (dsp_node_s* m : design().modules())
        shell.module_windows.show(m);
    ASSERT_NE(second_level_window(module_at(module_types::kBigMixer, 440, 20)), nullptr);
    for (const auto& [row, value] : set)
        EXPECT_NE(ctx.row(row)->value, value) << ctx.row(row)->name.constData() << " as saved before";
    synchronise();
    for (const auto& [row, value] : set) {
        EXPECT_FLOAT_EQ(ctx.row(row)->value, value) << ctx.row(row)->name.constData();
        EXPECT_FLOAT_EQ(shown(row), value) << ctx.row(row)->name.constData();
    }

    // The design saved after the store holds the tables stored (its own file name apart).
    go_off_line();
    ctx.set_design_modified(0);
    ASSERT_TRUE(MainForm->documents().load_design_file(after_path)) << boxes.describe();
    const QByteArray saved = get_dsp_image(design().tables.pools, 0, image_header_s{uint16_t(slot), 0, {}});
    ASSERT_EQ(saved.size(), stored.size());
    EXPECT_TRUE(saved.mid(device_image::kDspHeaderBytes) == stored.mid(device_image::kDspHeaderBytes));
    for (const auto& [row, value] : set)
        EXPECT_FLOAT_EQ(ctx.row(row)->value, value) << ctx.row(row)->name.constData();
}
