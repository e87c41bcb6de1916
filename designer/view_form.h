#pragma once
// Logic and Analog Control: window created once at start (global instance `ViewForm`).
#include <QWidget>

class TViewForm : public QWidget {
    Q_OBJECT
public:
    explicit TViewForm(QWidget* parent = nullptr);
};

extern TViewForm* ViewForm;
