#pragma once
// Account Properties: window created once at start (the shell's `Aut_EditForm`).
#include <QWidget>

class TAut_EditForm : public QWidget {
    Q_OBJECT
public:
    explicit TAut_EditForm(QWidget* parent = nullptr);
};
