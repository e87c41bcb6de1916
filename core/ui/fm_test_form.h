#pragma once
// The hidden developer test window (the shell's `Fm_test`), made once at start and empty.
#include <QWidget>

class TFm_test : public QWidget {
    Q_OBJECT
public:
    explicit TFm_test(QWidget* parent = nullptr);
};
