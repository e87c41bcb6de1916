#pragma once
// TEQGrp_Form: window created once at start (the shell's `EQGrp_Form`).
#include <QWidget>

class TEQGrp_Form : public QWidget {
    Q_OBJECT
public:
    explicit TEQGrp_Form(QWidget* parent = nullptr);
};
