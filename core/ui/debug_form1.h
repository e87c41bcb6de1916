#pragma once
// "DebugForm1": hidden stay-on-top window whose memo `Me_Debug` collects diagnostic lines
// for the whole run (the shell's `DebugForm1`). It is the sink of the debug-log channel
// DebugView1 while it lives; it is never shown.
#include <QWidget>

class QPlainTextEdit;

class TDebugForm1 : public QWidget {
    Q_OBJECT
public:
    // Lines kept in the memo; older lines are dropped (the log file keeps everything).
    static constexpr int kMaxLines = 20000;

    explicit TDebugForm1(QWidget* parent = nullptr);
    ~TDebugForm1() override;

    QPlainTextEdit* Me_Debug;
};
