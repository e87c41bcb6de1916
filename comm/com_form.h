#pragma once
// Communication: window created once at start (global instance `COM_Form`).
#include <QWidget>

class TCOM_Form : public QWidget {
    Q_OBJECT
public:
    explicit TCOM_Form(QWidget* parent = nullptr);
};

extern TCOM_Form* COM_Form;
