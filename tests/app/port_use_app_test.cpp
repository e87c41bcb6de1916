// The whole program with the processor simulator on a pseudo-terminal: the operations that take
// the processor's port run one at a time. Each row presses one operation, brings it to a phase
// (its link opening, between two presets of "Store all presets" or "Retrieve all presets", its
// tables or code on the line) and presses a second one there. The second refuses, naming what
// runs (or, pressed while an MCU firmware update runs, "Store all presets" and "Retrieve all
// presets" wait for its end); the first ends with its own message; the simulator holds what the
// windows said, and nothing of the refused operation. The second table does the same for the
// Options window's read and write, "Save machine parameters" and the preset window's request,
// each first and second against each of those operations while it connects and mid-transfer,
// and for "Detect", which leaves an open port alone; the simulator's answers come there as a
// line of 115200 baud carries them. A third table presses each operation while the Options
// window holds the link it opened off line, between its reads.
#include "firmware_update_fixture.h"
#include "support/gallery.h"
#include "support/link_quiet.h"
#include "support/pump.h"

#include "app/msg_form.h"
#include "comm/design_sync.h"
#include "comm/link_session.h"
#include "comm/link_sync.h"
#include "comm/retrieve_steps.h"
#include "comm/store_steps.h"
#include "comm/table_store.h"
#include "comm/third_party_store.h"
#include "comm/third_party_table.h"
#include "comm/version_check.h"
#include "comm/vr_calibration.h"
#include "comm/ui/config_form.h"
#include "comm/ui/connect_form.h"
#include "comm/ui/fm_amx_form.h"
#include "comm/ui/getver_form.h"
#include "comm/ui/rs232_adj_form.h"
#include "comm/device_options.h"
#include "comm/request_queue.h"
#include "core/ui/fm_option_form.h"
#include "core/ui/fm_test_form.h"
#include "dsp/compile_driver.h"
#include "dsp/ui/dspd_form.h"
#include "platform/clock_timer.h"
#include "platform/msgbox.h"
#include "platform/serial_port.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QCheckBox>
#include <QTest>
#include <QToolButton>

#include <array>
#include <functional>
#include <map>
#include <string>
#include <utility>

// The operations that take the port, as the user starts them.
enum class PortPress {
    Store,
    StoreAll,
    Retrieve,
    RetrieveAll,
    ThirdParty,
    Synchronise,
    DspUpdate,
    McuUpdate,
    Vr,
    VersionCheck,
    // The Options window's "Read value" and "Set", "Save machine parameters", the preset
    // window's request (the developer test window's "P1"), "Detect".
    OptionsRead,
    OptionsWrite,
    MachineSave,
    PresetRequest,
    Detect,
};
constexpr PortPress kTheTen[] = {PortPress::Store,       PortPress::StoreAll,  PortPress::Retrieve,
                                 PortPress::RetrieveAll, PortPress::ThirdParty, PortPress::Synchronise,
                                 PortPress::DspUpdate,   PortPress::McuUpdate, PortPress::Vr,
                                 PortPress::VersionCheck};
// Where the first operation stands when the second is pressed.
enum class PortPhase { Connecting, BetweenSlots, MidTransfer };

struct port_pair_case_s {
    const char* name;
    PortPress first;
    PortPhase phase;
    PortPress second;
    bool waits; // the second waits for the first instead of refusing
    // The processor sends the DSP code update's result no sooner than the next tick of "Store
    // all presets" (as with a whole code file, seconds on the line): here it sends none.
    bool dsp_result_late;
};

namespace {
// The pairs: each operation comes first and second at least once, in each phase it has.
const port_pair_case_s kPortPairs[] = {
    // The faults as they were met.
    {"DspUpdateBetweenTwoSlotsOfStoreAll", PortPress::StoreAll, PortPhase::BetweenSlots, PortPress::DspUpdate, false, true},
    {"DspUpdateWhileSlotTwoOfStoreAllConnects", PortPress::StoreAll, PortPhase::Connecting, PortPress::DspUpdate, false, false},
    {"DspUpdateWhileThirdPartyStoreConnects", PortPress::ThirdParty, PortPhase::Connecting, PortPress::DspUpdate, false, false},
    {"DspUpdateWhileRetrieveConnects", PortPress::Retrieve, PortPhase::Connecting, PortPress::DspUpdate, false, false},
    {"McuUpdateBetweenTwoSlotsOfStoreAll", PortPress::StoreAll, PortPhase::BetweenSlots, PortPress::McuUpdate, false, false},
    // "Store all presets" and "Retrieve all presets" wait for an MCU update.
    {"StoreAllWaitsForTheMcuUpdate", PortPress::McuUpdate, PortPhase::MidTransfer, PortPress::StoreAll, true, false},
    {"RetrieveAllWaitsForTheMcuUpdatesKindRead", PortPress::McuUpdate, PortPhase::Connecting, PortPress::RetrieveAll, true, false},
    // Each operation first and second.
    {"SynchroniseWhileAStoreSendsItsTables", PortPress::Store, PortPhase::MidTransfer, PortPress::Synchronise, false, false},
    {"StoreWhileDataSynchronizeConnects", PortPress::Synchronise, PortPhase::Connecting, PortPress::Store, false, false},
    {"StoreAllWhileDataSynchronizeReadsTables", PortPress::Synchronise, PortPhase::MidTransfer, PortPress::StoreAll, false, false},
    {"ThirdPartyStoreBetweenTwoSlotsOfRetrieveAll", PortPress::RetrieveAll, PortPhase::BetweenSlots, PortPress::ThirdParty, false, false},
    {"VersionCheckWhileSlotTwoOfRetrieveAllConnects", PortPress::RetrieveAll, PortPhase::Connecting, PortPress::VersionCheck, false, false},
    {"McuUpdateBetweenTwoSlotsOfRetrieveAll", PortPress::RetrieveAll, PortPhase::BetweenSlots, PortPress::McuUpdate, false, false},
    {"VersionCheckWhileTheDspCodeGoesOut", PortPress::DspUpdate, PortPhase::MidTransfer, PortPress::VersionCheck, false, false},
    {"StoreWhileTheDspCodeGoesOut", PortPress::DspUpdate, PortPhase::MidTransfer, PortPress::Store, false, false},
    {"VrCalibrationWhileAVersionCheckConnects", PortPress::VersionCheck, PortPhase::Connecting, PortPress::Vr, false, false},
    {"DspUpdateWhileAVersionCheckConnects", PortPress::VersionCheck, PortPhase::Connecting, PortPress::DspUpdate, false, false},
    {"RetrieveWhileAVrRequestConnects", PortPress::Vr, PortPhase::Connecting, PortPress::Retrieve, false, false},
    {"RetrieveAllWhileARetrieveReadsItsTables", PortPress::Retrieve, PortPhase::MidTransfer, PortPress::RetrieveAll, false, false},
    {"McuUpdateWhileTheThirdPartyTableAwaitsItsAnswer", PortPress::ThirdParty, PortPhase::MidTransfer, PortPress::McuUpdate, false, false},
    {"VrCalibrationWhileAStoreSendsItsTables", PortPress::Store, PortPhase::MidTransfer, PortPress::Vr, false, false},
};

const char* port_press_name(PortPress p)
{
    switch (p) {
    case PortPress::Store: return "Store";
    case PortPress::StoreAll: return "StoreAll";
    case PortPress::Retrieve: return "Retrieve";
    case PortPress::RetrieveAll: return "RetrieveAll";
    case PortPress::ThirdParty: return "ThirdParty";
    case PortPress::Synchronise: return "Synchronise";
    case PortPress::DspUpdate: return "DspUpdate";
    case PortPress::McuUpdate: return "McuUpdate";
    case PortPress::Vr: return "Vr";
    case PortPress::VersionCheck: return "VersionCheck";
    case PortPress::OptionsRead: return "OptionsRead";
    case PortPress::OptionsWrite: return "OptionsWrite";
    case PortPress::MachineSave: return "MachineSave";
    case PortPress::PresetRequest: return "PresetRequest";
    case PortPress::Detect: return "Detect";
    }
    return "?";
}

// Each of the four operations first and second against each of the ten, while the first
// connects and mid-transfer; "Detect" second against each of the ten.
std::vector<port_pair_case_s> one_shot_pairs()
{
    static std::vector<std::string> names;
    std::vector<port_pair_case_s> out;
    const auto add = [&](PortPress first, PortPhase phase, PortPress second) {
        names.push_back(std::string(port_press_name(second)) + "While" + port_press_name(first)
                        + (phase == PortPhase::Connecting ? "Connects" : "Transfers"));
        out.push_back(port_pair_case_s{nullptr, first, phase, second, false, false});
    };
    names.reserve(200);
    for (PortPress ten : kTheTen) {
        for (PortPhase phase : {PortPhase::Connecting, PortPhase::MidTransfer}) {
            for (PortPress one : {PortPress::OptionsRead, PortPress::OptionsWrite, PortPress::MachineSave,
                                  PortPress::PresetRequest}) {
                add(one, phase, ten);
                add(ten, phase, one);
            }
            add(ten, phase, PortPress::Detect);
        }
    }
    for (size_t i = 0; i < out.size(); ++i)
        out[i].name = names[i].c_str();
    return out;
}

// What the refusal of `second` says while `first` runs.
std::string port_refusal_text(PortPress first, PortPress second)
{
    std::string running;
    switch (first) {
    case PortPress::Store: running = "A store to the processor is running."; break;
    case PortPress::StoreAll: running = "\"Store all presets\" is running."; break;
    case PortPress::Retrieve: running = "A retrieve from the processor is running."; break;
    case PortPress::RetrieveAll: running = "\"Retrieve all presets\" is running."; break;
    case PortPress::ThirdParty: running = "The 3rd Party Control table is being stored."; break;
    case PortPress::Synchronise: running = "\"Data synchronize\" is connecting to the processor."; break;
    case PortPress::DspUpdate: running = "A DSP code update is running."; break;
    case PortPress::McuUpdate: return "The MCU firmware update is using the port. Wait until it has ended.";
    case PortPress::Vr: running = "A VR calibration request is running."; break;
    case PortPress::VersionCheck: running = "A version check is running."; break;
    case PortPress::OptionsRead:
    case PortPress::OptionsWrite:
        return "The Options window is using the connection to the processor. Close it and try again.";
    case PortPress::MachineSave: running = "\"Save machine parameters\" is running."; break;
    case PortPress::PresetRequest: running = "A preset request to the processor is running."; break;
    case PortPress::Detect: break;
    }
    switch (second) {
    case PortPress::Store:
    case PortPress::ThirdParty: return running + " Press Store again when it has ended.";
    case PortPress::StoreAll: return running + " Choose \"Store all presets\" again when it has ended.";
    case PortPress::Retrieve: return running + " Choose \"Retrieve preset\" again when it has ended.";
    case PortPress::RetrieveAll: return running + " Choose \"Retrieve all presets\" again when it has ended.";
    case PortPress::Synchronise: return running + " Press \"Data synchronize\" again when it has ended.";
    case PortPress::DspUpdate:
    case PortPress::McuUpdate: return running + " Press Update again when it has ended.";
    case PortPress::Vr:
    case PortPress::PresetRequest: return running + " Press the button again when it has ended.";
    case PortPress::VersionCheck: return running + " Press Check again when it has ended.";
    case PortPress::OptionsRead:
    case PortPress::OptionsWrite: return running + " Try again when it has ended.";
    case PortPress::MachineSave: return running + " Press \"Save machine parameters\" again when it has ended.";
    case PortPress::Detect: break;
    }
    return running;
}

constexpr uint16_t kPairThirdPartyCode = 0x2468;
constexpr int kPairDspWords = 60;
constexpr int kPairTurnMs = 100;
constexpr int kPairLineBytesPerSecond = 11520;    // 115200 baud, ten bits a byte
constexpr uint16_t kPinsInProcessor = 0x0702; // A pin 8, B pin 3
constexpr uint16_t kPinsSet = 0x0401;         // A pin 5, B pin 2
} // namespace

// The program with every operation's window open and what each needs: a compiled design of
// its own in each preset slot (the processor holding the same tables, none marked stored, so
// that a store shows as one), the processor identified on its port, a DSP code file, an MCU
// file, rows of the 3rd Party Control table selected. A question whether to save a modified
// design is answered No.
class PortUseProgram : public FirmwareUpdateFixture {
protected:
    void SetUp() override
    {
        FirmwareUpdateFixture::SetUp();
        if (HasFatalFailure())
            return;
        platform::set_message_box_responder([this](const platform::MsgBoxCall& c) {
            boxes.calls.push_back(c);
            if (c.text.contains(QLatin1String("modified")))
                return platform::MsgAnswer::No;
            return c.buttons == platform::MsgButtons::OK || c.buttons == platform::MsgButtons::OKCancel
                       ? platform::MsgAnswer::OK
                       : platform::MsgAnswer::Yes;
        });
        for (int slot : {1, 2, 0}) {
            switch_slot(slot);
            compile_slot();
            if (HasFatalFailure())
                return;
        }
        for (size_t slot = 0; slot < 3; ++slot)
            sim().presets[slot] = ProcSim::Preset{compiled[slot].first, compiled[slot].second, {}, false};
        sim().apply_preset_system_words();
        ctx.set_design_modified(0);
        identify();

        // The windows the operations start from, open.
        MainForm->Configure1->trigger();
        open_window_with_file(mcu_bytes);
        QByteArray dsp_text;
        for (int i = 0; i < kPairDspWords; ++i) {
            const uint16_t w = uint16_t(0x1000 + 3 * i);
            dsp_text += QByteArray::number(w) + "\r\n";
            dsp_image.append(char(w & 0xFF));
            dsp_image.append(char(w >> 8));
        }
        const QString dsp_path = files.filePath(QStringLiteral("dsp_code"));
        QFile f(dsp_path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(dsp_text);
        f.close();
        firmware()->RzEdit1->setText(dsp_path);
        MainForm->MI_3rd_control->trigger();
        select_third_party_rows();
        ASSERT_GT(third_party_window()->table().address_count(), 0);
        third_party_window()->table().draw_check_code = [] { return kPairThirdPartyCode; };
        MainForm->VRadjust1->trigger();
        MainForm->VerCheck1->trigger();
        // The Options window, on its page of the preset-control pins, reading nothing when it
        // opens.
        options_window()->CheckBox1->setChecked(true);
        MainForm->Open1->trigger();
        ASSERT_TRUE(options_window()->isVisible());
        sim().set_mcu_word(kPresetPinsAddress, kPinsInProcessor);
        sim().received.clear();
        boxes.calls.clear();
    }

    // Input -> Output in the open slot, its Input at a place of its own per slot; compiled.
    void compile_slot()
    {
        const int slot = ctx.current_preset_slot();
        DspDesign& d = current_dsp_window()->design();
        dsp_node_s* in = d.add_module(kInputType, QByteArray(), false, 0, 20 + 10 * slot, 20);
        dsp_node_s* out = d.add_module(kOutputType, QByteArray(), false, 0, 300, 20);
        ASSERT_TRUE(in && out);
        d.create_component_form(in, QByteArray());
        d.create_component_form(out, QByteArray());
        ASSERT_NE(d.connect(in, 0, out, 0), nullptr);
        d.design_changed(0);
        ctx.current_file_name = files.filePath(QStringLiteral("slot%1.orv").arg(slot));
        QString error;
        ASSERT_EQ(compile_design(d, 1, nullptr, &error), 0) << error.toStdString();
        shell.link_design.build_dsp_table(&compiled[size_t(slot)].first);
        shell.link_design.build_mcu_table(&compiled[size_t(slot)].second);
    }

    // Every selectable row of the 3rd Party Control table (a retrieve's rebuild refills it
    // without a selection).
    void select_third_party_rows()
    {
        ThirdPartyTable& table = third_party_window()->table();
        for (int g = 1; g < table.row_count(); ++g)
            if (table.has_selection(g) && !table.selected(g))
                table.click_select(g);
    }

    FirmwareUpdateWindow* firmware() { return window(); }
    TConfigForm* store_window() { return shell.windows.ConfigForm; }
    StoreSteps& steps() { return store_window()->steps(); }
    RetrieveSteps& retrieve() { return *shell.retrieve; }
    TFm_amx* third_party_window() { return shell.windows.Fm_amx; }
    ThirdPartyStore& third_party() { return link().third_party_store(); }
    TRS232_adj_Fm* vr_window() { return shell.windows.RS232_adj_Fm; }
    TGetVer_Form* version_window() { return shell.windows.GetVer_Form; }
    TFm_option* options_window() { return shell.windows.Fm_option; }
    DeviceOptions& options() { return options_window()->options(); }
    RequestQueue& requests() { return link().access().requests(); }

    // The user's press; through a control the interface lock has disabled, its handler as if
    // the press got through.
    void press(PortPress p)
    {
        switch (p) {
        case PortPress::Store:
            if (store_window()->Store_Btn->isEnabled())
                store_window()->Store_Btn->click();
            else
                store_window()->Store_BtnClick();
            break;
        case PortPress::StoreAll:
            if (MainForm->Storeall1->isEnabled())
                MainForm->Storeall1->trigger();
            else
                MainForm->Storeall1Click(MainForm->Storeall1);
            break;
        case PortPress::Retrieve:
            if (MainForm->Reverse1->isEnabled())
                MainForm->Reverse1->trigger();
            else
                MainForm->RzToolbarButton2Click(MainForm->Reverse1);
            break;
        case PortPress::RetrieveAll:
            if (MainForm->Reverseall1->isEnabled())
                MainForm->Reverseall1->trigger();
            else
                MainForm->RzToolbarButton2Click(MainForm->Reverseall1);
            break;
        case PortPress::ThirdParty:
            select_third_party_rows();
            if (third_party_window()->Bt_store->isEnabled())
                QTest::mouseClick(third_party_window()->Bt_store, Qt::LeftButton);
            else
                third_party_window()->Bt_storeClick();
            break;
        case PortPress::Synchronise:
            if (Connect_Form->on_RzBitBtn->isEnabled())
                Connect_Form->on_RzBitBtn->click();
            else
                Connect_Form->on_RzBitBtnClick();
            break;
        case PortPress::DspUpdate:
            if (firmware()->dsp_update_btn->isEnabled())
                QTest::mouseClick(firmware()->dsp_update_btn, Qt::LeftButton);
            else
                firmware()->dsp_update_btnClick();
            break;
        case PortPress::McuUpdate:
            if (firmware()->mcu_update_btn->isEnabled())
                QTest::mouseClick(firmware()->mcu_update_btn, Qt::LeftButton);
            else
                firmware()->mcu_update_btnClick();
            break;
        case PortPress::Vr:
            if (vr_window()->RzBitBtn1->isEnabled())
                QTest::mouseClick(vr_window()->RzBitBtn1, Qt::LeftButton);
            else
                vr_window()->RzBitBtn1Click();
            // The press takes effect at the window's next tick.
            link().clock().tick(vr_window()->calibration().Timer1);
            break;
        case PortPress::VersionCheck:
            if (version_window()->RzBitBtn1->isEnabled())
                QTest::mouseClick(version_window()->RzBitBtn1, Qt::LeftButton);
            else
                version_window()->RzBitBtn1Click();
            break;
        case PortPress::OptionsRead:
            QTest::mouseClick(options_window()->RzButton1, Qt::LeftButton);
            break;
        case PortPress::OptionsWrite:
            options_window()->RzCB_set_control->setChecked(true);
            options_window()->RzSE_hi_pin->setValue(5);
            options_window()->RzSE_low_pin->setValue(2);
            QTest::mouseClick(options_window()->RzBtn_set, Qt::LeftButton);
            break;
        case PortPress::MachineSave:
            if (MainForm->RzToolbarButton4->isEnabled())
                MainForm->RzToolbarButton4->click();
            else
                MainForm->RzToolbarButton4Click();
            break;
        case PortPress::PresetRequest:
            shell.windows.Fm_test->Button24->click();
            break;
        case PortPress::Detect:
            if (Connect_Form->RzBitBtn1->isEnabled())
                Connect_Form->RzBitBtn1->click();
            else
                Connect_Form->RzBitBtn1Click();
            break;
        }
    }

    bool connecting() { return link().Series_Comm->is_open() && !link().device_on_line(); }
    // The first operation at the phase of the row.
    bool at_phase(PortPress p, PortPhase phase)
    {
        switch (phase) {
        case PortPhase::Connecting:
            if (p == PortPress::StoreAll)
                return steps().running() && ctx.current_preset_slot() == 1 && connecting();
            if (p == PortPress::RetrieveAll)
                return retrieve().running() && ctx.current_preset_slot() == 1 && connecting();
            if (p == PortPress::McuUpdate)
                return update().running() && connecting();
            return connecting() && one_shot_runs(p);
        case PortPhase::BetweenSlots:
            if (link().Series_Comm->is_open())
                return false;
            if (p == PortPress::StoreAll)
                return link().port_use().runs(PortOperation::StoreAll) && !steps().running() && sim().presets[0].stored;
            return link().port_use().runs(PortOperation::RetrieveAll) && !retrieve().running() && log_count("Reverse success") == 1;
        case PortPhase::MidTransfer:
            switch (p) {
            case PortPress::Store:
            case PortPress::StoreAll: return steps().storing_dsp && link().table_store().sending(StoreTable::Dsp);
            case PortPress::Retrieve:
            case PortPress::RetrieveAll: return retrieve().retrieve_requested && !retrieve().retrieve_dsp_done;
            case PortPress::ThirdParty: return third_party().third_party_waiting != 0;
            case PortPress::Synchronise: return link().sync().attempt().phase == SyncPhase::Tables;
            case PortPress::DspUpdate:
                return firmware()->dsp_update().running() && link().device_on_line()
                       && link().engine().tx_queue().size() > 2;
            case PortPress::McuUpdate: return update().transfer().running();
            case PortPress::Vr:
            case PortPress::VersionCheck: return connecting();
            case PortPress::OptionsRead:
            case PortPress::OptionsWrite:
            case PortPress::MachineSave:
            case PortPress::PresetRequest:
                // Its frame on the line, the answer not yet in.
                return link().device_on_line() && one_shot_runs(p)
                       && (link().engine().awaiting_ack || link().access().marks.await_reply);
            case PortPress::Detect: return false;
            }
        }
        return false;
    }

    // The Options window's access, or a request of the queue, runs (true for the ten).
    bool one_shot_runs(PortPress p)
    {
        switch (p) {
        case PortPress::OptionsRead:
        case PortPress::OptionsWrite: return options().accessing();
        case PortPress::MachineSave: return requests().queued(PortOperation::MachineSave);
        case PortPress::PresetRequest: return requests().queued(PortOperation::PresetRequest);
        default: return true;
        }
    }
    // Nothing in flight on the link and no table coming in.
    bool link_settled()
    {
        const table_upload_s& u = link().sync().upload();
        return link_quiet(link()) && (link().engine().tx_queue().empty() || !link().Series_Comm->is_open())
               && !u.dsp_upload_running && !u.mcu_upload_running && sim_pty->line_backlog() == 0;
    }
    // The link runs until it is settled (or `stop` holds).
    void settle(const std::function<bool()>& stop)
    {
        QCoreApplication::processEvents();
        run_until([&] { return (stop && stop()) || link_settled(); }, 300);
    }
    // One turn of kPairTurnMs of the program's time: every timer of the operations that is due
    // runs once, in turn; true as soon as `stop` holds.
    bool tick_each(const std::function<bool()>& stop)
    {
        LinkSession& l = link();
        McuUpdate& mcu = update();
        std::vector<platform::ClockTimer*> timers = {
            firmware()->dsp_update().Update_Timer, version_window()->check().Timer1, firmware()->wait_timer,
            steps().Timer1, retrieve().ReStore_Timer, third_party().third_party_Timer, steps().AllStoreTimer,
            retrieve().Preset_All_Timer, vr_window()->calibration().Timer1};
        if (mcu.kind_accepted() && !l.device_on_line())
            timers.push_back(mcu.version_timer);
        for (platform::ClockTimer* t : timers) {
            int& elapsed = elapsed_ms[t];
            if (!t->enabled()) {
                elapsed = 0;
                continue;
            }
            elapsed += kPairTurnMs;
            if (elapsed < t->interval())
                continue;
            elapsed = 0;
            l.clock().tick(t);
            if (stop && stop())
                return true;
        }
        return false;
    }
    // The program runs on until the condition holds.
    bool drive_until(const std::function<bool()>& done, int rounds = 300)
    {
        for (int i = 0; i < rounds; ++i) {
            if (done())
                return true;
            settle(done);
            if (done() || tick_each(done))
                return true;
        }
        return done();
    }
    // Nothing runs any more: every operation ended, the link closed or on line and idle.
    bool all_ended()
    {
        LinkSession& l = link();
        const bool link_idle = !l.Series_Comm->is_open() || (l.device_on_line() && !l.closing());
        return !steps().running() && !l.port_use().runs(PortOperation::StoreAll) && !retrieve().running()
               && !l.port_use().runs(PortOperation::RetrieveAll) && !third_party().running() && !firmware()->dsp_update().running()
               && !firmware()->wait_timer->enabled() && !update().running() && !vr_window()->calibration().busy()
               && !version_window()->check().running() && !l.sync().in_progress() && !options().accessing()
               && requests().pending() == 0 && link_settled() && link_idle;
    }
    void run_to_the_end()
    {
        EXPECT_TRUE(pump_until([&] {
            settle(nullptr);
            tick_each(nullptr);
            deliver_posted();
            return all_ended();
        }, 30000)) << boxes.describe();
        deliver_posted();
    }

    int log_count(const QString& line) const { return int(status_log().split(QLatin1Char('\n')).count(line)); }
    std::vector<std::string> error_boxes() const
    {
        std::vector<std::string> out;
        for (const auto& b : boxes.calls)
            if (b.caption == QLatin1String("Error") && b.text != QLatin1String("preset change successful"))
                out.push_back(b.text.toStdString());
        return out;
    }
    // The slot holds the slot's tables, stored (the document's file name in them aside).
    bool preset_stored(int slot) const
    {
        const ProcSim::Preset& p = sim_pty->sim().presets[size_t(slot)];
        const auto same = [](const QByteArray& a, const QByteArray& b, int name_at, int name_end) {
            return a.size() == b.size() && a.left(name_at) == b.left(name_at) && a.mid(name_end) == b.mid(name_end);
        };
        return p.stored && same(p.dsp_table, compiled[size_t(slot)].first, 8, 38)
               && same(p.mcu_table, compiled[size_t(slot)].second, 2, 32);
    }
    // The first operation ended with its own message, and the processor holds what it said.
    void expect_ended(PortPress p)
    {
        SCOPED_TRACE(port_press_name(p));
        switch (p) {
        case PortPress::Store:
            EXPECT_EQ(store_window()->STM_RzLabel->text().toStdString(), "Successful");
            EXPECT_EQ(log_count("Store MCU table success"), 1) << status_log().toStdString();
            EXPECT_TRUE(preset_stored(0));
            break;
        case PortPress::StoreAll:
            EXPECT_EQ(log_count("Store MCU table success"), 3) << status_log().toStdString();
            for (int slot = 0; slot < 3; ++slot)
                EXPECT_TRUE(preset_stored(slot)) << "slot " << slot;
            break;
        case PortPress::Retrieve:
            EXPECT_EQ(log_count("Reverse success"), 1) << status_log().toStdString();
            break;
        case PortPress::RetrieveAll:
            EXPECT_EQ(log_count("Reverse success"), 3) << status_log().toStdString();
            break;
        case PortPress::ThirdParty:
            EXPECT_EQ(third_party_window()->RzLb_stored->text().toStdString(), "Yes");
            EXPECT_EQ(sim().mcu_word(0x2022), kPairThirdPartyCode);
            break;
        case PortPress::Synchronise:
            EXPECT_TRUE(in_sync());
            break;
        case PortPress::DspUpdate:
            EXPECT_TRUE(boxes.saw("DSP update successful")) << boxes.describe();
            EXPECT_EQ(sim().dsp_code, dsp_image);
            break;
        case PortPress::McuUpdate:
            EXPECT_TRUE(boxes.saw("Firmware Update Successful")) << boxes.describe();
            EXPECT_EQ(sim().loader.flash(0x8000, int(mcu_bytes.size())), mcu_bytes);
            break;
        case PortPress::Vr:
            EXPECT_TRUE(vr_window()->RzMemo1->toPlainText().contains("VR adjust successful"));
            EXPECT_EQ(sim().calibrations.size(), 1u);
            break;
        case PortPress::VersionCheck:
            EXPECT_FALSE(version_window()->current_field(0)->text().isEmpty());
            break;
        case PortPress::OptionsRead:
            EXPECT_EQ(options_window()->RzLb_status->text().toStdString(), "Read value successful");
            EXPECT_EQ(options_window()->RzSE_hi_pin->value(), 8);
            EXPECT_EQ(options_window()->RzSE_low_pin->value(), 3);
            break;
        case PortPress::OptionsWrite:
            EXPECT_EQ(options_window()->RzLb_status->text().toStdString(), "Set successful");
            EXPECT_EQ(sim().mcu_word(kPresetPinsAddress), kPinsSet);
            break;
        case PortPress::MachineSave:
            EXPECT_EQ(log_count("auto save success"), 1) << status_log().toStdString();
            EXPECT_EQ(sim().commits, 1);
            break;
        case PortPress::PresetRequest:
            EXPECT_TRUE(boxes.saw("preset change successful")) << boxes.describe();
            EXPECT_EQ(sim().current_preset, 0);
            break;
        case PortPress::Detect: break;
        }
    }
    // The refused operation left nothing in the processor or the windows.
    void expect_no_trace(PortPress second, PortPress first)
    {
        SCOPED_TRACE(port_press_name(second));
        const auto stores_by = [](PortPress p) { return p == PortPress::Store ? 1 : p == PortPress::StoreAll ? 3 : 0; };
        const auto retrieves_by = [](PortPress p) {
            return p == PortPress::Retrieve ? 1 : p == PortPress::RetrieveAll ? 3 : 0;
        };
        switch (second) {
        case PortPress::Store:
        case PortPress::StoreAll:
            EXPECT_EQ(count_sent(QByteArray::fromHex("e00200")), size_t(stores_by(first)));
            break;
        case PortPress::Retrieve:
        case PortPress::RetrieveAll:
            EXPECT_EQ(log_count("Reverse DSP table"), retrieves_by(first));
            break;
        case PortPress::ThirdParty:
            EXPECT_EQ(count_sent(QByteArray::fromHex("e00800")), 0u);
            EXPECT_EQ(third_party_window()->RzLb_stored->text().toStdString(), "No");
            break;
        case PortPress::Synchronise:
            // (A preset request that ran first sent its own.)
            EXPECT_EQ(count_sent(QByteArray::fromHex("c42200")), first == PortPress::PresetRequest ? 1u : 0u);
            break;
        case PortPress::DspUpdate:
            EXPECT_EQ(count_sent(QByteArray::fromHex("e40200")), 0u);
            EXPECT_TRUE(sim().dsp_code.isEmpty());
            break;
        case PortPress::McuUpdate:
            EXPECT_EQ(sim().loader.updates_completed, 0);
            EXPECT_EQ(count_sent(QByteArray::fromHex("f004101e")), 0u) << "the hardware kind was read";
            break;
        case PortPress::Vr:
            EXPECT_TRUE(sim().calibrations.empty());
            break;
        case PortPress::VersionCheck:
            EXPECT_TRUE(version_window()->current_field(0)->text().isEmpty());
            break;
        case PortPress::OptionsRead:
            EXPECT_NE(options_window()->RzLb_status->text().toStdString(), "Read value successful");
            EXPECT_EQ(count_sent(QByteArray::fromHex("f0041016")), 0u);
            break;
        case PortPress::OptionsWrite:
            EXPECT_NE(options_window()->RzLb_status->text().toStdString(), "Set successful");
            EXPECT_EQ(sim().mcu_word(kPresetPinsAddress), kPinsInProcessor);
            break;
        case PortPress::MachineSave:
            EXPECT_EQ(sim().commits, 0);
            EXPECT_EQ(log_count("auto save success") + log_count("auto save fail"), 0);
            break;
        case PortPress::PresetRequest:
            EXPECT_FALSE(boxes.saw("preset change successful"));
            EXPECT_FALSE(boxes.saw("preset change fail"));
            break;
        case PortPress::Detect:
            EXPECT_FALSE(link().scanner().scan_active);
            break;
        }
    }
    QString refusal_shown(PortPress second)
    {
        if (second == PortPress::ThirdParty)
            return third_party_window()->table().progress_text();
        return QString();
    }

    // The first pressed and brought to its phase: the simulator keeps its answers from the
    // moment the first stands there until release_answers(), so the phase lasts however slowly
    // the test runs.
    void bring_to_phase(PortPress first, PortPhase phase)
    {
        sim().hold_answers_when = [this, first, phase] { return at_phase(first, phase); };
        press(first);
        ASSERT_TRUE(drive_until([&] { return at_phase(first, phase); }))
            << "not at the phase; the simulator " << (sim().holds_answers() ? "holds" : "does not hold")
            << " its answers\n" << boxes.describe();
    }

    // The row: the first pressed and brought to its phase, the second pressed there; the
    // program runs until everything has ended.
    void run_pair(const port_pair_case_s& c)
    {
        bring_to_phase(c.first, c.phase);
        if (HasFatalFailure())
            return;
        if (c.dsp_result_late)
            sim().faults.dsp_update_result = -2;
        press(c.second);
        // The 3rd Party Control window says a refusal where it says the store's progress (a
        // later refill of its table, after a retrieve, clears it).
        const QString shown_at_press = refusal_shown(c.second);
        sim().release_answers();
        run_to_the_end();

        expect_ended(c.first);
        if (c.waits) {
            expect_ended(c.second);
            EXPECT_TRUE(error_boxes().empty()) << boxes.describe();
        } else if (c.second == PortPress::Detect) {
            // An open port is left alone (an MCU update's hold says so).
            EXPECT_EQ(error_boxes(), c.first == PortPress::McuUpdate
                                         ? std::vector<std::string>{port_refusal_text(c.first, c.second)}
                                         : std::vector<std::string>{})
                << boxes.describe();
            expect_no_trace(c.second, c.first);
        } else {
            const std::string refusal = port_refusal_text(c.first, c.second);
            if (c.second == PortPress::ThirdParty) {
                EXPECT_EQ(shown_at_press.toStdString(), refusal);
                EXPECT_TRUE(error_boxes().empty()) << boxes.describe();
            } else {
                EXPECT_EQ(error_boxes(), std::vector<std::string>{refusal}) << boxes.describe();
            }
            expect_no_trace(c.second, c.first);
        }
        EXPECT_FALSE(link().port_use().runs(PortOperation::McuUpdate));
    }

    std::array<std::pair<QByteArray, QByteArray>, 3> compiled;
    std::map<platform::ClockTimer*, int> elapsed_ms;
    QByteArray dsp_image;
    const QByteArray mcu_bytes = firmware_bytes(512, 7);
};

class PortUsePairs : public PortUseProgram, public ::testing::WithParamInterface<port_pair_case_s> {};

TEST_P(PortUsePairs, SecondRefusesNamingTheFirstOrWaitsAndTheFirstEnds) { run_pair(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Pairs, PortUsePairs, ::testing::ValuesIn(kPortPairs),
                         [](const ::testing::TestParamInfo<port_pair_case_s>& info) { return std::string(info.param.name); });

// The operations of one request or one word, with the ten: the processor's answers come as a
// line of 115200 baud carries them (the program's time runs on only once they are in).
class PortUseOneShot : public PortUseProgram, public ::testing::WithParamInterface<port_pair_case_s> {
protected:
    void SetUp() override
    {
        PortUseProgram::SetUp();
        if (!HasFatalFailure())
            sim_pty->set_line_rate(kPairLineBytesPerSecond);
    }
};

TEST_P(PortUseOneShot, SecondRefusesNamingTheFirstAndTheFirstEnds) { run_pair(GetParam()); }

INSTANTIATE_TEST_SUITE_P(OneShot, PortUseOneShot, ::testing::ValuesIn(one_shot_pairs()),
                         [](const ::testing::TestParamInfo<port_pair_case_s>& info) { return std::string(info.param.name); });

// "Data synchronize", then Tools > Options while its link is still opening: the window's read
// is refused naming the synchronisation, which goes on line in sync; a version check then runs.
TEST_F(PortUseOneShot, OptionsOpenedWhileDataSynchronizeConnectsWaitsForItAndAVersionCheckRunsAfter)
{
    options_window()->close();
    options_window()->CheckBox1->setChecked(false);
    bring_to_phase(PortPress::Synchronise, PortPhase::Connecting);
    if (HasFatalFailure())
        return;
    MainForm->Open1->trigger();
    ASSERT_TRUE(options_window()->isVisible());
    EXPECT_EQ(options_window()->Status_lab->text().toStdString(),
              "\"Data synchronize\" is connecting to the processor. Try again when it has ended.");
    sim().release_answers();
    run_to_the_end();
    expect_ended(PortPress::Synchronise);
    EXPECT_EQ(count_sent(QByteArray::fromHex("f0041012")), 0u) << "the window's read went out";

    press(PortPress::VersionCheck);
    run_to_the_end();
    expect_ended(PortPress::VersionCheck);
    EXPECT_TRUE(error_boxes().empty()) << boxes.describe();
}

// "Store all presets" from slot 1 with a processor that refuses preset 2's tables: the window
// ends on the failed run (preset 2, "Store to DSP" in error) and says that the run stopped
// there; the processor holds preset 1 only, as the window says.
TEST_F(PortUseProgram, StoreAllEndsOnAPresetTheProcessorRefusesAndShowsItFailed)
{
    sim().faults.refuse_preset = 1;
    press(PortPress::StoreAll);
    run_to_the_end();

    TConfigForm* w = store_window();
    EXPECT_EQ(w->windowTitle().toStdString(), "Store preset 2 to processor");
    EXPECT_EQ(w->STD_RzLabel->text().toStdString(), "Error");
    EXPECT_NE(w->STM_RzLabel->text().toStdString(), "Successful");
    const QString details = w->RzMemo1->toPlainText();
    EXPECT_TRUE(details.contains("Store to DSP error")) << details.toStdString();
    EXPECT_TRUE(details.contains("Store all presets stopped: preset 2 was not stored.")) << details.toStdString();
    EXPECT_GT(w->Det_Panel->height(), 0) << "the details show why the run stopped";
    EXPECT_EQ(log_count("Store DSP table fail"), 1) << status_log().toStdString();
    EXPECT_EQ(log_count("Store all presets stopped: preset 2 was not stored."), 1) << status_log().toStdString();
    EXPECT_TRUE(preset_stored(0));
    EXPECT_FALSE(sim().presets[1].stored);
    EXPECT_FALSE(sim().presets[2].stored);
    EXPECT_FALSE(link().port_use().runs(PortOperation::StoreAll));
    EXPECT_FALSE(steps().AllStoreTimer->enabled());
    save_gallery(w, QStringLiteral("store_all_stopped_at_a_refused_preset"));
}

// The Options window opened off line keeps the link its read opened until it closes. Each row
// presses an operation between the window's accesses: it refuses naming the window (or, for
// "Save machine parameters", whose request the window waits for, runs on that link); once the
// window has closed, the operation pressed again runs to its end.
struct options_link_case_s {
    const char* name;
    PortPress second;
    bool shares; // runs on the window's link
};

namespace {
const options_link_case_s kOptionsLinkCases[] = {
    {"Store", PortPress::Store, false},
    {"StoreAll", PortPress::StoreAll, false},
    {"Retrieve", PortPress::Retrieve, false},
    {"RetrieveAll", PortPress::RetrieveAll, false},
    {"ThirdPartyStore", PortPress::ThirdParty, false},
    {"DataSynchronize", PortPress::Synchronise, false},
    {"DspUpdate", PortPress::DspUpdate, false},
    {"McuUpdate", PortPress::McuUpdate, false},
    {"VrCalibration", PortPress::Vr, false},
    {"VersionCheck", PortPress::VersionCheck, false},
    {"PresetRequest", PortPress::PresetRequest, false},
    {"SaveMachineParameters", PortPress::MachineSave, true},
};
constexpr uint16_t kIntervalInProcessor = 90 * kIntervalUnitsPerMinute;
} // namespace

class OptionsHoldTheirLink : public PortUseProgram {
protected:
    bool options_idle() { return options().option_request_state == option_none && !options().accessing(); }
    // The window opens and reads the interval; nothing of it is in flight afterwards.
    void open_options()
    {
        options_window()->close();
        options_window()->CheckBox1->setChecked(false);
        sim().set_mcu_word(kAutoSaveIntervalAddress, kIntervalInProcessor);
        MainForm->Open1->trigger();
        ASSERT_TRUE(options_window()->isVisible());
        ASSERT_TRUE(drive_until([&] { return options_idle(); })) << boxes.describe();
        EXPECT_EQ(options_window()->Set_edit->text().toStdString(), "90");
    }
    // Off line: the window reads on the link it opens and polls the count once.
    void open_options_off_line()
    {
        ASSERT_FALSE(link().Series_Comm->is_open());
        open_options();
        if (HasFatalFailure())
            return;
        sim().set_mcu_word(kFlashSaveCountAddress, 4);
        ASSERT_TRUE(link().clock().tick(options().Timer1));
        ASSERT_TRUE(drive_until([&] { return options_idle(); })) << boxes.describe();
        EXPECT_EQ(options_window()->Lab_times->text().toStdString(), "4");
        ASSERT_TRUE(link().device_on_line());
        sim().received.clear();
        boxes.calls.clear();
    }
    void close_options()
    {
        options_window()->close();
        ASSERT_TRUE(drive_until([&] { return !link().Series_Comm->is_open(); })) << "the window's link released";
        EXPECT_FALSE(link().busy(LinkBusy::Background));
        EXPECT_EQ(link().access().marks.link_opened_for_operation, 0);
        sim().received.clear();
        boxes.calls.clear();
    }
};

class OptionsLinkPairs : public OptionsHoldTheirLink, public ::testing::WithParamInterface<options_link_case_s> {};

TEST_P(OptionsLinkPairs, OthersRefuseWhileTheWindowHoldsItsLinkAndRunOnceItCloses)
{
    const options_link_case_s& c = GetParam();
    open_options_off_line();
    if (HasFatalFailure())
        return;
    press(c.second);
    const QString shown_at_press = refusal_shown(c.second);
    run_to_the_end();
    if (c.shares) {
        expect_ended(c.second);
        EXPECT_TRUE(error_boxes().empty()) << boxes.describe();
        EXPECT_TRUE(link().device_on_line()) << "the window's link stays";
        close_options();
        return;
    }
    const std::string refusal = port_refusal_text(PortPress::OptionsRead, c.second);
    if (c.second == PortPress::ThirdParty) {
        EXPECT_EQ(shown_at_press.toStdString(), refusal);
        EXPECT_TRUE(error_boxes().empty()) << boxes.describe();
    } else {
        EXPECT_EQ(error_boxes(), std::vector<std::string>{refusal}) << boxes.describe();
    }
    expect_no_trace(c.second, PortPress::OptionsRead);
    EXPECT_TRUE(link().device_on_line()) << "the window's link stays";

    close_options();
    if (HasFatalFailure())
        return;
    press(c.second);
    run_to_the_end();
    expect_ended(c.second);
    EXPECT_TRUE(error_boxes().empty()) << boxes.describe();
}

INSTANTIATE_TEST_SUITE_P(OptionsLink, OptionsLinkPairs, ::testing::ValuesIn(kOptionsLinkCases),
                         [](const ::testing::TestParamInfo<options_link_case_s>& info) { return std::string(info.param.name); });

// The processor stops answering while the window holds the link it opened: the connection ends,
// and with it the window's hold and the acquisition's marks. Answering again, the window's
// "Read value" opens the link anew; once the window has closed, a store runs to its end.
TEST_F(OptionsHoldTheirLink, LinkLostWhileTheWindowHoldsItEndsTheHoldAndALaterOperationRuns)
{
    open_options_off_line();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(link().port_use().runs(PortOperation::OptionsLink));
    sim().faults.silent = true;
    LinkSession& l = link();
    ASSERT_TRUE(drive_until([&] {
        if (!l.Series_Comm->is_open())
            return true;
        l.clock().tick(l.Writ_Timer->enabled() ? l.Writ_Timer : l.Timer_200ms);
        return !l.Series_Comm->is_open();
    })) << "the connection ended";
    EXPECT_TRUE(status_log().contains("The processor stopped answering: the connection ended."))
        << status_log().toStdString();
    EXPECT_FALSE(l.port_use().holder()) << "the port is free";
    EXPECT_FALSE(l.busy(LinkBusy::Background));
    EXPECT_EQ(l.access().marks.link_opened_for_operation, 0);
    EXPECT_EQ(l.access().marks.link_was_on_line, 0);

    sim().faults.silent = false;
    press(PortPress::OptionsRead);
    ASSERT_TRUE(drive_until([&] { return options_idle(); }));
    expect_ended(PortPress::OptionsRead);
    EXPECT_TRUE(error_boxes().empty()) << boxes.describe();
    EXPECT_TRUE(l.port_use().runs(PortOperation::OptionsLink));

    close_options();
    if (HasFatalFailure())
        return;
    press(PortPress::Store);
    run_to_the_end();
    expect_ended(PortPress::Store);
    EXPECT_TRUE(error_boxes().empty()) << boxes.describe();
}

// "Save machine parameters" goes out on the link the window holds; the window closed before
// its answer lets the link go once the request has ended.
TEST_F(OptionsHoldTheirLink, ClosedWhileSaveMachineParametersRunsOnItsLinkReleasesItAfter)
{
    open_options_off_line();
    if (HasFatalFailure())
        return;
    press(PortPress::MachineSave);
    ASSERT_TRUE(requests().queued(PortOperation::MachineSave));
    options_window()->close();
    run_to_the_end();
    expect_ended(PortPress::MachineSave);
    EXPECT_TRUE(error_boxes().empty()) << boxes.describe();
    EXPECT_FALSE(link().Series_Comm->is_open()) << "the window's link released";
    EXPECT_FALSE(link().busy(LinkBusy::Background));
    EXPECT_FALSE(link().port_use().holder());

    press(PortPress::VersionCheck);
    run_to_the_end();
    expect_ended(PortPress::VersionCheck);
    EXPECT_TRUE(error_boxes().empty()) << boxes.describe();
}

// A link that was on line before the window's read is not the window's: a store runs on it
// while the window shows, and closing the window leaves it open.
TEST_F(OptionsHoldTheirLink, LinkOnLineBeforeTheWindowStaysOpenToTheOthers)
{
    press(PortPress::Synchronise);
    run_to_the_end();
    ASSERT_TRUE(in_sync()) << boxes.describe();
    open_options();
    if (HasFatalFailure())
        return;
    EXPECT_FALSE(link().port_use().holder());

    press(PortPress::Store);
    run_to_the_end();
    expect_ended(PortPress::Store);
    EXPECT_TRUE(error_boxes().empty()) << boxes.describe();
    options_window()->close();
    run_to_the_end();
    EXPECT_TRUE(link().device_on_line());
}
