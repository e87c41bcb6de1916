// The hidden debug views: they keep every line in a bounded list whether shown or not, lay
// out lines only while shown, and count as readers of their channel (so the long dumps are
// written) only while shown; the debug-log file counts as a reader of every channel.
#include "core/ui/debug_form.h"

#include "platform/debug_log.h"

#include <QFile>
#include <QListView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
using platform::DebugChannel;
} // namespace

TEST(DebugViews, KeepLinesWhileHiddenAndAreReadersOnlyWhileShown)
{
    TDebugForm view;
    TDebugForm1 second;
    EXPECT_FALSE(platform::debug_log_read(DebugChannel::DebugView));
    EXPECT_FALSE(platform::debug_log_read(DebugChannel::DebugView1));

    platform::debug_log(QStringLiteral("while hidden"));
    EXPECT_EQ(view.line_count(), 2);
    EXPECT_EQ(view.line(0), QStringLiteral("Me_Debug"));
    EXPECT_EQ(view.last_line(), QStringLiteral("while hidden"));
    EXPECT_EQ(second.line_count(), 1) << "each view takes its own channel only";
    EXPECT_EQ(view.Me_Debug->model()->rowCount(), 0) << "a hidden view lays out nothing";

    view.show();
    EXPECT_TRUE(platform::debug_log_read(DebugChannel::DebugView));
    EXPECT_FALSE(platform::debug_log_read(DebugChannel::DebugView1));
    EXPECT_EQ(view.Me_Debug->model()->rowCount(), 2);
    platform::debug_log(QStringLiteral("while shown"));
    EXPECT_EQ(view.Me_Debug->model()->rowCount(), 3);
    EXPECT_EQ(view.Me_Debug->model()->index(2, 0).data().toString(), QStringLiteral("while shown"));
    EXPECT_EQ(view.text(), QStringLiteral("Me_Debug\nwhile hidden\nwhile shown"));

    view.hide();
    EXPECT_FALSE(platform::debug_log_read(DebugChannel::DebugView));
    view.clear_lines();
    EXPECT_EQ(view.line_count(), 0);
    EXPECT_EQ(view.text(), QString());
}

TEST(DebugViews, KeepAtMostTheirLimitOfLinesDroppingTheOldest)
{
    TDebugForm view;
    for (int i = 0; i < DebugLogView::kMaxLines + 5; ++i)
        platform::debug_log(QString::number(i));
    ASSERT_EQ(view.line_count(), DebugLogView::kMaxLines);
    EXPECT_EQ(view.line(0), QStringLiteral("5")) << "the first line and the next four are gone";
    EXPECT_EQ(view.last_line(), QString::number(DebugLogView::kMaxLines + 4));
    // Shown, the view keeps to the limit as lines come.
    view.show();
    platform::debug_log(QStringLiteral("one more"));
    EXPECT_EQ(view.line_count(), DebugLogView::kMaxLines);
    EXPECT_EQ(view.Me_Debug->model()->rowCount(), DebugLogView::kMaxLines);
    EXPECT_EQ(view.line(0), QStringLiteral("6"));
}

TEST(DebugViews, AGoneViewLeavesItsChannelUnread)
{
    {
        TDebugForm view;
        view.show();
        EXPECT_TRUE(platform::debug_log_read(DebugChannel::DebugView));
    }
    EXPECT_FALSE(platform::debug_log_read(DebugChannel::DebugView));
    // A plain sink (a test's or a tool's) reads at once.
    QStringList lines;
    platform::set_debug_sink(DebugChannel::DebugView, [&](const QString& l) { lines << l; });
    EXPECT_TRUE(platform::debug_log_read(DebugChannel::DebugView));
    platform::set_debug_sink(DebugChannel::DebugView, {});
    EXPECT_FALSE(platform::debug_log_read(DebugChannel::DebugView));
}
