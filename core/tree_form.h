#pragma once
// Components: window created once at start (global instance `TreeForm`).
#include <QWidget>

class TTreeForm : public QWidget {
    Q_OBJECT
public:
    explicit TTreeForm(QWidget* parent = nullptr);
};

extern TTreeForm* TreeForm;
