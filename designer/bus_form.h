#pragma once
// Data Bus Stream: window created once at start (global instance `Bus_Form`).
#include <QWidget>

class TBus_Form : public QWidget {
    Q_OBJECT
public:
    explicit TBus_Form(QWidget* parent = nullptr);
};

extern TBus_Form* Bus_Form;
