#pragma once
// 3rd Party Control: window created once at start (the shell's `Fm_amx`).
#include <QWidget>

class TFm_amx : public QWidget {
    Q_OBJECT
public:
    explicit TFm_amx(QWidget* parent = nullptr);
};
