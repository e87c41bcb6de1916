#pragma once
// DSP Update: window created once at start (global instance `RS232_Update_Form`).
#include <QWidget>

class TRS232_Update_Form : public QWidget {
    Q_OBJECT
public:
    explicit TRS232_Update_Form(QWidget* parent = nullptr);
};

extern TRS232_Update_Form* RS232_Update_Form;
