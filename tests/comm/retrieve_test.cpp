// Retrieving presets through the real serial link from the processor simulator on a
// pseudo-terminal: the frames in order, the tables handed to the design's rebuild, the log,
// every time-out, the version mismatch, a refused rebuild, and "Retrieve all presets" from
// the last slot.
#include "comm/link_sync.h"
#include "comm/retrieve_steps.h"
#include "comm/link_session.h"
#include "comm/ui/link_error_box.h"
#include "image_design.h"
#include "link_fixture.h"
#include "support/file_bytes.h"

#include <QStringList>

namespace {
// A design that takes the rebuilt tables (or refuses them) as a test says.
struct RebuildDesign : RecordingDesign {
    bool accept_dsp = true;
    bool accept_mcu = true;
    std::vector<QByteArray> dsp_in;
    // Hides RecordingDesign::mcu_in, which holds address/value pairs: in this type and in the
    // tests, design.mcu_in means these MCU byte tables.
    std::vector<QByteArray> mcu_in;
    // Keeps only the first n bytes the link passes, so a test compares exactly the length handed
    // over, then answers with accept_dsp; false makes the retrieve end with "Reverse fail".
    bool reverse_dsp_table(const QByteArray& t, int n) override
    {
        dsp_in.push_back(t.left(n));
        return accept_dsp;
    }
    bool reverse_mcu_table(const QByteArray& t, int n) override
    {
        mcu_in.push_back(t.left(n));
        return accept_mcu;
    }
};

// The MCU table as the processor sends it back: the used part (up to byte 200, the length word
// at byte 36) and the end word.
QByteArray mcu_table(int slot)
{
    QByteArray t = image_design::mcu_image(slot);
    // The length word at byte 36 gets 200 - 36 - 2 = 162, so the length word and what it counts
    // end at byte 36 + 2 + 162 = 200.
    image_design::put_word(t, 36, uint16_t(200 - 36 - 2));
    return t;
}
QByteArray mcu_sent_back(int slot)
{
    const QByteArray t = mcu_table(slot);
    // The first 200 bytes plus the last two; the first test compares the rebuilt table with this
    // minus its last two bytes.
    return t.left(200) + t.right(2);
}
} // namespace

class Retrieve : public LinkFixture {
protected:
    void make_windows() override
    {
        // The simulator reports the hardware kind this build expects, so the retrieve's hardware
        // check passes.
        sim().set_hardware(build_has_advanced_hardware());
        design.kind = 1;
        design.window_open = true;
        // Slot 1 is the one retrieve_one fetches: the first test sees c4 40 01 01 go out and gets
        // dsp_image(1, 100) in the rebuild.
        design.preset_slot = 1;
        link->open_design().set_design_port(design);
        retrieve = std::make_unique<RetrieveSteps>(*link);
        RetrieveSteps* r = retrieve.get();
        QObject::connect(r, &RetrieveSteps::status_line, r, [this](const QString& t, int) { log << t; });
        QObject::connect(r, &RetrieveSteps::error, r,
                         [this](LinkError code, const QString& detail) { errors << link_error_text(code, detail).text; });
        QObject::connect(r, &RetrieveSteps::operation_started, r, [this] { ++control_mode; });
        QObject::connect(r, &RetrieveSteps::save_question, r, [this] { ++save_questions; });
        QObject::connect(r, &RetrieveSteps::sample_rate_enabled, r, [this](bool on) { sample_rate_on = on; });
        // Moving preset_slot as the program would lets each further slot of a retrieve-all read
        // the slot just switched to.
        QObject::connect(r, &RetrieveSteps::preset_select_requested, r, [this](int slot) {
            selected.push_back(slot);
            design.preset_slot = slot;
        });
        QObject::connect(link.get(), &LinkSession::on_line_changed, link.get(), [this](bool on) {
            if (on)
                ++on_line_reports;
        });
        // Each of the first three slots holds its own DSP and MCU image and is marked stored, so
        // the retrieved tables tell which slot they came from.
        for (int slot = 0; slot < 3; ++slot)
            sim().presets[size_t(slot)] =
                ProcSim::Preset{image_design::dsp_image(slot, 100), mcu_table(slot), {}, true};
    }
    void TearDown() override
    {
        // The steps were built on *link and are connected to it, so they go before the fixture's
        // teardown.
        retrieve.reset();
        LinkFixture::TearDown();
    }
    // ReStore_Timer ticks, each once the link has done its part, until the retrieve ended.
    int run_retrieve()
    {
        // One round per tick: the link goes idle, both table uploads stop and the line falls quiet
        // (each waited for up to 300), and only then does ReStore_Timer fire, so each tick sees
        // the link's previous step finished; at most 60 rounds, returning how many ticks fired.
        int ticks = 0;
        for (int i = 0; i < 60 && retrieve->running(); ++i) {
            run_until([this] { return link_idle(); }, 300);
            run_until([this] {
                const table_upload_s& u = link->sync().upload();
                return !u.dsp_upload_running && !u.mcu_upload_running;
            }, 300);
            wait_link_quiet(*link, 300);
            if (tick(retrieve->ReStore_Timer))
                ++ticks;
        }
        EXPECT_TRUE(wait_link_quiet(*link));
        return ticks;
    }

    RebuildDesign design;
    std::unique_ptr<RetrieveSteps> retrieve;
    QStringList log;
    QStringList errors;
    int control_mode = 0;
    int save_questions = 0;
    int on_line_reports = 0;
    bool sample_rate_on = true;
    std::vector<int> selected;
};

TEST_F(Retrieve, TablesAreAskedForInTurnAndHandedToTheRebuild)
{
    identify();
    retrieve->retrieve_one();
    EXPECT_EQ(save_questions, 1);
    EXPECT_TRUE(link->busy(LinkBusy::Rebuild));
    EXPECT_EQ(link->busy(LinkBusy::Retrieve), 1);
    EXPECT_FALSE(sample_rate_on);
    EXPECT_FALSE(link->device_on_line()) << "on line only once the processor answered";
    EXPECT_EQ(on_line_reports, 0);
    run_retrieve();
    EXPECT_EQ(log, (QStringList{"Reverse DSP table", "Reverse DSP table success", "Reverse MCU table",
                                "Reverse MCU table success", "Reverse DSP Table", "Reverse MCU Table",
                                "Reverse success"}));
    // The last of the five frames can still be on its way when the retrieve ends, so the test
    // waits for it before reading what was sent.
    ASSERT_TRUE(run_until([this] { return count_sent(hex("c4 22 01")) == 1; }));
    const std::vector<QByteArray> s = sent();
    ASSERT_GE(s.size(), 5u);
    // The f4 read comes before the slot request c4 40 01 01; the mismatch test shows that no slot
    // request follows a failed version check.
    EXPECT_EQ(std::vector<QByteArray>(s.begin(), s.begin() + 5),
              (std::vector<QByteArray>{hex("d0 01"), hex("f4 04 10 20 00 18"), hex("c4 40 01 01"), hex("c4 40 00 01"),
                                       hex("c4 22 01")}));
    ASSERT_EQ(design.dsp_in.size(), 1u);
    EXPECT_EQ(design.dsp_in[0], image_design::dsp_image(1, 100));
    ASSERT_EQ(design.mcu_in.size(), 1u);
    EXPECT_EQ(design.mcu_in[0], mcu_sent_back(1).left(200)) << "without the end word";
    EXPECT_EQ(control_mode, 1);
    EXPECT_FALSE(link->busy(LinkBusy::Rebuild));
    EXPECT_EQ(link->busy(LinkBusy::Retrieve), 0);
    EXPECT_EQ(link->sync().versions_for_window(), 0);
    EXPECT_TRUE(link->device_on_line());
    EXPECT_FALSE(sample_rate_on);
    EXPECT_TRUE(link->sync().upload().uploaded_dsp_table.isEmpty());
    EXPECT_TRUE(errors.isEmpty());
}

// The largest DSP table the processor can hold (17958 bytes) at the line's speed, on the real
// clock: no keep-alive goes into its stream and the retrieve waits for it as its size needs.
TEST_F(Retrieve, LargestTableIsRetrievedAtLineSpeed)
{
    const QByteArray largest = image_design::dsp_image(1, 8192);
    ASSERT_EQ(largest.size(), 17958);
    sim().presets[1].dsp_table = largest;
    // The simulator paced at the line's rate and the clock on real time make the retrieve's waits
    // meet the real duration of a 17958-byte stream, bounded here at 40 s.
    sim_pty->set_line_rate(kLineBytesPerSecond);
    identify();
    link->diagnostics().set_frame_log_on(true);
    link->clock().set_manual(false);
    retrieve->retrieve_one();
    ASSERT_TRUE(pump_until([this] { return !retrieve->running(); }, 40000));
    EXPECT_TRUE(log.contains("Reverse success")) << log.join('\n').toStdString();
    ASSERT_EQ(design.dsp_in.size(), 1u);
    EXPECT_EQ(design.dsp_in[0], largest);
    EXPECT_FALSE(link->diagnostics().frame_log_lines().contains(QStringLiteral("Time Out ")));
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(link->device_on_line());
}

// A refused rebuild, a table that never comes, no processor: each ends with its log line and
// the link closed, the retrieve no longer running and the sample-rate selector enabled.
TEST_F(Retrieve, FailuresEndTheRetrieveOffLine)
{
    struct case_s {
        const char* what;
        bool identified;
        bool no_dsp;
        bool no_mcu;
        bool accept_dsp;
        bool accept_mcu;
        const char* last_log;
        const char* error;
        int dsp_rebuilds;
        int mcu_rebuilds;
    };
    // A refused DSP table stops before the MCU table reaches the rebuild (1, 0), while a refused
    // MCU table comes after both were handed over (1, 1); a missing table of either kind means
    // neither rebuild is called.
    const case_s cases[] = {
        {"DSP table refused", true, false, false, false, true, "Reverse fail", nullptr, 1, 0},
        {"MCU table refused", true, false, false, true, false, "Reverse fail", nullptr, 1, 1},
        {"no DSP table", true, true, false, true, true, "Reverse DSP table fail...", nullptr, 0, 0},
        {"no MCU table", true, false, true, true, true, "Reverse MCU table fail...", nullptr, 0, 0},
        {"no processor", false, false, false, true, true, "Can't connect to device ",
         "Device not found.\nCheck port settings and connection cable.", 0, 0},
    };
    for (const case_s& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        errors.clear();
        design.dsp_in.clear();
        design.mcu_in.clear();
        // The fixture is shared by all cases, so faults, log, errors and rebuild inputs are reset
        // before each one.
        sim().faults = ProcSimFaults{};
        sim().faults.no_tables = c.no_dsp;
        sim().faults.no_mcu_table = c.no_mcu;
        design.accept_dsp = c.accept_dsp;
        design.accept_mcu = c.accept_mcu;
        // Identifies again only when the first port node no longer carries this type, written with
        // its trailing zero byte.
        if (c.identified && link->scanner().port_list.nodes.front().device_type != QByteArray("ORV", 4))
            identify();
        // The type "Null" makes the link treat the port as having no processor: the retrieve fails
        // on connecting, with the device-not-found error after exactly kRetrieveLinkTicks ticks.
        if (!c.identified)
            link->scanner().port_list.nodes.front().device_type = "Null";
        retrieve->retrieve_one();
        const int ticks = run_retrieve();
        ASSERT_FALSE(retrieve->running());
        ASSERT_FALSE(log.isEmpty());
        EXPECT_EQ(log.back(), c.last_log);
        if (c.error)
            EXPECT_EQ(errors, QStringList{c.error});
        else
            EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        // A table that never comes is waited for at least kRetrieveTableTicks ticks before the
        // retrieve gives up.
        if (c.no_dsp || c.no_mcu) {
            EXPECT_GE(ticks, kRetrieveTableTicks);
        }
        if (!c.identified) {
            EXPECT_EQ(ticks, kRetrieveLinkTicks);
        }
        EXPECT_EQ(int(design.dsp_in.size()), c.dsp_rebuilds);
        EXPECT_EQ(int(design.mcu_in.size()), c.mcu_rebuilds);
        EXPECT_EQ(control_mode, 0);
        EXPECT_FALSE(link->busy(LinkBusy::Rebuild));
        EXPECT_EQ(link->busy(LinkBusy::Retrieve), 0);
        // Every failure closes the port; waiting for that keeps the next case from starting on a
        // link still closing.
        ASSERT_TRUE(run_until([this] { return !link->Series_Comm->is_open(); }));
        EXPECT_TRUE(sample_rate_on);
    }
}

TEST_F(Retrieve, VersionMismatchEndsTheRetrieveAndTheLink)
{
    identify();
    // The simulator's MCU word is set to 9, which the retrieve's version check rejects before any
    // slot is requested.
    sim().set_mcu_word(0x1024, 9);
    retrieve->retrieve_one();
    run_retrieve();
    EXPECT_EQ(errors, QStringList{"MCU Firmware / Hardware mismatch."});
    EXPECT_EQ(log, QStringList{"MCU Firmware / Hardware mismatch."});
    EXPECT_EQ(count_sent(hex("c4 40 01 01")), 0);
    EXPECT_NE(link->sync().mismatch_code(), 0);
    ASSERT_TRUE(run_until([this] {
        // Closing the link here advances with Timer_200ms, so each wait round ticks it once.
        tick(link->Timer_200ms);
        return !link->Series_Comm->is_open();
    }));
}

// Started in slot 3 (index 2): slots 2, 0 and 1 in this order, off line before each further
// slot, the program's slot switched before the second and third.
TEST_F(Retrieve, RetrieveAllPresetsFromTheLastSlot)
{
    identify();
    design.preset_slot = 2;
    retrieve->retrieve_all(2);
    std::vector<int> requested;
    std::vector<int> closes_before;
    // A running retrieve is driven to its end; between slots Preset_All_Timer is ticked to start
    // the next slot, for at most 80 rounds.
    for (int i = 0; i < 80 && (link->port_use().runs(PortOperation::RetrieveAll) || retrieve->running()); ++i) {
        if (retrieve->running()) {
            run_retrieve();
            continue;
        }
        // Counting the d0 02 closes before the tick records how many connections had ended before
        // each slot began: 0, 1 and then 2.
        const int closes = count_sent(hex("d0 02"));
        ASSERT_TRUE(tick(retrieve->Preset_All_Timer));
        if (retrieve->running()) {
            requested.push_back(design.preset_slot);
            closes_before.push_back(closes);
        }
        // Waits up to 300 until the port closed or the link is on line and no longer closing, so
        // the next round starts from a settled link.
        run_until([this] { return !link->Series_Comm->is_open() || (link->device_on_line() && !link->engine().closing()); },
                  300);
    }
    EXPECT_EQ(requested, (std::vector<int>{2, 0, 1}));
    // Slot 2 was already current, so a switch is asked for only before slots 0 and 1.
    EXPECT_EQ(selected, (std::vector<int>{0, 1}));
    EXPECT_EQ(closes_before, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(save_questions, 3);
    EXPECT_EQ(count_sent(hex("c4 40 01 02")), 1);
    EXPECT_EQ(count_sent(hex("c4 40 01 00")), 1);
    EXPECT_EQ(count_sent(hex("c4 40 01 01")), 1);
    ASSERT_EQ(design.dsp_in.size(), 3u);
    EXPECT_EQ(design.dsp_in[0], image_design::dsp_image(2, 100));
    EXPECT_EQ(design.dsp_in[1], image_design::dsp_image(0, 100));
    EXPECT_EQ(design.dsp_in[2], image_design::dsp_image(1, 100));
    EXPECT_FALSE(link->port_use().runs(PortOperation::RetrieveAll));
    EXPECT_FALSE(retrieve->Preset_All_Timer->enabled());
}
