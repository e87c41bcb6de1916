// The whole program with the processor simulator on a pseudo-terminal (two of them where the
// user has a choice of processors): an MCU firmware update holds the port the user chose from
// its first step to its end. Closing the window while the hardware kind is still being read
// ends the update as a failed one (the link goes off line and a late answer changes nothing);
// a store or a retrieve started meanwhile neither changes the remembered port nor sends the
// firmware elsewhere; the windows that would use the port say only that the update holds it.
#include "firmware_update_fixture.h"
#include "support/as_user.h"
#include "support/link_quiet.h"
#include "support/module_type_ids.h"
#include "support/pump.h"

#include "app/msg_form.h"
#include "comm/link_session.h"
#include "comm/retrieve_steps.h"
#include "comm/third_party_store.h"
#include "comm/third_party_table.h"
#include "comm/store_steps.h"
#include "comm/version_check.h"
#include "comm/vr_calibration.h"
#include "comm/ui/config_form.h"
#include "comm/ui/connect_form.h"
#include "comm/ui/fm_amx_form.h"
#include "comm/ui/firmware_update_window.h"
#include "comm/ui/getver_form.h"
#include "comm/ui/mcu_std_form.h"
#include "comm/ui/rs232_adj_form.h"
#include "comm/ui/update_form.h"
#include "controls/bmp_knob.h"
#include "core/build_config.h"
#include "core/ui/fm_option_form.h"
#include "designer/component_form.h"
#include "dsp/compile_driver.h"
#include "dsp/ui/dspd_form.h"
#include "platform/serial_port.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {
const char* const kHoldBoxText = "The MCU firmware update is using the port. Wait until it has ended.";
} // namespace

class FirmwareUpdateHold : public FirmwareUpdateFixture {
protected:
    // One turn of the program as its timers run it, with the meter reports of a processor on
    // line (every 100 ms on a real one).
    void turn()
    {
        turn_timers();
        report_meters();
    }
    void report_meters()
    {
        for (ProcSimPty* p : {sim_pty.get(), second_pty.get()})
            if (p && p->sim().on_line)
                p->sim().move_meters();
    }
    // The link's timers for a while, each once the link is quiet: the keep-alive, the
    // supervision of the address access, the meter reports. True as soon as the port closed.
    bool link_runs_until_closed(int rounds)
    {
        LinkSession& l = link();
        for (int i = 0; i < rounds; ++i) {
            run_until([&] { return link_quiet(l) && l.engine().tx_queue().empty(); }, 300);
            if (!l.Series_Comm->is_open())
                return true;
            l.clock().tick(l.Timer_200ms);
            l.clock().tick(l.access().cmdwait);
            report_meters();
        }
        return !l.Series_Comm->is_open();
    }
    int frames_sent_with_code(uint8_t code) const
    {
        int n = 0;
        for (const QByteArray& p : sent())
            n += uint8_t(p[0]) == code ? 1 : 0;
        return n;
    }
    bool kind_read_sent() const { return count_sent(QByteArray::fromHex("f00410 1e")) > 0; }
};

// Closing the firmware window ("Stop it and close the window?" Yes) while the hardware
// kind is still being read ends the update as a failed one: the link it opened goes off line;
// the answer that arrives afterwards starts nothing, shows nothing and puts nothing on line; a
// knob turned meanwhile writes nothing into the processor the program never synchronised with.
TEST_F(FirmwareUpdateHold, ClosingTheWindowDuringTheKindReadTakesTheLinkOffLineAndIgnoresTheLateAnswer)
{
    compile_a_design();
    shell.module_windows.show(input);
    TComponentForm* input_window = shell.module_windows.window_of(input);
    ASSERT_NE(input_window, nullptr);
    auto* knob = input_window->findChild<TBMPKnob*>();
    ASSERT_NE(knob, nullptr);
    struct case_s {
        const char* what;
        bool before_first_ack; // closed right after "Update", before the link answered
    };
    const case_s cases[] = {
        {"closed before the processor's first acknowledgement", true},
        {"closed while the read waits for its answer", false},
    };
    int seed = 1;
    for (const case_s& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(link().Series_Comm->is_open());
        open_window_with_file(firmware_bytes(256, seed++));
        FirmwareUpdateWindow* w = window();
        sim().received.clear();
        sim().faults.no_hardware_kind_answer = !c.before_first_ack;
        boxes.calls.clear();
        w->mcu_update_btn->click();
        ASSERT_TRUE(update().running()) << boxes.describe();
        if (!c.before_first_ack) {
            ASSERT_TRUE(run_until([&] {
                report_meters();
                return link().device_on_line() && kind_read_sent() && link_quiet(link());
            })) << boxes.describe();
        }

        w->close(); // the close button; its question is answered Yes
        ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
        EXPECT_EQ(boxes.calls[0].text.toStdString(), "The firmware update is running. Stop it and close the window?");
        EXPECT_FALSE(w->isVisible());
        EXPECT_FALSE(update().running());

        // The answer comes late (from the processor that was asked, or reported by itself).
        if (!c.before_first_ack) {
            sim().faults.no_hardware_kind_answer = false;
            sim().report_mcu_word(0x101E, build_has_advanced_hardware() ? 0x95 : 0x93);
        }
        // The answer and the link's own frames go through; then a knob is turned.
        link_runs_until_closed(5);
        ASSERT_TRUE(as_user::type_and_return(knob->edit_box(), QString::number(seed)));
        shell.output_queue.tick();

        // The link ends as after a failed update, within a few seconds of its timers.
        EXPECT_TRUE(link_runs_until_closed(60)) << "the link stayed open after the update ended";
        shell.output_queue.tick();
        ASSERT_TRUE(wait_link_quiet(link()));
        EXPECT_FALSE(link().device_on_line());
        EXPECT_NE(MSGForm->CON_RzGlyphStatus->text().toStdString(), "Communication on");
        EXPECT_EQ(frames_sent_with_code(0xF2), 0) << "a value was written into an unsynchronised processor";
        EXPECT_EQ(frames_sent_with_code(0xE4), 0) << "the loader was started";
        EXPECT_FALSE(sim().loader.active());
        EXPECT_EQ(boxes.calls.size(), 1u) << boxes.describe();
        EXPECT_FALSE(update().running());
        EXPECT_FALSE(link().port_use().runs(PortOperation::McuUpdate));
        EXPECT_TRUE(link().scanner().Connect_Timer->enabled()) << "probing resumed";
        EXPECT_TRUE(MainForm->UpdateMCU1->isEnabled());
    }
}

// While the update holds the port, the windows that would use it show only the hold's
// own text, never a message that sends the user to choose another port.
TEST_F(FirmwareUpdateHold, WindowsThatWouldUseTheHeldPortShowOnlyTheHoldsText)
{
    sim().loader.faults.silent = true; // the transfer waits for the loader: the port stays held
    open_window_with_file(firmware_bytes(512, 3));
    window()->mcu_update_btn->click();
    ASSERT_TRUE(pump_until([&] {
        turn();
        return update().transfer().running() || !update().running();
    })) << boxes.describe();
    ASSERT_TRUE(update().transfer().running()) << boxes.describe();
    ASSERT_TRUE(link().port_use().runs(PortOperation::McuUpdate));
    boxes.calls.clear();

    // "VR Calibration", left open: "Minimum".
    TRS232_adj_Fm* vr = shell.windows.RS232_adj_Fm;
    vr->show();
    vr->RzBitBtn1->click();
    ASSERT_TRUE(link().clock().tick(vr->calibration().Timer1));
    deliver_posted();
    EXPECT_TRUE(vr->RzBitBtn1->isEnabled()) << "the press ended";
    // "Options", opened now (it reads the interval), then "Read value" and "Save".
    TFm_option* options = shell.windows.Fm_option;
    options->show();
    deliver_posted();
    const QString shown_status = options->Status_lab->text();
    options->RzButton1->click();
    options->Set_edit->setText(QStringLiteral("10"));
    options->Save_btn->click();
    deliver_posted();
    // "Version Check", left open: "Check".
    TGetVer_Form* versions = shell.windows.GetVer_Form;
    versions->show();
    versions->RzBitBtn1->click();
    deliver_posted();

    for (const char* port_choice :
         {"Com port can't open, please choose right com port", "Com port can't opten, please choose right com port",
          "Can't connect to device"})
        EXPECT_FALSE(boxes.saw(QLatin1String(port_choice))) << boxes.describe();
    int hold_boxes = 0;
    for (const auto& b : boxes.calls) {
        EXPECT_EQ(b.text.toStdString(), kHoldBoxText) << boxes.describe();
        hold_boxes += b.text == kHoldBoxText ? 1 : 0;
    }
    EXPECT_EQ(hold_boxes, 3) << "VR Calibration, Read value, Check: " << boxes.describe();
    EXPECT_EQ(shown_status.toStdString(), kHoldBoxText);
    EXPECT_EQ(options->Status_lab->text().toStdString(), kHoldBoxText);
    EXPECT_FALSE(options->Status_lab->text().contains("Com port"));
    EXPECT_TRUE(vr->RzMemo1->toPlainText().contains("VR adjust fail"));
    EXPECT_TRUE(status_log().contains("The MCU firmware update is using")) << status_log().toStdString();
    EXPECT_FALSE(status_log().contains("Com port can't open")) << status_log().toStdString();
    EXPECT_FALSE(link().Series_Comm->is_open());
    EXPECT_EQ(sim().loader.bytes_fed, sim().loader.bytes_in) << "nothing but loader frames reached the loader";
    EXPECT_TRUE(versions->RzBitBtn1->isEnabled());

    options->close();
    vr->close();
    versions->close();
    window()->close();
    EXPECT_FALSE(update().running());
    EXPECT_FALSE(link().port_use().runs(PortOperation::McuUpdate));
}

class FirmwareUpdateTwoProcessors : public FirmwareUpdateHold {
protected:
    bool attach_second_processor() const override { return true; }
    ProcSim& first() { return sim_pty->sim(); }
    ProcSim& chosen() { return second_pty->sim(); }
    // Probes the remembered port once until its probe has ended.
    void probe_remembered_port()
    {
        PortScanner& s = link().scanner();
        ASSERT_TRUE(link().clock().tick(s.Connect_Timer));
        ASSERT_TRUE(pump_until([&] {
            link().clock().tick(s.Test_Timer);
            return !s.Test_Timer->enabled();
        }));
    }
};

// With two processors attached and the second one chosen, a store or a retrieve started
// while the update runs (the store window left open, "Retrieve preset" as if its press got
// through) changes the remembered port at no step of the update; the firmware reaches the
// chosen processor's loader and the other loader gets nothing.
TEST_F(FirmwareUpdateTwoProcessors, StoreOrRetrieveDuringTheUpdateKeepsTheChosenPortAndOnlyItsLoaderIsWritten)
{
    compile_a_design();
    const QString first_port = sim_pty->device_path();
    const QString chosen_port = second_pty->device_path();
    // Both processors identified: the first at the start, the second once the user chose it.
    probe_remembered_port();
    Connect_Form->show();
    ASSERT_TRUE(as_user::pick_by_click(Connect_Form->RzComboBox1, Connect_Form->RzComboBox1->findText(chosen_port)));
    ASSERT_EQ(link().scanner().port_name(), chosen_port);
    probe_remembered_port();
    PortList& ports = link().scanner().port_list;
    ASSERT_TRUE(ports.nodes[size_t(ports.find(first_port))].identified);
    ASSERT_TRUE(ports.nodes[size_t(ports.find(chosen_port))].identified);

    TConfigForm* store = shell.windows.ConfigForm;
    store->show(); // left open from an earlier store
    ASSERT_TRUE(store->Store_Btn->isEnabled());
    struct case_s {
        const char* what;
        std::function<void()> start;
    };
    const case_s cases[] = {
        {"the store window's Store",
         [&] {
             EXPECT_FALSE(store->Store_Btn->isEnabled()) << "Store follows the interface lock";
             store->Store_Btn->click();
             store->Store_BtnClick(); // as if the press got through
         }},
        {"Retrieve preset", [&] { shell.retrieve->retrieve_one(); }},
    };
    int seed = 5;
    for (const case_s& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = firmware_bytes(1024, seed++);
        open_window_with_file(bytes);
        first().received.clear();
        const int first_completed = first().loader.updates_completed;
        const int chosen_completed = chosen().loader.updates_completed;
        boxes.calls.clear();
        window()->mcu_update_btn->click();
        ASSERT_TRUE(update().running()) << boxes.describe();
        c.start();
        bool port_changed = link().scanner().port_name() != chosen_port;
        ASSERT_TRUE(pump_until([&] {
            turn();
            link().clock().tick(store->steps().Timer1);
            link().clock().tick(shell.retrieve->ReStore_Timer);
            port_changed = port_changed || link().scanner().port_name() != chosen_port;
            return !update().running();
        }, 30000)) << boxes.describe();
        deliver_posted();
        EXPECT_FALSE(port_changed) << "the remembered port changed during the update";
        EXPECT_EQ(link().scanner().port_name().toStdString(), chosen_port.toStdString());
        EXPECT_TRUE(boxes.saw("Firmware Update Successful")) << boxes.describe();
        EXPECT_TRUE(boxes.saw(kHoldBoxText)) << "the store or retrieve was refused: " << boxes.describe();
        EXPECT_EQ(chosen().loader.updates_completed, chosen_completed + 1);
        EXPECT_EQ(chosen().loader.flash(0x8000, int(bytes.size())), bytes);
        EXPECT_EQ(first().loader.updates_completed, first_completed);
        EXPECT_EQ(first().loader.bytes_fed, 0u) << "the other processor's loader got bytes";
        EXPECT_TRUE(first().received.empty()) << "the other processor was talked to";
        EXPECT_FALSE(store->steps().running());
        EXPECT_FALSE(shell.retrieve->running());
        window()->close();
        ASSERT_FALSE(update().running());
    }
    EXPECT_TRUE(store->Store_Btn->isEnabled()) << "the update over, Store is back";
}

// "Store" of the 3rd Party Control window while an MCU update holds the port (its link on line
// for the hardware kind read, or the loader being written): the window says the hold's own
// text, the table goes out on no link, and the table stays not stored.
TEST_F(FirmwareUpdateHold, ThirdPartyStoreDuringTheUpdateSaysTheHoldsTextAndSendsNothing)
{
    compile_a_design();
    TFm_amx* amx = shell.windows.Fm_amx;
    MainForm->MI_3rd_control->trigger();
    ThirdPartyTable& table = amx->table();
    int picked = 0;
    for (int g = 1; g < table.row_count() && picked == 0; ++g)
        if (table.has_selection(g) && table.click_select(g) == ThirdPartyTable::click_result::selected)
            picked = g;
    ASSERT_GT(picked, 0);
    struct case_s {
        const char* what;
        bool kind_read; // the update's link on line, its kind read unanswered; else the loader written
    };
    const case_s cases[] = {
        {"while the hardware kind is read", true},
        {"while the loader is written", false},
    };
    int seed = 11;
    for (const case_s& c : cases) {
        SCOPED_TRACE(c.what);
        sim().faults.no_hardware_kind_answer = c.kind_read;
        sim().loader.faults.silent = true; // the transfer waits for the loader: the port stays held
        open_window_with_file(firmware_bytes(512, seed++));
        window()->mcu_update_btn->click();
        ASSERT_TRUE(pump_until([&] {
            turn();
            return c.kind_read ? link().device_on_line() && kind_read_sent() && link_quiet(link())
                               : update().transfer().running() || !update().running();
        })) << boxes.describe();
        ASSERT_TRUE(update().running()) << boxes.describe();
        ASSERT_TRUE(link().port_use().runs(PortOperation::McuUpdate));
        boxes.calls.clear();
        sim().received.clear();

        QTest::mouseClick(amx->Bt_store, Qt::LeftButton);
        for (int i = 0; i < 4; ++i) {
            run_until([&] { return link_quiet(link()); }, 300);
            link().clock().tick(link().third_party_store().third_party_Timer);
        }
        run_until([&] { return link_quiet(link()); }, 300);
        EXPECT_FALSE(table.storing());
        EXPECT_EQ(amx->RzLb_pnt_progress->text().toStdString(), kHoldBoxText);
        EXPECT_EQ(amx->RzLb_stored->text(), "No");
        EXPECT_TRUE(amx->Bt_store->isEnabled());
        EXPECT_EQ(frames_sent_with_code(0xE0), 0) << "the table's marks went out on the update's link";
        EXPECT_EQ(frames_sent_with_code(0xE2), 0) << "the table went out on the update's link";
        EXPECT_EQ(sim().loader.bytes_fed, sim().loader.bytes_in) << "nothing but loader frames reached the loader";
        EXPECT_TRUE(boxes.calls.empty()) << boxes.describe();

        window()->close();
        ASSERT_FALSE(update().running());
        ASSERT_FALSE(link().port_use().runs(PortOperation::McuUpdate));
        sim().faults.no_hardware_kind_answer = false;
        link_runs_until_closed(60);
        ASSERT_TRUE(wait_link_quiet(link()));
    }
}

// "Update" pressed while a store is connecting (its port open, the processor not yet
// acknowledging) or waiting for its first tick: the update does not start, saying what runs,
// and takes nothing of the store's link; the store goes on and ends stored.
TEST_F(FirmwareUpdateHold, UpdatePressedWhileAStoreRunsRefusesAndTheStoreEndsStored)
{
    compile_a_design();
    identify();
    TConfigForm* store = shell.windows.ConfigForm;
    TFm_amx* amx = shell.windows.Fm_amx;
    MainForm->MI_3rd_control->trigger();
    ThirdPartyTable& table = amx->table();
    for (int g = 1; g < table.row_count(); ++g)
        if (table.has_selection(g))
            table.click_select(g);
    ASSERT_GT(table.address_count(), 0);
    ThirdPartyStore& third_party = link().third_party_store();
    auto run_third_party = [&] {
        for (int i = 0; i < 40 && table.storing(); ++i) {
            run_until([&] { return link().engine().tx_queue().empty() && !link().engine().awaiting_ack; }, 300);
            wait_link_quiet(link(), 300);
            link().clock().tick(third_party.third_party_Timer);
        }
    };
    struct case_s {
        const char* what;
        const char* refusal;
        std::function<void()> start; // leaves the store connecting, or about to
        std::function<void()> finish;
        std::function<bool()> stored;
    };
    uint16_t code = 0x1357;
    auto store_third_party = [&] {
        ++code;
        table.draw_check_code = [&code] { return code; };
        QTest::mouseClick(amx->Bt_store, Qt::LeftButton);
        ASSERT_TRUE(table.storing());
    };
    // The block at 0x2000 carries the store's check code in word 17.
    auto third_party_stored = [&] { return amx->RzLb_stored->text() == "Yes" && sim().mcu_word(0x2022) == code; };
    const case_s cases[] = {
        {"the store window's Store, connecting",
         "A store to the processor is running. Press Update again when it has ended.",
         [&] {
             store->show();
             store->Store_Btn->click();
             ASSERT_TRUE(link().Series_Comm->is_open());
         },
         [&] { run_store_steps(store->steps()); },
         [&] { return status_log().contains("Store MCU table success") && !status_log().contains("table fail"); }},
        {"3rd Party Control's Store, connecting",
         "The 3rd Party Control table is being stored. Press Update again when it has ended.",
         [&] {
             store_third_party();
             ASSERT_TRUE(link().clock().tick(third_party.third_party_Timer)); // opens the link
             ASSERT_TRUE(link().Series_Comm->is_open());
         },
         run_third_party, third_party_stored},
        {"3rd Party Control's Store, before its first tick",
         "The 3rd Party Control table is being stored. Press Update again when it has ended.",
         [&] {
             store_third_party();
             ASSERT_FALSE(link().Series_Comm->is_open());
         },
         run_third_party, third_party_stored},
    };
    int seed = 21;
    for (const case_s& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(link().Series_Comm->is_open());
        open_window_with_file(firmware_bytes(256, seed++));
        sim().received.clear();
        boxes.calls.clear();
        c.start();
        ASSERT_FALSE(link().device_on_line()) << "the processor has not acknowledged yet";
        window()->mcu_update_btn->click();
        EXPECT_FALSE(update().running());
        EXPECT_FALSE(link().port_use().runs(PortOperation::McuUpdate));
        ASSERT_EQ(boxes.calls.size(), 1u) << boxes.describe();
        EXPECT_EQ(boxes.calls[0].text.toStdString(), c.refusal);
        EXPECT_EQ(boxes.calls[0].caption.toStdString(), "Error");
        EXPECT_TRUE(window()->mcu_update_btn->isEnabled());

        c.finish();
        deliver_posted();
        EXPECT_TRUE(c.stored()) << status_log().toStdString();
        EXPECT_FALSE(kind_read_sent()) << "the update read the hardware kind on the store's link";
        EXPECT_EQ(frames_sent_with_code(0xE4), 0);
        EXPECT_FALSE(update().running());
        EXPECT_EQ(boxes.calls.size(), 1u) << boxes.describe();

        window()->close();
        store->close();
        // Off line again for the next case.
        if (link().device_on_line() && !link().closing())
            link().go_off_line();
        EXPECT_TRUE(link_runs_until_closed(60));
        ASSERT_TRUE(wait_link_quiet(link()));
    }
}
