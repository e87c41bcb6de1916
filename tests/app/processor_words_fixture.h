#pragma once
// The started program with the processor simulator, and what a user does to reach the
// processor: build and compile a design, store it ("Store preset") or synchronise with it
// ("Data synchronize"), operate the controls of the module windows, their second-level windows
// and the Monitor window (press, drag, step, pick), retrieve the preset into a design the
// program never saw ("Retrieve preset"). What the processor then holds is read from the
// simulator's memory and compared with what the compiler wrote and the rows were set to.
#include "program_with_processor.h"
#include "support/as_user.h"
#include "support/module_type_ids.h"
#include "support/pump.h"

#include "app/msg_form.h"
#include "comm/link_session.h"
#include "comm/retrieve_steps.h"
#include "comm/store_steps.h"
#include "comm/ui/config_form.h"
#include "comm/ui/connect_form.h"
#include "controls/bmp_knob.h"
#include "controls/dovirivbar.h"
#include "controls/orv_combo_box.h"
#include "controls/param_control.h"
#include "controls/scheck_button.h"
#include "controls/simple_controls.h"
#include "controls/up_down.h"
#include "core/doc/document_commands.h"
#include "core/value_word.h"
#include "designer/component_form.h"
#include "designer/image_form.h"
#include "dsp/compile_driver.h"
#include "dsp/device_images.h"
#include "dsp/ui/design_online.h"
#include "dsp/ui/dspd_form.h"
#include "platform/probe_line.h"
#include "platform/paths.h"
#include "platform/serial_port.h"
#include "tools/procsim/procsim_pty.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <map>
#include <vector>

namespace words {

// The word at a DSP0 parameter address in a DSP image (memory order).
inline uint16_t image_word(const QByteArray& image, uint16_t address)
{
    const qsizetype w = device_image::kDspListStartWord + pool_layout::cmd_rt_size + pool_layout::cmd_nrt_size
                        + (qsizetype(address) - qsizetype(pool_layout::dsp0_param));
    if (w < 0 || 2 * w + 1 >= image.size())
        return 0;
    return uint16_t(uint8_t(image[2 * w]) | (uint8_t(image[2 * w + 1]) << 8));
}

// What the processor is to hold for a row's value: the bits of its field and their mask. Worked
// out here from the value word and the row's binding, apart from the program's own composing.
struct field_s {
    uint16_t mask = 0;
    uint16_t bits = 0;
};
inline field_s expected_field(const parameterlist& r)
{
    if (r.dsp_bit >= 0) {
        const uint16_t bit = uint16_t(1u << r.dsp_bit);
        return {bit, int(std::trunc(r.value)) & 1 ? bit : uint16_t(0)};
    }
    const float v = r.conversion == 0 ? r.value * 48.0f : r.value;
    if (r.digits != 0) {
        uint32_t w = 0;
        EXPECT_TRUE(encode_scaled_value(r.scale_mode, v, r.digits, &w)) << r.display_text.constData() << " " << v;
        return {0xFFFF, uint16_t(w)};
    }
    return {0xFFFF, uint16_t(int64_t(std::trunc(double(v))) & 0xFFFF)};
}

} // namespace words

class ProcessorWords : public ProgramWithProcessor {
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
    DspDesign& design() { return current_dsp_window()->design(); }
    QString status_log() const { return MSGForm->MSG_RzRichEdit->toPlainText(); }

    // Compiles the open design; the image the processor is to hold goes to `compiled`.
    void compile_open_design()
    {
        ctx.current_file_name = platform::program_file(QStringLiteral("processor_words.orv"));
        QString error;
        ASSERT_EQ(compile_design(design(), 1, nullptr, &error), 0) << error.toStdString();
        shell.link_design.build_dsp_table(&compiled);
    }
    // The processor holds the compiled design in the open slot (as after an earlier store).
    void hold_compiled_design()
    {
        QByteArray mcu;
        shell.link_design.build_mcu_table(&mcu);
        sim().presets[size_t(ctx.current_preset_slot())] = ProcSim::Preset{compiled, mcu, {}, true};
        sim().apply_preset_system_words();
    }
    // Input -> the types one after the other -> Output, every input of a module fed, compiled
    // and held by the processor; the first module of the types.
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
        compile_open_design();
        hold_compiled_design();
        return first;
    }

    // "Data synchronize": on line in sync, the words read back in the rows. (The bounds leave
    // room for a processor whose answers are paced as on its serial line, on a busy machine.)
    void synchronise()
    {
        shell.panel_actions.set_control_radio(false);
        Connect_Form->on_RzBitBtn->click();
        ASSERT_TRUE(run_until([this] { return in_sync() || shell.status_dialogs.status_dialog_open; }, 20000))
            << "not in sync after 20 s: " << status_log().toStdString();
        ASSERT_TRUE(in_sync()) << status_log().toStdString();
        // The read-back timer ticks once every read has been answered (a tick while one is
        // still on its way counts toward the read's time-out).
        ASSERT_TRUE(run_until([this] {
            if (link().access().marks.dsp_read_pending.empty())
                link().clock().tick(link().access().AdrTimer);
            return status_log().contains(QStringLiteral("Read function values success"));
        }, 20000)) << "the values were not read back within 20 s: " << status_log().toStdString();
        for (int i = 0; i < 1000 && current_dsp_window()->Tm_display->enabled(); ++i)
            current_dsp_window()->online().Tm_displayTimer();
        ASSERT_FALSE(current_dsp_window()->Tm_display->enabled()) << "the read values were not all shown";
    }
    // The link off line (the status log starts afresh for the next step).
    void go_off_line()
    {
        link().go_off_line();
        ASSERT_TRUE(run_until([this] { return !link().Series_Comm->is_open(); }));
        MSGForm->MSG_RzRichEdit->clear();
    }
    // "Store preset" off line: the store window's steps until the program is on line in sync.
    void store_preset()
    {
        identify();
        MainForm->findChild<QAction*>("Configure1")->trigger();
        TConfigForm* w = shell.windows.ConfigForm;
        ASSERT_TRUE(w->isVisible());
        w->Store_Btn->click();
        run_store_steps(w->steps());
        EXPECT_EQ(w->STM_RzLabel->text(), "Successful") << status_log().toStdString();
        w->close();
        ASSERT_TRUE(in_sync());
    }
    // A new empty design (nothing of the old one left in the program), then "Retrieve preset"
    // until it ended; the link is on line with the rebuilt design.
    void retrieve_into_a_fresh_design()
    {
        go_off_line();
        ctx.set_design_modified(0);
        ASSERT_TRUE(MainForm->documents().file_new());
        ASSERT_TRUE(ctx.parameter_table.empty());
        shell.panel_actions.set_control_radio(false);
        identify();
        MainForm->findChild<QAction*>("Reverse1")->trigger();
        run_retrieve_steps();
        ASSERT_TRUE(status_log().contains(QStringLiteral("Reverse success"))) << status_log().toStdString();
        ASSERT_TRUE(boxes.calls.empty()) << boxes.describe();
    }
    // The words the program wrote to `address`, in order, from frame `from` of sent().
    std::vector<uint16_t> writes_of(uint16_t address, size_t from) const
    {
        std::vector<uint16_t> out;
        const auto s = sent();
        for (size_t k = from; k < s.size(); ++k) {
            const QByteArray& p = s[k];
            if (uint8_t(p[0]) != 0xF2)
                continue;
            for (int i = 2; i + 3 < p.size(); i += 4)
                if (((uint8_t(p[i]) << 8) | uint8_t(p[i + 1])) == address)
                    out.push_back(uint16_t((uint8_t(p[i + 2]) << 8) | uint8_t(p[i + 3])));
        }
        return out;
    }

    // Sends what the output queue holds and waits until the processor took it.
    void send_queued()
    {
        shell.output_queue.tick();
        ASSERT_TRUE(run_until([this] { return link().engine().tx_queue().empty() && !link().engine().awaiting_ack; }));
    }

    // ---- controls --------------------------------------------------------------------------------
    // The module window's control of a class bound to the row with this display text (and, when
    // not -2, this output pin).
    template <class Control>
    Control* control_of(dsp_node_s* m, const char* text, int output = -2)
    {
        TComponentForm* w = shell.module_windows.window_of(m);
        if (!w)
            return nullptr;
        for (auto* c : w->findChildren<Control*>())
            if (const parameterlist* r = ctx.row(c->para_idx());
                r && r->display_text == text && (output == -2 || r->level_channel == output))
                return c;
        return nullptr;
    }
    // A click on the box opens its list, a click on the entry chooses it.
    static void pick(TORVComboBox* c, int index)
    {
        ASSERT_TRUE(as_user::pick_by_click(c, index));
    }
    // One click on the knob's up arrow (down at its maximum).
    static void step(TBMPKnob* k)
    {
        TUpDown* arrows = k->up_down();
        const bool up = k->Position() < k->Max();
        QTest::mouseClick(arrows, Qt::LeftButton, Qt::NoModifier,
                          QPoint(up ? arrows->width() - 4 : 4, arrows->height() / 2));
    }
    // The fader's thumb dragged 20 pixels along its track (back at its maximum).
    static void drag(TDovirivBar* f)
    {
        const bool horizontal = f->Orientation() == fader_orientation::Horizontal;
        const rect_s t = f->thumb_rect();
        const QPoint at((t.left + t.right) / 2, (t.top + t.bottom) / 2);
        const int along = f->Position() < f->Max() ? 20 : -20;
        const QPoint to = at + (horizontal ? QPoint(along, 0) : QPoint(0, -along));
        QTest::mousePress(f, Qt::LeftButton, Qt::NoModifier, at);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), f->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(f, &move);
        QTest::mouseRelease(f, Qt::LeftButton, Qt::NoModifier, to);
    }
    // A module of the open design by its type and place.
    dsp_node_s* module_at(int32_t type, int x, int y)
    {
        for (dsp_node_s* m : design().modules())
            if (m->type && m->type->type_id == type && m->x == x && m->y == y)
                return m;
        return nullptr;
    }

    QByteArray compiled; // the DSP image of the last compile
};
