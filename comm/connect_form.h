#pragma once
// Communication off: window created once at start (global instance `Connect_Form`).
#include <QWidget>

class TConnect_Form : public QWidget {
    Q_OBJECT
public:
    explicit TConnect_Form(QWidget* parent = nullptr);
};

extern TConnect_Form* Connect_Form;
