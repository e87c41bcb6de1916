#pragma once
// Account Properties: window created once at start (global instance `Aut_EditForm`).
#include <QWidget>

class TAut_EditForm : public QWidget {
    Q_OBJECT
public:
    explicit TAut_EditForm(QWidget* parent = nullptr);
};

extern TAut_EditForm* Aut_EditForm;
