// Values, images and compares between the link and the open design, by document kind.
#include "app/link_window_wiring.h"
#include "comm/commands.h"
#include "comm/link_session.h"
#include "support/debug_log_recorder.h"
#include "recording_design.h"
#include "support/msgbox_recorder.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {
class Hooks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Puts the link's clock in manual mode before any hook runs, so no timer can fire between
        // the steps of a test.
        link.clock().set_manual(true);
        // Points the open design's hooks at the recording design, so each test sets design.kind
        // and reads design.mcu_in.
        link.open_design().set_design_port(design);
        // The developer test window logs MCU values while its access is pending; the options
        // window takes every one.
        QObject::connect(&link, &LinkSession::mcu_values_received, &link,
                         [this](int, const QList<quint16>& a, const QList<quint16>& v) {
                             // The address list a and the value list v are parallel: index i pairs
                             // one address with its value.
                             for (int i = 0; i < a.size(); ++i) {
                                 if (test_access_pending)
                                     test_window.emplace_back(a[i], v[i]);
                                 // The options list takes every pair whatever the pending flag
                                 // says, so with the flag set both lists end up equal.
                                 options.emplace_back(a[i], v[i]);
                             }
                         });
    }
    using Pairs = std::vector<std::pair<uint16_t, uint16_t>>;
    Pairs options, test_window;
    bool test_access_pending = false;
    RecordingDesign design;
    LinkSession link;
    // Declared after link because members are built in declaration order and the wiring takes link
    // by reference.
    LinkWindowWiring shell{link, {}};
};
} // namespace

TEST_F(Hooks, McuValuesReachTestOptionsAndDesignInOrder)
{
    design.kind = 1;
    test_access_pending = true;
    const uint16_t a[] = {0x1012, 0x1014};
    const uint16_t v[] = {5, 6};
    // Unit 0 with kind 1 returns 0, and the two pairs reach all three sinks in the order they were
    // sent.
    EXPECT_EQ(link.open_design().forward_mcu_values(0, a, v, 2), 0);
    const Pairs want = {{0x1012, 5}, {0x1014, 6}};
    EXPECT_EQ(test_window, want);
    EXPECT_EQ(options, want);
    EXPECT_EQ(design.mcu_in, want);
    // Unit 1 returns -1, and the design's record keeps only the two pairs from unit 0.
    EXPECT_EQ(link.open_design().forward_mcu_values(1, a, v, 2), -1);
    EXPECT_EQ(design.mcu_in.size(), 2u) << "another unit changes nothing";
}

TEST_F(Hooks, ValueHooksByDocumentKind)
{
    MsgBoxRecorder boxes;
    const uint16_t a[] = {1};
    const uint16_t v[] = {2};
    design.kind = 0; // BRIX system: silent
    link.open_design().forward_mcu_values(0, a, v, 1);
    link.open_design().forward_display_values(1, 0, QByteArray(2, '\0'));
    link.open_design().forward_dsp_values(0, a, v, 1);
    // Runs pending events so that any message box the hooks posted is recorded before the checks.
    QCoreApplication::processEvents();
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_TRUE(design.mcu_in.empty());
    design.kind = 2; // no design: one message while the replies keep coming
    link.open_design().forward_mcu_values(0, a, v, 1);
    link.open_design().forward_dsp_values(0, a, v, 1);
    link.open_design().forward_display_values(1, 0, QByteArray(2, '\0'));
    QCoreApplication::processEvents();
    // With kind 2, three forwards of three different value kinds still give exactly one box.
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, "No working edit window.");
    EXPECT_EQ(boxes.calls[0].caption, "Error");
    EXPECT_TRUE(design.mcu_in.empty());
    // A design opened and closed again: a new episode.
    design.kind = 1;
    link.open_design().forward_mcu_values(0, a, v, 1);
    design.kind = 2;
    link.open_design().forward_mcu_values(0, a, v, 1);
    link.open_design().forward_mcu_values(0, a, v, 1);
    QCoreApplication::processEvents();
    // The count goes from 1 to 2: the kind-1 forward starts a new episode, and the two kind-2
    // forwards after it add only one box.
    EXPECT_EQ(boxes.calls.size(), 2u);
    // The return to off line ends one too.
    link.reset_off_line();
    link.open_design().forward_mcu_values(0, a, v, 1);
    QCoreApplication::processEvents();
    // After reset_off_line, a single forward is enough to raise a third box.
    EXPECT_EQ(boxes.calls.size(), 3u);
}

TEST_F(Hooks, CompareOfAnUncompiledDesignLogsFalse)
{
    DebugLogRecorder recorder;
    QStringList& log = recorder.lines;
    design.kind = 1;
    // An uncompiled kind-1 design returns false and logs the result line; kind 0 also returns
    // false but logs nothing.
    EXPECT_FALSE(link.open_design().forward_compare_dsp_table(0, QByteArray(4, '\0'), 4));
    EXPECT_TRUE(log.contains(QStringLiteral("call dsp compare = False")));
    design.kind = 0;
    log.clear();
    EXPECT_FALSE(link.open_design().forward_compare_dsp_table(0, QByteArray(4, '\0'), 4));
    EXPECT_TRUE(log.isEmpty());
}
