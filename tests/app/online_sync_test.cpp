// The whole program going on line in sync with the processor simulator on a pseudo-terminal:
// a compiled design that the processor holds comes on line for operation (status log, link
// pane, control mode, variables read back, meters registered again, knobs drive the
// processor, meter and MCU reports move the module window's controls); a preset that differs
// is offered or refused; preset changes at the processor and in the preset window are
// followed on line.
#include "support/file_bytes.h"
#include "support/as_user.h"
#include "support/module_type_ids.h"
#include "support/pump.h"
#include "support/gallery.h"
#include "program_with_processor.h"

#include "admin/ath_state.h"
#include "app/msg_form.h"
#include "app/msgbx_form.h"
#include "comm/link_sync.h"
#include "comm/link_session.h"
#include "comm/ui/connect_form.h"
#include "controls/bmp_knob.h"
#include "controls/brix_imled.h"
#include "controls/ledbar.h"
#include "controls/param_control.h"
#include "core/ui/fm_preset_form.h"
#include "designer/component_form.h"
#include "designer/graph/eqgrp_form.h"
#include "designer/mode_form.h"
#include "dsp/compile_driver.h"
#include "dsp/online_rows.h"
#include "dsp/ui/design_online.h"
#include "dsp/ui/dspd_form.h"
#include "platform/paths.h"
#include "platform/serial_port.h"
#include "tools/procsim/procsim_pty.h"

#include <QComboBox>
#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <set>

namespace {
// The link as the design's parameter rows and its display list reach it.
ParameterWriter& design_writer(LinkSession& link) { return link; }
DisplayListSync& design_display_list(LinkSession& link) { return link; }

// What the status dialog's buttons asked for.
struct RecordingSeams : StatusDialogHooks {
    int stores = 0;
    int retrieves = 0;
    void store_open_preset() override { ++stores; }
    bool reverse_dsp_table() override
    {
        ++retrieves;
        return false;
    }
};

} // namespace

class OnLineProgram : public ProgramWithProcessor {
protected:
    DspDesign& design() { return current_dsp_window()->design(); }

    // Builds Input -> Output in the open slot, compiles it and lets the processor hold it in
    // the same preset.
    void compile_in_current_slot()
    {
        DspDesign& d = design();
        in = d.add_module(kInputType, QByteArray(), false, 0, 20, 20);
        ASSERT_NE(in, nullptr);
        d.create_component_form(in, QByteArray());
        out = d.add_module(kOutputType, QByteArray(), false, 0, 300, 20);
        ASSERT_NE(out, nullptr);
        d.create_component_form(out, QByteArray());
        ASSERT_NE(d.connect(in, 0, out, 0), nullptr);
        d.design_changed(0);
        ctx.current_file_name = platform::program_file(QStringLiteral("online_sync.orv"));
        QString error;
        ASSERT_EQ(compile_design(d, 1, nullptr, &error), 0) << error.toStdString();
        ASSERT_EQ(ctx.design_compiled(), 1);
        hold_current_design(ctx.current_preset_slot());
    }
    void hold_current_design(int slot)
    {
        QByteArray dsp, mcu;
        shell.link_design.build_dsp_table(&dsp);
        shell.link_design.build_mcu_table(&mcu);
        ASSERT_FALSE(dsp.isEmpty());
        sim().presets[size_t(slot)] = ProcSim::Preset{dsp, mcu, {}, true};
        sim().apply_preset_system_words();
    }
    QStringList status_log() const { return MSGForm->MSG_RzRichEdit->toPlainText().split('\n'); }
    bool port_closed() { return !link().Series_Comm->is_open(); }
    TComponentForm* input_window() { return shell.module_windows.window_of(in); }
    void synchronise()
    {
        shell.panel_actions.set_control_radio(false);
        Connect_Form->on_RzBitBtn->click();
        ASSERT_TRUE(run_until([this] { return in_sync() || shell.status_dialogs.status_dialog_open; }))
            << status_log().join('\n').toStdString();
    }

    dsp_node_s* in = nullptr;
    dsp_node_s* out = nullptr;
};

TEST_F(OnLineProgram, ProcessorHoldingTheDesignComesOnLineForOperation)
{
    compile_in_current_slot();
    shell.module_windows.show(in);
    ASSERT_TRUE(input_window()->isVisible());
    ModeForm->show();

    synchronise();
    ASSERT_TRUE(in_sync());
    ASSERT_TRUE(wait_link_quiet(link())); // boxes are shown from the event loop
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
    EXPECT_FALSE(shell.status_dialogs.status_dialog_open);

    const QStringList log = status_log();
    const qsizetype name_at = log.indexOf("System File Name:");
    ASSERT_GE(name_at, 0) << log.join('\n').toStdString();
    EXPECT_EQ(log.value(name_at + 1), "online_sync.orv");
    EXPECT_EQ(log.value(name_at + 2), "Sample Rate: 48k");
    EXPECT_EQ(MSGForm->CON_RzGlyphStatus->text(), "Communication on");
    EXPECT_EQ(MSGForm->CON_RzGlyphStatus->image_index(), 1);
    EXPECT_EQ(Connect_Form->status_line(), "Machine on " + sim_pty->device_path());
    EXPECT_EQ(Connect_Form->windowTitle(), "Data synchronize");
    EXPECT_FALSE(MainForm->RzCB_sample_rate->isEnabled());
    EXPECT_TRUE(shell.panel_actions.control_radio_checked());
    // Control mode: the layout items of the module windows' controls are hidden, the tool
    // window too.
    auto* popup_knob = input_window()->findChild<TBMPKnob*>();
    ASSERT_NE(popup_knob, nullptr);
    EXPECT_FALSE(popup_knob->popup_item(QStringLiteral("&Copy"))->isVisible());
    EXPECT_FALSE(ModeForm->isVisible());

    // Every variable DSP address is read back (space 2), each once.
    const read_variable_request_s want = current_dsp_window()->online().read_variables();
    ASSERT_FALSE(want.dsp_addresses.empty());
    std::multiset<uint16_t> asked;
    ASSERT_TRUE(run_until([&] {
        asked.clear();
        for (const QByteArray& p : sent())
            if (uint8_t(p[0]) == 0xF0 && uint8_t(p[1]) == 0x02)
                for (int i = 2; i + 1 < p.size(); i += 2)
                    asked.insert(uint16_t((uint8_t(p[i]) << 8) | uint8_t(p[i + 1])));
        return asked.size() >= want.dsp_addresses.size();
    }));
    EXPECT_EQ(asked, std::multiset<uint16_t>(want.dsp_addresses.begin(), want.dsp_addresses.end()));
    // The read-back timer ticks once every read has been answered (a tick while one is still
    // on its way counts toward the read's time-out).
    ASSERT_TRUE(run_until([this] {
        if (link().access().marks.dsp_read_pending.empty())
            link().clock().tick(link().access().AdrTimer);
        return status_log().contains("Read function values success ");
    }));

    // The open module window's meters are registered again from position 0.
    std::vector<uint16_t> meters;
    for (QWidget* w : input_window()->findChildren<QWidget*>())
        if (qobject_cast<TLedBar*>(w) || qobject_cast<TBrix_imled*>(w))
            if (const parameterlist* r = ctx.row(as_param_control(w)->para_idx()); r && r->output_target == 0)
                if (std::find(meters.begin(), meters.end(), uint16_t(r->dsp_address)) == meters.end())
                    meters.push_back(uint16_t(r->dsp_address));
    ASSERT_FALSE(meters.empty());
    QByteArray first_add;
    for (const QByteArray& p : sent())
        if (uint8_t(p[0]) == 0xE8) {
            first_add = p;
            break;
        }
    ASSERT_FALSE(first_add.isEmpty());
    EXPECT_EQ(uint8_t(first_add[1]), 0) << "from position 0";
    EXPECT_EQ((uint16_t(uint8_t(first_add[2])) << 8) | uint8_t(first_add[3]), meters[0]);
    EXPECT_EQ(design().tables.display_list.size(), int(meters.size()));

    // Turning a knob writes its DSP word (F2, space DSP 0 + 1, plus 1 above 0x7FFF).
    auto* knob = input_window()->findChild<TBMPKnob*>();
    ASSERT_NE(knob, nullptr);
    const parameterlist& knob_row = *ctx.row(knob->para_idx());
    ASSERT_TRUE(as_user::type_and_return(knob->edit_box(), QStringLiteral("5")));
    shell.output_queue.tick();
    QByteArray write;
    ASSERT_TRUE(run_until([&] {
        for (const QByteArray& p : sent())
            if (uint8_t(p[0]) == 0xF2)
                write = p;
        return !write.isEmpty();
    }));
    const uint16_t knob_address = uint16_t(knob_row.dsp_address);
    EXPECT_EQ(uint8_t(write[1]), (knob_address & 0x8000) ? 2 : 1);
    EXPECT_EQ((uint16_t(uint8_t(write[2])) << 8) | uint8_t(write[3]), knob_address);
    EXPECT_EQ(sim().dsp_word(knob_address), (uint16_t(uint8_t(write[4])) << 8) | uint8_t(write[5]));

    // Meter reports move the level meters.
    auto* meter = input_window()->findChild<TLedBar*>();
    ASSERT_NE(meter, nullptr);
    // The processor reports the meters of its display list; the list may still be on its way
    // (a resend clears it first), so it reports again until the meter has moved.
    // From the minimum: a report that arrived earlier may already have moved it.
    shell.controls.reset_meters();
    const float before = meter->Position();
    ASSERT_TRUE(run_until([&] {
        sim().move_meters();
        current_dsp_window()->Tm_display->tick();
        return meter->Position() != before;
    }));

    // An MCU report lights its lamp: the "Signal_in" lamp of channel 1 (bit 0 of its word).
    TBrix_imled* lamp = nullptr;
    for (auto* l : input_window()->findChildren<TBrix_imled*>())
        if (const parameterlist* r = ctx.row(l->para_idx()); r && r->display_text == "Signal_in" && r->level_channel == 0)
            lamp = l;
    ASSERT_NE(lamp, nullptr);
    int lamp_address = -1;
    for (const auto& bucket : design().tables.hash.mcu)
        for (const auto& e : bucket)
            if (e.row == lamp->para_idx())
                lamp_address = e.address;
    ASSERT_GE(lamp_address, 0);
    EXPECT_FALSE(lamp->Checked());
    sim().report_mcu_word(uint16_t(lamp_address), 0x0001);
    ASSERT_TRUE(pump_until([&] { return lamp->Checked(); }));

    save_gallery(Connect_Form, QStringLiteral("connect_on_line"));
    save_gallery(input_window(), QStringLiteral("module_input_on_line"));

    // Off line: the pane, the caption and the name follow.
    Connect_Form->off_RzBitBtn->click();
    ASSERT_TRUE(run_until([this] { return port_closed(); }));
    EXPECT_EQ(MSGForm->CON_RzGlyphStatus->text(), "Communication off");
    EXPECT_EQ(Connect_Form->windowTitle(), "Communication off");
    EXPECT_TRUE(link().sync().system_file_name().isEmpty());
    EXPECT_TRUE(MainForm->RzCB_sample_rate->isEnabled());
    EXPECT_TRUE(popup_knob->popup_item(QStringLiteral("&Copy"))->isVisible()) << "edit mode again";
    EXPECT_LT(meter->Position(), 0.0f) << "meters reset to their minimum";

    shell.panel_actions.close_component_forms();
    EXPECT_FALSE(input_window()->isVisible());
}

// A value the program sends on line is on the line when the transmission step returns: the
// processor takes it while the program is still busy.
TEST_F(OnLineProgram, AValueSentOnLineIsOnTheLineWhenItIsSent)
{
    compile_in_current_slot();
    synchronise();
    ASSERT_TRUE(in_sync());
    ASSERT_TRUE(run_until([this] { return link().engine().tx_queue().empty() && !link().engine().awaiting_ack; }));
    sim_pty->poll();
    const size_t before = sim().received.size();
    const quint64 written = link().engine().frames_written();
    const uint16_t address = 0x0012, value = 5;
    design_writer(link()).write_dsp_values(0, &address, 1, &value);
    link().clock().tick(link().Tx_Witch);
    ASSERT_EQ(link().engine().frames_written(), written + 1);
    sim_pty->poll(); // what has reached the line, without running the event loop
    ASSERT_EQ(sim().received.size(), before + 1);
    EXPECT_NE(uint8_t(sim().received.back()[3]), 0xC0) << "the value's frame, not an acknowledgement";
}

TEST_F(OnLineProgram, DifferentPresetIsOfferedAndItsButtonsReachStoreAndRetrieve)
{
    compile_in_current_slot();
    // The processor holds another preset: one command word differs.
    ProcSim::Preset& p = sim().presets[0];
    p.dsp_table[38] = char(p.dsp_table[38] ^ 0x01);

    synchronise();
    ASSERT_TRUE(shell.status_dialogs.status_dialog_open);
    TMSGBX_Form* d = shell.status_dialogs.status_dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "Warning");
    EXPECT_EQ(d->RzLabel1->text(), "This preset does not match what is stored in the processor.\nWhat would you like to do?");
    QStringList captions;
    for (auto* b : d->findChildren<QPushButton*>())
        captions << b->text();
    captions.sort();
    EXPECT_EQ(captions, (QStringList{"Cancel", "Overwrite", "Retrieve"}));
    EXPECT_TRUE(status_log().contains("DSP table check fail."));
    save_gallery(d, QStringLiteral("status_dialog_mismatch"));

    RecordingSeams seams;
    StatusDialogHooks& before = shell.status_dialogs.seams();
    shell.status_dialogs.set_seams(&seams);
    auto press = [](TMSGBX_Form* dialog, const QString& caption) {
        for (auto* b : dialog->findChildren<QPushButton*>())
            if (b->text() == caption)
                b->click();
    };
    press(d, "Overwrite");
    EXPECT_EQ(seams.stores, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    shell.status_dialogs.rs232_status_dialog(QStringLiteral("Warning"), QStringLiteral("again"), 1);
    press(shell.status_dialogs.status_dialog(), "Retrieve");
    EXPECT_EQ(seams.retrieves, 1);
    shell.status_dialogs.set_seams(&before);
}

// Retrieve in the offer rebuilds the design from the processor's tables and gives the link back
// on line at once: its state, the status window's link pane, the connect window and the main
// window's port controls all show it before anything else happens.
TEST_F(OnLineProgram, RetrieveChosenInTheOfferIsOnLineAtOnceInEveryWindow)
{
    compile_in_current_slot();
    // The processor holds the preset with another parameter value in its MCU table.
    QByteArray& mcu = sim().presets[0].mcu_table;
    mcu[40] = char(mcu[40] ^ 0x01);
    synchronise();
    ASSERT_TRUE(shell.status_dialogs.status_dialog_open);
    for (auto* b : shell.status_dialogs.status_dialog()->findChildren<QPushButton*>())
        if (b->text() == "Retrieve")
            b->click();
    ASSERT_TRUE(status_log().contains("Reverse success.")) << status_log().join(QLatin1Char(10)).toStdString();
    EXPECT_EQ(link().state(), LinkState::OnLine);
    EXPECT_TRUE(link().device_on_line());
    EXPECT_FALSE(link().sync().in_progress());
    EXPECT_EQ(MSGForm->CON_RzGlyphStatus->text(), "Communication on");
    EXPECT_FALSE(Connect_Form->on_RzBitBtn->isEnabled());
    EXPECT_TRUE(Connect_Form->off_RzBitBtn->isEnabled());
    EXPECT_FALSE(MainForm->RzComboBox1->isEnabled());

    Connect_Form->off_RzBitBtn->click();
    ASSERT_TRUE(run_until([this] { return !link().Series_Comm->is_open(); }));
    EXPECT_EQ(MSGForm->CON_RzGlyphStatus->text(), "Communication off");
    EXPECT_TRUE(Connect_Form->on_RzBitBtn->isEnabled());
    EXPECT_TRUE(MainForm->RzComboBox1->isEnabled());
}

// While the offer is open the processor's preset is not known to match: nothing is written to
// it and no meter is registered, whatever the user turns or opens meanwhile; Escape is Cancel
// (the link goes off line).
TEST_F(OnLineProgram, NothingIsWrittenWhileTheOfferIsOpenAndEscapeCancels)
{
    compile_in_current_slot();
    sim().presets[0].dsp_table[38] = char(sim().presets[0].dsp_table[38] ^ 0x01);
    synchronise();
    ASSERT_TRUE(shell.status_dialogs.status_dialog_open);
    const size_t at_offer = sent().size();
    // The processor answers, but nothing the user does reaches it: the link does not show as on.
    EXPECT_TRUE(link().device_on_line());
    EXPECT_EQ(MSGForm->CON_RzGlyphStatus->text(), "Communication off");
    EXPECT_EQ(MSGForm->CON_RzGlyphStatus->image_index(), 0);

    // A knob turned, an F2 write asked for directly, a module window with meters opened.
    shell.module_windows.show(in);
    auto* knob = input_window()->findChild<TBMPKnob*>();
    ASSERT_NE(knob, nullptr);
    ASSERT_TRUE(as_user::type_and_return(knob->edit_box(), QStringLiteral("5")));
    shell.output_queue.tick();
    const uint16_t a = 0x0012;
    const uint16_t v = 7;
    EXPECT_EQ(design_writer(link()).write_dsp_values(0, &a, 1, &v), 0);
    EXPECT_EQ(design_writer(link()).write_mcu_values(0, &a, 1, &v), 0);
    EXPECT_FALSE(design_display_list(link()).may_register_meters());
    ASSERT_TRUE(run_until([this] { return link().engine().tx_queue().empty() && link_quiet(link()); }));
    ASSERT_TRUE(wait_link_quiet(link()));
    const std::vector<QByteArray> all = sent();
    for (size_t i = at_offer; i < all.size(); ++i) {
        const uint8_t code = uint8_t(all[i][0]);
        EXPECT_TRUE(code != 0xF2 && code != 0xE8 && code != 0xEA) << all[i].toHex(' ').toStdString();
    }

    // Escape: Cancel.
    QTest::keyClick(shell.status_dialogs.status_dialog(), Qt::Key_Escape);
    EXPECT_FALSE(shell.status_dialogs.status_dialog_open);
    ASSERT_TRUE(run_until([this] {
        link().clock().tick(link().Timer_200ms);
        return port_closed();
    }));
    EXPECT_EQ(sent().back(), hex("d0 02"));
    EXPECT_EQ(MSGForm->CON_RzGlyphStatus->text(), "Communication off");
}

// "Communication off" sends what the output queue still holds ahead of D0 02; a write that
// comes after it is refused with a line in the status log, never dropped in silence.
TEST_F(OnLineProgram, WritesAroundCommunicationOffAreSentOrRefusedAloud)
{
    compile_in_current_slot();
    shell.module_windows.show(in);
    synchronise();
    ASSERT_TRUE(in_sync());
    auto* knob = input_window()->findChild<TBMPKnob*>();
    ASSERT_NE(knob, nullptr);
    const uint16_t knob_address = uint16_t(ctx.row(knob->para_idx())->dsp_address);
    ASSERT_TRUE(as_user::type_and_return(knob->edit_box(), QStringLiteral("7")));
    ASSERT_FALSE(shell.output_queue.empty()) << "waits for the queue's 50 ms";

    Connect_Form->off_RzBitBtn->click();
    EXPECT_TRUE(shell.output_queue.empty()) << "flushed ahead of D0 02";
    const uint16_t a = 0x0012;
    const uint16_t v = 9;
    const uint16_t held = sim().dsp_word(a);
    ASSERT_NE(held, v);
    EXPECT_EQ(design_writer(link()).write_dsp_values(0, &a, 1, &v), 0);
    EXPECT_TRUE(status_log().contains("Write refused: the connection to the processor is closing."))
        << status_log().join('\n').toStdString();
    ASSERT_TRUE(run_until([this] { return port_closed(); }));
    const std::vector<QByteArray> all = sent();
    ASSERT_EQ(all.back(), hex("d0 02"));
    int knob_writes = 0;
    for (const QByteArray& p : all)
        if (uint8_t(p[0]) == 0xF2 && ((uint16_t(uint8_t(p[2])) << 8) | uint8_t(p[3])) == knob_address)
            ++knob_writes;
    EXPECT_EQ(knob_writes, 1);
    EXPECT_EQ(sim().dsp_word(a), held) << "the refused write never went out";
}

TEST_F(OnLineProgram, DifferentPresetRefusesAUserWhoMayNotModifyDesigns)
{
    compile_in_current_slot();
    sim().presets[0].dsp_table[38] = char(sim().presets[0].dsp_table[38] ^ 0x01);
    logged_user.rights &= ~right_modify_design;

    Connect_Form->on_RzBitBtn->click();
    ASSERT_TRUE(run_until([this] { return port_closed(); }));
    pump_until([this] { return !boxes.calls.empty(); }, 1000);
    ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
    EXPECT_EQ(boxes.calls[0].caption, "Error");
    EXPECT_EQ(boxes.calls[0].text, "This preset does not match what is stored in the process.\nYou can't connect this device.");
    EXPECT_EQ(sent().back(), hex("d0 02"));
    EXPECT_FALSE(shell.status_dialogs.status_dialog_open);
    EXPECT_EQ(MSGForm->CON_RzGlyphStatus->text(), "Communication off");
}

// The processor changes its preset by itself while on line: the program follows to that slot
// and comes back on line in sync with it.
TEST_F(OnLineProgram, PresetChangedAtTheProcessorIsFollowed)
{
    switch_slot(2);
    compile_in_current_slot();
    switch_slot(0);
    compile_in_current_slot();
    synchronise();
    ASSERT_TRUE(in_sync());

    sim().report_preset_change(2);
    ASSERT_TRUE(run_until([this] { return port_closed(); }));
    EXPECT_EQ(ctx.current_preset_slot(), 2);
    EXPECT_EQ(Fm_preset->RzCB_preset->currentText(), "Preset 3");
    EXPECT_TRUE(Fm_preset->Tm_check_offline->enabled());
    EXPECT_EQ(count_sent(hex("d0 02")), 1u);

    const size_t before = sent().size();
    Fm_preset->Tm_check_offline->tick();
    EXPECT_FALSE(Fm_preset->Tm_check_offline->enabled());
    ASSERT_TRUE(run_until([this] { return in_sync(); }));
    const auto s = sent();
    ASSERT_GT(s.size(), before + 2);
    EXPECT_EQ(s[before], hex("d0 01"));
    EXPECT_EQ(s[before + 1], hex("c4 22 02"));
    EXPECT_EQ(count_sent(hex("c4 40 01 02")), 1u);
    EXPECT_FALSE(shell.status_dialogs.status_dialog_open);
}

// The preset window switched while on line: D0 02, the close, then on line again with the new
// slot and a synchronisation of it.
TEST_F(OnLineProgram, PresetWindowChangeWhileOnLineSynchronisesTheNewSlot)
{
    switch_slot(1);
    compile_in_current_slot();
    switch_slot(0);
    compile_in_current_slot();
    synchronise();
    ASSERT_TRUE(in_sync());

    Fm_preset->RzCB_preset->setCurrentIndex(1);
    Fm_preset->RzCB_presetPropertiesCloseUp(1);
    EXPECT_EQ(ctx.current_preset_slot(), 1);
    ASSERT_TRUE(run_until([this] { return port_closed(); }));
    EXPECT_EQ(count_sent(hex("d0 02")), 1u);
    const auto closed_at = sent().size();
    Fm_preset->Tm_check_offline->tick();
    ASSERT_FALSE(Fm_preset->Tm_check_offline->enabled());
    ASSERT_TRUE(run_until([this] { return in_sync(); }));
    const auto s = sent();
    EXPECT_EQ(s[closed_at], hex("d0 01"));
    EXPECT_EQ(s[closed_at + 1], hex("c4 22 01"));
    EXPECT_EQ(count_sent(hex("c4 40 01 01")), 1u);
    EXPECT_EQ(count_sent(hex("c4 40 00 01")), 1u);
}

// While the link is still open the preset window's timer waits.
TEST_F(OnLineProgram, PresetWindowWaitsForTheLinkToClose)
{
    compile_in_current_slot();
    synchronise();
    ASSERT_TRUE(in_sync());
    Fm_preset->recheck_online();
    EXPECT_TRUE(link().sync().in_progress()) << "held until the new synchronisation";
    Fm_preset->Tm_check_offline->tick();
    EXPECT_TRUE(Fm_preset->Tm_check_offline->enabled()) << "still on line: nothing";
    ASSERT_TRUE(run_until([this] { return port_closed(); }));
    Fm_preset->Tm_check_offline->tick();
    EXPECT_FALSE(Fm_preset->Tm_check_offline->enabled());
    EXPECT_TRUE(link().Series_Comm->is_open()) << "on line again";
}

// A report of a preset the program does not have, or of the current one, changes nothing.
TEST_F(OnLineProgram, PresetReportsOfNoOtherSlotChangeNothing)
{
    int off_line = 0;
    QObject::connect(Fm_preset, &TFm_preset::off_line_requested, Fm_preset, [&] { ++off_line; });
    for (const int p : {5, 3, 0}) {
        SCOPED_TRACE(p);
        Fm_preset->on_device_preset(QByteArray::fromHex("6201") + char(p));
        EXPECT_EQ(ctx.current_preset_slot(), 0);
        EXPECT_EQ(Fm_preset->RzCB_preset->currentIndex(), 0);
        EXPECT_FALSE(Fm_preset->Tm_check_offline->enabled());
    }
    Fm_preset->on_device_preset(QByteArray::fromHex("62")); // too short: ignored
    EXPECT_EQ(off_line, 0);
    Fm_preset->on_device_preset(QByteArray::fromHex("620101"));
    EXPECT_EQ(ctx.current_preset_slot(), 1);
    EXPECT_EQ(Fm_preset->RzCB_preset->currentText(), "Preset 2");
    EXPECT_EQ(off_line, 1);
    EXPECT_TRUE(Fm_preset->Tm_check_offline->enabled());
}

// A design of the 96 kHz rate: the processor runs at 96k, the log says so and the main
// window's sample-rate selector follows the processor's table.
TEST_F(OnLineProgram, NinetySixKilohertzProcessorMovesTheSelector)
{
    ctx.set_sample_rate_code(1);
    MainForm->set_sample_rate_combo(1);
    compile_in_current_slot();
    // The selector shows 48k again without touching the compiled design.
    ctx.set_sample_rate_code(0);
    MainForm->set_sample_rate_combo(0);
    synchronise();
    ASSERT_TRUE(in_sync());
    EXPECT_TRUE(status_log().contains("Sample Rate: 96k"));
    EXPECT_EQ(ctx.sample_rate_code(), 1);
    EXPECT_EQ(MainForm->RzCB_sample_rate->currentIndex(), 1);
    EXPECT_EQ(ctx.design_compiled(), 1);
}

// A word read back from the processor for an equaliser row reaches the module's EQ window at
// the display tick: its band follows the row's new value.
TEST_F(OnLineProgram, ValuesFromTheProcessorMoveTheEqualiserBands)
{
    constexpr int32_t kEqType = 66;
    DspDesign& d = design();
    in = d.add_module(kInputType, QByteArray(), false, 0, 20, 20);
    dsp_node_s* eq_module = d.add_module(kEqType, QByteArray(), false, 0, 120, 20);
    out = d.add_module(kOutputType, QByteArray(), false, 0, 300, 20);
    ASSERT_TRUE(in && eq_module && out);
    for (dsp_node_s* m : {in, eq_module, out})
        d.create_component_form(m, QByteArray());
    ASSERT_NE(d.connect(in, 0, eq_module, 0), nullptr);
    ASSERT_NE(d.connect(eq_module, 0, out, 0), nullptr);
    d.design_changed(0);
    QString error;
    ASSERT_EQ(compile_design(d, 1, nullptr, &error), 0) << error.toStdString();
    TComponentForm* window = shell.module_windows.window_of(eq_module);
    ASSERT_NE(window, nullptr);
    TEQGrp_Form* eq = window->eq_window;
    ASSERT_NE(eq, nullptr);

    int freq_row = -1;
    for (int32_t r = 0; r < ctx.row_count(); ++r) {
        const parameterlist* p = ctx.row(r);
        if (p->module == eq_module && p->display_text == "CenterFreq@1" && p->eq_band == 2 && p->output_target == 0)
            freq_row = r;
    }
    ASSERT_GE(freq_row, 0);
    const float before = ctx.row(freq_row)->value;
    ASSERT_FLOAT_EQ(eq->model().band(2).freq, before);

    const read_variable_request_s asked = current_dsp_window()->online().read_variables();
    const uint16_t address = uint16_t(ctx.row(freq_row)->dsp_address);
    ASSERT_NE(std::find(asked.dsp_addresses.begin(), asked.dsp_addresses.end(), address), asked.dsp_addresses.end());
    const uint16_t word = 0x0400;
    current_dsp_window()->online().set_variables(&address, &word, 1);
    for (int i = 0; i < 4 && current_dsp_window()->Tm_display->enabled(); ++i)
        current_dsp_window()->online().Tm_displayTimer();
    const float after = ctx.row(freq_row)->value;
    ASSERT_NE(after, before);
    EXPECT_FLOAT_EQ(eq->model().band(2).freq, after);
}
