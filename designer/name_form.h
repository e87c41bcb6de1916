#pragma once
// Name_Form: window created once at start (global instance `Name_Form`).
#include <QWidget>

class TName_Form : public QWidget {
    Q_OBJECT
public:
    explicit TName_Form(QWidget* parent = nullptr);
};

extern TName_Form* Name_Form;
