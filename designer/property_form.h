#pragma once
// PropertyForm: window created once at start (the shell's `PropertyForm`).
#include <QWidget>

class TPropertyForm : public QWidget {
    Q_OBJECT
public:
    explicit TPropertyForm(QWidget* parent = nullptr);
};
