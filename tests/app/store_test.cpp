// The whole program storing compiled presets into the processor simulator on a
// pseudo-terminal and retrieving them: "Store preset" with the exact frames of both tables,
// "Store all presets" from the middle slot, the compile check from the main window, the status
// dialog's "Store" for a processor without this preset and its "Overwrite" for a different
// one; a stored preset then comes on line in sync. "Retrieve preset" into a program that has
// never seen the design rebuilds it (modules, wires, bindings, module windows) and the next
// synchronisation finds it equal; a refused table keeps the open design.
#include "design_view.h"
#include "support/file_bytes.h"
#include "support/gallery.h"
#include "support/edition_texts.h"
#include "support/module_type_ids.h"
#include "support/pump.h"
#include "program_with_processor.h"
#include "support/module_library_design.h"

#include "app/msg_form.h"
#include "app/msgbx_form.h"
#include "comm/link_sync.h"
#include "comm/retrieve_steps.h"
#include "comm/link_session.h"
#include "comm/store_steps.h"
#include "comm/ui/config_form.h"
#include "comm/ui/connect_form.h"
#include "core/ui/fm_preset_form.h"
#include "dsp/compile_driver.h"
#include "core/doc/document_commands.h"
#include "designer/component_form.h"
#include "dsp/device_images.h"
#include "dsp/ui/dspd_form.h"
#include "platform/paths.h"
#include "platform/serial_port.h"
#include "tools/procsim/procsim_pty.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QToolButton>

#include <functional>

namespace {

// A channel binding by the bound row's module type and text.
struct bound_s {
    int32_t type;
    std::string text;
    int32_t channel;
    auto operator<=>(const bound_s&) const = default;
};
struct design_view_s {
    std::vector<placed_s> modules;
    std::vector<wired_s> wires;
    std::vector<bound_s> ttl_in;
    bool operator==(const design_view_s&) const = default;
};

design_view_s view_of(const DspDesign& d, const DesignContext& ctx)
{
    design_view_s v;
    for (const dsp_node_s* m : d.modules())
        v.modules.push_back({(m->type ? m->type->type_id : -1), m->x, m->y});
    for (const dsp_wire_s* w : d.wires())
        v.wires.push_back({w->source->type->type_id, int32_t(w->source_output), w->destination->type->type_id,
                           int32_t(w->destination_input)});
    for (const ttl_binding_s& b : ctx.ttl_in_bindings) {
        const parameterlist& r = ctx.parameter_table.at(size_t(b.row));
        const dsp_node_s* m = d.find_module(uint32_t(r.module_id));
        v.ttl_in.push_back({m && m->type ? m->type->type_id : -1, r.display_text.toStdString(), b.channel});
    }
    std::sort(v.modules.begin(), v.modules.end());
    std::sort(v.wires.begin(), v.wires.end());
    std::sort(v.ttl_in.begin(), v.ttl_in.end());
    return v;
}

void put_word(QByteArray& b, qsizetype word, uint16_t v)
{
    b[2 * word] = char(v & 0xFF);
    b[2 * word + 1] = char(v >> 8);
}
// Word index of the first module header in a DSP image.
constexpr qsizetype kFirstHeaderWord = 19 + 768;
} // namespace

class StoreProgram : public ProgramWithProcessor {
protected:
    TConfigForm* store_window() { return shell.windows.ConfigForm; }
    StoreSteps& steps() { return store_window()->steps(); }

    // Input -> Output in the open slot, at a position of its own per slot, compiled.
    void compile_in_current_slot()
    {
        DspDesign& d = current_dsp_window()->design();
        dsp_node_s* in = d.add_module(kInputType, QByteArray(), false, 0, 20 + 10 * ctx.current_preset_slot(), 20);
        ASSERT_NE(in, nullptr);
        d.create_component_form(in, QByteArray());
        dsp_node_s* out = d.add_module(kOutputType, QByteArray(), false, 0, 300, 20);
        ASSERT_NE(out, nullptr);
        d.create_component_form(out, QByteArray());
        ASSERT_NE(d.connect(in, 0, out, 0), nullptr);
        d.design_changed(0);
        ctx.current_file_name = platform::program_file(QStringLiteral("store_%1.orv").arg(ctx.current_preset_slot()));
        QString error;
        ASSERT_EQ(compile_design(d, 1, nullptr, &error), 0) << error.toStdString();
        ASSERT_EQ(ctx.design_compiled(), 1);
    }
    // The probe finds the processor on its port; the probe's frames are not counted.
    void identify()
    {
        ProgramWithProcessor::identify();
        ASSERT_EQ(link().scanner().port_list.nodes.front().device_type, QByteArray("ORV", 4));
        sim().received.clear();
    }
    // The store window's ticks, each once the link has done what the step waits for.
    void run_store()
    {
        run_store_steps(steps());
        ASSERT_TRUE(wait_link_quiet(link()));
    }
    // Input -> Invert -> Output and Input -> Output on the second channel, Invert's switch
    // bound to TTL input 3; compiled.
    void compile_three_modules()
    {
        DspDesign& d = current_dsp_window()->design();
        dsp_node_s* in = d.add_module(kInputType, QByteArray(), false, 0, 24, 36);
        dsp_node_s* inv = d.add_module(kInvertType, QByteArray(), false, 0, 180, 90);
        dsp_node_s* out = d.add_module(kOutputType, QByteArray(), false, 0, 360, 44);
        ASSERT_TRUE(in && inv && out);
        for (dsp_node_s* m : {in, inv, out})
            d.create_component_form(m, QByteArray());
        ASSERT_NE(d.connect(in, 0, inv, 0), nullptr);
        ASSERT_NE(d.connect(inv, 0, out, 0), nullptr);
        ASSERT_NE(d.connect(in, 1, out, 1), nullptr);
        d.design_changed(0);
        int32_t row = -1;
        for (size_t r = 0; r < ctx.parameter_table.size(); ++r)
            if (ctx.parameter_table[r].module_id == int32_t(inv->id) && ctx.parameter_table[r].display_text == "Invert")
                row = int32_t(r);
        ASSERT_GE(row, 0);
        ASSERT_TRUE(ctx.set_ttl_in_channel(row, 3));
        QString error;
        ASSERT_EQ(compile_design(d, 1, nullptr, &error), 0) << error.toStdString();
    }
    // ReStore_Timer ticks, each once the link has done its part, until the retrieve ended.
    void run_retrieve()
    {
        run_retrieve_steps();
        ASSERT_TRUE(wait_link_quiet(link()));
    }
    QStringList status_log() const { return MSGForm->MSG_RzRichEdit->toPlainText().split('\n'); }
    QStringList rows()
    {
        TConfigForm* w = store_window();
        return {w->CFT_RzLabel->text(), w->OLC_RzLabel->text(), w->STD_RzLabel->text(), w->STM_RzLabel->text()};
    }
    // Off line, then "Data synchronize": on line for operation without the status dialog.
    void reconnect_in_sync()
    {
        link().go_off_line();
        ASSERT_TRUE(run_until([this] { return !link().Series_Comm->is_open(); }));
        shell.panel_actions.set_control_radio(false);
        Connect_Form->on_RzBitBtn->click();
        ASSERT_TRUE(run_until([this] { return in_sync() || shell.status_dialogs.status_dialog_open; }))
            << status_log().join('\n').toStdString();
        EXPECT_TRUE(in_sync());
        EXPECT_FALSE(shell.status_dialogs.status_dialog_open);
    }
};

TEST_F(StoreProgram, StorePresetSendsBothTablesAndComesOnLine)
{
    compile_in_current_slot();
    identify();
    MainForm->findChild<QAction*>("Configure1")->trigger();
    ASSERT_TRUE(store_window()->isVisible());
    store_window()->Store_Btn->click();
    EXPECT_EQ(store_window()->windowTitle(), "Store preset 1 to processor");
    run_store();
    EXPECT_EQ(rows(), (QStringList{"Successful", "Successful", "Successful", "Successful"}));
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();

    // D0 01, the version read, then the DSP table and the MCU table.
    const std::vector<QByteArray> s = sent();
    ASSERT_GE(s.size(), 3u);
    EXPECT_EQ(s[0], hex("d0 01"));
    EXPECT_EQ(s[1], hex("f4 04 10 20 00 18"));
    ASSERT_EQ(s[2], hex("e0 02 00"));
    size_t i = 3;
    qsizetype dsp_bytes = 0;
    for (; i < s.size() && uint8_t(s[i][0]) == 0xE2; ++i)
        dsp_bytes += s[i].size() - 2;
    ASSERT_LT(i + 1, s.size());
    EXPECT_EQ(s[i], hex("e0 02 01"));
    EXPECT_EQ(s[i + 1], hex("e0 04 00"));
    size_t mcu_frames = 0;
    for (i += 2; i < s.size() && uint8_t(s[i][0]) == 0xE2; ++i, ++mcu_frames)
        EXPECT_EQ(uint8_t(s[i][1]), mcu_frames & 0xFF);
    EXPECT_EQ(mcu_frames, 205u);
    EXPECT_EQ(s[i - 1].size(), 2 + 8) << "the last MCU frame carries 8 bytes";
    ASSERT_LT(i, s.size());
    EXPECT_EQ(s[i], hex("e0 04 01"));

    const table_segment_s* param = current_dsp_window()->design().tables.pools.dsp[0].param.first();
    ASSERT_NE(param, nullptr);
    const qsizetype used_words = param->next_free - param->base;
    EXPECT_GT(used_words, 0);
    EXPECT_EQ(dsp_bytes, 1574 + 2 * used_words);
    const ProcSim::Preset& stored = sim().presets[0];
    ASSERT_EQ(stored.dsp_table.size(), dsp_bytes);
    EXPECT_EQ(uint8_t(stored.dsp_table[4]), 13);
    EXPECT_EQ(uint8_t(stored.dsp_table[5]), 0);
    QByteArray dsp, mcu;
    shell.link_design.build_dsp_table(&dsp);
    shell.link_design.build_mcu_table(&mcu);
    EXPECT_EQ(stored.dsp_table, dsp);
    EXPECT_EQ(stored.mcu_table, mcu);

    const QStringList log = status_log();
    const qsizetype dsp_line = log.indexOf("Store DSP table successful");
    ASSERT_GE(dsp_line, 0) << log.join('\n').toStdString();
    EXPECT_GT(log.indexOf("Store MCU table success"), dsp_line);
    EXPECT_TRUE(in_sync()) << "on line for operation";
    EXPECT_EQ(MSGForm->CON_RzGlyphStatus->text(), "Communication on");

    // What was stored compares equal the next time the program goes on line.
    reconnect_in_sync();
}

TEST_F(StoreProgram, UncompiledPresetIsNotStored)
{
    compile_in_current_slot();
    ctx.set_design_compiled(0);
    identify();
    boxes.answers = {platform::MsgAnswer::Cancel};
    MainForm->findChild<QToolButton*>("RzToolbarButton6")->click();
    store_window()->Store_Btn->click();
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].caption, "Warning");
    EXPECT_EQ(boxes.calls[0].text, "Preset not compiled. \nYou must compile before storing");
    EXPECT_EQ(boxes.calls[0].buttons, platform::MsgButtons::OKCancel);
    EXPECT_EQ(store_window()->RzMemo1->toPlainText(), "Store preset 1 to processor\nCompile Error, please compile again.");
    EXPECT_EQ(store_window()->CFT_RzLabel->text(), "Error");
    EXPECT_TRUE(MainForm->RzCB_sample_rate->isEnabled());
    EXPECT_TRUE(sent().empty());
}

// "Store all presets" from slot 2 (index 1): slot 1 without switching, then 2, then 0, each
// after the link went off line.
TEST_F(StoreProgram, StoreAllPresetsFromTheMiddleSlot)
{
    for (int slot : {0, 2, 1}) {
        switch_slot(slot);
        compile_in_current_slot();
    }
    identify();
    MainForm->findChild<QAction*>("Storeall1")->trigger();
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, "Store all presets to processor ?");
    EXPECT_TRUE(store_window()->isVisible());
    std::vector<int> stored_slots;
    std::vector<size_t> off_line_before;
    for (int i = 0; i < 60 && (link().port_use().runs(PortOperation::StoreAll) || steps().running()); ++i) {
        if (steps().running()) {
            run_store();
            continue;
        }
        const size_t closes = count_sent(hex("d0 02"));
        ASSERT_TRUE(link().clock().tick(steps().AllStoreTimer));
        if (steps().running()) {
            stored_slots.push_back(ctx.current_preset_slot());
            off_line_before.push_back(closes);
            EXPECT_EQ(store_window()->windowTitle(), QStringLiteral("Store preset %1 to processor").arg(ctx.current_preset_slot() + 1));
        }
        run_until([this] {
            return !link().Series_Comm->is_open() || (link().device_on_line() && !link().engine().closing());
        }, 300);
    }
    EXPECT_EQ(stored_slots, (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(off_line_before, (std::vector<size_t>{0, 1, 2}));
    EXPECT_EQ(Fm_preset->RzCB_preset->currentIndex(), 0);
    EXPECT_EQ(boxes.calls.size(), 1u) << boxes.describe();
    for (int slot = 0; slot < 3; ++slot) {
        const ProcSim::Preset& p = sim().presets[size_t(slot)];
        ASSERT_GE(p.dsp_table.size(), 38) << slot;
        EXPECT_EQ(uint8_t(p.dsp_table[0]), slot);
        ASSERT_FALSE(p.mcu_table.isEmpty());
        EXPECT_EQ(uint8_t(p.mcu_table[0]), slot);
        EXPECT_TRUE(p.stored);
    }
    QByteArray dsp;
    shell.link_design.build_dsp_table(&dsp);
    EXPECT_EQ(sim().presets[0].dsp_table, dsp) << "the last slot stored is the open one";
}

// A processor that holds nothing in the slot: after the twelfth 0x21 acknowledgement the
// status dialog offers Disconnect and Store; Store runs the store window on the open link.
TEST_F(StoreProgram, EmptySlotIsOfferedAndStored)
{
    compile_in_current_slot();
    sim().report_empty_presets = true;
    shell.panel_actions.set_control_radio(false);
    Connect_Form->on_RzBitBtn->click();
    ASSERT_TRUE(run_until([this] {
        link().clock().tick(link().Timer_200ms);
        return shell.status_dialogs.status_dialog_open != 0;
    })) << status_log().join('\n').toStdString();
    TMSGBX_Form* d = shell.status_dialogs.status_dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "Status");
    EXPECT_EQ(d->RzLabel1->text(), "No preset currently in processor\nyou may store up to 3.");
    size_t zero_ones = 0;
    for (const QByteArray& f : sim().received)
        if (uint8_t(f[3]) != 0xC0)
            ++zero_ones;
    EXPECT_EQ(zero_ones, 12u) << "the notice comes with the twelfth 0x21 acknowledgement";
    QPushButton* store = nullptr;
    QStringList captions;
    for (auto* b : d->findChildren<QPushButton*>()) {
        captions << b->text();
        if (b->text() == "Store")
            store = b;
    }
    captions.sort();
    EXPECT_EQ(captions, (QStringList{"Disconnect", "Store"}));
    ASSERT_NE(store, nullptr);
    store->click();
    EXPECT_TRUE(store_window()->isVisible());
    EXPECT_EQ(store_window()->windowTitle(), "Store preset 1 to processor");
    EXPECT_EQ(rows().mid(0, 2), (QStringList{"Successful", "Successful"}));
    EXPECT_TRUE(status_log().contains("Store Table to " + edition_text_name() + "."));
    run_store();
    EXPECT_EQ(rows(), (QStringList{"Successful", "Successful", "Successful", "Successful"}));
    EXPECT_TRUE(sim().presets[0].stored);
    // The synchronisation gave way to the store: its supervision does not end the link.
    for (int i = 0; i < kSyncStepTicks + 1; ++i)
        link().clock().tick(link().sync().Sync_Timer);
    EXPECT_TRUE(in_sync());
    ASSERT_TRUE(wait_link_quiet(link()));
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
}

// The processor holds a different preset: "Overwrite" stores the open one, which then comes
// on line in sync.
TEST_F(StoreProgram, OverwriteStoresTheOpenPreset)
{
    compile_in_current_slot();
    put_in_processor(0, true);
    shell.panel_actions.set_control_radio(false);
    Connect_Form->on_RzBitBtn->click();
    ASSERT_TRUE(run_until([this] { return shell.status_dialogs.status_dialog_open != 0; }));
    TMSGBX_Form* d = shell.status_dialogs.status_dialog();
    ASSERT_NE(d, nullptr);
    d->on_overwrite();
    run_store();
    EXPECT_EQ(rows(), (QStringList{"Successful", "Successful", "Successful", "Successful"}));
    QByteArray now;
    shell.link_design.build_dsp_table(&now);
    EXPECT_EQ(sim().presets[0].dsp_table, now);
    EXPECT_TRUE(in_sync());
}

// Store, then retrieve into a program that has since forgotten the design: the tables are asked
// for in turn, the design comes back with its modules at their places, its wires and its
// binding, every module has its control window, and the next synchronisation finds it equal to
// the processor's.
TEST_F(StoreProgram, RetrievedDesignIsTheStoredOne)
{
    compile_three_modules();
    const design_view_s stored = view_of(current_dsp_window()->design(), ctx);
    ASSERT_EQ(stored.modules.size(), 3u);
    ASSERT_EQ(stored.ttl_in.size(), 1u);
    identify();
    MainForm->findChild<QAction*>("Configure1")->trigger();
    store_window()->Store_Btn->click();
    run_store();
    ASSERT_EQ(rows(), (QStringList{"Successful", "Successful", "Successful", "Successful"}));
    store_window()->close();
    link().go_off_line();
    ASSERT_TRUE(run_until([this] { return !link().Series_Comm->is_open(); }));
    // A new, empty design: nothing of the stored one is left in the program.
    ctx.set_design_modified(0);
    ASSERT_TRUE(MainForm->documents().file_new());
    ASSERT_TRUE(current_dsp_window()->design().modules().empty());
    ASSERT_TRUE(ctx.parameter_table.empty());
    shell.panel_actions.set_control_radio(false);
    sim().received.clear();

    MainForm->findChild<QAction*>("Reverse1")->trigger();
    run_retrieve();
    const std::vector<QByteArray> s = sent();
    ASSERT_GE(s.size(), 4u);
    EXPECT_EQ(std::vector<QByteArray>(s.begin(), s.begin() + 4),
              (std::vector<QByteArray>{hex("d0 01"), hex("f4 04 10 20 00 18"), hex("c4 40 01 00"), hex("c4 40 00 00")}));
    const QStringList log = status_log();
    const qsizetype dsp_line = log.indexOf("Reverse DSP table success");
    ASSERT_GE(dsp_line, 0) << log.join('\n').toStdString();
    EXPECT_GT(log.indexOf("Reverse MCU table success"), dsp_line);
    EXPECT_GT(log.indexOf("Reverse success"), dsp_line);
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();

    TDSPDForm* form = current_dsp_window();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(view_of(form->design(), ctx), stored);
    for (const dsp_node_s* m : form->design().modules())
        EXPECT_NE(shell.module_windows.window_of(m), nullptr) << (m->type ? m->type->type_id : -1);
    save_gallery(form, QStringLiteral("retrieved_design"));
    EXPECT_EQ(ctx.design_compiled(), 1);
    EXPECT_EQ(ctx.design_modified(), 1);
    const ProcSim::Preset& p = sim().presets[0];
    EXPECT_TRUE(shell.link_design.compare_dsp_table(0, p.dsp_table, int(p.dsp_table.size())));
    EXPECT_TRUE(link().device_on_line());

    // Off line and on again: both tables compare equal to the processor's as it sends them
    // back, so the program comes on line in sync without the status dialog.
    reconnect_in_sync();
}

// A table the rebuild refuses: its message, "Reverse fail", off line, and the open design as
// it was.
TEST_F(StoreProgram, RefusedRetrieveKeepsTheOpenDesign)
{
    compile_three_modules();
    QByteArray dsp, mcu;
    shell.link_design.build_dsp_table(&dsp);
    shell.link_design.build_mcu_table(&mcu);
    put_word(dsp, kFirstHeaderWord, 200);
    sim().presets[0] = ProcSim::Preset{dsp, mcu, {}, true};
    sim().apply_preset_system_words();
    TDSPDForm* form = current_dsp_window();
    const design_view_s open = view_of(form->design(), ctx);
    const size_t rows = ctx.parameter_table.size();
    ctx.set_design_modified(0);
    identify();

    MainForm->findChild<QAction*>("Reverse1")->trigger();
    run_retrieve();
    EXPECT_EQ(status_log().filter("Reverse").last(), "Reverse fail");
    ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
    EXPECT_EQ(boxes.calls[0].caption, "Error");
    EXPECT_EQ(boxes.calls[0].text, "Invalid dsp id <200>");
    EXPECT_EQ(current_dsp_window(), form);
    EXPECT_EQ(view_of(form->design(), ctx), open);
    EXPECT_EQ(ctx.parameter_table.size(), rows);
    for (const dsp_node_s* m : form->design().modules())
        EXPECT_NE(shell.module_windows.window_of(m), nullptr);
    EXPECT_EQ(ctx.design_compiled(), 1);
    ASSERT_TRUE(run_until([this] { return !link().Series_Comm->is_open(); }));
}

// A DSP table whose sample-rate code is neither 48 kHz nor 96 kHz still brings the design back;
// the sample-rate selector says "Error sample rate value." and keeps what it shows.
TEST_F(StoreProgram, ARetrievedTableWithAnUnknownRateBringsTheDesignBack)
{
    compile_three_modules();
    const design_view_s stored = view_of(current_dsp_window()->design(), ctx);
    QByteArray dsp, mcu;
    shell.link_design.build_dsp_table(&dsp);
    shell.link_design.build_mcu_table(&mcu);
    put_word(dsp, 3, 2);
    sim().presets[0] = ProcSim::Preset{dsp, mcu, {}, true};
    sim().apply_preset_system_words();
    ctx.set_design_modified(0);
    ASSERT_TRUE(MainForm->documents().file_new());
    ctx.set_sample_rate_code(0);
    identify();

    MainForm->findChild<QAction*>("Reverse1")->trigger();
    run_retrieve();
    ASSERT_TRUE(run_until([this] { return !boxes.calls.empty(); })) << status_log().join('\n').toStdString();
    ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
    EXPECT_EQ(boxes.calls[0].caption, "Error");
    EXPECT_EQ(boxes.calls[0].text, "Error sample rate value.");
    EXPECT_GE(status_log().indexOf("Reverse success"), 0) << status_log().join('\n').toStdString();
    ASSERT_NE(current_dsp_window(), nullptr);
    EXPECT_EQ(view_of(current_dsp_window()->design(), ctx), stored);
    EXPECT_EQ(ctx.sample_rate_code(), 0) << "the rate the selector shows";
}

// The processor holds another preset than the open one: the status dialog's "Retrieve" asks
// about the modified open design (Yes/No), rebuilds the processor's and goes on line with it.
TEST_F(StoreProgram, StatusDialogRetrieveReplacesTheOpenDesign)
{
    compile_three_modules();
    const design_view_s in_processor = view_of(current_dsp_window()->design(), ctx);
    put_in_processor(0);
    ctx.set_design_modified(0);
    ASSERT_TRUE(MainForm->documents().file_new());
    compile_in_current_slot();
    ctx.set_design_modified(1);
    ASSERT_NE(view_of(current_dsp_window()->design(), ctx), in_processor);

    shell.panel_actions.set_control_radio(false);
    Connect_Form->on_RzBitBtn->click();
    ASSERT_TRUE(run_until([this] { return shell.status_dialogs.status_dialog_open != 0; }))
        << status_log().join('\n').toStdString();
    TMSGBX_Form* d = shell.status_dialogs.status_dialog();
    ASSERT_NE(d, nullptr);
    boxes.answers = {platform::MsgAnswer::No};
    d->on_retrieve();
    ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
    EXPECT_EQ(boxes.calls[0].buttons, platform::MsgButtons::YesNo);
    EXPECT_EQ(view_of(current_dsp_window()->design(), ctx), in_processor);
    const QStringList log = status_log();
    EXPECT_TRUE(log.contains("Reverse MCU Table.")) << log.join('\n').toStdString();
    EXPECT_TRUE(log.contains("Reverse success."));
    EXPECT_TRUE(link().device_on_line());
    EXPECT_FALSE(link().busy(LinkBusy::Rebuild));
}

// The design of 20 module types across the families goes into the processor and comes back
// by "Retrieve preset": the same modules at the same places with the same wires.
TEST_F(StoreProgram, TwentyTypeDesignIsStoredAndRetrieved)
{
    DspDesign& d = current_dsp_window()->design();
    ASSERT_EQ(library_design::build(d).size(), 20u);
    ctx.current_file_name = platform::program_file(QStringLiteral("library_design.orv"));
    QString error;
    ASSERT_EQ(compile_design(d, 1, nullptr, &error), 0) << error.toStdString();
    const design_view_s stored = view_of(d, ctx);
    ASSERT_EQ(stored.modules.size(), 20u);
    identify();
    MainForm->findChild<QAction*>("Configure1")->trigger();
    store_window()->Store_Btn->click();
    run_store();
    ASSERT_EQ(rows(), (QStringList{"Successful", "Successful", "Successful", "Successful"}));
    EXPECT_TRUE(ProcSim::runs_dsp_functions(sim().presets[0].dsp_table));
    store_window()->close();
    link().go_off_line();
    ASSERT_TRUE(run_until([this] { return !link().Series_Comm->is_open(); }));
    ctx.set_design_modified(0);
    ASSERT_TRUE(MainForm->documents().file_new());
    ASSERT_TRUE(current_dsp_window()->design().modules().empty());
    shell.panel_actions.set_control_radio(false);

    MainForm->findChild<QAction*>("Reverse1")->trigger();
    run_retrieve();
    EXPECT_TRUE(status_log().contains("Reverse success")) << status_log().join('\n').toStdString();
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
    EXPECT_EQ(view_of(current_dsp_window()->design(), ctx), stored);
    for (const dsp_node_s* m : current_dsp_window()->design().modules())
        EXPECT_NE(shell.module_windows.window_of(m), nullptr) << (m->type ? m->type->type_id : -1);
}

// A DSP table naming a function the processor does not run is refused at every send.
TEST_F(StoreProgram, TableWithAFunctionTheProcessorLacksIsRefused)
{
    ASSERT_TRUE(shell.library.fundef_tables
                    .install("Fn_Invert", "Fn_Begin,Real_Time,999,0,\nIn_Line,Specific,0,16,\nOut_Line,Specific,0,16,\n"
                                          "Variable,Dsp,-1,1,Invert\nFixed,,0,15,\nFn_End,,0,0,\n")
                    .ok());
    compile_three_modules();
    identify();
    MainForm->findChild<QAction*>("Configure1")->trigger();
    store_window()->Store_Btn->click();
    run_store();
    EXPECT_EQ(rows().value(2), "Error");
    EXPECT_GE(sim().stores_refused, 1);
    EXPECT_TRUE(sim().presets[0].dsp_table.isEmpty()) << "nothing kept";
}

// A retrieved DSP table with one damaged header word, as the processor holds it.
struct damaged_word_s {
    const char* name;
    qsizetype word;
    bool rebuilt;    // the design is rebuilt from the table and the link stays on line
    const char* box; // the one error box's text; empty for none
};
void PrintTo(const damaged_word_s& c, std::ostream* os) { *os << c.name; }

class DamagedHeaderWord : public StoreProgram, public ::testing::WithParamInterface<damaged_word_s> {};

// Each retrieve ends within its ticks, whatever the damaged word says. The open design is
// modified: "Retrieve preset" asks to save it (Yes, saved under the name the save dialog gives),
// so nothing of it is lost. The preset stamp (word 0) is not read back: the design is rebuilt as
// stored. A sample-rate code the selector cannot show rebuilds the design too, and the selector
// says so in one box. Any other damaged word is refused with one error box, "Reverse fail", off
// line, and the open design kept as it was.
TEST_P(DamagedHeaderWord, RetrieveEndsAndLosesNothing)
{
    const damaged_word_s& c = GetParam();
    compile_three_modules();
    const design_view_s stored = view_of(current_dsp_window()->design(), ctx);
    QByteArray dsp, mcu;
    shell.link_design.build_dsp_table(&dsp);
    shell.link_design.build_mcu_table(&mcu);
    put_word(dsp, c.word, 0x7777);
    sim().presets[0] = ProcSim::Preset{dsp, mcu, {}, true};
    sim().apply_preset_system_words();
    TDSPDForm* form = current_dsp_window();
    const size_t rows = ctx.parameter_table.size();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString saved = dir.filePath(QStringLiteral("open_design.orv"));
    int dialogs = 0;
    MainForm->documents().hooks().file_dialog = [&](const file_dialog_request_s&) {
        ++dialogs;
        return saved;
    };
    ASSERT_EQ(ctx.design_modified(), 1);
    identify();

    MainForm->findChild<QAction*>("Reverse1")->trigger();
    run_retrieve();
    EXPECT_FALSE(link().busy(LinkBusy::Rebuild));
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(QFileInfo(saved).size() > 0) << "the open design is saved before anything replaces it";
    const QString box = QString::fromUtf8(c.box);
    if (!box.isEmpty()) {
        EXPECT_TRUE(run_until([this] { return !boxes.calls.empty(); })) << status_log().join('\n').toStdString();
    }
    QStringList errors;
    for (const platform::MsgBoxCall& b : boxes.calls)
        if (b.caption == "Error")
            errors << b.text;
    if (c.rebuilt) {
        EXPECT_EQ(status_log().filter("Reverse").last(), "Reverse success") << status_log().join('\n').toStdString();
        EXPECT_EQ(errors, box.isEmpty() ? QStringList{} : QStringList{box}) << boxes.describe();
        EXPECT_EQ(view_of(current_dsp_window()->design(), ctx), stored);
        EXPECT_TRUE(link().device_on_line());
        return;
    }
    EXPECT_EQ(status_log().filter("Reverse").last(), "Reverse fail") << status_log().join('\n').toStdString();
    EXPECT_EQ(errors, QStringList{box}) << boxes.describe();
    EXPECT_EQ(current_dsp_window(), form);
    EXPECT_EQ(view_of(form->design(), ctx), stored);
    EXPECT_EQ(ctx.parameter_table.size(), rows);
    EXPECT_EQ(ctx.design_compiled(), 1);
    EXPECT_TRUE(run_until([this] { return !link().Series_Comm->is_open(); }));
}

INSTANTIATE_TEST_SUITE_P(
    Words, DamagedHeaderWord,
    ::testing::Values(damaged_word_s{"PresetStamp", 0, true, ""},
                      damaged_word_s{"Length", 1, false, "Table total length not correct"},
                      damaged_word_s{"FunctionSet", 2, false, "DSP functions are not compatible"},
                      damaged_word_s{"SampleRate", 3, true, "Error sample rate value."},
                      damaged_word_s{"FirstCommand", 19, false, "RT function number <7777> is not a valid number"},
                      damaged_word_s{"ModuleIndex", kFirstHeaderWord, false, "Invalid dsp id <30583>"}),
    [](const ::testing::TestParamInfo<damaged_word_s>& i) { return std::string(i.param.name); });

