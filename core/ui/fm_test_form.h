#pragma once
// test: window created once at start (the shell's `Fm_test`).
#include <QWidget>

class TFm_test : public QWidget {
    Q_OBJECT
public:
    explicit TFm_test(QWidget* parent = nullptr);
};
