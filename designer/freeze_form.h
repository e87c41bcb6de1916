#pragma once
// Lock Design: window created once at start (the shell's `freeze_form`). Its button locks and
// unlocks the design (`RzBitBtn1`, whose caption is the lock's state: "Lock" while unlocked,
// "Unlock" while locked); "Password setup" asks for the password window while unlocked.
#include <QWidget>

class DesignLock;
class QGroupBox;
class QPushButton;

class Tfreeze_form : public QWidget {
    Q_OBJECT
public:
    explicit Tfreeze_form(DesignLock& lock, QWidget* parent = nullptr);

    // Acts on the button's caption: "Lock" locks; "Unlock" unlocks unless a password is needed,
    // in which case the password prompt is asked for and the lock stays.
    void RzBitBtn1Click();
    // Asks for the password window unless the design is locked.
    void Button1Click();

    QGroupBox* GroupBox2;
    QPushButton* RzBitBtn1;
    QPushButton* Button1;

signals:
    // The lock was set (true) or released (false); the shell switches the panels and controls.
    void lock_changed(bool locked);
    void password_prompt_requested();
    void password_setup_requested();

private:
    DesignLock& lock_;
};
