#pragma once
// The hidden DSP test window ("Dsp test", the shell's `Fm_dsp_test`), made once at start and empty.
#include <QWidget>

class TFm_dsp_test : public QWidget {
    Q_OBJECT
public:
    explicit TFm_dsp_test(QWidget* parent = nullptr);
};
