// Going on line in sync, through the real serial link against the processor simulator on a
// pseudo-terminal, without windows: the frames in order, the version compare, both table
// uploads and the system words in either order, the decision, the refusals and the
// supervision of a processor that stops answering.
#include "comm/link_sync.h"
#include "comm/link_session.h"
#include "comm/ui/link_error_box.h"
#include "image_design.h"
#include "link_fixture.h"
#include "recording_design.h"
#include "support/file_bytes.h"

#include <QStringList>

namespace {
void put_word(QByteArray& b, int at, uint16_t v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

// A DSP table as the processor holds it: preset, length word, function set 13, the rate, the
// file name, then some body words.
QByteArray dsp_table(const QByteArray& name, uint16_t rate, char fill)
{
    QByteArray t(120, fill);
    put_word(t, 0, 0);
    put_word(t, 2, uint16_t((t.size() - 4) / 2));
    put_word(t, 4, 13);
    put_word(t, 6, rate);
    for (int i = 0; i < 30; ++i)
        t[8 + i] = i < name.size() ? name[i] : '\0';
    return t;
}

// An MCU table of 2048 bytes whose parameter area is used up to byte 200 (the length word at
// byte 36); the processor sends those 200 bytes and the end word.
constexpr int kMcuUsed = 200;
QByteArray mcu_table(char fill)
{
    QByteArray t(2048, fill);
    put_word(t, 34, 0x1234);
    put_word(t, 36, uint16_t(kMcuUsed - 36 - 2));
    t[2046] = 0x34;
    t[2047] = 0x12;
    return t;
}

struct UserRights : LinkUserPort {
    bool may = true;
    bool may_modify_design() const override { return may; }
};

struct box_s {
    QString caption;
    QString text;
    platform::MsgIcon icon;
};
struct dialog_s {
    QString caption;
    QString text;
    int type;
};
} // namespace

class Sync : public ::testing::Test {
protected:
    void SetUp() override
    {
        log.clear();
        boxes.clear();
        dialogs.clear();
        control_mode = 0;
        machine_on.clear();
        sim_pty = std::make_unique<ProcSimPty>();
        ASSERT_TRUE(sim_pty->open()) << qPrintable(sim_pty->error_text());
        sim().set_hardware(build_has_advanced_hardware()); // the processor this build works with
        qputenv("TESSALY_PORTS", sim_pty->device_path().toLocal8Bit());
        link = std::make_unique<LinkSession>();
        link->clock().set_manual(true);
        link->access().set_access_start_delay_ms(0);
        design.kind = 1;
        design.window_open = true;
        design.compiled = true;
        design.compare_dsp = [this](int, const QByteArray& t, int n) { return t.left(n) == dsp; };
        design.compare_mcu = [this](const QByteArray& t, int n) { return n == kMcuUsed && t.left(n) == mcu.left(n); };
        link->open_design().set_design_port(design);
        link->open_design().set_user_port(&user);
        LinkSession* l = link.get();
        QObject::connect(l, &LinkSession::status_line, l, [this](const QString& t, int) { log << t; });
        QObject::connect(l, &LinkSession::error, l,
                         [this](LinkError code, const QString& detail) {
                             const link_error_text_s b = link_error_text(code, detail);
                             boxes.push_back({b.caption, b.text, b.icon});
                         });
        QObject::connect(l, &LinkSession::status_dialog_requested, l,
                         [this](const QString& c, const QString& t, int type) { dialogs.push_back({c, t, type}); });
        QObject::connect(l, &LinkSession::panels_control_mode, l, [this] { ++control_mode; });
        QObject::connect(l, &LinkSession::communication_on, l, [this](const QString& p) { machine_on = p; });
        link->start();
    }
    void TearDown() override
    {
        link.reset();
        qunsetenv("TESSALY_PORTS");
    }

    ProcSim& sim() { return sim_pty->sim(); }
    // The simulator holds the test's tables in a preset (and its system words follow them).
    void hold(int slot, const QByteArray& d, const QByteArray& m)
    {
        sim().presets[size_t(slot)] = ProcSim::Preset{d, m, {}, true};
        sim().apply_preset_system_words();
    }
    // Runs the event loop with the transmit timer ticking until `done`. The bound leaves room
    // for the waits the program counts in transmit ticks (a table stream's start waits 100 of
    // them) however slowly the loop's turns come.
    bool run_until(const std::function<bool()>& done, int limit_ms = 20000)
    {
        return pump_until([&] {
            link->clock().tick(link->Tx_Witch);
            return done();
        }, limit_ms);
    }
    // Everything the program sent except its acknowledgements, as payloads.
    std::vector<QByteArray> sent() const
    {
        std::vector<QByteArray> out;
        for (const QByteArray& f : sim_pty->sim().received)
            if (uint8_t(f[3]) != 0xC0)
                out.push_back(payload_of(f));
        return out;
    }
    bool sent_frame(const QByteArray& p) const
    {
        const auto s = sent();
        return std::find(s.begin(), s.end(), p) != s.end();
    }
    bool port_closed() const { return !link->Series_Comm->is_open(); }
    // Keep-alive steps until the link closes (a refusal closes it at the next acknowledgement).
    bool closes_at_next_ack()
    {
        return run_until([this] {
            link->clock().tick(link->Timer_200ms);
            return port_closed();
        });
    }

    std::unique_ptr<ProcSimPty> sim_pty;
    RecordingDesign design;
    UserRights user;
    std::unique_ptr<LinkSession> link;
    QByteArray dsp = dsp_table("sync_test.orv", 0, 'd');
    QByteArray mcu = mcu_table('m');
    QStringList log;
    std::vector<box_s> boxes;
    std::vector<dialog_s> dialogs;
    int control_mode = 0;
    QString machine_on;
};

TEST_F(Sync, FramesInOrderThenInSyncWithTheVariablesReadBack)
{
    hold(0, dsp, mcu);
    design.reads.dsp_addresses = {0x8010, 0x0123};
    design.reads.mcu_addresses = {0x1000};
    sim().set_dsp_word(0x8010, 0x1234);
    sim().set_dsp_word(0x0123, 0x00FE);

    link->connect_and_change_preset();
    EXPECT_TRUE(link->sync().in_progress());
    ASSERT_TRUE(run_until([this] { return control_mode > 0; })) << log.join('\n').toStdString();

    const std::vector<QByteArray> s = sent();
    const std::vector<QByteArray> first(s.begin(), s.begin() + std::min<size_t>(6, s.size()));
    EXPECT_EQ(first, (std::vector<QByteArray>{hex("d0 01"), hex("c4 22 00"), hex("f4 04 10 20 00 18"),
                                              hex("c4 40 01 00"), hex("c4 40 00 00"), hex("f4 04 00 02 00 12")}));
    for (const char* line : {"DSP table check success.", "MCU table check success.", "System File Name:",
                             "sync_test.orv", "Sample Rate: 48k"})
        EXPECT_TRUE(log.contains(QLatin1String(line))) << line << "\n" << log.join('\n').toStdString();
    EXPECT_LT(log.indexOf("System File Name:"), log.indexOf("sync_test.orv"));
    EXPECT_EQ(link->sync().system_file_name(), "sync_test.orv");
    EXPECT_TRUE(link->device_on_line());
    EXPECT_FALSE(link->sync().in_progress());
    EXPECT_EQ(link->sync().attempt().phase, SyncPhase::Idle);
    EXPECT_FALSE(link->sync().Sync_Timer->enabled());
    EXPECT_EQ(machine_on, sim_pty->device_path());
    EXPECT_TRUE(link->sync().upload().uploaded_dsp_table.isEmpty()) << "freed once in sync";
    EXPECT_TRUE(dialogs.empty());
    EXPECT_TRUE(boxes.empty());

    // The design reads its variables back: DSP space 2, the external inputs from the MCU.
    EXPECT_EQ(design.read_calls, 1);
    ASSERT_TRUE(run_until([this] { return sent_frame(hex("f0 04 10 00")); }));
    EXPECT_TRUE(sent_frame(hex("f0 02 80 10 01 23")));
    // The read-back timer ticks once every read has been answered (a tick while one is still
    // on its way counts toward the read's time-out).
    ASSERT_TRUE(run_until([this] {
        if (link->access().marks.dsp_read_pending.empty())
            link->clock().tick(link->access().AdrTimer);
        return !design.variables.empty();
    }));
    EXPECT_EQ(design.variables, (std::vector<std::pair<uint16_t, uint16_t>>{{0x8010, 0x1234}, {0x0123, 0x00FE}}));
    EXPECT_TRUE(log.contains("Read function values success "));
}

TEST_F(Sync, SampleRateComesFromTheProcessor)
{
    dsp = dsp_table("fast.orv", 1, 'd');
    hold(0, dsp, mcu);
    link->connect_and_change_preset();
    ASSERT_TRUE(run_until([this] { return control_mode > 0; }));
    EXPECT_TRUE(log.contains("Sample Rate: 96k"));
    EXPECT_EQ(link->sync().device_96k(), 1u);
}

// The processor may send its tables after the system words: the decision waits for both.
TEST_F(Sync, TablesAfterTheSystemWordsStillComeOnLineInSync)
{
    hold(0, dsp, mcu);
    sim().upload_order = ProcSimUploadOrder::SystemWordsFirst;
    link->connect_and_change_preset();
    ASSERT_TRUE(run_until([this] { return control_mode > 0 || !dialogs.empty(); }));
    EXPECT_EQ(control_mode, 1);
    EXPECT_TRUE(dialogs.empty()) << "no false mismatch";
    EXPECT_LT(log.indexOf("Sample Rate: 48k"), log.size());
}

TEST_F(Sync, DifferentPresetIsOfferedToADesignerAndRefusedToOthers)
{
    struct case_s {
        bool may_modify;
    };
    for (const case_s c : {case_s{true}, case_s{false}}) {
        SCOPED_TRACE(c.may_modify ? "designer" : "operator");
        if (!c.may_modify) {
            TearDown();
            SetUp();
        }
        user.may = c.may_modify;
        hold(0, dsp_table("other.orv", 0, 'x'), mcu);
        link->connect_and_change_preset();
        ASSERT_TRUE(run_until([this] { return !dialogs.empty() || !boxes.empty(); }));
        EXPECT_TRUE(log.contains("DSP table check fail."));
        EXPECT_EQ(control_mode, 0);
        if (c.may_modify) {
            ASSERT_EQ(dialogs.size(), 1u);
            EXPECT_EQ(dialogs[0].caption, "Warning");
            EXPECT_EQ(dialogs[0].text,
                      "This preset does not match what is stored in the processor.\nWhat would you like to do?");
            EXPECT_EQ(dialogs[0].type, 1);
            EXPECT_TRUE(boxes.empty());
            EXPECT_FALSE(link->sync().upload().uploaded_dsp_table.isEmpty()) << "kept for a retrieve";
            EXPECT_TRUE(link->Series_Comm->is_open());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].caption, "Error");
            EXPECT_EQ(boxes[0].text, "This preset does not match what is stored in the process.\nYou can't connect this device.");
            EXPECT_EQ(boxes[0].icon, platform::MsgIcon::Stop);
            EXPECT_TRUE(dialogs.empty());
            EXPECT_FALSE(link->sync().in_progress());
            // The refusal closes the link: D0 02 is the last frame once it has arrived.
            ASSERT_TRUE(run_until([this] { return !sent().empty() && sent().back() == hex("d0 02"); }));
            ASSERT_TRUE(run_until([this] { return port_closed(); }));
        }
    }
}

TEST(VersionCompare, EveryRowGivesItsBitAndTheControlBuildWordFollowsTheHardware)
{
    device_versions_t standard{};
    int i = 0;
    for (const version_row_s& r : version_rows(false))
        for (uint16_t v : r.values)
            standard[size_t(i++)] = v;
    EXPECT_EQ(version_mismatch(standard, false), 0);
    struct case_s {
        uint16_t address;
        uint8_t bit;
    };
    for (const case_s c : {case_s{0x1020, 0x01}, {0x102C, 0x02}, {0x1034, 0x04}, {0x1042, 0x08}, {0x103A, 0x10},
                           {0x103C, 0x20}, {0x104C, 0x40}}) {
        device_versions_t v = standard;
        v[size_t(version_index(c.address))] ^= 1;
        EXPECT_EQ(version_mismatch(v, false), c.bit) << std::hex << c.address;
    }
    device_versions_t both = standard;
    both[size_t(version_index(0x1022))] = 9;
    both[size_t(version_index(0x1048))] = 9;
    EXPECT_EQ(version_mismatch(both, false), 0x41);
    // Control firmware 1.1.6: the advanced hardware's.
    device_versions_t advanced = standard;
    advanced[size_t(version_index(0x1024))] = 6;
    EXPECT_EQ(version_mismatch(advanced, false), 0x01);
    EXPECT_EQ(version_mismatch(advanced, true), 0);
    EXPECT_EQ(version_mismatch(standard, true), 0x01);
    EXPECT_EQ(version_index(0x1026), -1) << "the gaps of the version area are no version words";
    EXPECT_EQ(version_index(0x104E), -1);
}

TEST_F(Sync, ControlFirmwareOfTheOtherHardwareEndsTheConnection)
{
    hold(0, dsp, mcu);
    // A processor of the other hardware configuration than this build's.
    sim().set_hardware(!build_has_advanced_hardware());
    link->connect_and_change_preset();
    ASSERT_TRUE(run_until([this] { return !boxes.empty(); }));
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].text, "MCU Firmware / Hardware mismatch.");
    EXPECT_EQ(boxes[0].icon, platform::MsgIcon::Stop);
    EXPECT_EQ(link->sync().mismatch_code(), 0x01);
    EXPECT_FALSE(link->sync().in_progress());
    EXPECT_FALSE(sent_frame(hex("c4 40 01 00"))) << "no tables asked for";
    ASSERT_TRUE(closes_at_next_ack());
    EXPECT_FALSE(sent_frame(hex("d0 02"))) << "closed by the acknowledgement, without D0 02";
}

TEST_F(Sync, PresetChangeRefusalsEndTheConnectionAtTheNextAcknowledgement)
{
    struct case_s {
        const char* what;
        bool refuse;
        int ttl_preset;
        const char* caption;
        const char* text;
        platform::MsgIcon icon;
    };
    const case_s cases[] = {
        {"refused", true, -1, "Warning", "Change preset fail.", platform::MsgIcon::Warning},
        {"TTL control on another preset", false, 2, "Error", "Preset change function already set to TTL IN",
         platform::MsgIcon::Stop},
    };
    bool first = true;
    for (const case_s& c : cases) {
        SCOPED_TRACE(c.what);
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        hold(0, dsp, mcu);
        sim().faults.refuse_preset_change = c.refuse;
        sim().ttl_preset_lock = c.ttl_preset;
        link->connect_and_change_preset();
        ASSERT_TRUE(run_until([this] { return !boxes.empty(); }));
        EXPECT_EQ(boxes[0].caption, c.caption);
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(boxes[0].icon, c.icon);
        EXPECT_FALSE(link->sync().in_progress());
        EXPECT_EQ(link->sync().attempt().phase, SyncPhase::Idle);
        ASSERT_TRUE(closes_at_next_ack());
        EXPECT_FALSE(sent_frame(hex("d0 02")));
        EXPECT_FALSE(sent_frame(hex("f4 04 10 20 00 18")));
    }
}

// Under TTL control on the slot the program asks for, the processor's preset is the right one.
TEST_F(Sync, TtlControlHoldingTheSameSlotGoesOn)
{
    hold(1, dsp, mcu);
    design.preset_slot = 1;
    sim().ttl_preset_lock = 1;
    sim().current_preset = 1;
    link->connect_and_change_preset();
    ASSERT_TRUE(run_until([this] { return control_mode > 0; }));
    EXPECT_TRUE(sent_frame(hex("c4 40 01 01")));
}

// A processor that acknowledges but never sends its tables: the attempt ends after 7.5 s
// (15 supervision ticks) with a message, and the link goes off line; nothing keeps running.
TEST_F(Sync, ProcessorThatSendsNoTablesEndsTheAttempt)
{
    hold(0, dsp, mcu);
    sim().faults.no_tables = true;
    link->connect_and_change_preset();
    ASSERT_TRUE(run_until([this] { return link->sync().attempt().system_words_in; }));
    EXPECT_EQ(link->sync().attempt().phase, SyncPhase::Tables);
    EXPECT_TRUE(link->sync().Sync_Timer->enabled());
    for (int t = 1; t < kSyncStepTicks; ++t)
        ASSERT_TRUE(link->clock().tick(link->sync().Sync_Timer));
    EXPECT_TRUE(boxes.empty()) << "still waiting after 14 ticks";
    ASSERT_TRUE(link->clock().tick(link->sync().Sync_Timer));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].text, "The processor did not send its DSP table.");
    EXPECT_TRUE(log.contains("The processor did not send its DSP table."));
    EXPECT_FALSE(link->sync().in_progress());
    EXPECT_FALSE(link->sync().Sync_Timer->enabled());
    ASSERT_TRUE(run_until([this] { return port_closed(); }));
    EXPECT_EQ(sent().back(), hex("d0 02"));
    EXPECT_FALSE(link->device_on_line());
    EXPECT_EQ(control_mode, 0);
    EXPECT_TRUE(dialogs.empty());
}

// A processor that stops answering while one of the tables arrives: each frame of the upload
// restarts the wait, silence does not.
TEST_F(Sync, UploadFramesRestartTheWaitAndSilenceEndsIt)
{
    hold(0, dsp, mcu);
    sim().upload_order = ProcSimUploadOrder::SystemWordsFirst;
    sim().faults.no_tables = true;
    link->connect_and_change_preset();
    ASSERT_TRUE(run_until([this] { return link->sync().attempt().system_words_in; }));
    for (int t = 1; t < kSyncStepTicks; ++t)
        link->clock().tick(link->sync().Sync_Timer);
    // The DSP table arrives now.
    sim().faults.no_tables = false;
    sim().send_frame(0xE1, hex("02 00 00 78"));
    ASSERT_TRUE(pump_until([this] { return link->sync().upload().dsp_upload_running; }));
    link->clock().tick(link->sync().Sync_Timer);
    EXPECT_TRUE(boxes.empty()) << "the upload's first frame restarted the wait";
    for (int t = 1; t < kSyncStepTicks; ++t)
        link->clock().tick(link->sync().Sync_Timer);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The processor did not send its DSP table.");
}

TEST_F(Sync, SystemFileNameIsBuiltAfreshAndEmptyAfterOffLine)
{
    hold(0, dsp, mcu);
    link->connect_and_change_preset();
    ASSERT_TRUE(run_until([this] { return control_mode > 0; }));
    EXPECT_EQ(link->sync().system_file_name(), "sync_test.orv");
    link->go_off_line();
    ASSERT_TRUE(run_until([this] { return port_closed(); }));
    EXPECT_TRUE(link->sync().system_file_name().isEmpty());
    EXPECT_EQ(link->sync().device_96k(), 0u);

    // The next connection builds the name again, not after the old one.
    log.clear();
    link->connect_and_change_preset();
    ASSERT_TRUE(run_until([this] { return control_mode > 1; }));
    EXPECT_EQ(link->sync().system_file_name(), "sync_test.orv");
}

// The versions asked for by a window (version check, retrieve) or during a store lead to no
// table request.
TEST_F(Sync, VersionsForAWindowOrDuringAStoreAskForNoTables)
{
    hold(0, dsp, mcu);
    ASSERT_TRUE(link->go_on_line(link->scanner().port_name()));
    ASSERT_TRUE(run_until([this] { return link->device_on_line(); }));
    link->sync().set_versions_for_window(true);
    link->sync().rs232_read_versions();
    ASSERT_TRUE(run_until([this] { return link->sync().versions_complete() != 0; }));
    EXPECT_EQ(link->sync().device_versions()[size_t(version_index(0x104C))], 0);
    EXPECT_EQ(link->sync().device_versions()[size_t(version_index(0x1030))], 1);

    link->sync().set_versions_for_window(false);
    link->set_busy(LinkBusy::Store, true);
    const size_t before = sim().received.size();
    link->sync().rs232_read_versions();
    ASSERT_TRUE(run_until([&] { return sim().received.size() > before + 12 && link->engine().tx_queue().empty() && link_quiet(*link); }));
    ASSERT_TRUE(wait_link_quiet(*link));
    EXPECT_FALSE(sent_frame(hex("c4 40 01 00")));
    EXPECT_FALSE(sent_frame(hex("f4 04 00 02 00 12")));
    EXPECT_TRUE(boxes.empty());
}

// "Data synchronize" on a port that cannot be opened: one line naming the port, off line.
TEST_F(Sync, PortThatCannotOpenIsNamedInTheStatusLog)
{
    link->scanner().set_port_name(QStringLiteral("/dev/tessaly-no-such-port"));
    link->connect_and_change_preset();
    EXPECT_EQ(log, QStringList{"Com port can't open: /dev/tessaly-no-such-port"});
    EXPECT_FALSE(link->sync().in_progress());
    EXPECT_EQ(link->sync().attempt().phase, SyncPhase::Idle);
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(link->device_on_line());
}

// The marks a window sets for its use of the link live until the program returns off line;
// a connection opened again over a running one keeps what the caller set up for it.
TEST_F(Sync, WindowMarksLastUntilOffLineAndSurviveAReopen)
{
    link->sync().set_versions_for_window(true);
    link->set_busy(LinkBusy::Store, true);
    ASSERT_TRUE(link->go_on_line(link->scanner().port_name()));
    ASSERT_TRUE(link->go_on_line_for_sequence(link->scanner().port_name())) << "reopened over the open port";
    EXPECT_TRUE(link->opened_for_sequence());
    EXPECT_EQ(link->sync().versions_for_window(), 1);
    EXPECT_EQ(link->busy(LinkBusy::Store), 1);
    ASSERT_TRUE(run_until([this] { return link->device_on_line(); }));
    link->sync().set_versions_complete(true);
    link->go_off_line();
    ASSERT_TRUE(run_until([this] { return port_closed(); }));
    EXPECT_EQ(link->sync().versions_for_window(), 0);
    EXPECT_EQ(link->sync().versions_complete(), 0);
    EXPECT_EQ(link->busy(LinkBusy::Store), 0);
    EXPECT_FALSE(link->opened_for_sequence());
    EXPECT_FALSE(link->engine().disconnect_after_ack);
    EXPECT_EQ(link->sync().attempt().phase, SyncPhase::Idle);
}

TEST_F(Sync, HardwareKindWordIsReadForTheVersionCheck)
{
    for (const bool advanced : {false, true}) {
        SCOPED_TRACE(advanced ? "advanced" : "standard");
        sim().set_hardware(advanced);
        if (!link->device_on_line()) {
            ASSERT_TRUE(link->go_on_line(link->scanner().port_name()));
            ASSERT_TRUE(run_until([this] { return link->device_on_line(); }));
        }
        link->sync().rs232_read_hardware_kind();
        EXPECT_EQ(link->sync().hardware_kind_requested(), 1);
        ASSERT_TRUE(run_until([this] { return link->sync().hardware_kind_requested() == 0; }));
        EXPECT_EQ(link->sync().hardware_kind(), advanced ? 0x95 : 0x93);
        EXPECT_EQ(sent().back(), hex("f0 04 10 1e"));
    }
}

// An idle link does not wake every 10 ms: the transmit timer rests once nothing waits and the
// keep-alive runs; a queued frame starts it again, so it still goes out within one tick.
TEST_F(Sync, IdleLinkRestsItsTransmitTimerUntilAFrameIsQueued)
{
    ASSERT_TRUE(link->go_on_line(link->scanner().port_name()));
    EXPECT_TRUE(link->Tx_Witch->enabled());
    ASSERT_TRUE(pump_until([this] { return link->device_on_line(); }));
    ASSERT_TRUE(link->clock().tick(link->Tx_Witch));
    EXPECT_FALSE(link->Tx_Witch->enabled()) << "nothing to send";
    EXPECT_TRUE(link->Timer_200ms->enabled());

    link->sync().rs232_read_versions();
    EXPECT_TRUE(link->Tx_Witch->enabled()) << "a queued frame wakes it";
    const auto count_of = [&](const QByteArray& p) {
        const auto s = sent();
        return std::count(s.begin(), s.end(), p);
    };
    const QByteArray versions = hex("f4 04 10 20 00 18");
    const auto before = count_of(versions);
    ASSERT_TRUE(run_until([&] { return count_of(versions) > before; }));
    ASSERT_TRUE(run_until([this] { return link->sync().hardware_kind_requested() == 0 && !link->Tx_Witch->enabled(); }));

    // The keep-alive goes out by itself and wakes the timer for what follows.
    const auto keep_alives = count_of(hex("d0 01"));
    ASSERT_TRUE(link->clock().tick(link->Timer_200ms));
    ASSERT_TRUE(pump_until([&] { return count_of(hex("d0 01")) > keep_alives; }));
    link->go_off_line();
    ASSERT_TRUE(run_until([this] { return port_closed(); }));
    EXPECT_FALSE(link->Tx_Witch->enabled());
    EXPECT_FALSE(link->engine().transmit_armed());
}

// A processor whose slot holds nothing sends empty tables: no match, the offer of the
// decision, never "in sync".
TEST_F(Sync, EmptySlotOfTheProcessorIsADifferentPreset)
{
    hold(0, dsp, mcu); // another slot holds the design
    sim().presets[1] = ProcSim::Preset{};
    design.preset_slot = 1;
    link->connect_and_change_preset();
    ASSERT_TRUE(run_until([this] { return !dialogs.empty(); }));
    EXPECT_EQ(dialogs[0].type, 1);
    EXPECT_TRUE(log.contains("DSP table check fail."));
    EXPECT_TRUE(log.contains("MCU table check fail."));
    EXPECT_EQ(control_mode, 0);
    EXPECT_TRUE(sent_frame(hex("c4 40 01 01")));
}

// Every step of the synchronisation waits at most 7.5 s for the processor's answer.
TEST_F(Sync, EachStepThatGetsNoAnswerEndsTheAttemptWithItsMessage)
{
    struct case_s {
        const char* what;
        std::function<void(ProcSim&)> fault;
        SyncPhase phase;
        const char* text;
    };
    const case_s cases[] = {
        {"preset change", [](ProcSim& s) { s.faults.no_preset_answer = true; }, SyncPhase::PresetChange,
         "The processor did not answer the preset change."},
        {"versions", [](ProcSim& s) { s.faults.no_version_answer = true; }, SyncPhase::Versions,
         "The processor did not send its versions."},
    };
    bool first = true;
    for (const case_s& c : cases) {
        SCOPED_TRACE(c.what);
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        hold(0, dsp, mcu);
        c.fault(sim());
        link->connect_and_change_preset();
        // Everything the processor does answer has arrived.
        const SyncPhase phase = c.phase;
        ASSERT_TRUE(run_until([&] {
            return link->sync().attempt().phase == phase && link->engine().tx_queue().empty() && !link->engine().awaiting_ack;
        }));
        ASSERT_TRUE(wait_link_quiet(*link));
        for (int t = 1; t < kSyncStepTicks; ++t)
            ASSERT_TRUE(link->clock().tick(link->sync().Sync_Timer));
        EXPECT_TRUE(boxes.empty());
        ASSERT_TRUE(link->clock().tick(link->sync().Sync_Timer));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_FALSE(link->sync().in_progress());
        ASSERT_TRUE(run_until([this] { return port_closed(); }));
        EXPECT_EQ(sent().back(), hex("d0 02"));
    }
}

// One damaged frame of the version reply: the compare runs on a complete, fresh set of the
// words (the lost ones are asked for again), never on what an earlier read or nothing left.
TEST_F(Sync, DamagedVersionFrameIsAskedForAgainNotTakenAsAMismatch)
{
    struct Case {
        const char* name;
        int damaged_address; // first address of the damaged reply frame
        bool for_window;     // the version check's read rather than a synchronisation
    };
    const Case cases[] = {
        {"first frame", 0x1020, false},
        {"a middle frame", 0x1030, false},
        {"the last frame", 0x104C, false},
        {"a middle frame, read for a window", 0x1038, true},
        {"the last frame, read for a window", 0x104C, true},
    };
    const QByteArray version_read = hex("f4 04 10 20 00 18");
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        hold(0, dsp, mcu);
        sim().faults.damaged_reply_address = c.damaged_address;
        if (c.for_window) {
            ASSERT_TRUE(link->go_on_line(link->scanner().port_name()));
            ASSERT_TRUE(run_until([this] { return link->device_on_line(); }));
            link->sync().set_versions_for_window(true);
            link->sync().set_versions_complete(false);
            link->sync().rs232_read_versions();
            ASSERT_TRUE(run_until([this] { return link->sync().versions_complete() != 0; }));
            EXPECT_EQ(link->sync().rs232_version_mismatch(), 0);
        } else {
            link->connect_and_change_preset();
            ASSERT_TRUE(run_until([this] { return control_mode > 0 || !boxes.empty(); }));
            EXPECT_EQ(control_mode, 1);
            EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].text.toStdString());
        }
        EXPECT_EQ(sim().faults.damaged_reply_address, -1) << "the frame was damaged";
        const auto s = sent();
        EXPECT_EQ(std::count(s.begin(), s.end(), version_read), 2) << "asked for again once";
    }
}

// Frames the processor got between two of the program's frames, not counting either.
static std::vector<QByteArray> frames_between(const std::vector<QByteArray>& received, const QByteArray& from,
                                              const QByteArray& to)
{
    std::vector<QByteArray> out;
    bool inside = false;
    for (const QByteArray& f : received) {
        const QByteArray p = payload_of(f);
        if (inside && p == to)
            return out;
        if (inside)
            out.push_back(p);
        if (p == from)
            inside = true;
    }
    return {};
}

// The largest table the processor can hold (full command lists and all 8192 parameter words,
// 17958 bytes) at the line's speed: the synchronisation waits for it as long as its size on
// the line needs, and neither a keep-alive nor the next request goes into its stream.
TEST_F(Sync, LargestTableSynchronisesAtLineSpeed)
{
    dsp = image_design::dsp_image(0, 8192);
    ASSERT_EQ(dsp.size(), 17958);
    hold(0, dsp, mcu);
    sim_pty->set_line_rate(kLineBytesPerSecond);
    link->diagnostics().set_frame_log_on(true);
    link->clock().set_manual(false);
    link->connect_and_change_preset();
    ASSERT_TRUE(pump_until([this] { return control_mode > 0 || !boxes.empty() || port_closed(); }, 30000));
    EXPECT_EQ(control_mode, 1) << log.join('\n').toStdString();
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(link->diagnostics().frame_log_lines().contains(QStringLiteral("Time Out "))) << "no acknowledgement overdue";
    // Between the request of a table and the next request only acknowledgements went out, one
    // for each frame of the table's stream.
    struct Stream {
        const char* name;
        QByteArray request;
        QByteArray next;
        int frames;
    };
    const Stream streams[] = {
        {"DSP table", hex("c4 40 01 00"), hex("c4 40 00 00"), (17958 + 11) / 12 + 2},
        {"MCU table", hex("c4 40 00 00"), hex("f4 04 00 02 00 12"), (kMcuUsed + 2 + 11) / 12 + 2},
    };
    for (const Stream& st : streams) {
        const std::vector<QByteArray> between = frames_between(sim().received, st.request, st.next);
        EXPECT_GE(int(between.size()), st.frames) << st.name;
        for (const QByteArray& p : between)
            EXPECT_EQ(uint8_t(p[0]), 0xC0) << st.name << ": " << p.toHex(' ').toStdString();
    }
}

// What failed during "Data synchronize" is said in the status log: a link that ends by the
// failure rules, an answer to the preset change that came damaged or came too late (each
// worded for what happened, not as no answer at all).
TEST_F(Sync, WhatFailedDuringTheSynchronisationIsInTheStatusLog)
{
    struct Case {
        const char* name;
        std::function<void()> fault;
        std::function<void()> run; // until the attempt has ended
        const char* line;
    };
    const auto ack_time_outs = [this] {
        ASSERT_TRUE(pump_until([&] { return link->engine().awaiting_ack; }));
        for (int i = 0; i < kMaxAckTimeouts && !port_closed(); ++i)
            link->clock().tick(link->Writ_Timer);
    };
    const auto supervision = [this] {
        ASSERT_TRUE(run_until([&] {
            return link->sync().attempt().phase == SyncPhase::PresetChange && link->engine().tx_queue().empty()
                   && !link->engine().awaiting_ack;
        }));
        ASSERT_TRUE(wait_link_quiet(*link));
        for (int i = 0; i < kSyncStepTicks; ++i)
            link->clock().tick(link->sync().Sync_Timer);
    };
    const Case cases[] = {
        {"no acknowledgement", [this] { sim().faults.silent = true; }, ack_time_outs,
         "The processor stopped answering: the connection ended."},
        {"busy", [this] { sim().faults.busy = -1; },
         [this] {
             // Each wait for the acknowledgement ends once the busy answer is in.
             for (int i = 0; i < kMaxBusyAnswers + 5 && !port_closed(); ++i) {
                 ASSERT_TRUE(pump_until([&] { return link->engine().busy_answer || port_closed(); }))
                     << "no busy answer to frame " << i;
                 link->clock().tick(link->Writ_Timer);
             }
         },
         "The processor stayed busy: the connection ended."},
        {"damaged preset report", [this] { sim().faults.damaged_frame_code = 0xC2; }, supervision,
         "The processor's answer to the preset change was damaged."},
        {"no preset report", [this] { sim().faults.no_preset_answer = true; }, supervision,
         "The processor did not answer the preset change."},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        hold(0, dsp, mcu);
        c.fault();
        link->connect_and_change_preset();
        c.run();
        ASSERT_TRUE(run_until([this] { return port_closed(); }));
        EXPECT_TRUE(log.contains(QLatin1String(c.line))) << log.join('\n').toStdString();
        for (const Case& other : cases)
            if (&other != &c) {
                EXPECT_FALSE(log.contains(QLatin1String(other.line))) << other.line;
            }
        EXPECT_FALSE(link->sync().in_progress());
    }

    // The preset report that comes after the attempt ended: logged, and nothing more asked.
    TearDown();
    SetUp();
    hold(0, dsp, mcu);
    sim().faults.no_preset_answer = true;
    link->connect_and_change_preset();
    supervision();
    sim().report_preset_change(0); // on its way before the acknowledgement of D0 02
    ASSERT_TRUE(run_until([this] { return port_closed(); }));
    EXPECT_TRUE(log.contains("The processor's answer to the preset change came too late.")) << log.join('\n').toStdString();
    EXPECT_FALSE(sent_frame(hex("f4 04 10 20 00 18")));
}
