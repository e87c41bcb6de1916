#pragma once
// Data Bus Stream: window created once at start (the shell's `Bus_Form`).
#include <QWidget>

class TBus_Form : public QWidget {
    Q_OBJECT
public:
    explicit TBus_Form(QWidget* parent = nullptr);
};
