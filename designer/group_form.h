#pragma once
// GroupForm: window created once at start (the shell's `GroupForm`).
#include <QWidget>

class TGroupForm : public QWidget {
    Q_OBJECT
public:
    explicit TGroupForm(QWidget* parent = nullptr);
};
