#pragma once
// VR Calibration: window created once at start (global instance `RS232_adj_Fm`).
#include <QWidget>

class TRS232_adj_Fm : public QWidget {
    Q_OBJECT
public:
    explicit TRS232_adj_Fm(QWidget* parent = nullptr);
};

extern TRS232_adj_Fm* RS232_adj_Fm;
