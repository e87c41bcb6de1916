#pragma once
// MCU Update : window created once at start (the shell's `Update_form`).
#include <QWidget>

class TUpdate_form : public QWidget {
    Q_OBJECT
public:
    explicit TUpdate_form(QWidget* parent = nullptr);
};
