// The store window and its step machine through the real serial link against the processor
// simulator on a pseudo-terminal: a whole store from off line, refusals and silence at each
// step with their texts, the compile check, a store while on line, the details panel and
// "Store all presets".
#include "comm/link_sync.h"
#include "support/file_bytes.h"
#include "support/gallery.h"
#include "comm/store_steps.h"
#include "comm/ui/config_form.h"
#include "core/globe.h"
#include "image_design.h"
#include "link_fixture.h"

#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
const char* const kIdle = "      -";

} // namespace

class StoreWindow : public LinkFixture {
protected:
    void make_windows() override
    {
        sim().set_hardware(build_has_advanced_hardware()); // the processor this build works with
        design.kind = 1;
        design.window_open = true;
        design.compiled = true;
        design.preset_slot = 1;
        design.per_slot = true;
        link->open_design().set_design_port(design);
        form = std::make_unique<TConfigForm>(*link);
        StoreSteps* s = &form->steps();
        QObject::connect(s, &StoreSteps::status_line, s, [this](const QString& t, int) { log << t; });
        QObject::connect(s, &StoreSteps::operation_started, s, [this] { ++control_mode; });
        QObject::connect(s, &StoreSteps::compile_dialog_requested, s, [this] { ++compile_dialogs; });
        QObject::connect(s, &StoreSteps::sample_rate_enabled, s, [this](bool on) { sample_rate_on = on; });
        QObject::connect(s, &StoreSteps::preset_select_requested, s, [this](int slot) {
            selected.push_back(slot);
            design.preset_slot = slot;
        });
    }
    void TearDown() override
    {
        form.reset();
        LinkFixture::TearDown();
    }
    StoreSteps& steps() { return form->steps(); }
    // The probe finds the processor on its port (the store opens the first identified port).
    void identify()
    {
        LinkFixture::identify();
        ASSERT_EQ(link->scanner().port_list.nodes.front().device_type, QByteArray("ORV", 4));
    }
    // Ticks of the step machine, each once the link has done what the step waits for, until
    // the run has ended.
    void run_store()
    {
        for (int i = 0; i < 120 && steps().running(); ++i) {
            if (steps().waiting_for_link)
                run_until([this] { return link->device_on_line(); }, 1000);
            else if (steps().checking_versions)
                run_until([this] { return link->sync().versions_complete() != 0; }, 1000);
            else if (steps().storing_dsp)
                run_until([this] { return !link->table_store().sending(StoreTable::Dsp); }, 3000);
            else if (steps().storing_mcu)
                run_until([this] { return !link->table_store().sending(StoreTable::Mcu); }, 3000);
            tick(steps().Timer1);
        }
        ASSERT_FALSE(steps().running());
        ASSERT_TRUE(wait_link_quiet(*link)); // boxes open from the event loop
    }
    QStringList rows() const
    {
        return {form->CFT_RzLabel->text(), form->OLC_RzLabel->text(), form->STD_RzLabel->text(),
                form->STM_RzLabel->text()};
    }
    QString details() const { return form->RzMemo1->toPlainText(); }
    // The details of one run for the design's preset: its name, then `lines`.
    QString run_details(const QString& lines = QString()) const
    {
        const QString name = QStringLiteral("Store preset %1 to processor").arg(design.preset_slot + 1);
        return lines.isEmpty() ? name : name + QLatin1Char('\n') + lines;
    }

    ImageDesign design;
    std::unique_ptr<TConfigForm> form;
    QStringList log;
    int control_mode = 0;
    int compile_dialogs = 0;
    bool sample_rate_on = true;
    std::vector<int> selected;
};

TEST_F(StoreWindow, StoreFromOffLineRunsEveryStepAndStaysOnLine)
{
    identify();
    form->Store_Btn->click();
    EXPECT_EQ(form->windowTitle(), "Store preset 2 to processor");
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(rows(), (QStringList{"Successful", "Proceeding", kIdle, kIdle}));
    EXPECT_FALSE(form->Store_Btn->isEnabled());
    EXPECT_FALSE(form->Close_Btn->isEnabled());
    EXPECT_FALSE(sample_rate_on);
    EXPECT_EQ(link->busy(LinkBusy::Store), 1) << "the run opened the link";
    EXPECT_TRUE(link->Series_Comm->is_open());

    run_store();
    EXPECT_EQ(rows(), (QStringList{"Successful", "Successful", "Successful", "Successful"}));
    EXPECT_EQ(log, (QStringList{"Store DSP table successful", "Store MCU table success"}));
    EXPECT_EQ(control_mode, 1);
    EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
    EXPECT_EQ(details(), run_details()) << "a run that stored both tables: its name only";
    EXPECT_FALSE(form->Store_Btn->isEnabled()) << "Store follows the interface lock while the link is open";
    EXPECT_TRUE(form->Close_Btn->isEnabled());
    EXPECT_TRUE(link->device_on_line()) << "the link stays open for operation";
    EXPECT_EQ(link->busy(LinkBusy::Store), 0);
    EXPECT_EQ(link->sync().versions_for_window(), 0);

    // On line, the versions read, then the two tables.
    const std::vector<QByteArray> s = sent();
    ASSERT_GE(s.size(), 3u);
    EXPECT_EQ(s[0], hex("d0 01"));
    EXPECT_EQ(s[1], hex("f4 04 10 20 00 18"));
    EXPECT_EQ(s[2], hex("e0 02 00"));
    EXPECT_EQ(count_sent(hex("e0 02 01")), 1);
    EXPECT_EQ(count_sent(hex("e0 04 01")), 1);
    EXPECT_EQ(sim().presets[1].dsp_table, image_design::dsp_image(1, 100));
    EXPECT_EQ(sim().presets[1].mcu_table, image_design::mcu_image(1));
    save_gallery(form.get(), QStringLiteral("store_window_successful"));
    // Off line again, "Store" is back.
    link->go_off_line();
    ASSERT_TRUE(run_until([this] { return !link->Series_Comm->is_open(); }));
    EXPECT_TRUE(form->Store_Btn->isEnabled());
}

// Each step that waits ends with "Error", its details line and its log line.
TEST_F(StoreWindow, RefusedOrUnansweredTablesEndTheirRowWithError)
{
    struct case_s {
        const char* what;
        int refuse_dsp;
        int refuse_mcu;
        bool no_dsp_answer;
        QStringList rows;
        const char* details;
        QStringList log;
        int dsp_sends;
        int mcu_sends;
    };
    const case_s cases[] = {
        {"every DSP table refused", -1, 0, false, {"Successful", "Successful", "Error", kIdle}, "Store to DSP error",
         {"Store DSP table fail"}, 4, 0},
        {"every MCU table refused", 0, -1, false, {"Successful", "Successful", "Successful", "Error"},
         "Store to MCU error", {"Store DSP table successful", "Store MCU table fail"}, 1, 4},
        {"DSP table never answered", 0, 0, true, {"Successful", "Successful", "Error", kIdle},
         "Store to DSP error\nThe processor may hold an incomplete preset: store it again.", {"Store DSP table fail"}, 1,
         0},
    };
    identify();
    for (const case_s& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        sim().received.clear();
        sim().faults.refuse_dsp_tables = c.refuse_dsp;
        sim().faults.refuse_mcu_tables = c.refuse_mcu;
        sim().faults.no_dsp_store_answer = c.no_dsp_answer;
        form->RzMemo1->clear();
        // The link stays open after each case, and "Store" with it locked: its handler runs.
        form->Store_BtnClick();
        for (int i = 0; i < 120 && steps().running(); ++i) {
            if (steps().waiting_for_link)
                run_until([this] { return link->device_on_line(); }, 1000);
            else if (steps().checking_versions)
                run_until([this] { return link->sync().versions_complete() != 0; }, 1000);
            else if (steps().storing_dsp || steps().storing_mcu) {
                run_until([this] { return !link->table_store().running() || link_idle(); }, 3000);
                // The table store's answer time-out runs while the step waits.
                if (link->table_store().running() && link_idle())
                    tick(link->table_store().Store_Timer);
            }
            tick(steps().Timer1);
        }
        ASSERT_FALSE(steps().running());
        EXPECT_EQ(rows(), c.rows);
        EXPECT_EQ(details(), run_details(QLatin1String(c.details)));
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(count_sent(hex("e0 02 00")), c.dsp_sends);
        EXPECT_EQ(count_sent(hex("e0 04 00")), c.mcu_sends);
        EXPECT_EQ(control_mode, 0);
        EXPECT_TRUE(sample_rate_on);
        EXPECT_FALSE(form->Store_Btn->isEnabled()) << "locked while the link is open";
        EXPECT_TRUE(link->device_on_line()) << "the link stays open after a table failed";
        EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();
    }
}

// "Device not found." after ten ticks: without an identified port (nothing is opened), with a
// processor that does not answer on the port it was found on, and with one that acknowledges
// but never sends its versions.
TEST_F(StoreWindow, NoProcessorEndsTheCommunicationCheckAfterFiveSeconds)
{
    struct case_s {
        const char* what;
        bool identified;
        bool silent;
        bool no_versions;
        bool opened;
    };
    const case_s cases[] = {
        {"no identified port", false, false, false, false},
        {"silent processor", true, true, false, true},
        {"versions never sent", true, false, true, true},
    };
    for (const case_s& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.identified && link->scanner().port_list.nodes.front().device_type != QByteArray("ORV", 4))
            identify();
        sim().faults.silent = c.silent;
        sim().faults.no_version_answer = c.no_versions;
        sim().received.clear();
        boxes.calls.clear();
        form->RzMemo1->clear();
        form->Store_Btn->click();
        EXPECT_EQ(link->Series_Comm->is_open(), c.opened);
        if (c.no_versions) {
            ASSERT_TRUE(run_until([this] { return link->device_on_line(); }));
            tick(steps().Timer1);
            ASSERT_TRUE(steps().checking_versions);
        }
        for (int i = 0; i < kStoreLinkTicks - 1; ++i) {
            run_until([this] { return link_idle(); }, 50);
            ASSERT_TRUE(tick(steps().Timer1));
        }
        EXPECT_TRUE(steps().running());
        EXPECT_EQ(form->OLC_RzLabel->text().left(10), "Proceeding");
        ASSERT_TRUE(tick(steps().Timer1));
        EXPECT_FALSE(steps().running());
        deliver_posted(); // the box opens from the event loop
        EXPECT_EQ(rows(), (QStringList{"Successful", "Error", kIdle, kIdle}));
        EXPECT_EQ(details(), run_details(QStringLiteral("Can't connect to device")));
        ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
        EXPECT_EQ(boxes.calls[0].caption, "Error");
        EXPECT_EQ(boxes.calls[0].text, "Device not found.\nCheck port settings and connection cable.");
        EXPECT_EQ(boxes.calls[0].icon, platform::MsgIcon::Stop);
        EXPECT_EQ(count_sent(hex("e0 02 00")), 0);
        EXPECT_EQ(link->busy(LinkBusy::Store), 0);
        EXPECT_FALSE(steps().Timer1->enabled());
        if (link->Series_Comm->is_open()) {
            sim().faults = ProcSimFaults{};
            link->go_off_line();
            ASSERT_TRUE(run_until([this] {
                tick(link->Writ_Timer);
                return !link->Series_Comm->is_open();
            }));
        }
    }
}

// The "Communication check" row shows its dots while it waits: one more each tick, back to
// "Proceeding" after three.
TEST_F(StoreWindow, WaitingRowCountsItsDots)
{
    form->Store_Btn->click();
    const QStringList expected{"Proceeding.", "Proceeding..", "Proceeding...", "Proceeding", "Proceeding."};
    for (const QString& text : expected) {
        tick(steps().Timer1);
        EXPECT_EQ(form->OLC_RzLabel->text(), text);
    }
}

TEST_F(StoreWindow, VersionMismatchEndsTheRunAndTheLink)
{
    identify();
    sim().set_mcu_word(0x1024, 9); // a control firmware this build does not work with
    form->Store_Btn->click();
    run_store();
    EXPECT_EQ(rows(), (QStringList{"Successful", "Error", kIdle, kIdle}));
    EXPECT_EQ(details(), run_details(QStringLiteral("MCU Firmware / Hardware mismatch.")));
    ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
    EXPECT_EQ(boxes.calls[0].text, "MCU Firmware / Hardware mismatch.");
    EXPECT_EQ(count_sent(hex("e0 02 00")), 0);
    ASSERT_TRUE(run_until([this] {
        tick(link->Timer_200ms);
        return !link->Series_Comm->is_open();
    })) << "closed at the next acknowledgement";
}

TEST_F(StoreWindow, UncompiledDesignIsRefusedWithTheCompileQuestion)
{
    design.compiled = false;
    struct case_s {
        platform::MsgAnswer answer;
        const char* details;
        int compile_dialogs;
    };
    const case_s cases[] = {
        {platform::MsgAnswer::Cancel, "Compile Error, please compile again.", 0},
        {platform::MsgAnswer::OK, "", 1},
    };
    for (const case_s& c : cases) {
        boxes.calls.clear();
        boxes.answers = {c.answer};
        form->RzMemo1->clear();
        compile_dialogs = 0;
        // A run of "Store all presets".
        steps().start_store_all(design.preset_slot);
        ASSERT_TRUE(tick(steps().AllStoreTimer));
        ASSERT_EQ(boxes.calls.size(), 1u);
        EXPECT_EQ(boxes.calls[0].caption, "Warning");
        EXPECT_EQ(boxes.calls[0].text, "Preset not compiled. \nYou must compile before storing");
        EXPECT_EQ(boxes.calls[0].icon, platform::MsgIcon::Warning);
        EXPECT_EQ(boxes.calls[0].buttons, platform::MsgButtons::OKCancel);
        EXPECT_EQ(rows(), (QStringList{"Error", kIdle, kIdle, kIdle}));
        EXPECT_EQ(details(), QStringLiteral("Store all presets\n") + run_details(QLatin1String(c.details)));
        EXPECT_EQ(compile_dialogs, c.compile_dialogs);
        // OK also stops "Store all presets".
        EXPECT_EQ(link->port_use().runs(PortOperation::StoreAll), c.compile_dialogs == 0);
        EXPECT_EQ(steps().AllStoreTimer->enabled(), c.compile_dialogs == 0);
        EXPECT_FALSE(steps().running());
        EXPECT_TRUE(form->Store_Btn->isEnabled());
        EXPECT_TRUE(sample_rate_on);
        EXPECT_FALSE(link->Series_Comm->is_open());
        // After Cancel the user is asked at each further preset, and answers Cancel again:
        // "Store all presets" ends with its last preset.
        for (int preset = 1; preset < kPresetSlots && link->port_use().runs(PortOperation::StoreAll); ++preset) {
            boxes.answers = {platform::MsgAnswer::Cancel};
            ASSERT_TRUE(tick(steps().AllStoreTimer)) << preset;
            EXPECT_EQ(boxes.calls.back().text, "Preset not compiled. \nYou must compile before storing");
        }
        EXPECT_FALSE(link->port_use().runs(PortOperation::StoreAll));
        EXPECT_FALSE(steps().AllStoreTimer->enabled());
        design.preset_slot = 1;
    }

    // A compiled design that was modified since passes; no design at all is refused.
    design.compiled = true;
    boxes.calls.clear();
    form->Store_Btn->click();
    EXPECT_EQ(form->CFT_RzLabel->text(), "Successful");
    EXPECT_TRUE(boxes.calls.empty());
}

TEST_F(StoreWindow, NoDesignIsRefused)
{
    design.kind = 2;
    form->Store_Btn->click();
    deliver_posted();
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, "No working edit window");
    EXPECT_FALSE(steps().running());
    EXPECT_TRUE(form->Store_Btn->isEnabled());
}

// Started on line: the link is not opened again and store_active stays clear.
TEST_F(StoreWindow, StoreWhileOnLineUsesTheOpenLink)
{
    ASSERT_TRUE(link->go_on_line(link->scanner().port_name()));
    ASSERT_TRUE(run_until([this] { return link->device_on_line(); }));
    EXPECT_FALSE(form->Store_Btn->isEnabled()) << "Store follows the interface lock";
    form->Store_BtnClick(); // as the status dialog's store would start it
    EXPECT_EQ(link->busy(LinkBusy::Store), 0);
    run_store();
    EXPECT_EQ(rows(), (QStringList{"Successful", "Successful", "Successful", "Successful"}));
    EXPECT_EQ(count_sent(hex("d0 01")), 1);
}

// A BRIX system document: the compile check passes and nothing is sent.
TEST_F(StoreWindow, BrixSystemIsRefusedAndSendsNothing)
{
    // A BRIX system holds no tables for a processor: the window says so instead of reporting
    // a store that did not happen.
    identify();
    design.kind = 0;
    form->Store_Btn->click();
    run_store();
    EXPECT_EQ(rows(), (QStringList{"Error", kIdle, kIdle, kIdle}));
    EXPECT_EQ(details(), run_details(QStringLiteral("A BRIX system cannot be stored in a processor.")));
    EXPECT_TRUE(boxes.saw("A BRIX system cannot be stored in a processor.")) << boxes.describe();
    EXPECT_EQ(count_sent(hex("e0 02 00")), 0);
    EXPECT_TRUE(sim().received.empty()) << "the link is not opened";
    EXPECT_EQ(control_mode, 0);
    EXPECT_TRUE(sample_rate_on);
    EXPECT_TRUE(form->Store_Btn->isEnabled());
}

TEST_F(StoreWindow, DetailsPanelAndClosing)
{
    form->show();
    EXPECT_EQ(form->Det_Panel->height(), 0);
    const int closed_height = form->sizeHint().height();
    form->Detail_Btn->click();
    EXPECT_TRUE(form->details_open());
    EXPECT_EQ(form->Det_Panel->height(), 102);
    EXPECT_GE(form->sizeHint().height(), closed_height + 102);
    form->Detail_Btn->click();
    EXPECT_FALSE(form->details_open());
    EXPECT_EQ(form->Det_Panel->height(), 0);

    // A run's failure fills the details; the details panel closes at the end of the run, the
    // memo keeps its lines until the window closes.
    design.compiled = false;
    boxes.answers = {platform::MsgAnswer::Cancel};
    form->Detail_Btn->click();
    form->Store_Btn->click();
    EXPECT_EQ(details(), run_details(QStringLiteral("Compile Error, please compile again.")));
    form->Detail_Btn->click();
    save_gallery(form.get(), QStringLiteral("store_window_details"));
    form->Close_Btn->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(rows(), (QStringList{"-", "-", "-", "-"}));
    EXPECT_TRUE(details().isEmpty());
}

// "Store all presets" from slot 1: slot 1 without switching, then 2, then 0, off line before
// each further slot; the run ends by itself after the third.
TEST_F(StoreWindow, StoreAllPresetsStoresEverySlotFromTheCurrentOne)
{
    identify();
    steps().start_store_all(1);
    EXPECT_TRUE(form->isVisible());
    std::vector<int> stored_slots;
    std::vector<int> off_line_before;
    for (int i = 0; i < 60 && (link->port_use().runs(PortOperation::StoreAll) || steps().running()); ++i) {
        if (steps().running()) {
            run_store();
            continue;
        }
        const int d0_02 = count_sent(hex("d0 02"));
        ASSERT_TRUE(tick(steps().AllStoreTimer));
        if (steps().running()) {
            stored_slots.push_back(design.preset_slot);
            off_line_before.push_back(d0_02);
        }
        run_until([this] { return link_idle(); }, 200);
        run_until([this] { return !link->Series_Comm->is_open() || link->device_on_line(); }, 200);
    }
    EXPECT_EQ(stored_slots, (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(selected, (std::vector<int>{2, 0}));
    EXPECT_EQ(off_line_before, (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(link->port_use().runs(PortOperation::StoreAll));
    EXPECT_FALSE(steps().AllStoreTimer->enabled());
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(sim().presets[size_t(slot)].dsp_table, image_design::dsp_image(slot, 100)) << slot;
        EXPECT_EQ(sim().presets[size_t(slot)].mcu_table, image_design::mcu_image(slot)) << slot;
    }
}

// The next slot waits while a run still goes on, even one that found no port to open (the
// link neither open nor on line).
TEST_F(StoreWindow, StoreAllWaitsForTheRunningStore)
{
    steps().start_store_all(0);
    ASSERT_TRUE(tick(steps().AllStoreTimer));
    ASSERT_TRUE(steps().running());
    EXPECT_FALSE(link->Series_Comm->is_open());
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(tick(steps().AllStoreTimer));
    EXPECT_TRUE(selected.empty());
    EXPECT_EQ(steps().all_presets_slot, 1);
}

// A slot the program cannot move to stops the run instead of storing the open design again.
TEST_F(StoreWindow, StoreAllStopsWhenASlotCannotBeSelected)
{
    QObject::disconnect(&steps(), &StoreSteps::preset_select_requested, nullptr, nullptr);
    design.compiled = false;
    boxes.answers = {platform::MsgAnswer::Cancel};
    steps().start_store_all(1);
    ASSERT_TRUE(tick(steps().AllStoreTimer)); // slot 1: refused at the compile check
    ASSERT_TRUE(tick(steps().AllStoreTimer)); // slot 2: the program stays in slot 1
    EXPECT_FALSE(link->port_use().runs(PortOperation::StoreAll));
    EXPECT_FALSE(steps().AllStoreTimer->enabled());
    EXPECT_FALSE(steps().running());
    EXPECT_EQ(boxes.calls.size(), 1u) << "only the first slot's question";
    EXPECT_TRUE(log.contains("Store all presets stopped: preset 3 could not be selected."));
}
