#pragma once
// Lock Design: window created once at start (the shell's `freeze_form`).
#include <QWidget>

class Tfreeze_form : public QWidget {
    Q_OBJECT
public:
    explicit Tfreeze_form(QWidget* parent = nullptr);
};
