#pragma once
// Options: window created once at start (global instance `Fm_option`).
#include <QWidget>

class TFm_option : public QWidget {
    Q_OBJECT
public:
    explicit TFm_option(QWidget* parent = nullptr);
};

extern TFm_option* Fm_option;
