#pragma once
// Dsp test: window created once at start (the shell's `Fm_dsp_test`).
#include <QWidget>

class TFm_dsp_test : public QWidget {
    Q_OBJECT
public:
    explicit TFm_dsp_test(QWidget* parent = nullptr);
};
