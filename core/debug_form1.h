#pragma once
// DebugForm1: window created once at start (global instance `DebugForm1`).
#include <QWidget>

class TDebugForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TDebugForm1(QWidget* parent = nullptr);
};

extern TDebugForm1* DebugForm1;
