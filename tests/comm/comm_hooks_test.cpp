// The hooks through which link replies reach the open design, by document kind.
#include "app/comm_hooks.h"
#include "app/shell.h"
#include "platform/debug_log.h"
#include "support/msgbox_recorder.h"

#include <gtest/gtest.h>

namespace {
// Each test records the (address, value) pairs that reach the design, options and test-window
// receivers, so that it can check which destinations a reply arrives at and in what order.
class Hooks : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& r = comm_hook_receivers();
        // The global receivers are reset first, so that only these three recorders are installed
        // and no hook left over from earlier code stays set.
        r = CommHookReceivers{};
        r.design_mcu_in = [this](uint16_t a, uint16_t v) { design.emplace_back(a, v); };
        r.option_reply_value = [this](uint16_t a, uint16_t v) { options.emplace_back(a, v); };
        r.test_mcu_in = [this](uint16_t a, uint16_t v) { test_window.emplace_back(a, v); };
    }
    void TearDown() override
    {
        // The receivers capture this fixture, so they are cleared before it is destroyed; the
        // test_access_pending flag is set back to zero so later tests start with it clear.
        comm_hook_receivers() = CommHookReceivers{};
        test_access_pending = 0;
    }
    using Pairs = std::vector<std::pair<uint16_t, uint16_t>>;
    ProgramShell shell; // the open design's kind and windows
    // This is a reference into the shell's context, so assigning to it switches the open document
    // kind that the forwarding functions act on.
    document_kind& editor_kind = shell.context.editor_kind;
    Pairs design, options, test_window;
};
} // namespace

TEST_F(Hooks, McuValuesReachTestOptionsAndDesignInOrder)
{
    editor_kind = document_kind::single_design;
    test_access_pending = 1;
    const uint16_t a[] = {0x1012, 0x1014};
    const uint16_t v[] = {5, 6};
    EXPECT_EQ(forward_mcu_values(0, a, v, 2), 0);
    const Pairs want = {{0x1012, 5}, {0x1014, 6}};
    EXPECT_EQ(test_window, want);
    EXPECT_EQ(options, want);
    EXPECT_EQ(design, want);
    // Only unit 0 is forwarded: unit 1 returns -1 and adds no pairs.
    EXPECT_EQ(forward_mcu_values(1, a, v, 2), -1);
    EXPECT_EQ(design.size(), 2u) << "another unit changes nothing";
}

TEST_F(Hooks, ValueHooksByDocumentKind)
{
    MsgBoxRecorder boxes;
    const uint16_t a[] = {1};
    const uint16_t v[] = {2};
    editor_kind = document_kind::brix_system; // BRIX system: silent
    forward_mcu_values(0, a, v, 1);
    // The display reply gets the same silent treatment as the MCU and DSP replies while a BRIX
    // system is open.
    forward_display_values(1, 0, QByteArray(2, '\0'));
    forward_dsp_values(0, a, v, 1);
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_TRUE(design.empty());
    editor_kind = document_kind::no_design; // no design: one message per reply
    forward_mcu_values(0, a, v, 1);
    forward_dsp_values(0, a, v, 1);
    ASSERT_EQ(boxes.calls.size(), 2u);
    EXPECT_EQ(boxes.calls[0].text, "No working edit window.");
    EXPECT_EQ(boxes.calls[0].caption, "Error");
    EXPECT_TRUE(design.empty());
}

TEST_F(Hooks, CompareOfAnUncompiledDesignLogsFalse)
{
    QStringList log;
    platform::set_debug_sink(platform::DebugChannel::DebugView, [&](const QString& l) { log << l; });
    editor_kind = document_kind::single_design;
    EXPECT_FALSE(forward_compare_dsp_table(0, QByteArray(4, '\0'), 4));
    EXPECT_TRUE(log.contains(QStringLiteral("call dsp compare = False")));
    editor_kind = document_kind::brix_system;
    log.clear();
    EXPECT_FALSE(forward_compare_dsp_table(0, QByteArray(4, '\0'), 4));
    EXPECT_TRUE(log.isEmpty());
    // Removing the sink stops later log lines from reaching the captured list after it is gone.
    platform::set_debug_sink(platform::DebugChannel::DebugView, {});
}

TEST(CopyFileNamePadded, NameAfterTheLastBackslashInThirtyBytes)
{
    struct Case {
        QByteArray path;
        QByteArray expected;
    };
    // For example, "0123456789" is 10 bytes and is padded with 20 zero bytes to make 30. A 40-byte
    // name is cut down to 30 bytes, and an empty path or a trailing backslash gives 30 zero bytes.
    const Case cases[] = {
        {"C:\\designs\\ab\\0123456789", QByteArray("0123456789") + QByteArray(20, '\0')},
        {"plain.orv", QByteArray("plain.orv") + QByteArray(21, '\0')},
        {"x\\" + QByteArray(40, 'n'), QByteArray(30, 'n')},
        {"", QByteArray(30, '\0')},
        {"dir\\", QByteArray(30, '\0')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(copy_file_name_padded(c.path), c.expected) << c.path.constData();
}
