#pragma once
// Name_Form: window created once at start (the shell's `Name_Form`).
#include <QWidget>

class TName_Form : public QWidget {
    Q_OBJECT
public:
    explicit TName_Form(QWidget* parent = nullptr);
};
