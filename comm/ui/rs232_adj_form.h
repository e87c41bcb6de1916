#pragma once
// VR Calibration: window created once at start (the shell's `RS232_adj_Fm`).
#include <QWidget>

class TRS232_adj_Fm : public QWidget {
    Q_OBJECT
public:
    explicit TRS232_adj_Fm(QWidget* parent = nullptr);
};
