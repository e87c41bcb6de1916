#pragma once
// Compile: window created once at start (global instance `Fm_compile`).
#include <QWidget>

class TFm_compile : public QWidget {
    Q_OBJECT
public:
    explicit TFm_compile(QWidget* parent = nullptr);
};

extern TFm_compile* Fm_compile;
