#pragma once
// "Communication off" / "Data synchronize": the connect window (the shell's
// `Connect_Form`). It shows the link's remembered port and whether a device answers there,
// starts the port detection, and takes the link on line ("Data synchronize") and off line
// ("Communication off"). It follows the link's signals for its own controls.
#include "comm/ui/link_lock.h"

#include <QString>
#include <QWidget>

class LinkSession;
class OpenDesignLink;
class PortScanner;
struct Ath_State;

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace platform {
class ClockTimer;
}

class TConnect_Form : public QWidget {
    Q_OBJECT
public:
    // The link outlives the window.
    explicit TConnect_Form(LinkSession& link, QWidget* parent = nullptr);

    LinkSession& link() { return link_; }
    // The logged-in user (its log-in mode decides whether "Data synchronize" asks for the
    // password first), given by the shell right after construction; none: no password.
    void set_logged_user(const Ath_State* user) { logged_user_ = user; }

    // The link's operations, as the other windows reach them through this window: open the
    // protocol link on a port (false when it cannot be opened), close it, start a user
    // synchronisation, send the design's DSP image for a store, detect the port.
    bool go_on_line(const QString& port);
    void go_off_line();
    void connect_and_change_preset();
    void send_configuration();
    void start_port_detect();

    void on_RzBitBtnClick();
    void off_RzBitBtnClick();
    void RzBitBtn1Click() { start_port_detect(); }
    void RzComboBox1Select(int index);
    void RzComboBox1Exit();
    void Timer1Timer();
    void PWN_RzButtonClick();
    void PWO_RzButtonClick();
    void Debug_RzPanelClick();

    void set_status_line(const QString& text);
    QString status_line() const;

    int dot_count = 0;

    QWidget* RzPanel1;
    QGroupBox* RzGroupBox1;
    QComboBox* RzComboBox1;
    QPushButton* RzBitBtn1;
    QLabel* RzLabel2;
    QLabel* RzLabel3;
    QPushButton* on_RzBitBtn;
    QPushButton* off_RzBitBtn;
    QPushButton* PWN_RzButton;
    QPushButton* PWO_RzButton;
    QWidget* Debug_RzPanel;
    QLabel* RzMarqueeStatus1;
    platform::ClockTimer* Timer1;

signals:
    // The debug panel was clicked: the link window shows.
    void link_window_requested();
    // "Data synchronize" while the logged-in user must give the password: the password check
    // window (the log-in's) takes over and goes on line itself when the password is right.
    void password_check_requested();

private:
    void follow_link();
    void set_port_items(const QStringList& names);
    void show_port(const QString& port);

    LinkSession& link_;
    PortScanner& scanner_; // the port list, probing, "Detect" and the power port
    OpenDesignLink& design_link_; // the open design "Data synchronize" checks
    const Ath_State* logged_user_ = nullptr;
    LinkLockedControls lock_; // "Detect", "Data synchronize", the port combo
    bool link_holds_port_ = false;
};

// Texts of the link, exactly as the windows show them.
namespace link_text {
inline const char* const kCaptionOff = "Communication off";
inline const char* const kCaptionOn = "Data synchronize";
} // namespace link_text
