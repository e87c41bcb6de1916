#pragma once
// "Communication off" / "Data synchronize": the connect window (global instance
// `Connect_Form`). It remembers the processor's port, detects on which port a processor
// answers, and opens (go_on_line) and closes (go_off_line) the protocol link for every
// window of the program.
#include <QString>
#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace platform {
class VclTimer;
}

class TConnect_Form : public QWidget {
    Q_OBJECT
public:
    explicit TConnect_Form(QWidget* parent = nullptr);

    // Opens the protocol link on the port and queues D0 01; false when the port cannot
    // be opened (no message; caption "Communication off", probing resumes).
    bool go_on_line(const QString& port);
    // Queues D0 02; the port closes when the processor acknowledges it.
    void go_off_line();
    // Start of a user synchronisation: go on line on port_name and ask for the preset.
    void connect_and_change_preset();
    // Sends the DSP image of the open single-processor design for a store.
    void send_configuration();
    // Tries every port in turn; the first that answers becomes port_name.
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

    QString port_name;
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
    platform::VclTimer* Timer1;

private:
    bool write_power_frame(const QByteArray& frame);
};

extern TConnect_Form* Connect_Form;

// Texts of the link, exactly as the windows show them.
namespace link_text {
inline const char* const kCaptionOff = "Communication off";
inline const char* const kCaptionOn = "Data synchronize";
} // namespace link_text
