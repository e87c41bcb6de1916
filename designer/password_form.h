#pragma once
// Set Password: window created once at start (the shell's `password_form`).
#include <QWidget>

class Tpassword_form : public QWidget {
    Q_OBJECT
public:
    explicit Tpassword_form(QWidget* parent = nullptr);
};
