#pragma once
// User Management: window created once at start (global instance `Aut_MainForm`).
#include <QWidget>

class TAut_MainForm : public QWidget {
    Q_OBJECT
public:
    explicit TAut_MainForm(QWidget* parent = nullptr);
};

extern TAut_MainForm* Aut_MainForm;
