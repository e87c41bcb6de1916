// What the processor gets when the user operates the started program: the simulator's memory
// word of every control changed as a user changes it, with the field that control sets and
// every other field of the word as compiled.
#include "program_with_processor.h"
#include "support/pump.h"

#include "app/msg_form.h"
#include "comm/link_session.h"
#include "comm/retrieve_steps.h"
#include "comm/store_steps.h"
#include "comm/ui/config_form.h"
#include "comm/ui/connect_form.h"
#include "controls/orv_combo_box.h"
#include "controls/scheck_button.h"
#include "core/doc/document_commands.h"
#include "designer/component_form.h"
#include "dsp/compile_driver.h"
#include "dsp/device_images.h"
#include "dsp/ui/design_online.h"
#include "dsp/ui/dspd_form.h"
#include "platform/probe_port.h"
#include "platform/serial_port.h"
#include "tools/procsim/procsim_pty.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

constexpr int32_t kInputType = 49;
constexpr int32_t kOutputType = 52;
constexpr int32_t kMixer4Type = 32;
constexpr int32_t kDelayType = 4;
constexpr int32_t kHighLowPassType = 72;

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
    dsp_node_s* compile_with(std::initializer_list<int32_t> types)
    {
        DspDesign& d = design();
        dsp_node_s* in = d.add_module(kInputType, QByteArray(), false, 0, 20, 20);
        if (!in)
            return nullptr;
        d.create_component_form(in, QByteArray());
        dsp_node_s* prev = in;
        dsp_node_s* first = nullptr;
        int x = 160;
        for (int32_t type : types) {
            dsp_node_s* m = d.add_module(type, QByteArray(), false, 0, x, 20);
            if (!m)
                return nullptr;
            x += 140;
            d.create_component_form(m, QByteArray());
            for (int i = 0; i < m->input_count; ++i)
                d.connect(prev, i % prev->output_count, m, i);
            prev = m;
            if (!first)
                first = m;
        }
        dsp_node_s* out = d.add_module(kOutputType, QByteArray(), false, 0, x, 20);
        if (!out)
            return nullptr;
        d.create_component_form(out, QByteArray());
        for (int o = 0; o < prev->output_count && o < out->input_count; ++o)
            d.connect(prev, o, out, o);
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
        return first;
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

    // The module window's combo box bound to the row with this display text.
    TORVComboBox* combo_of(dsp_node_s* m, const char* text)
    {
        TComponentForm* w = shell.module_windows.window_of(m);
        if (!w)
            return nullptr;
        for (auto* c : w->findChildren<TORVComboBox*>())
            if (const parameterlist* r = ctx.row(c->para_idx()); r && r->display_text == text)
                return c;
        return nullptr;
    }
    // Opens the list, picks an entry and closes it, as the user does.
    static void pick(TORVComboBox* c, int index)
    {
        c->showPopup();
        c->setCurrentIndex(index);
        c->hidePopup();
    }
    // A module of the open design by its type.
    dsp_node_s* module_of(int32_t type)
    {
        for (dsp_node_s* m : design().modules())
            if (m->type && m->type->type_id == type)
                return m;
        return nullptr;
    }
    // The probe finds the processor on its port (where a retrieve or store off line looks).
    void identify()
    {
        ASSERT_TRUE(link().clock().tick(link().scanner().Connect_Timer));
        ASSERT_TRUE(pump_until([this] { return link().scanner().probe_handle->bytes_available() >= 9; }));
        while (link().clock().tick(link().scanner().Test_Timer)) {
        }
    }
    // The link off line, a new empty design (nothing of the old one left in the program), then
    // "Retrieve preset" until it ended.
    void retrieve_into_a_fresh_design()
    {
        link().go_off_line();
        ASSERT_TRUE(run_until([this] { return !link().Series_Comm->is_open(); }));
        design_modified = 0;
        ASSERT_TRUE(MainForm->documents().file_new());
        ASSERT_TRUE(ctx.parameter_table.empty());
        shell.panel_actions.set_control_radio(false);
        identify();
        MainForm->findChild<QAction*>("Reverse1")->trigger();
        RetrieveSteps& r = *shell.retrieve;
        for (int i = 0; i < 60 && r.running(); ++i) {
            run_until([this] { return link().engine().tx_queue().empty() && !link().engine().awaiting_ack; }, 300);
            run_until([this] {
                const table_upload_s& u = link().sync().upload();
                return !u.dsp_upload_running && !u.mcu_upload_running;
            }, 300);
            link().clock().tick(link().ReStore_Timer);
        }
        ASSERT_FALSE(r.running());
        ASSERT_TRUE(MSGForm->MSG_RzRichEdit->toPlainText().contains(QStringLiteral("Reverse success")))
            << MSGForm->MSG_RzRichEdit->toPlainText().toStdString();
    }

    QByteArray compiled; // the DSP image the processor holds
};

// The Mixer 4x4's output mutes share one word: a press sets its bit and keeps the others, a
// second press clears it again.
TEST_F(ProcessorWords, OneBitButtonWritesItsWholeWord)
{
    dsp_node_s* mixer = compile_with({kMixer4Type});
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

// A filter's response (a two-bit field) and a delay's bypass set on line reach the processor
// in words of their own; a design retrieved into a program that never saw it shows them.
TEST_F(ProcessorWords, RetrievedDesignShowsWhatTheProcessorRuns)
{
    ASSERT_NE(compile_with({kHighLowPassType, kDelayType}), nullptr);
    synchronise();
    dsp_node_s* filter = module_of(kHighLowPassType);
    dsp_node_s* delay = module_of(kDelayType);
    TORVComboBox* kind = combo_of(filter, "Kind");
    TSCheckButton* bypass = button_of(delay, "Bypass", -1);
    ASSERT_TRUE(kind && bypass);
    const parameterlist& kind_row = *ctx.row(kind->para_idx());
    const parameterlist& bypass_row = *ctx.row(bypass->para_idx());
    ASSERT_EQ(kind_row.dsp_bit, -1);
    ASSERT_GE(bypass_row.dsp_bit, 0);
    const uint16_t kind_address = uint16_t(kind_row.dsp_address);
    const uint16_t bypass_address = uint16_t(bypass_row.dsp_address);
    const uint16_t bypass_word = image_word(compiled, bypass_address);
    const uint16_t bit = uint16_t(1u << bypass_row.dsp_bit);
    ASSERT_EQ(bypass_word & bit, 0);

    pick(kind, 2); // "Bessel"
    QTest::mouseClick(bypass, Qt::LeftButton);
    send_queued();
    EXPECT_EQ(sim().dsp_word(kind_address), 2);
    EXPECT_EQ(sim().dsp_word(bypass_address), bypass_word | bit);

    retrieve_into_a_fresh_design();
    filter = module_of(kHighLowPassType);
    delay = module_of(kDelayType);
    ASSERT_TRUE(filter && delay);
    kind = combo_of(filter, "Kind");
    bypass = button_of(delay, "Bypass", -1);
    ASSERT_TRUE(kind && bypass);
    EXPECT_EQ(kind->currentText(), "Bessel");
    EXPECT_FLOAT_EQ(ctx.row(kind->para_idx())->value, 2.0f);
    EXPECT_TRUE(bypass->Down());
}
