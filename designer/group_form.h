#pragma once
// GroupForm: window created once at start (global instance `GroupForm`).
#include <QWidget>

class TGroupForm : public QWidget {
    Q_OBJECT
public:
    explicit TGroupForm(QWidget* parent = nullptr);
};

extern TGroupForm* GroupForm;
