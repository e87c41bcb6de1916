#pragma once
// TEQGrp_Form: window created once at start (global instance `EQGrp_Form`).
#include <QWidget>

class TEQGrp_Form : public QWidget {
    Q_OBJECT
public:
    explicit TEQGrp_Form(QWidget* parent = nullptr);
};

extern TEQGrp_Form* EQGrp_Form;
