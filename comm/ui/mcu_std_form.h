#pragma once
// MCU Update : window created once at start (the shell's `MCU_std_fm`).
#include <QWidget>

class TMCU_std_fm : public QWidget {
    Q_OBJECT
public:
    explicit TMCU_std_fm(QWidget* parent = nullptr);
};
