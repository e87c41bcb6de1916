#pragma once
// The two hidden debug views: stay-on-top windows whose memo `Me_Debug` collects diagnostic
// lines for the whole run. Each is the sink of one debug-log channel while it lives; neither
// is ever shown. They differ only in object name, caption and channel.
#include "platform/debug_log.h"

#include <QString>
#include <QWidget>

class QPlainTextEdit;

class DebugLogView : public QWidget {
    Q_OBJECT
public:
    // Lines kept in the memo; older lines are dropped (the log file keeps everything).
    static constexpr int kMaxLines = 20000;

    // Stops being the channel's sink.
    ~DebugLogView() override;

    QPlainTextEdit* Me_Debug;

protected:
    DebugLogView(const QString& name, const QString& caption, platform::DebugChannel channel, QWidget* parent);

private:
    platform::DebugChannel channel_;
};

// "Debug View" (the shell's `DebugForm`): the sink of the channel DebugView.
class TDebugForm : public DebugLogView {
    Q_OBJECT
public:
    explicit TDebugForm(QWidget* parent = nullptr);
};

// "DebugForm1" (the shell's `DebugForm1`): the sink of the channel DebugView1; a compile
// empties it first, so it holds that compile's hash dump.
class TDebugForm1 : public DebugLogView {
    Q_OBJECT
public:
    explicit TDebugForm1(QWidget* parent = nullptr);
};
