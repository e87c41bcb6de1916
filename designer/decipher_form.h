#pragma once
// Decipher: window created once at start (the shell's `DecipherForm`), the password prompt of
// the design lock. The right password is used up and the lock goes. Escape closes the prompt
// and the lock stays.
#include <QWidget>

class DesignLock;
class QGroupBox;
class QLineEdit;
class QPushButton;

class TDecipherForm : public QWidget {
    Q_OBJECT
public:
    explicit TDecipherForm(DesignLock& lock, QWidget* parent = nullptr);

    // Wrong password: "The password Error", the entry keeps its text and the lock stays.
    // Right: the password is forgotten, `password_accepted` lets the Lock Design window finish
    // the unlock, the entry is cleared and the prompt closes.
    void Button1Click();

    QGroupBox* GroupBox1;
    QLineEdit* unfreeze_edit;
    QPushButton* Button1;

signals:
    void password_accepted();

private:
    DesignLock& lock_;
};
