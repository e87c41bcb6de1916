#pragma once
// Set Password: window created once at start (the shell's `password_form`). "OK" sets the
// design lock's password when both entries agree; it takes effect at the next unlock. Escape
// closes the window and sets nothing.
#include <QWidget>

class DesignLock;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class Tpassword_form : public QWidget {
    Q_OBJECT
public:
    explicit Tpassword_form(DesignLock& lock, QWidget* parent = nullptr);

    // Entries that differ: "Passwords do not match----try again " and both keep their text.
    // Equal: the password is set, both entries are cleared and the window closes.
    void Button1Click();

    QGroupBox* Setpass_GroupBox;
    QLabel* Label1;
    QLabel* Label2;
    QLineEdit* RzMaskEdit1;
    QLineEdit* RzMaskEdit2;
    QPushButton* Button1;

private:
    DesignLock& lock_;
};
