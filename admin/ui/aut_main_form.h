#pragma once
// User Management: window created once at start (the shell's `Aut_MainForm`).
#include <QWidget>

class TAut_MainForm : public QWidget {
    Q_OBJECT
public:
    explicit TAut_MainForm(QWidget* parent = nullptr);
};
