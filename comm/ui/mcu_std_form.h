#pragma once
// MCU Update : window created once at start (global instance `MCU_std_fm`).
#include <QWidget>

class TMCU_std_fm : public QWidget {
    Q_OBJECT
public:
    explicit TMCU_std_fm(QWidget* parent = nullptr);
};

extern TMCU_std_fm* MCU_std_fm;
