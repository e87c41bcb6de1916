#pragma once
// "Password  check": asked by "Data synchronize" while a log-in is required. Made per use,
// owned by the connect window, freed when it closes. "OK" compares what is typed with the
// logged-in user's account as it is stored; right: password_accepted (the shell goes on line)
// and the window closes; wrong: "Incorrect password", the entry is emptied and the window
// stays with the focus in it (from the third wrong password in a row "OK" waits before the
// next try). It takes the keyboard when it shows: Enter is "OK", Escape "Cancel".
#include <QWidget>

class DialogKeys;
class UserSession;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class ClockTimer;
}

class TAut_PW_CHKForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 174;
    static constexpr int kClientHeight = 82;

    TAut_PW_CHKForm(UserSession& session, QWidget* owner);

    void RzBitBtn1Click(); // "OK"
    void RzBitBtn2Click(); // "Cancel"

    QLabel* RzLabel1;
    QLineEdit* RzMaskEdit1;
    QPushButton* RzBitBtn1;
    QPushButton* RzBitBtn2;
    platform::ClockTimer* Retry_Timer; // gives the confirm button back after the throttle's wait

signals:
    void password_accepted();

private:
    UserSession& session_;
    DialogKeys* keys_ = nullptr;
};
