// What the processor gets when the user operates the started program: the simulator's memory
// word of every control changed as a user changes it, with the field that control sets and
// every other field of the word as compiled.
#include "program_with_processor.h"
#include "support/pump.h"

#include "app/msg_form.h"
#include "comm/link_session.h"
#include "comm/ui/connect_form.h"
#include "controls/scheck_button.h"
#include "designer/component_form.h"
#include "dsp/compile_driver.h"
#include "dsp/device_images.h"
#include "dsp/ui/design_online.h"
#include "dsp/ui/dspd_form.h"
#include "tools/procsim/procsim_pty.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

constexpr int32_t kInputType = 49;
constexpr int32_t kOutputType = 52;
constexpr int32_t kMixer4Type = 32;

// The word at a DSP0 parameter address in a DSP image (memory order).
uint16_t image_word(const QByteArray& image, uint16_t address)
{
    const qsizetype w = device_image::kDspListStartWord + pool_layout::cmd_rt_size + pool_layout::cmd_nrt_size
                        + (qsizetype(address) - qsizetype(pool_layout::dsp0_param));
    if (w < 0 || 2 * w + 1 >= image.size())
        return 0;
    return uint16_t(uint8_t(image[2 * w]) | (uint8_t(image[2 * w + 1]) << 8));
}

} // namespace

class ProcessorWords : public ProgramWithProcessor {
protected:
    DspDesign& design() { return current_dsp_window()->design(); }

    // Input -> module -> Output over every pin the Input and Output offer, compiled, held by the
    // processor in the open slot.
    dsp_node_s* compile_with(int32_t type)
    {
        DspDesign& d = design();
        dsp_node_s* in = d.add_module(kInputType, QByteArray(), false, 0, 20, 20);
        dsp_node_s* m = d.add_module(type, QByteArray(), false, 0, 160, 20);
        dsp_node_s* out = d.add_module(kOutputType, QByteArray(), false, 0, 400, 20);
        if (!in || !m || !out)
            return nullptr;
        for (dsp_node_s* n : {in, m, out})
            d.create_component_form(n, QByteArray());
        for (int i = 0; i < m->input_count; ++i)
            d.connect(in, i % in->output_count, m, i);
        for (int o = 0; o < m->output_count && o < out->input_count; ++o)
            d.connect(m, o, out, o);
        d.design_changed(0);
        ctx.current_file_name = QStringLiteral("/tmp/processor_words.orv");
        QString error;
        if (compile_design(d, 1, nullptr, &error) != 0) {
            ADD_FAILURE() << error.toStdString();
            return nullptr;
        }
        shell.link_design.build_dsp_table(&compiled);
        QByteArray mcu;
        shell.link_design.build_mcu_table(&mcu);
        sim().presets[size_t(current_preset_slot)] = ProcSim::Preset{compiled, mcu, {}, true};
        sim().apply_preset_system_words();
        return m;
    }
    bool in_sync() const
    {
        return shell.panel_actions.control_radio_checked() && shell.link.device_on_line()
               && !shell.link.sync().in_progress();
    }
    void synchronise()
    {
        shell.panel_actions.set_control_radio(false);
        Connect_Form->on_RzBitBtn->click();
        ASSERT_TRUE(run_until([this] { return in_sync() || shell.status_dialogs.status_dialog_open; }));
        ASSERT_TRUE(in_sync());
        // The words read back are in the rows.
        ASSERT_TRUE(run_until([this] {
            link().clock().tick(link().access().AdrTimer);
            return MSGForm->MSG_RzRichEdit->toPlainText().contains(QStringLiteral("Read function values success"));
        }));
        while (current_dsp_window()->Tm_display->enabled())
            current_dsp_window()->online().Tm_displayTimer();
    }
    // Sends what the output queue holds and waits until the processor took it.
    void send_queued()
    {
        shell.output_queue.tick();
        ASSERT_TRUE(run_until([this] { return link().engine().tx_queue().empty() && !link().engine().awaiting_ack; }));
    }
    // The module window's check button bound to the row with this display text and pin.
    TSCheckButton* button_of(dsp_node_s* m, const char* text, int output)
    {
        TComponentForm* w = shell.module_windows.window_of(m);
        if (!w)
            return nullptr;
        for (auto* b : w->findChildren<TSCheckButton*>())
            if (const parameterlist* r = ctx.row(b->para_idx()); r && r->display_text == text && r->level_channel == output)
                return b;
        return nullptr;
    }

    QByteArray compiled; // the DSP image the processor holds
};

// The Mixer 4x4's output mutes share one word: a press sets its bit and keeps the others, a
// second press clears it again.
TEST_F(ProcessorWords, OneBitButtonWritesItsWholeWord)
{
    dsp_node_s* mixer = compile_with(kMixer4Type);
    ASSERT_NE(mixer, nullptr);
    shell.module_windows.show(mixer);
    synchronise();
    TSCheckButton* mute = button_of(mixer, "Mute", 0);
    ASSERT_NE(mute, nullptr);
    const parameterlist& row = *ctx.row(mute->para_idx());
    ASSERT_GE(row.dsp_bit, 0);
    const uint16_t address = uint16_t(row.dsp_address);
    const uint16_t word = image_word(compiled, address);
    const uint16_t bit = uint16_t(1u << row.dsp_bit);
    ASSERT_EQ(word & bit, 0);

    QTest::mouseClick(mute, Qt::LeftButton);
    ASSERT_TRUE(mute->Down());
    send_queued();
    EXPECT_EQ(sim().dsp_word(address), word | bit);

    QTest::mouseClick(mute, Qt::LeftButton);
    ASSERT_FALSE(mute->Down());
    send_queued();
    EXPECT_EQ(sim().dsp_word(address), word);
}
