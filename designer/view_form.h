#pragma once
// Logic and Analog Control: window created once at start (the shell's `ViewForm`).
#include <QWidget>

class TViewForm : public QWidget {
    Q_OBJECT
public:
    explicit TViewForm(QWidget* parent = nullptr);
};
