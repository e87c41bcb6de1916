#pragma once
// test: window created once at start (global instance `Fm_test`).
#include <QWidget>

class TFm_test : public QWidget {
    Q_OBJECT
public:
    explicit TFm_test(QWidget* parent = nullptr);
};

extern TFm_test* Fm_test;
