#pragma once
// "User Login": the log-in dialog, made per use and freed when it closes. It is modal to the
// whole program and cannot be closed but by a log-in or "Exit"; a plain backdrop covers the
// screen behind it while it shows. Wrong passwords are slowed by the session's throttle: from
// the third in a row "Login" waits before it takes the next try.
#include <QDialog>
#include <QPointer>

#include <functional>

class UserSession;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class ClockTimer;
}

class TAut_LoginForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 276;
    static constexpr int kClientHeight = 113;
    // The backdrop leaves this much of the screen's bottom uncovered.
    static constexpr int kBackdropBottomGap = 30;

    TAut_LoginForm(UserSession& session, QWidget* owner);
    ~TAut_LoginForm() override;

    // Whether the program is on line (nobody logs in then); none: off line.
    std::function<bool()> device_on_line;

    // Shows the backdrop and the dialog. On line it shows nothing: on_line_refused is
    // announced and the dialog frees itself; false then.
    bool show_login();

    // "Login": the first account whose name and password both match logs in (logged_in is
    // announced and the dialog closes); otherwise "Incorrect password." and the dialog stays.
    void RzBitBtn1Click();
    // "Exit": the program is asked to end.
    void RzBitBtn2Click();

    QWidget* backdrop() const { return backdrop_; }

    QLabel* Name_Label;
    QLabel* Password_Label;
    QComboBox* Name_RzEdit;
    QLineEdit* PW_RzMEdit;
    QPushButton* RzBitBtn1;
    QPushButton* RzBitBtn2;
    platform::ClockTimer* Retry_Timer; // gives the confirm button back after the throttle's wait

signals:
    // A user logged in (the session holds the user): the shell applies the rights.
    void logged_in();
    void exit_requested();
    // The dialog was opened while on line.
    void on_line_refused();

public slots:
    // Escape and the window system's close do not get past the dialog.
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void finish();

    UserSession& session_;
    QPointer<QWidget> backdrop_;
    bool may_close_ = false;
};
