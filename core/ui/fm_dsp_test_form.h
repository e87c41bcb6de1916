#pragma once
// Dsp test: window created once at start (global instance `Fm_dsp_test`).
#include <QWidget>

class TFm_dsp_test : public QWidget {
    Q_OBJECT
public:
    explicit TFm_dsp_test(QWidget* parent = nullptr);
};

extern TFm_dsp_test* Fm_dsp_test;
