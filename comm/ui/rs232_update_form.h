#pragma once
// DSP Update: window created once at start (the shell's `RS232_Update_Form`).
#include <QWidget>

class TRS232_Update_Form : public QWidget {
    Q_OBJECT
public:
    explicit TRS232_Update_Form(QWidget* parent = nullptr);
};
