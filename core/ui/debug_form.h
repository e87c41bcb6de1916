#pragma once
// "Debug View": hidden stay-on-top window whose memo `Me_Debug` collects diagnostic lines
// for the whole run (the shell's `DebugForm`). It is the sink of the debug-log channel
// DebugView while it lives; it is never shown.
#include <QWidget>

class QPlainTextEdit;

class TDebugForm : public QWidget {
    Q_OBJECT
public:
    // Lines kept in the memo; older lines are dropped (the log file keeps everything).
    static constexpr int kMaxLines = 20000;

    explicit TDebugForm(QWidget* parent = nullptr);
    ~TDebugForm() override;

    QPlainTextEdit* Me_Debug;
};
