#pragma once
// Debug View: window created once at start (global instance `DebugForm`).
#include <QWidget>

class TDebugForm : public QWidget {
    Q_OBJECT
public:
    explicit TDebugForm(QWidget* parent = nullptr);
};

extern TDebugForm* DebugForm;
